// The hall-of-fame file from the fuzzer: loaded, its texts read back as the
// hall-of-fame screen reads them, and saved again.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "host/mem.h"
#include "platform/lib.h"

namespace {

void load_and_save() {
    lib_open_all(2, 2);
    hall_load();
    int16_t count = dg_rsw(HALL_COUNT);
    if (count < 0 || count > HALL_MAX) __builtin_trap();  // the count is bounded
    for (int16_t i = 0; i < count; i++) {
        uint16_t at = uint16_t(HALL_ENTRIES + HALL_ENTRY * i);
        // each name and value ends within its field
        if (mem_strlen(DGROUP_SEG, at) >= HALL_NAME_BYTES) __builtin_trap();
        if (mem_strlen(DGROUP_SEG, uint16_t(at + HALL_NAME_BYTES)) >= HALL_ENTRY - HALL_NAME_BYTES) __builtin_trap();
    }
    hall_save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::machine_start();
    fuzz::put_game_file("TQHALL", data, size);
    fuzz::run_catching(load_and_save);
    fuzz::machine_restore();
    return 0;
}
