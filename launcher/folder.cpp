// Inspection of a game folder and the status texts built from it.
#include "folder.h"

#include "paths.h"

#include <cctype>
#include <cstdio>
#include <system_error>

namespace folder {

namespace fs = std::filesystem;

namespace {

// Each character goes through unsigned char because toupper and tolower are undefined for negative
// values, which a plain char can hold for bytes above 127.
std::string Cased(const std::string& name, int (*convert)(int)) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return out;
}

// The error_code form doesn't throw, so a path that cannot be examined simply counts as no file.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Steps shared by the folder and its datadisk folder.
Status InspectOne(const fs::path& dir) {
    Status s;
    // An empty path needs its own exit: joined with a name it would give plain "TQ.EXE", and the
    // checks below would look in the current directory.
    if (dir.empty()) {
        s.missing = "TQ.EXE";
        return s;
    }
    // TQ.EXE is tried first, so a folder holding both programs counts as the ordinary edition.
    if (FilePresent(dir, "TQ.EXE")) {
        s.special_edition = false;
    } else if (FilePresent(dir, "DODE.EXE")) {
        s.special_edition = true;
    } else {
        s.missing = "TQ.EXE";
    }
    // The data files are checked only once a program was found, and the loop stops at the first
    // gap, so `missing` names one file: with LIB2 and HOT_DATA both absent it says LIB2.
    if (s.missing.empty()) {
        for (const char* name : {"LIB1", "LIB2", "HOT_DATA"}) {
            if (!FilePresent(dir, name)) {
                s.missing = name;
                break;
            }
        }
    }
    // Every number is tried, since saves may have gaps: DURIRO2.SAV and DURIRO9.SAV alone give 2.
    for (int i = 1; i <= 15; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DURIRO%d.SAV", i);
        if (FilePresent(dir, name)) ++s.saved_games;
    }
    return s;
}

}  // namespace

// Errors and dangling links give kNothing. Whatever exists and is not a directory gives kFile,
// special files included.
Entry EntryAt(const fs::path& path) {
    if (path.empty()) return Entry::kNothing;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return Entry::kNothing;
    return fs::is_directory(st) ? Entry::kFolder : Entry::kFile;
}

std::string ShownName(const fs::path& path) {
    const fs::path name = paths::StripTrailingSeparators(path).filename();
    // A root such as "/" has no last part, so the path is shown as it was given.
    return paths::Utf8(name.empty() ? path : name);
}

bool FilePresent(const fs::path& dir, const std::string& name) {
    return IsFile(dir / fs::path(name)) ||
           IsFile(dir / fs::path(Cased(name, ::toupper))) ||
           IsFile(dir / fs::path(Cased(name, ::tolower)));
}

// An empty path returns with `place` still at its default kFolder, so MakeStatusLine reports
// TQ.EXE as missing rather than a nameless folder that doesn't exist.
Status Inspect(const fs::path& dir) {
    Status s = InspectOne(dir);
    if (dir.empty()) return s;
    s.place = EntryAt(dir);
    if (s.place != Entry::kFolder) return s;
    const fs::path sub = dir / "datadisk";
    std::error_code ec;
    if (fs::is_directory(sub, ec)) {
        const Status disk = InspectOne(sub);
        // An incomplete datadisk folder is treated as none at all: `datadisk` stays empty and
        // has_datadisk() is false.
        if (disk.complete()) {
            s.datadisk = paths::Absolute(sub);
            s.datadisk_saved_games = disk.saved_games;
        }
    }
    return s;
}

std::string SavedGamesText(int count) {
    if (count == 0) return "no saved games";
    if (count == 1) return "1 saved game";
    return std::to_string(count) + " saved games";
}

// The first problem found decides the text, the folder's before the program's. Play is enabled in
// one case only: a complete folder together with a program that is a file.
StatusLine MakeStatusLine(const Status& status, const std::string& folder_name,
                          Entry program, const std::string& program_name) {
    // DIFFERS: a folder field naming nothing, or a file, says so instead of
    // "TQ.EXE is missing", which would send the player looking for a file in
    // a folder that isn't there.
    if (status.place == Entry::kNothing)
        return {"The folder " + folder_name + " doesn't exist.", true, false};
    if (status.place == Entry::kFile)
        return {folder_name + " is a file, not a folder.", true, false};
    if (!status.complete())
        return {"This folder needs the game's files: " + status.missing + " is missing.",
                true, false};
    if (program == Entry::kFile)
        return {"Found " + std::string(status.special_edition ? "Tarmaq SE" : "Tarmaq") +
                    ", " + SavedGamesText(status.saved_games) + ".",
                false, true};
    // DIFFERS: a program field naming a folder says so; "isn't there" would
    // be wrong, and the folder's name would have been left out.
    if (program == Entry::kFolder)
        return {program_name + " is a folder, not a program.", true, false};
    return {program_name + " isn't there.", true, false};
}

bool CarsChoiceEnabled(const Status& status) {
    return status.complete() && status.has_datadisk();
}

// The order matters: the chosen data disk is described first, for example "Plays in datadisk: 3
// saved games." The empty text is for a data disk that is there but not in use.
std::string CarsLine(const Status& status, bool choice_enabled, bool special_cars) {
    if (choice_enabled && special_cars)
        return "Plays in " + paths::Utf8(status.datadisk.filename()) + ": " +
               SavedGamesText(status.datadisk_saved_games) + ".";
    if (status.special_edition) return "This folder is Tarmaq SE: its cars are the data disk's.";
    if (status.has_datadisk()) return "";
    return "No datadisk folder with Tarmaq SE here: the original cars are used.";
}

}  // namespace folder
