// Host layer: SDL's start and end, the window and the presentation of the
// emulated screen, the event pump, frame snapshots, the game-folder lookup
// and the fatal-error exit. Emulated time lives in host_time.cpp.
#include "host/host.h"

#include <SDL3/SDL.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_internal.h"
#include "host/keymap.h"
#include "host/mem.h"

namespace {

constexpr int DEFAULT_SCALE = 3;
constexpr int64_t PRESENT_GAP_NS = 7999999;  // present at most every 8 ms
constexpr int64_t SNAPSHOT_DEFAULT_NS = 2000000000;
constexpr size_t SNAPSHOT_PATH_MAX = 512;

bool sdl_started;
bool driver_wakes_waits;  // input arriving ends a wait (not so on dummy drivers)
bool events_just_drained;  // a wait found the queue empty a moment ago
char* game_dir;  // owned copy of the game folder
SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* texture;

uint32_t frame[HOST_FRAME_W * HOST_FRAME_H];  // XRGB8888, frame_w by frame_h
// The frame the texture holds, the one on the screen; valid once uploaded.
uint32_t shown[HOST_FRAME_W * HOST_FRAME_H];
bool shown_valid;
host_present_counts presents;  // since host_init
int frame_w = HOST_FRAME_W, frame_h = HOST_FRAME_H;
host_frame_source frame_source;
host_byte_handler kbd_handler;
host_void_handler focus_lost_handler;
int64_t last_present_ns;

struct {
    bool env_read;
    char* dir;  // from TQ_SNAPSHOT_DIR, or null
    int64_t interval_ns = SNAPSHOT_DEFAULT_NS;
    bool taken_any;
    int64_t last_ns;
    int counter;
    bool warned;  // a failed snapshot was reported
    // TQ_SNAPSHOT_AT: the times (ns since the clock's base) at which to
    // take the snapshots instead of the interval's, the next one at `at`
    char* at_list;
    size_t at;
    bool at_mode;
    bool composed;  // a timed snapshot composed a change not presented yet
} snap;

// Host time since the clock's base, as TQ_KEYS and the snapshot times count it.
int64_t since_clock_base() { return int64_t(host_now_ns()) - host_time().clock_start_ns; }

char* join_path(const char* dir, const char* name) {
    size_t n = SDL_strlen(dir) + 1 + SDL_strlen(name) + 1;
    char* p = static_cast<char*>(SDL_malloc(n));
    if (p) SDL_snprintf(p, n, "%s/%s", dir, name);
    return p;
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The picture always fills a 4:3 area, as on the monitors of the time: each
// game pixel is shown 1.2 times as tall as it is wide.
int logical_h() { return frame_w * 3 / 4; }

void make_texture() {
    if (!renderer) return;
    if (texture) SDL_DestroyTexture(texture);
    SDL_SetRenderLogicalPresentation(renderer, frame_w, logical_h(), SDL_LOGICAL_PRESENTATION_LETTERBOX);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, frame_w, frame_h);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    shown_valid = false;
}

// The texture drawn into the window's 4:3 area, letterboxed.
void render_shown() {
    presents.drawn++;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_FRect dst = {0, 0, float(frame_w), float(logical_h())};
    SDL_RenderTexture(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

// The snapshot settings from the texts of TQ_SNAPSHOT_DIR and TQ_SNAPSHOT_MS.
void snapshot_config(const char* dir, const char* ms) {
    snap.env_read = true;
    SDL_free(snap.dir);
    // DIFFERS: an empty TQ_SNAPSHOT_DIR means no folder, not the root
    // folder that "%s/snap%04d.bmp" would make of it.
    snap.dir = dir && *dir ? SDL_strdup(dir) : nullptr;  // kept for the whole run
    snap.interval_ns = SNAPSHOT_DEFAULT_NS;
    if (ms) {
        char* end = nullptr;
        long long v = SDL_strtoll(ms, &end, 10);
        // the interval in ms; 0 or garbage keeps the default
        if (end != ms && *end == 0 && v > 0 && v <= INT64_MAX / 1000000) snap.interval_ns = v * 1000000;
    }
    snap.taken_any = false;
    snap.counter = 0;
    snap.warned = false;
    SDL_free(snap.at_list);
    const char* at = SDL_getenv("TQ_SNAPSHOT_AT");
    snap.at_list = at && *at ? SDL_strdup(at) : nullptr;
    snap.at = 0;
    snap.at_mode = snap.at_list != nullptr;
    snap.composed = false;
}

// The next time of TQ_SNAPSHOT_AT, or -1 when none is left (or the list
// cannot be read further).
int64_t next_snapshot_time() {
    if (!snap.at_list) return -1;
    const char* p = snap.at_list + snap.at;
    if (*p == ',') p++;
    char* end = nullptr;
    const long long v = SDL_strtoll(p, &end, 10);
    if (end == p) return -1;
    return v;
}

// One snapshot of the frame as it stands, with its time in times.txt
// beside it: "snapNNNN TIME" in nanoseconds since the clock's base.
void snapshot_write() {
    bool saved = snap.taken_any || SDL_CreateDirectory(snap.dir);
    snap.taken_any = true;
    char path[SNAPSHOT_PATH_MAX];
    const int n = snap.counter++;
    SDL_snprintf(path, sizeof path, "%s/snap%04d.bmp", snap.dir, n);
    if (saved) {
        SDL_Surface* s = SDL_CreateSurfaceFrom(frame_w, frame_h, SDL_PIXELFORMAT_XRGB8888, frame, frame_w * 4);
        saved = s && SDL_SaveBMP(s, path);
        SDL_DestroySurface(s);
    }
    if (saved) {
        char times[SNAPSHOT_PATH_MAX];
        SDL_snprintf(times, sizeof times, "%s/times.txt", snap.dir);
        if (FILE* f = fopen(times, n == 0 ? "w" : "a")) {
            fprintf(f, "snap%04d %lld\n", n, (long long)since_clock_base());
            fclose(f);
        }
    }
    if (!saved && !snap.warned) {
        // once: a debugging aid must not flood the console every 2 s
        fprintf(stderr, "snapshot %s not written: %s\n", path, SDL_GetError());
        snap.warned = true;
    }
}

// TQ_SNAPSHOT_AT: at each time, the frame as a snapshot of the interval's
// would have taken it there: at the first presentation step at that time
// whose picture changed (or the first after it), whether or not the frame
// is presented (a run whose pointer moved presents more frames between).
void snapshot_at_due() {
    if (!snap.env_read) snapshot_config(SDL_getenv("TQ_SNAPSHOT_DIR"), SDL_getenv("TQ_SNAPSHOT_MS"));
    if (!snap.at_mode || !snap.dir || !frame_source) return;
    for (int64_t t; (t = next_snapshot_time()) >= 0 && since_clock_base() >= t;) {
        if (frame_source(frame)) snap.composed = true;
        else if (!snap.composed && since_clock_base() == t) return;  // the picture may yet change at t
        snapshot_write();
        const char* p = snap.at_list + snap.at;
        if (*p == ',') p++;
        char* end = nullptr;
        SDL_strtoll(p, &end, 10);
        snap.at = size_t(end - snap.at_list);
    }
}

void snapshot_if_due() {
    if (!snap.env_read) snapshot_config(SDL_getenv("TQ_SNAPSHOT_DIR"), SDL_getenv("TQ_SNAPSHOT_MS"));
    if (!snap.dir || snap.at_mode) return;
    int64_t now = int64_t(host_now_ns());
    if (snap.taken_any && now - snap.last_ns < snap.interval_ns) return;
    // DIFFERS: the folder is made (with its parents) before the first
    // snapshot, and a snapshot that cannot be written is said once on
    // standard error; otherwise a mistyped folder silently captured nothing.
    snap.last_ns = now;
    snapshot_write();
}

// With snapshots on, the game's data segment as the run leaves it, beside
// the pictures: what a scripted session did to the game's records can be
// compared byte for byte (a saved game loaded in another run, say).
void snapshot_data_segment() {
    if (!snap.env_read) snapshot_config(SDL_getenv("TQ_SNAPSHOT_DIR"), SDL_getenv("TQ_SNAPSHOT_MS"));
    if (!snap.dir || !SDL_CreateDirectory(snap.dir)) return;
    char path[SNAPSHOT_PATH_MAX];
    SDL_snprintf(path, sizeof path, "%s/dgroup.bin", snap.dir);
    if (!SDL_SaveFile(path, mem + DGROUP_LINEAR, 0x10000)) fprintf(stderr, "%s not written: %s\n", path, SDL_GetError());
}

void input_event(const SDL_Event& e);

void deliver_key(SDL_Scancode sc, bool down) {
    uint8_t bytes[KEY_EVENT_MAX_BYTES];
    int n = key_event(int(sc), down, bytes);
    if (host_recording()) {  // handed over at the pump's script place
        host_record_key(bytes, n);
        return;
    }
    for (int i = 0; i < n; i++) host_kbd_byte(bytes[i]);
}

}  // namespace

bool host_init(const char* dir, int scale, bool fullscreen) {
    // (audio is started on its own in host_audio_open, so that its failure
    // leaves a silent game rather than none)
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    sdl_started = true;
    presents = {};
    host_set_game_dir(dir);
    int w, h;
    host_window_size(scale, &w, &h);
    if (!SDL_CreateWindowAndRenderer("Tarmaq", w, h, SDL_WINDOW_RESIZABLE, &window, &renderer)) {
        fprintf(stderr, "window/renderer failed: %s\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    driver_wakes_waits = driver && SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "offscreen") != 0;
    // Not every driver can; presentation is paced anyway.
    // DIFFERS: no vsync on the virtual clock, where nothing may wait on the
    // wall clock. Where the driver cannot sync, the renderer simulates it by
    // sleeping after every present: a scripted road race ran at the wall
    // clock's pace of presents, and an emulated hour of the demo took many
    // minutes instead of the seconds its work takes.
    const bool virtual_clock = host_virtual_clock_from_env();
    SDL_SetRenderVSync(renderer, virtual_clock ? SDL_RENDERER_VSYNC_DISABLED : 1);
    if (fullscreen) SDL_SetWindowFullscreen(window, true);
    frame_source = nullptr;
    frame_w = HOST_FRAME_W;
    frame_h = HOST_FRAME_H;
    make_texture();
    host_audio_open();  // a failure is reported and play goes on silently
    host_record_from_env();
    host_clock_start();
    return true;
}

void host_window_size(int scale, int* w, int* h) {
    // DIFFERS: a scale whose window width would not fit an int also gets
    // the default size; the product would overflow into a nonsense size.
    if (scale <= 0 || scale > INT_MAX / HOST_FRAME_W) scale = DEFAULT_SCALE;
    *w = scale * HOST_FRAME_W;
    *h = scale * (HOST_FRAME_W * 3 / 4);  // 4:3; scale * 320 * 3 overflows first
}

void host_exit_setting(int status, const char* text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    host_shutdown();
    exit(status);
}

// The process's own environment as it is now (SDL's copy is taken once):
// one thread reads it.
const char* host_env(const char* name) { return SDL_getenv_unsafe(name); }

void host_shutdown() {
    if (sdl_started) snapshot_data_segment();
    host_gamepad_close();
    host_record_finish();
    // The dump is completed first: every exit path (the window closing, a
    // quit signal, platform_exit, host_fatal) comes through here.
    host_audio_close();
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    host_set_game_dir(nullptr);
    last_present_ns = 0;  // a later start presents afresh
    sdl_started = false;
    SDL_Quit();
}

void host_set_frame_source(host_frame_source fn, int w, int h) {
    frame_source = fn;
    frame_w = clampi(w, 1, HOST_FRAME_W);
    frame_h = clampi(h, 1, HOST_FRAME_H);
    make_texture();
}

void host_set_kbd_handler(host_byte_handler fn) { kbd_handler = fn; }
void host_set_focus_lost_handler(host_void_handler fn) { focus_lost_handler = fn; }

void process_events() {
    if (!sdl_started) return;  // nothing to drain before host_init
    if (events_just_drained) {
        events_just_drained = false;
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_EVENT_QUIT:  // the window closed, or SIGINT/SIGTERM
            host_shutdown();
            exit(0);
        case SDL_EVENT_WINDOW_EXPOSED:
            // the window lost its picture (uncovered, resized): the frame on
            // the screen is drawn again, as nothing may change for a while
            if (texture && shown_valid) render_shown();
            if (!host_input_ignored()) input_event(e);
            break;
        default:
            if (!host_input_ignored()) input_event(e);
            break;
        }
    }
}

namespace {

void input_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        if (focus_lost_handler) focus_lost_handler();
        break;
    case SDL_EVENT_KEY_DOWN:
        if (e.key.scancode == SDL_SCANCODE_RETURN && (e.key.mod & SDL_KMOD_ALT)) {
            // Alt+Enter switches full screen and never reaches the game;
            // holding it down switches once.
            if (!e.key.repeat && window)
                SDL_SetWindowFullscreen(window, !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN));
            break;
        }
        deliver_key(e.key.scancode, true);
        break;
    case SDL_EVENT_KEY_UP:
        deliver_key(e.key.scancode, false);
        break;
    case SDL_EVENT_MOUSE_MOTION: {
        int w = 0, h = 0;
        if (window && SDL_GetWindowSize(window, &w, &h)) host_mouse_motion(e.motion.xrel, e.motion.yrel, w, h);
        break;
    }
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
        // the game polls the buttons; a recording takes them as events, and
        // a press is kept for the next poll
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
            const uint8_t bit = e.button.button == SDL_BUTTON_LEFT ? 1 : 2;
            const bool down = e.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            if (host_recording()) host_record_button(bit, down);
            else if (down) host_mouse_pressed(bit);
        }
        break;
    case SDL_EVENT_GAMEPAD_ADDED:
        host_gamepad_added(e.gdevice.which);
        break;
    case SDL_EVENT_GAMEPAD_REMOVED:
        host_gamepad_removed(e.gdevice.which);
        break;
    default:
        break;
    }
}

}  // namespace

