// What the launcher starts with, shared by its window and its command line:
// its own folder, the default folder and program (the demo game offered
// when the launcher is installed and no folder is chosen), the player's
// copy of that demo made on the first start, and the command-line check of
// the folder and program it would play.
#pragma once

#include <wx/string.h>

class Settings;

// The folder of the launcher's own executable.
wxString LauncherDir();
// The folder offered when none is chosen: `Game` beside the launcher, or,
// installed, the player's copy of the demo game (installed.h).
wxString DefaultFolderPath();
// `tqport` beside the launcher (its installed folder too).
wxString DefaultProgramPath();

// When no folder is chosen and the offered folder is the player's copy of
// the installed demo, makes or refreshes that copy. Returns the message for
// the player when it fails, else an empty text.
wxString PrepareOfferedDemo(const Settings& s);

// `Tarmaq --check`: prepares the offered demo as a start does, then prints
// the folder, the program and the main page's status line on standard
// output. Returns 0 when Play would start the game, 1 otherwise.
int RunCheck(Settings& s);
