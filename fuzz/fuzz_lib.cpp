// A picture archive from the fuzzer in place of LIB1 or LIB2 (the first
// byte chooses which, and which pictures to take): both archives opened and
// checked, the directories read, pictures loaded, parked in video memory,
// decoded into bitmaps and freed, as the game does. A damaged archive may
// only end in the game's own message.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "host/mem.h"
#include "platform/lib.h"

namespace {

int16_t picks[3];

void open_and_read() {
    lib_open_all(2, 2);
    lib_read_dir(1);
    lib_read_dir(2);
    for (int16_t n : picks) {
        pic_get(n, 1);
        pic_free(n);
    }
    pic_load(picks[0], 1, 0);  // parked
    pic_get(picks[0], 1);
    pic_free(picks[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::machine_start();
    bool second = data[0] & 1;
    // three picture numbers of the archive under test
    int16_t first = second ? 1 + dg_rsw(LIB1_COUNT) : 1;
    for (int i = 0; i < 3; i++) picks[i] = int16_t(first + ((data[0] >> 1) + 11 * i) % 16);
    fuzz::put_game_file(second ? "LIB2" : "LIB1", data + 1, size - 1);
    fuzz::run_catching(open_and_read);
    fuzz::machine_restore();
    return 0;
}
