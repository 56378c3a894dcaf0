// Command line, program-file search and the start-up sequence of tqport.
#include "host/cmdline.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "host/keymap.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/startup.h"
#include "platform/ega.h"
#include "modules/flow_main.h"

namespace {

// True when another word follows argv[i]. An option that needs an operand but stands last fails
// this test and falls through to the "--" branch of parse_command_line, so a bare --scale at the
// end is a usage error, not a scale of 0.
bool has_operand(int i, int argc) { return i + 1 < argc; }

}  // namespace

int parse_scale(const char* text) {
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would reject a good number.
    errno = 0;
    // Only the leading number counts and the rest is dropped without an error: "4x" gives 4 and
    // "abc" gives 0.
    long v = strtol(text, nullptr, 10);
    // DIFFERS: atoi of a huge number is undefined and the window size
    // computed from it overflows; such a scale means the default size.
    if (errno == ERANGE || v > INT_MAX / 320 || v < INT_MIN / 320) return 0;
    // Within the bounds above the cast loses nothing: 6710886 passes, as 320 times it still fits
    // an int, and 6710887 has already become 0. Small negative numbers pass unchanged;
    // host_window_size gives any scale of 0 or less its default.
    return int(v);
}

// Keeps pointers into argv, not copies, so argv must outlive *s. Fields set before a bad word stay
// set; act on *s only after ARGS_OK.
args_result parse_command_line(int argc, char** argv, start_settings* s, const char** bad_keys) {
    s->dos_argc = 1;
    s->dos_argv[0] = argc > 0 ? argv[0] : "tqport";
    for (int i = 1; i < argc; i++) {
        const char* w = argv[i];
        if (strcmp(w, "--fullscreen") == 0) {
            s->fullscreen = true;
        } else if (strcmp(w, "--check") == 0) {
            s->check_only = true;
        } else if (strcmp(w, "--game-dir") == 0 && has_operand(i, argc)) {
            // The operand is consumed here, whatever it looks like, so the loop does not take it
            // for an option or a game word: "--game-dir --check" names a folder "--check" and
            // checks nothing.
            s->game_dir = argv[++i];
            s->game_dir_given = true;
        } else if (strcmp(w, "--scale") == 0 && has_operand(i, argc)) {
            s->scale = parse_scale(argv[++i]);
        } else if (strcmp(w, "--keys") == 0 && has_operand(i, argc)) {
            if (!keymap_parse(argv[i + 1])) {
                *bad_keys = argv[i + 1];
                return ARGS_BAD_KEYS;
            }
            s->keys_accepted = true;
            i++;
        } else if (strcmp(w, "--help") == 0) {
            // DIFFERS: --help prints the options and the keys and ends
            // with status 0; the player has no manual to look them up in
            s->help = true;
        } else if (w[0] == '-' && w[1] == '-') {
            // Ends the pass at once, even after --help: "--help --bogus" is a usage error. Words
            // with a single dash are not caught here and go on to the game.
            return ARGS_USAGE;
        } else if (s->dos_argc < DOS_ARGV_MAX) {
            // Slot 0 is taken, so at most 15 words fit; further ones are dropped without an error.
            // When all 16 slots are full no null entry follows, so readers must go by dos_argc.
            s->dos_argv[s->dos_argc++] = w;
        }
    }
    // Decided after the whole pass, so an error anywhere on the line wins over --help, and a
    // --keys list after it is still parsed.
    if (s->help) return ARGS_HELP;
    return ARGS_OK;
}

