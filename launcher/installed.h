// The launcher as installed with its package: where the installed demo game
// is, where the player's own data folder is, which folder the launcher
// offers when none is chosen, and the player's copy of the demo game (the
// installed one is read-only, and the game writes its saves and hall of
// fame into its folder).
#pragma once

#include <filesystem>
#include <string>

namespace installed {

// The demo game installed beside the programs: `relative` (the data
// folder's demo as seen from the programs' folder, e.g.
// "../share/tarmaq/demo") under the launcher's folder, when that is a
// folder; empty otherwise (a build folder, a copy of the two programs).
std::filesystem::path InstalledDemo(const std::filesystem::path& launcher_dir,
                                    const std::string& relative);

// The player's data folder: "Tarmaq" under $XDG_DATA_HOME, or under
// ~/.local/share when that is unset, empty or not absolute (as the XDG base
// directory rules say); empty when neither gives an absolute folder.
std::filesystem::path PlayerDataDir(const char* xdg_data_home, const char* home);

// The player's copy of the demo game: "demo" in the player's data folder.
std::filesystem::path PlayerDemo(const std::filesystem::path& player_data_dir);

// The folder offered when the player has chosen none: the `Game` folder
// beside the launcher when it is there, else the player's copy of the demo
// when a demo is installed and the player's data folder is known, else the
// `Game` folder beside the launcher (which then says what is missing).
struct Offer {
    std::filesystem::path folder;
    bool demo = false;  // the folder is the player's copy of the installed demo
};
Offer DefaultFolder(const std::filesystem::path& game_beside_launcher,
                    const std::filesystem::path& installed_demo,
                    const std::filesystem::path& player_demo);

// The demo game's own files, which a newer installed demo brings into the
// player's copy; every other file (the saved games, the hall of fame) is
// the player's and is never replaced.
bool IsDemoDataFile(const std::string& name);

// Makes `copy` the player's copy of `demo`. When `copy` does not exist the
// whole demo is copied into a temporary folder beside it, which is then
// renamed, so a copy cut short never looks complete. When it exists, each
// of the demo's own files that is missing or differs from the installed
// one is replaced (through a temporary file and a rename), and any other
// file of the demo is copied only when the copy lacks it. Every file and
// folder copied is writable by the player. Returns an empty text on
// success, else what went wrong.
std::string PrepareDemoCopy(const std::filesystem::path& demo, const std::filesystem::path& copy);

}  // namespace installed