bool host_try_present() {
    if (!frame_source) return false;
    snapshot_at_due();
    if (int64_t(host_now_ns()) - last_present_ns <= PRESENT_GAP_NS) return false;
    const bool changed = frame_source(frame) || snap.composed;
    snap.composed = false;
    if (!changed) return false;
    snapshot_if_due();
    // A frame the same as the one on the screen (the game drew on the page
    // not shown, or drew again what was there) is neither uploaded nor
    // presented: presentation is most of what a frame costs.
    const size_t bytes = size_t(frame_w) * size_t(frame_h) * sizeof frame[0];
    if (texture && !(shown_valid && memcmp(shown, frame, bytes) == 0)) {
        memcpy(shown, frame, bytes);
        shown_valid = SDL_UpdateTexture(texture, nullptr, frame, frame_w * 4);
        presents.uploaded++;
        render_shown();
    }
    last_present_ns = int64_t(host_now_ns());
    return true;
}

void host_pump() { host_pump_until(INT64_MAX); }

void host_pump_until(int64_t wake_by) {
    if (host_virtual_clock_expired()) host_virtual_end();
    process_events();
    host_script_step();
    host_record_step();
    host_time_pump(wake_by);
}

bool host_started() { return sdl_started; }

void host_events_just_drained() { events_just_drained = true; }

