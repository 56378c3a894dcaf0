// The start of the game program: the launch request built from the
// settings, the argument list in the game's order, the folder it plays in
// and the texts of a failed start.
#pragma once

#include <string>
#include <vector>

#include "folder.h"

namespace launch {

struct Request {
    std::string program;   // full path, UTF-8
    std::string game_dir;  // full path without trailing separators, UTF-8
    bool demo = false;
    bool auto_races = false;
    bool no_mouse = false;
    int scale = 3;          // 1 to 6
    bool fullscreen = false;
    std::string keys;       // the --keys list, empty when no key changed
};

// The folder the game plays in: the data disk game when the special
// edition's cars are chosen and there is one, otherwise the folder field,
// made absolute (the game runs in its own folder, so a relative path would
// name another place there) and without trailing separators.
std::string GameDirectory(const std::string& folder_field, const folder::Status& status,
                          bool special_cars);

// Program, --game-dir DIR, --scale N, [--fullscreen], [--keys LIST],
// [nomouse], [demo], [auto]: one element per argument, never joined into a
// command string, so that spaces and quotes in paths pass through whole.
std::vector<std::string> Arguments(const Request& request);

// "The game's program isn't there:\n\n%s"
std::string NotThereMessage(const std::string& program_path);
// "Couldn't start %s.\n\n%s"
std::string CouldntStartMessage(const std::string& program_file_name,
                                const std::string& reason);

// On systems where a started program may still fail to run (the start only
// forks, and exec fails later in the child), the reason it cannot run, as
// an errno value; 0 when it looks runnable. Always 0 on Windows.
int CannotRunReason(const std::string& program);

}  // namespace launch