// The outer loop runs over the names, so TQ.EXE wins over DODE.EXE in whatever order the folder
// lists them. The path takes the spelling on disk while the fixed name is returned: "tq.exe" in
// Game gives the path "Game/tq.exe" and the name "TQ.EXE". The returned string is static; don't
// free it.
const char* find_program_file(const char* game_dir, char* path, size_t path_size) {
    static const char* const names[] = {"TQ.EXE", "DODE.EXE"};
    int count = 0;
    // With no pattern SDL lists subfolders too, as relative paths; a program deeper down shows as
    // "sub/TQ.EXE" and does not match. A failed listing is null, which the loop below tests for.
    char** listing = SDL_GlobDirectory(game_dir, nullptr, 0, &count);
    for (const char* name : names) {
        for (int i = 0; listing && i < count; i++) {
            if (SDL_strcasecmp(listing[i], name) == 0) {
                // The entry lives inside the listing, so it has to be copied out before the
                // listing is freed.
                snprintf(path, path_size, "%s/%s", game_dir, listing[i]);
                SDL_free(listing);
                return name;
            }
        }
    }
    SDL_free(listing);
    // With no match or no listing there is still a path to try, so the caller needs no error case
    // here: the load fails and supplies the message.
    snprintf(path, path_size, "%s/%s", game_dir, names[0]);
    return names[0];
}

void print_usage(const char* self) {
    fprintf(stderr,
            "usage: %s [--game-dir DIR] [--scale N] [--fullscreen] [--check] "
            "[--keys NAME=CODE,...] [1] [nomouse] [demo] [auto] [nouemem]\n",
            self);
}

// Works from the facts alone and never looks at the disk, so each wording can be produced without
// setting up folders. At most one demo paragraph is added, and the advice on using one's own copy
// follows in every case.
void no_folder_message(const no_folder_facts& f, char* out, size_t out_size) {
    std::string m = "tqport: no game folder. It looked for the folder \"Game\" in the current folder";
    m += f.cwd ? std::string(" (") + f.cwd + ")" : std::string();
    m += ": it is not there.\n";
    // The player's copy comes first because it can be played as it is; when both folders exist the
    // installed one is not mentioned.
    if (f.player_demo && f.player_demo_there) {
        m += "Your copy of the demo game is in " + std::string(f.player_demo) + ":\n";
        m += "    tqport --game-dir " + std::string(f.player_demo) + "\nplays it.\n";
    } else if (f.installed_demo && f.installed_demo_there) {
        m += "The demo game is installed in " + std::string(f.installed_demo) +
             " (read-only: the game writes its saves into its folder).\n";
        m += "Start Tarmaq, the launcher: it copies the demo game into ";
        m += f.player_demo ? std::string(f.player_demo) : std::string("your data folder");
        m += " and plays it there.\n";
    } else if (f.installed_demo) {
        // Said only when an installed place is known but empty; with a null installed_demo the
        // message keeps quiet about it.
        m += "No demo game is installed beside tqport either (it looked in " +
             std::string(f.installed_demo) + ").\n";
    }
    m += "To play your own copy of the game: tqport --game-dir DIR, with the folder that holds\n"
         "TQ.EXE, LIB1, LIB2 and HOT_DATA; or choose that folder in Tarmaq, the launcher.\n";
    snprintf(out, out_size, "%s", m.c_str());
}

