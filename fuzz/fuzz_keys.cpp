// The two texts a player types: the race key bindings of --keys (parsed
// directly and through the command line) and a TQ_KEYS script, run item by
// item on a virtual clock with a keyboard handler and a pointer that
// answer. The input is split at its first newline: bindings, then script.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/cmdline.h"
#include "host/host.h"
#include "host/host_internal.h"
#include "host/keymap.h"

namespace {

uint64_t vclock_ns;
uint64_t now() { return vclock_ns; }
void sleep_for(uint64_t ns, bool) { vclock_ns += ns; }
void take_byte(uint8_t) {}
bool pointer_at(int16_t* x, int16_t* y) {
    *x = 10, *y = 20;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t nl = text.find('\n');
    std::string keys = text.substr(0, nl), script = nl == std::string::npos ? "" : text.substr(nl + 1);
    keys = keys.c_str();  // the command line holds no zero byte
    script = script.c_str();

    keymap_reset();
    keymap_parse(keys.c_str());
    keymap_reset();
    std::string opt = "--keys";
    char* argv[] = {opt.data(), opt.data(), keys.data(), nullptr};
    start_settings s;
    const char* bad = nullptr;
    parse_command_line(3, argv, &s, &bad);
    keymap_reset();

    host_set_clock(now, sleep_for);
    host_time_reset();
    host_input_reset();
    host_set_kbd_handler(take_byte);
    host_set_pointer_query(pointer_at);
    host_set_script(script.c_str());
    for (int step = 0; step < 400; step++) {  // 40 emulated seconds
        host_script_step();
        vclock_ns += 100'000'000;
    }
    host_script_reset();
    host_set_kbd_handler(nullptr);
    return 0;
}
