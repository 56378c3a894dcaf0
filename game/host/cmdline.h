// The command line of tqport and the search for the DOS program file in the
// game folder. main() drives these; they are kept apart so tests can run
// them without starting the game.
#pragma once

#include <cstddef>

constexpr int DOS_ARGV_MAX = 16;
constexpr size_t PROGRAM_PATH_MAX = 1024;
constexpr size_t LOAD_MSG_SIZE = 256;

struct start_settings {
    const char* game_dir = "Game";
    bool game_dir_given = false;  // --game-dir was on the command line
    int scale = 3;
    bool fullscreen = false;
    bool check_only = false;
    bool keys_accepted = false;
    bool help = false;
    // the DOS program's argv: entry 0 is our own path, then the words that
    // are not our options; entries past dos_argc are null
    int dos_argc = 0;
    const char* dos_argv[DOS_ARGV_MAX] = {};
};

enum args_result { ARGS_OK, ARGS_USAGE, ARGS_BAD_KEYS, ARGS_HELP };

// One pass over argv. On ARGS_BAD_KEYS *bad_keys names the refused list.
args_result parse_command_line(int argc, char** argv, start_settings* s, const char** bad_keys);

// atoi as the scale reader, except that a value too large for a window is 0.
int parse_scale(const char* text);

// Finds TQ.EXE, then DODE.EXE, without regard to case. Writes the path to
// load and returns the name to report ("TQ.EXE" or "DODE.EXE").
const char* find_program_file(const char* game_dir, char* path, size_t path_size);

void print_usage(const char* self);

// Where a player looks for the demo game and how to get going, said when
// tqport is run with no --game-dir and there is no Game folder.
struct no_folder_facts {
    const char* cwd;             // the current folder, or null when unknown
    const char* installed_demo;  // the demo beside the programs, or null
    bool installed_demo_there;
    const char* player_demo;     // the player's copy of it, or null when no home is known
    bool player_demo_there;
};
// Writes the message (several lines, each ending in a newline).
void no_folder_message(const no_folder_facts& f, char* out, size_t out_size);

// The usage, the options and the keys of every screen in short, the race
// keys as they are bound, on standard output.
void print_help(const char* self);

// The whole of tqport: returns the process exit status.
int tq_main(int argc, char** argv);