namespace {

#ifndef TQ_INSTALLED_DEMO
// A path relative to the program's own folder: tell_no_folder appends it to SDL's base path.
#define TQ_INSTALLED_DEMO ""
#endif

// False for a plain file as well as for a missing path.
bool is_folder(const std::string& path) {
    SDL_PathInfo info;
    return SDL_GetPathInfo(path.c_str(), &info) && info.type == SDL_PATHTYPE_DIRECTORY;
}

// The player's copy of the demo, as the launcher makes it: "Tarmaq/demo"
// under $XDG_DATA_HOME, or under ~/.local/share.
std::string player_demo_folder() {
    // A relative or empty value is ignored and HOME is tried, as the XDG rules ask. When neither
    // is absolute the result is empty, which tell_no_folder passes on as null.
    const char* xdg = SDL_getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/Tarmaq/demo";
    const char* home = SDL_getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/Tarmaq/demo";
    return {};
}

// Says where tqport looked when there is no game folder at all.
void tell_no_folder() {
    std::string installed;
    if (TQ_INSTALLED_DEMO[0]) {
        // SDL's base path ends in a separator, so the two parts join directly. The normalising is
        // on the text only: "/opt/t/bin/" with "../demo" reads "/opt/t/demo".
        if (const char* base = SDL_GetBasePath())
            installed = std::filesystem::path(std::string(base) + TQ_INSTALLED_DEMO).lexically_normal().string();
    }
    const std::string copy = player_demo_folder();
    char cwd[PROGRAM_PATH_MAX];
    char* here = SDL_GetCurrentDirectory();
    snprintf(cwd, sizeof cwd, "%s", here ? here : "");
    SDL_free(here);
    // SDL's current folder ends in a separator; the message names the folder.
    size_t n = strlen(cwd);
    while (n > 1 && cwd[n - 1] == '/') cwd[--n] = 0;
    // Filled by position, so the order must follow no_folder_facts. The pointers borrow from cwd,
    // installed and copy, which must stay unchanged until the message is built.
    const no_folder_facts f = {n ? cwd : nullptr,
                               installed.empty() ? nullptr : installed.c_str(),
                               !installed.empty() && is_folder(installed),
                               copy.empty() ? nullptr : copy.c_str(),
                               !copy.empty() && is_folder(copy)};
    char msg[2048];
    no_folder_message(f, msg, sizeof msg);
    fputs(msg, stderr);
    // A player who started tqport from a desktop sees no standard error. SDL can show this box
    // before it is initialised; there is no window yet to be its parent.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tarmaq", msg, nullptr);
}

// The keys of the screens, as the demo folder's program has them; a
// game's own program file holds its own tables.
const char* const SCREEN_KEYS =
    "Keys (those of the demo folder; another game's program file may hold others):\n"
    "  everywhere    mouse or arrow keys move the pointer; left button or Space clicks;\n"
    "                the status line names what is under the pointer; Ctrl sound on/off;\n"
    "                Alt+Enter full screen; a message goes with Enter, Esc or a click\n"
    "  entry form    type a name and Enter: a new game; Esc: the saved games\n"
    "  newspaper     C cars for sale, P parts for sale, Esc or Enter the garage\n"
    "  garage        click what to work on; N the paper, D drive to the drive-in,\n"
    "                G to the gas station, F1 about the garage, Esc the menu\n"
    "  menu          S save, L load, N new game, Q quit, Esc or B back\n"
    "  ads           click an ad; Left/Right or PgUp/PgDn turn the page; Esc back\n"
    "  an ad         B or Enter buy, L look at the car, Esc back\n"
    "  selling       type your price and Enter; Y or Enter deal, N or Esc no deal\n"
    "  lists         click an entry to choose it; Up/Down, PgUp/PgDn scroll (the choice\n"
    "                stays); Enter picks the chosen entry, Esc back\n"
    "  engine bay    F fit the next part (engine, intake, carburettors, in that order),\n"
    "                then click each of its bolts until it is tight; click the ignition\n"
    "                wire to connect it; T start the engine; Esc back. Parts come out\n"
    "                the other way: bolts loosened until they drop, the wire off first\n"
    "  timing light  Left/- retard, Right/+ advance: the mark on the middle line is\n"
    "                best; Enter or Esc done\n"
    "  gas station   P the pump (click it again to stop), L or Esc leave\n"
    "  drive-in      click the car or C: challenge; Esc or G drive home\n"
    "    which race  D drag, R road, Enter the last kind, N or Esc not now\n"
    "    the bet     F for fun, 1 $10, 2 $25, 5 $50, H $100, P pink slips, Esc back out\n"
    "  town drive    Esc or a click skips it\n"
    "  game over     N new game, L load a game, Q quit\n";

// Asks the keymap for each name instead of holding fixed text, so the help follows the bindings in
// force when it is printed.
void print_race_keys() {
    printf("  race          %s gas, %s brake, %s and %s steer;\n", keymap_key_name("gas"),
           keymap_key_name("brake"), keymap_key_name("steer_left"), keymap_key_name("steer_right"));
    printf("                %s gear up, %s gear down, %s shift (up with the gas or at high revs,\n",
           keymap_key_name("gear_up"), keymap_key_name("gear_down"), keymap_key_name("shift"));
    printf("                down with the brake or at low revs off the gas); %s sound on/off.\n",
           keymap_key_name("sound"));
    printf("                The car starts in neutral (an automatic in P): the gas only revs\n"
           "                until a gear is in. After the green, hold the gas and shift into first:\n"
           "                in gear at a crawl without the gas the car stalls back into neutral.\n"
           "                Shift up high in the revs; lift off at the limit or the engine blows.\n"
           "                Moving before the green light is a false start.\n");
}

}  // namespace

