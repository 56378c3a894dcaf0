// The settings file and the typed reads and writes of its groups.
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "paths.h"

namespace {

wxString PathOf(const wxString& group, const wxString& key) { return "/" + group + "/" + key; }

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

namespace {

// DIFFERS: the configuration is read from the file but never saved by the
// toolkit (no automatic save); Settings::Store writes it, so that each write
// can start from the file as it is now and the reason of a failure is known.
std::unique_ptr<wxFileConfig> ParseConfig(const wxString& file) {
    auto config = std::make_unique<wxFileConfig>(
        wxString(), wxString(), file, wxString(),
        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS, wxConvAuto());
    config->DisableAutoSave();
    // DIFFERS: values are taken as written, without the toolkit's expansion
    // of environment variables: a folder named "/games/$tq" came back as
    // "/games/" (or, for "$(x", with a warning and a mangled name), another
    // folder; found by fuzzing the file's round trip.
    config->SetExpandEnvVars(false);
    return config;
}

// The file's bytes without zero bytes and without the marks of keys no
// write may change (a "!" starting a key's line, after blanks); true when
// there was something to take out.
bool Normalise(std::string& bytes) {
    const size_t size = bytes.size();
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    bool changed = bytes.size() != size;
    std::string out;
    out.reserve(bytes.size());
    bool line_start = true;  // only blanks since the line began
    for (char c : bytes) {
        if (line_start && c == '!') {
            changed = true;
            continue;
        }
        if (c == '\n' || c == '\r') line_start = true;
        else if (c != ' ' && c != '\t') line_start = false;
        out += c;
    }
    bytes.swap(out);
    return changed;
}

std::unique_ptr<wxFileConfig> ReadConfig(const wxString& file) {
    // The toolkit's own log would pop up its own boxes about a garbled or
    // unreadable file; the launcher just falls back to the defaults.
    wxLogNull quiet;
    // DIFFERS: a file holding zero bytes (the launcher never writes one) is
    // read without them. The toolkit keeps such a line whole but writes it
    // only up to the zero, dropping its line break, so the next line (a
    // group's header) was merged into it and the keys written after it
    // landed in the wrong group; found by fuzzing the file's round trip.
    // DIFFERS: nor is a key marked as unchangeable. The toolkit takes a key
    // written "!GameFolder=..." for one no write may change, and ignores
    // the launcher's writes to it while they seem to succeed; the file is
    // read as if the mark were not there, and the next write drops it.
    // Found by fuzzing the file's round trip too.
    namespace fs = std::filesystem;
    const fs::path path = paths::FromUtf8(Utf8(file));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!Normalise(bytes)) return ParseConfig(file);
    std::error_code ec;
    fs::path copy = fs::temp_directory_path(ec) /
                    ("tarmaq-settings-" + std::to_string(static_cast<unsigned long>(wxGetProcessId())) + ".ini");
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return ParseConfig(file);  // no room for the copy: as it is
    const std::u8string name = copy.u8string();
    auto config = ParseConfig(wxString::FromUTF8(reinterpret_cast<const char*>(name.c_str())));
    fs::remove(copy, ec);
    return config;
}

void MakeFolder(const wxString& file) {
    wxLogNull quiet;
    const wxFileName name(file);
    if (!name.GetPath().empty() && !wxFileName::DirExists(name.GetPath()))
        wxFileName::Mkdir(name.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

}  // namespace

Settings::Settings(const wxString& file) : file_(file) {
    MakeFolder(file);
    config_ = ReadConfig(file);
    seen_ = ReadConfig(file);
}

Settings::~Settings() = default;

long Settings::ReadInt(const wxString& group, const wxString& key, long def) const {
    long value = def;
    if (!config_->Read(PathOf(group, key), &value, def)) value = def;
    return value;
}

wxString Settings::ReadText(const wxString& group, const wxString& key,
                            const wxString& def) const {
    wxString value;
    if (!config_->Read(PathOf(group, key), &value, def)) value = def;
    return value;
}

bool Settings::WriteInt(const wxString& group, const wxString& key, long value) {
    return Write(PathOf(group, key), wxString::Format("%ld", value));
}

bool Settings::WriteText(const wxString& group, const wxString& key, const wxString& value) {
    // DIFFERS: values are written without escapes, so a line break inside
    // one would end the line and start a new key (a folder named
    // "x\nProgram=..." would set the program). Such a value is not stored;
    // the key keeps what it had.
    if (value.find_first_of("\r\n") != wxString::npos) return false;
    // DIFFERS: the file keeps no white space at the start of a value (the
    // reader skips it after the "=", and without escapes it can't be
    // quoted), so a folder named " Game" would come back as "Game", another
    // folder. Such a value is not stored either; found by fuzzing the
    // file's round trip. (Trailing white space is kept.)
    if (!value.empty() && wxIsspace(value[0])) return false;
    return Write(PathOf(group, key), value);
}

bool Settings::Write(const wxString& path, const wxString& value) {
    // DIFFERS: only what this launcher changed is written, into the file as
    // it is now. Rewriting the whole file from the copy read at start would
    // undo what another launcher, open at the same time, has stored since.
    wxString held;
    if (seen_->Read(path, &held) && held == value) return unsaved_.count(path) == 0;
    seen_->Write(path, value);
    unsaved_[path] = value;
    MakeFolder(file_);  // it may have gone, or have been impossible before
    config_ = ReadConfig(file_);
    for (const auto& [p, v] : unsaved_) config_->Write(p, v);
    if (!Store()) return false;
    unsaved_.clear();
    return true;
}

bool Settings::Store() {
    wxLogNull quiet;
    wxMemoryOutputStream text;
    if (!config_->Save(text, wxConvUTF8)) {
        failure_ = "The settings couldn't be put into words.";
        return false;
    }
    const size_t size = text.GetSize();
    std::string bytes(size, '\0');
    text.CopyTo(bytes.data(), size);

    // A new file beside the old one, then renamed over it: the file is never
    // seen half written.
    namespace fs = std::filesystem;
    const fs::path file = paths::FromUtf8(Utf8(file_));
    fs::path temp = file;
    temp += ".new-" + std::to_string(static_cast<unsigned long>(wxGetProcessId()));
    errno = 0;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
        const int error = errno;
        std::error_code ignored;
        fs::remove(temp, ignored);
        failure_ = wxString::FromUTF8(error != 0 ? std::generic_category().message(error)
                                                 : std::string("The file couldn't be written."));
        return false;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        failure_ = wxString::FromUTF8(ec.message());
        return false;
    }
    return true;
}

wxString Settings::TakeFirstFailure() {
    if (failure_told_ || unsaved_.empty()) return wxString();
    failure_told_ = true;
    return SettingsFailureMessage(file_, failure_);
}

wxString SettingsFailureMessage(const wxString& file, const wxString& reason) {
    // DIFFERS: the player hears once that the settings aren't saved (the
    // written behaviour stores silently); the values stay for this run.
    return "Couldn't save the settings in " + file + ".\n\n" + reason +
           "\n\nThe launcher keeps them until it closes.";
}

wxString SettingsFile() {
    wxStandardPaths& sp = wxStandardPaths::Get();
    // On Linux the configuration lives where the XDG layout puts it.
    sp.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxFileName name(sp.GetUserConfigDir(), "settings.ini");
    name.AppendDir("Tarmaq");
    return name.GetFullPath();
}

namespace {
std::unique_ptr<Settings> g_settings;
}

Settings& AppSettings() {
    if (!g_settings) g_settings = std::make_unique<Settings>(SettingsFile());
    return *g_settings;
}

void CloseAppSettings() { g_settings.reset(); }

StartChoices LoadStart(const Settings& s) {
    StartChoices c;
    c.special_cars = s.ReadInt("Game", "Cars", 1) != 0;
    c.demo = s.ReadInt("Game", "Demo", 0) != 0;
    c.auto_races = s.ReadInt("Game", "Auto", 0) != 0;
    c.no_mouse = s.ReadInt("Game", "NoMouse", 0) != 0;
    return c;
}

void SaveStart(Settings& s, const StartChoices& c) {
    s.WriteInt("Game", "Cars", c.special_cars ? 1 : 0);
    s.WriteInt("Game", "Demo", c.demo ? 1 : 0);
    s.WriteInt("Game", "Auto", c.auto_races ? 1 : 0);
    s.WriteInt("Game", "NoMouse", c.no_mouse ? 1 : 0);
}

GraphicsChoices LoadGraphics(const Settings& s) {
    GraphicsChoices c;
    c.size_entry = placement::SizeEntry(s.ReadInt("Game", "Scale", 3));
    c.fullscreen = s.ReadInt("Game", "Fullscreen", 0) != 0;
    return c;
}

void SaveGraphics(Settings& s, const GraphicsChoices& c) {
    s.WriteInt("Game", "Scale", c.size_entry + 1);
    s.WriteInt("Game", "Fullscreen", c.fullscreen ? 1 : 0);
}

keys::Codes LoadKeys(const Settings& s) {
    keys::Codes codes{};
    for (int i = 0; i < keys::kActionCount; ++i) {
        const keys::Action& a = keys::kActions[i];
        codes[i] = keys::ReadBack(s.ReadInt("Keys", a.name, a.default_code), a.default_code);
    }
    return codes;
}

void SaveKeys(Settings& s, const keys::Codes& codes) {
    for (int i = 0; i < keys::kActionCount; ++i)
        s.WriteInt("Keys", keys::kActions[i].name, codes[i]);
}

bool LoadAlwaysOnTop(const Settings& s) { return s.ReadInt("Preferences", "AlwaysOnTop", 0) != 0; }

void SaveAlwaysOnTop(Settings& s, bool on) { s.WriteInt("Preferences", "AlwaysOnTop", on ? 1 : 0); }

std::optional<placement::Point> LoadPosition(const Settings& s) {
    return placement::ParsePosition(Utf8(s.ReadText("Windows", "Game")));
}

void SavePosition(Settings& s, placement::Point p) {
    s.WriteText("Windows", "Game", wxString::FromUTF8(placement::FormatPosition(p)));
}

wxString LoadPath(const Settings& s, const wxString& key, const wxString& default_path) {
    const wxString stored = s.ReadText("Game", key);
    return stored.empty() ? default_path : stored;
}

void SavePath(Settings& s, const wxString& key, const wxString& path,
              const wxString& default_path) {
    const bool is_default =
        paths::SameFile(paths::FromUtf8(Utf8(path)), paths::FromUtf8(Utf8(default_path)));
    s.WriteText("Game", key, is_default ? wxString() : path);
}
