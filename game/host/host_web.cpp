// Host layer: what the browser's page needs from the game beyond SDL. A
// file of the game folder committed whole (a saved game, the hall of fame)
// is handed to the page, which keeps it in the browser's storage, so that a
// reload or a closed tab loses nothing. On the desktop the disk keeps it.
#include "host/host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// The page's hook (web/page/tarmaq.js); without a page, nothing to do.
EM_JS(void, web_file_committed, (const char* path), {
    if (Module["tarmaqCommitted"]) Module["tarmaqCommitted"](UTF8ToString(path));
});

void host_file_committed(const char* path) {
    if (path) web_file_committed(path);
}

// How many frames have reached the canvas: the page and its tests see the
// first picture arrive.
extern "C" EMSCRIPTEN_KEEPALIVE int tq_web_frames() { return host_presents().uploaded; }
#else
void host_file_committed(const char*) {}
#endif
