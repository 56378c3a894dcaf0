// The game folder check: which of the game's files are there, which edition
// it is, how many saved games it holds and whether its datadisk folder is a
// game of its own; and the texts the launcher shows about it.
#pragma once

#include <filesystem>
#include <string>

namespace folder {

// What a path typed into a field names (links followed).
enum class Entry { kNothing, kFolder, kFile };
Entry EntryAt(const std::filesystem::path& path);

// The name a message gives a path: its last part, trailing separators
// ignored ("games/tq/" -> "tq"); the whole path when it has no last part.
std::string ShownName(const std::filesystem::path& path);

struct Status {
    // What the folder field names; only a folder can hold the game. For
    // anything else `missing` is TQ.EXE too, so the folder is not complete.
    Entry place = Entry::kFolder;
    std::string missing;        // first required file not there; empty: complete
    bool special_edition = false;  // DODE.EXE and no TQ.EXE
    int saved_games = 0;        // how many of DURIRO1.SAV .. DURIRO15.SAV exist
    std::filesystem::path datadisk;  // the complete datadisk subfolder, or empty
    int datadisk_saved_games = 0;

    bool complete() const { return missing.empty(); }
    bool has_datadisk() const { return !datadisk.empty(); }
};

// A file counts as present under its name as written, in upper case or in
// lower case (so a copy from a case-insensitive disk is found as it is).
bool FilePresent(const std::filesystem::path& dir, const std::string& name);

Status Inspect(const std::filesystem::path& dir);

// "no saved games", "1 saved game", "%d saved games".
std::string SavedGamesText(int count);

// The main page's status line, its warning icon and whether Play is allowed.
struct StatusLine {
    std::string text;
    bool warning;
    bool play_enabled;
};
// `folder_name` and `program_name` are the ShownName of the two fields.
StatusLine MakeStatusLine(const Status& status, const std::string& folder_name,
                          Entry program, const std::string& program_name);

// The cars choice needs a complete folder with a data disk game.
bool CarsChoiceEnabled(const Status& status);
// The explanation line under the cars choice.
std::string CarsLine(const Status& status, bool choice_enabled, bool special_cars);

}  // namespace folder
