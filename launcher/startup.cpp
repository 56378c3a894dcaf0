// The launcher's defaults and its command-line check.
#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "folder.h"
#include "installed.h"
#include "paths.h"
#include "settings.h"

#ifndef TQ_INSTALLED_DEMO
#define TQ_INSTALLED_DEMO ""
#endif

namespace {

namespace fs = std::filesystem;

// wx text and standard strings or paths meet only through these three helpers, as UTF-8, so a
// folder name outside ASCII survives the round trip whatever the locale is.
wxString W(const std::string& utf8) { return wxString::FromUTF8(utf8); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
fs::path P(const wxString& s) { return paths::FromUtf8(U(s)); }

fs::path PlayerDemo() {
#ifdef _WIN32
    return {};  // no installed demo there
#else
    // Either variable may be unset, in which case getenv hands a null pointer on to PlayerDataDir.
    return installed::PlayerDemo(
        installed::PlayerDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
#endif
}

fs::path InstalledDemo() { return installed::InstalledDemo(P(LauncherDir()), TQ_INSTALLED_DEMO); }

// Worked out afresh on each call from the launcher's folder, the installed demo and the player's
// copy; nothing is cached, so the default folder and the preparation below apply the same rule.
installed::Offer Offered() {
    return installed::DefaultFolder(paths::DefaultFolder(P(LauncherDir())), InstalledDemo(),
                                    PlayerDemo());
}

}  // namespace

wxString LauncherDir() {
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString DefaultFolderPath() { return W(paths::Utf8(Offered().folder)); }

wxString DefaultProgramPath() {
    return W(paths::Utf8(paths::DefaultProgram(P(LauncherDir()), paths::ExeSuffix())));
}

wxString PrepareOfferedDemo(const Settings& s) {
    const installed::Offer offer = Offered();
    // A saved GameFolder is the player's own choice, so the demo is left alone even when one is on
    // offer.
    if (!offer.demo || !s.ReadText("Game", "GameFolder").empty()) return wxString();
    const std::string failure = installed::PrepareDemoCopy(InstalledDemo(), offer.folder);
    if (failure.empty()) return wxString();
    return "Couldn't set up the demo game in " + W(paths::Utf8(offer.folder)) + ".\n\n" +
           W(failure);
}

int RunCheck(Settings& s) {
    // Must come before Inspect: on a first start the offered folder may only exist once the copy
    // is made. A failure is reported on stderr but doesn't end the check; the status line alone
    // decides the exit code.
    const wxString failure = PrepareOfferedDemo(s);
    // The buffer from utf8_str() is a temporary that lives until the end of the full expression,
    // so its pointer is good for this one call only.
    if (!failure.empty()) std::fprintf(stderr, "%s\n", static_cast<const char*>(failure.utf8_str()));
    const wxString folder_text = LoadPath(s, "GameFolder", DefaultFolderPath());
    const wxString program_text = LoadPath(s, "Program", DefaultProgramPath());
    const fs::path folder = P(folder_text);
    const fs::path program = P(program_text);
    const folder::Status status = folder::Inspect(folder);
    const folder::StatusLine line = folder::MakeStatusLine(
        status, folder::ShownName(folder), folder::EntryAt(program), folder::ShownName(program));
    std::printf("Folder: %s\nProgram: %s\n%s\n", static_cast<const char*>(folder_text.utf8_str()),
                static_cast<const char*>(program_text.utf8_str()), line.text.c_str());
    return line.play_enabled ? 0 : 1;
}