// Goes to standard output, as help was asked for; print_usage writes to standard error. A new
// option has to be added by hand in parse_command_line, print_usage and here, and the defaults
// quoted must match start_settings.
void print_help(const char* self) {
    printf("usage: %s [--game-dir DIR] [--scale N] [--fullscreen] [--check] "
           "[--keys NAME=CODE,...] [1] [nomouse] [demo] [auto] [nouemem]\n\n", self);
    printf("  --game-dir DIR    the game folder (default Game)\n"
           "  --scale N         window size, N times 320 by 240 (default 3)\n"
           "  --fullscreen      start in full screen\n"
           "  --check           load and check the program file, print one line, exit\n"
           "  --keys NAME=CODE,...  move the race keys: gas, brake, steer_left, steer_right,\n"
           "                    shift, gear_up, gear_down, sound; CODE a set-1 scan code,\n"
           "                    plus 0x100 for an extended key (gear_up=0x11 puts it on W)\n"
           "  --help            this text\n"
           "  1 nomouse demo auto nouemem   the game's own switches (demo: it plays itself,\n"
           "                    auto: it drives your races)\n\n");
    fputs(SCREEN_KEYS, stdout);
    print_race_keys();
}

// Brings up the window, the emulated machine and the game after a
// successful load.
static int run_game(const start_settings& s) {
    // host_init can fail with SDL already started, for instance when no window can be made;
    // host_shutdown copes with the parts that are missing.
    if (!host_init(s.game_dir, s.scale, s.fullscreen)) {
        host_shutdown();
        return 1;
    }
    ega_init();
    modules_init();
    platform_main_init(s.dos_argc, s.dos_argv);
    // The game; it ends through platform_exit, or through the window's
    // close (or SIGINT or SIGTERM, which SDL turns into a quit event) with
    // status 0 from inside the pump.
    game_main();
}

// Exit status 2 means a bad command line, 1 a failed start, 0 a finished help or check. Everything
// up to run_game happens without the game window.
int tq_main(int argc, char** argv) {
    start_settings s;
    const char* bad_keys = nullptr;
    const char* self = argc > 0 ? argv[0] : "tqport";
    switch (parse_command_line(argc, argv, &s, &bad_keys)) {
    case ARGS_OK:
        break;
    case ARGS_BAD_KEYS:
        fprintf(stderr, "bad --keys list: %s\n", bad_keys);
        print_usage(self);
        return 2;
    case ARGS_USAGE:
        print_usage(self);
        return 2;
    case ARGS_HELP:
        print_help(self);
        return 0;
    }

    // DIFFERS: with no --game-dir and no Game folder the player hears where
    // tqport looked and how to get going, instead of the loader's "cannot
    // read Game/TQ.EXE".
    if (!s.game_dir_given && !is_folder(s.game_dir)) {
        // Only the default folder gets this far: a mistyped --game-dir skips the test and ends in
        // the loader's message, which concerns the folder the player named.
        tell_no_folder();
        return 1;
    }

    char path[PROGRAM_PATH_MAX];
    const char* name = find_program_file(s.game_dir, path, sizeof path);
    char msg[LOAD_MSG_SIZE];
    if (!mem_load_exe(path, msg, sizeof msg)) {
        fprintf(stderr, "%s\n", msg);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tarmaq", msg, nullptr);
        return 1;
    }
    // Stops after the load but before host_init, so a check opens no game window.
    if (s.check_only) {
        printf("%s ok: image %u bytes at %04X:0000, DGROUP %04X\n", name, unsigned(mem_image_size),
               unsigned(LOAD_SEG), unsigned(DGROUP_SEG));
        // A refused list has already ended with status 2, so this line appears only when --keys
        // was given and accepted.
        if (s.keys_accepted) printf("--keys ok\n");
        return 0;
    }
    return run_game(s);
}
