// Inspection of a game folder and the status texts built from it.
#include "folder.h"

#include "paths.h"

#include <cctype>
#include <cstdio>
#include <system_error>

namespace folder {

namespace fs = std::filesystem;

namespace {

std::string Cased(const std::string& name, int (*convert)(int)) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return out;
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Steps shared by the folder and its datadisk folder.
Status InspectOne(const fs::path& dir) {
    Status s;
    if (dir.empty()) {
        s.missing = "TQ.EXE";
        return s;
    }
    if (FilePresent(dir, "TQ.EXE")) {
        s.special_edition = false;
    } else if (FilePresent(dir, "DODE.EXE")) {
        s.special_edition = true;
    } else {
        s.missing = "TQ.EXE";
    }
    if (s.missing.empty()) {
        for (const char* name : {"LIB1", "LIB2", "HOT_DATA"}) {
            if (!FilePresent(dir, name)) {
                s.missing = name;
                break;
            }
        }
    }
    for (int i = 1; i <= 15; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DURIRO%d.SAV", i);
        if (FilePresent(dir, name)) ++s.saved_games;
    }
    return s;
}

}  // namespace

bool FilePresent(const fs::path& dir, const std::string& name) {
    return IsFile(dir / fs::path(name)) ||
           IsFile(dir / fs::path(Cased(name, ::toupper))) ||
           IsFile(dir / fs::path(Cased(name, ::tolower)));
}

Status Inspect(const fs::path& dir) {
    Status s = InspectOne(dir);
    if (dir.empty()) return s;
    const fs::path sub = dir / "datadisk";
    std::error_code ec;
    if (fs::is_directory(sub, ec)) {
        const Status disk = InspectOne(sub);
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

StatusLine MakeStatusLine(const Status& status, bool program_exists,
                          const std::string& program_file_name) {
    if (!status.complete())
        return {"This folder needs the game's files: " + status.missing + " is missing.",
                true, false};
    if (program_exists)
        return {"Found " + std::string(status.special_edition ? "Tarmaq SE" : "Tarmaq") +
                    ", " + SavedGamesText(status.saved_games) + ".",
                false, true};
    return {program_file_name + " isn't there.", true, false};
}

bool CarsChoiceEnabled(const Status& status) {
    return status.complete() && status.has_datadisk();
}

std::string CarsLine(const Status& status, bool choice_enabled, bool special_cars) {
    if (choice_enabled && special_cars)
        return "Plays in " + paths::Utf8(status.datadisk.filename()) + ": " +
               SavedGamesText(status.datadisk_saved_games) + ".";
    if (status.special_edition) return "This folder is Tarmaq SE: its cars are the data disk's.";
    if (status.has_datadisk()) return "";
    return "No datadisk folder with Tarmaq SE here: the original cars are used.";
}

}  // namespace folder
