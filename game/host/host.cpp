// Host layer: window, presentation, the event pump, the game-folder lookup
// and the fatal-error exit.
#include "host/host.h"

#include <SDL3/SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

char* game_dir;          // owned copy of the game folder
SDL_Window* window;

char* join_path(const char* dir, const char* name) {
    size_t n = SDL_strlen(dir) + 1 + SDL_strlen(name) + 1;
    char* p = static_cast<char*>(SDL_malloc(n));
    if (p) SDL_snprintf(p, n, "%s/%s", dir, name);
    return p;
}

}  // namespace

void host_set_game_dir(const char* dir) {
    SDL_free(game_dir);
    game_dir = dir ? SDL_strdup(dir) : nullptr;
}

char* host_game_path(const char* name, bool create) {
    const char* dir = game_dir ? game_dir : ".";
    char* exact = join_path(dir, name);
    if (!exact) return nullptr;
    if (SDL_GetPathInfo(exact, nullptr)) return exact;
    int count = 0;
    char** listing = SDL_GlobDirectory(dir, nullptr, 0, &count);
    for (int i = 0; listing && i < count; i++) {
        if (SDL_strcasecmp(listing[i], name) == 0) {
            char* found = join_path(dir, listing[i]);
            SDL_free(listing);
            SDL_free(exact);
            return found;
        }
    }
    SDL_free(listing);
    if (create) return exact;
    SDL_free(exact);
    return nullptr;
}

void host_free(char* path) { SDL_free(path); }

void host_shutdown() {
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    host_set_game_dir(nullptr);
    SDL_Quit();
}

void host_fatal(const char* fmt, ...) {
    char msg[512];
    va_list ap;
    va_start(ap, fmt);
    SDL_vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    fprintf(stderr, "fatal: %s\n", msg);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tarmaq", msg, window);
    host_shutdown();
    exit(3);
}
