// LauncherApp: the launcher's application object and entry point.
#include <cstdio>

#include <wx/app.h>

#include "frame.h"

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
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(LauncherApp);