bool host_can_wait_for_events() { return sdl_started && window && driver_wakes_waits; }
SDL_Window* host_sdl_window() { return window; }

void host_frame_size(int* w, int* h) {
    *w = frame_w;
    *h = frame_h;
}

void host_kbd_byte(uint8_t byte) {
    if (kbd_handler) kbd_handler(byte);
}

bool host_has_kbd_handler() { return kbd_handler != nullptr; }

void host_virtual_end() {
    // the picture as it stands, whether or not it changed since the last one
    if (!snap.env_read) snapshot_config(SDL_getenv("TQ_SNAPSHOT_DIR"), SDL_getenv("TQ_SNAPSHOT_MS"));
    if (frame_source && snap.dir) {
        frame_source(frame);
        snap.taken_any = false;
        snapshot_if_due();
    }
    host_shutdown();
    exit(0);
}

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

bool host_window_state(int* w, int* h, bool* fullscreen) {
    if (!window || !SDL_GetWindowSize(window, w, h)) return false;
    *fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    return true;
}

bool host_logical_presentation(int* w, int* h, bool* letterbox) {
    SDL_RendererLogicalPresentation mode;
    if (!renderer || !SDL_GetRenderLogicalPresentation(renderer, w, h, &mode)) return false;
    *letterbox = mode == SDL_LOGICAL_PRESENTATION_LETTERBOX;
    return true;
}

void host_queue_key_event(int sdl_scancode, bool down, bool alt, bool repeat) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.windowID = window ? SDL_GetWindowID(window) : 0;
    e.key.scancode = SDL_Scancode(sdl_scancode);
    e.key.mod = alt ? SDL_KMOD_LALT : SDL_KMOD_NONE;
    e.key.down = down;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

void host_set_snapshot_env(const char* dir, const char* ms) { snapshot_config(dir, ms); }

host_present_counts host_presents() { return presents; }

void host_queue_expose_event() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_WINDOW_EXPOSED;
    e.window.windowID = window ? SDL_GetWindowID(window) : 0;
    SDL_PushEvent(&e);
}
