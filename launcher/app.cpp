// LauncherApp: the launcher's application object and entry point, and its
// command line: `--play` starts the game at once (the window opens only
// when it can't), `--check` prints the folder check without a window.
#include <cstdio>
#include <cstring>

#include <wx/app.h>
#include <wx/cmdline.h>

#include "frame.h"
#include "settings.h"
#include "startup.h"

namespace {

const char kUsage[] =
    "usage: Tarmaq [--play | --check]\n"
    "  (no option)  the launcher's window\n"
    "  --play       start the game at once with the launcher's settings\n"
    "  --check      print the game folder, the program and the folder check, and exit\n";

}  // namespace

// DIFFERS: the launcher takes two options, `--play` for the game's own
// desktop entry and `--check` for a machine without a display (the
// package's test); without options it starts as written.
class LauncherApp : public wxApp {
public:
    bool OnInit() override {
        // A failed internal check of the toolkit (a garbled settings file can
        // cause one) goes to standard error instead of stopping the player
        // with a debugging dialog.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                              const wxString& cond, const wxString& msg) {
            std::fprintf(stderr, "Tarmaq: %s(%d) %s: %s %s\n",
                         static_cast<const char*>(file.utf8_str()), line,
                         static_cast<const char*>(func.utf8_str()),
                         static_cast<const char*>(cond.utf8_str()),
                         static_cast<const char*>(msg.utf8_str()));
        });
        SetAppName("Tarmaq");
        if (!wxApp::OnInit()) return false;
        auto* frame = new LauncherFrame();
        if (play_ && frame->PlayAtStart()) {
            // The game runs on its own; nothing is left to show.
            frame->Destroy();
            return true;
        }
        frame->Show();
        return true;
    }

    void OnInitCmdLine(wxCmdLineParser& parser) override {
        wxApp::OnInitCmdLine(parser);
        parser.AddLongSwitch("play", "start the game at once");
        parser.AddLongSwitch("check", "print the folder check and exit");
    }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override {
        play_ = parser.FoundSwitch("play") == wxCMD_SWITCH_ON;
        if (parser.FoundSwitch("check") == wxCMD_SWITCH_ON) {
            const int status = RunCheck(AppSettings());
            CloseAppSettings();
            std::exit(status);
        }
        return wxApp::OnCmdLineParsed(parser);
    }

    int OnExit() override {
        CloseAppSettings();
        return wxApp::OnExit();
    }

private:
    bool play_ = false;
};

#ifdef _WIN32
wxIMPLEMENT_APP(LauncherApp);
#else
wxIMPLEMENT_APP_NO_MAIN(LauncherApp);

// The check and the usage need no display: they run before the toolkit
// starts, so they work on a machine without one.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        // The settings file and the standard paths need wxWidgets' base
        // only: without the application's initializer no display is opened.
        wxApp::SetInitializerFunction(nullptr);
        wxInitializer base;
        if (!base.IsOk()) return 1;
        const int status = RunCheck(AppSettings());
        CloseAppSettings();
        return status;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--play") != 0) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    return wxEntry(argc, argv);
}
#endif
