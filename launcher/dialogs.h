// The launcher's small dialogs: About (with links opened in the desktop's
// browser) and Preferences.
#pragma once

#include <functional>

class wxWindow;

void ShowAbout(wxWindow* parent);

// `changed` is called at once on every toggle of the check box.
void ShowPreferences(wxWindow* parent, bool always_on_top,
                     const std::function<void(bool)>& changed);
