// Command line, program-file search and the start-up sequence of tqport.
#include "host/cmdline.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/keymap.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/startup.h"
#include "platform/ega.h"
#include "modules/flow_main.h"

namespace {

// Reads the command line into settings, finds the DOS program file, loads it, then either reports
// on it or starts the game. tq_main drives the steps in that order, and a failure stops it before
// the next one: status 2 for a bad command line, 1 when the load or the host start fails. The
// settings keep pointers into argv rather than copies, so argv must outlive them.
bool has_operand(int i, int argc) { return i + 1 < argc; }

}  // namespace

int parse_scale(const char* text) {
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would turn
    // a good scale into 0.
    errno = 0;
    long v = strtol(text, nullptr, 10);
    // DIFFERS: atoi of a huge number is undefined and the window size
    // computed from it overflows; such a scale means the default size.
    if (errno == ERANGE || v > INT_MAX / 320 || v < INT_MIN / 320) return 0;
    // Text without leading digits gives 0 and trailing text is ignored: "x" reads as 0, "4x" as 4.
    return int(v);
}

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
            s->game_dir = argv[++i];
        } else if (strcmp(w, "--scale") == 0 && has_operand(i, argc)) {
            s->scale = parse_scale(argv[++i]);
        } else if (strcmp(w, "--keys") == 0 && has_operand(i, argc)) {
            if (!keymap_parse(argv[i + 1])) {
                *bad_keys = argv[i + 1];
                return ARGS_BAD_KEYS;
            }
            s->keys_accepted = true;
            i++;
        } else if (w[0] == '-' && w[1] == '-') {
            // An unknown option ends here, and so does one that needs an operand but is the last
            // word, since has_operand fails for it.
            return ARGS_USAGE;
        } else if (s->dos_argc < DOS_ARGV_MAX) {
            // Entry 0 is already taken, so 15 words fit; later ones are dropped without an error.
            // A word with a single dash counts as a DOS word too.
            s->dos_argv[s->dos_argc++] = w;
        }
    }
    return ARGS_OK;
}

const char* find_program_file(const char* game_dir, char* path, size_t path_size) {
    static const char* const names[] = {"TQ.EXE", "DODE.EXE"};
    int count = 0;
    char** listing = SDL_GlobDirectory(game_dir, nullptr, 0, &count);
    // Names are the outer loop, so TQ.EXE wins over DODE.EXE whatever order the listing has.
    for (const char* name : names) {
        for (int i = 0; listing && i < count; i++) {
            if (SDL_strcasecmp(listing[i], name) == 0) {
                snprintf(path, path_size, "%s/%s", game_dir, listing[i]);
                SDL_free(listing);
                return name;
            }
        }
    }
    SDL_free(listing);
    // With no match, or no listing at all, the caller still gets a path to try, and the load
    // decides the outcome.
    snprintf(path, path_size, "%s/%s", game_dir, names[0]);
    return names[0];
}

void print_usage(const char* self) {
    fprintf(stderr,
            "usage: %s [--game-dir DIR] [--scale N] [--fullscreen] [--check] "
            "[--keys NAME=CODE,...] [1] [nomouse] [demo] [auto] [nouemem]\n",
            self);
}

// Brings up the window, the emulated machine and the game after a
// successful load.
static int run_game(const start_settings& s) {
    // host_init can fail after SDL has started, for instance when the window cannot be made, so
    // the shutdown is needed here as well.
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
    }

    char path[PROGRAM_PATH_MAX];
    const char* name = find_program_file(s.game_dir, path, sizeof path);
    char msg[LOAD_MSG_SIZE];
    if (!mem_load_exe(path, msg, sizeof msg)) {
        fprintf(stderr, "%s\n", msg);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tarmaq", msg, nullptr);
        return 1;
    }
    // Check mode ends after a successful load and before run_game, so no game window opens.
    if (s.check_only) {
        printf("%s ok: image %u bytes at %04X:0000, DGROUP %04X\n", name, unsigned(mem_image_size),
               unsigned(LOAD_SEG), unsigned(DGROUP_SEG));
        if (s.keys_accepted) printf("--keys ok\n");
        return 0;
    }
    return run_game(s);
}
