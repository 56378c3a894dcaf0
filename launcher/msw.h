// The launcher's Windows parts: the About box as the system's task dialog,
// and the About command placed on the native menu bar itself.
#pragma once

#ifdef __WXMSW__
class wxFrame;
class wxWindow;

// The menu bar command's identifier: its WM_COMMAND carries it.
constexpr int kMswAboutCommand = 6000;

// Appends "A&bout" to the frame's native menu bar, after the toolkit's
// menus, as a command of the bar itself, and redraws the bar.
void MswAppendAboutCommand(wxFrame* frame);

// The About box as a task dialog owned by and placed over `parent`. False
// when the system has no task dialog (common controls before version 6);
// the caller then shows the toolkit's dialog.
bool MswShowAboutTaskDialog(wxWindow* parent);
#endif
