// A saved game from the fuzzer: loaded as the load screen loads a slot,
// the records checked against the pools, and the game saved again into
// another slot and loaded back.
//
// With TQ_FUZZ_SAVE_SEEDS=DIR set, the target writes its seed inputs there
// and exits: games made by the game's own code on the demo folder (a new
// game; one with a garage car, stored cars and spares) saved by the game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "host/mem.h"
#include "modules/flow_save.h"
#include "modules/flow_state.h"
#include "modules/race_bob.h"  // TIME_OFFSET
#include "modules/garage_data.h"
#include "platform/lib.h"
#include "platform/memory.h"

namespace {

// Every list of the loaded game ends within its pool's records.
void check_chain(uint16_t head, uint16_t pool, int records, uint16_t bytes, uint16_t link) {
    int n = 0;
    for (uint16_t r = dg_rw(head); r != 0; r = dg_rw(uint16_t(r + link))) {
        if (r < pool || r >= pool + records * bytes || (r - pool) % bytes != 0) __builtin_trap();
        if (++n > records) __builtin_trap();
    }
}

void check_loaded() {
    check_chain(GARAGE_CAR, CAR_POOL, CAR_RECORDS, CAR_BYTES, CAR_LINK);
    check_chain(STORED_CARS, CAR_POOL, CAR_RECORDS, CAR_BYTES, CAR_LINK);
    check_chain(SPARE_PARTS, PART_POOL, PART_RECORDS, PART_BYTES, PART_LINK);
    if (dg_rsw(CARS_USED) < 0 || dg_rsw(CARS_USED) > CAR_RECORDS) __builtin_trap();
    if (dg_rsw(PARTS_USED) < 0 || dg_rsw(PARTS_USED) > PART_RECORDS) __builtin_trap();
}

void load_and_save() {
    if (load_game_file(1) != 0) return;  // refused: the load-failed path
    check_loaded();
    // what loaded saves and loads again
    if (!save_game_file(2)) __builtin_trap();
    if (load_game_file(2) != 0) __builtin_trap();
    check_loaded();
}

// The saves of a few games, as the game writes them, copied to dir.
void make_seeds() {
    lib_open_all(2, 2);
    hot_data_load();
    rnd_seed_from(1989);  // the start-up seeds the numbers the racers are drawn with
    new_game();
    mem_write(DGROUP_SEG, PLAYER_NAME, "Fuzz Seed", 10);
    if (!save_game_file(1)) abort();
    const uint16_t garage = car_new(9, 900, 0);
    for (int16_t model : {3, 17, 24}) car_new(model, int16_t(400 + model), 0);
    if (garage == 0) abort();
    spare_add(40, 55);
    spare_add(7, 200);
    spare_add(23, 80);
    dg_wdw(TIME_OFFSET, 20000);
    if (!save_game_file(2)) abort();
    dg_ww(GARAGE_CAR, 0);  // the cars stored, none in the garage
    if (!save_game_file(3)) abort();
}

void copy_file(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    if (!in || !out) abort();
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;)
        if (fwrite(buf, 1, n, out) != n) abort();
    fclose(in);
    fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = getenv("TQ_FUZZ_SAVE_SEEDS");
    if (!dir) return 0;
    fuzz::machine_start();
    save_ui_defaults();
    if (!fuzz::run_catching(make_seeds)) abort();
    for (int n = 1; n <= 3; n++) {
        const std::string name = "DURIRO" + std::to_string(n) + ".SAV";
        copy_file(fuzz::game_file_path(name.c_str()), std::string(dir) + "/game" + std::to_string(n));
    }
    exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::machine_start();
    save_ui_defaults();
    fuzz::put_game_file("DURIRO1.SAV", data, size);
    fuzz::run_catching(load_and_save);
    fuzz::machine_restore();
    return 0;
}
