// HOT_DATA from the fuzzer (a hall of fame from the demo beside it), read
// into the data segment as the start-up does: a short or damaged file may
// only end in the game's own message.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::machine_start();
    fuzz::put_game_file("HOT_DATA", data, size);
    fuzz::run_catching([] {
        lib_open_all(2, 2);
        hot_data_load();
    });
    fuzz::machine_restore();
    return 0;
}
