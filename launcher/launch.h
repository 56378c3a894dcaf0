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

// The argument list as one Windows command line that the programs' own
// parsers (the C run time's, and CommandLineToArgvW, which SDL's start-up
// uses) split back into exactly these arguments: an argument with a space,
// a tab or a quote, or an empty one, is quoted; a quote inside is escaped
// with a backslash, and the backslashes before a quote or before the
// closing quote are doubled (so "C:\My Games\" stays one argument).
// The first argument, the program, is parsed by simpler rules (no
// escapes): it is quoted whole and may not hold a quote, which Windows
// file names cannot.
std::string WindowsCommandLine(const std::vector<std::string>& args);

// "The game's program isn't there:\n\n%s"
std::string NotThereMessage(const std::string& program_path);
// "Couldn't start %s.\n\n%s"
std::string CouldntStartMessage(const std::string& program_file_name,
                                const std::string& reason);

// Starts the program args[0] (a full path) with the arguments args[1...],
// in the folder `cwd` and with the launcher's environment, and does not wait
// for it: it is nobody's child, so it never lingers after it ends. Returns
// 0 once the program runs, else the errno value of why it could not be
// started, including a failure of the exec itself (a file that is no
// program, a script whose interpreter is missing, another architecture).
// Not on Windows, where the toolkit's start reports such failures itself.
int Start(const std::vector<std::string>& args, const std::string& cwd);

// The reason shown under "Couldn't start ...": the system's text for
// `error`, explained where that text alone would mislead.
std::string StartFailureReason(int error);

}  // namespace launch
