// A whole drag race with no drawing, on the demo image's racing tables: a
// stock car driven by a script (gas from the green, shifting up above 4800
// rpm, below where a shift under gas may break the gearbox) against the stock car of another model, from the grid until both
// have stopped. The emulated time is what the race takes on the clock of
// the game; the benchmark's time is what the host needs to simulate it.
#include <benchmark/benchmark.h>

#include <chrono>

#include "gfx_support.h"
#include "host/host.h"
#include "host/mem.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/timer.h"
#include "image_fixture.h"

namespace {

int8_t shift_wish;
int8_t take_shift() {
    int8_t d = shift_wish;
    shift_wish = 0;
    return d;
}

int16_t rc(uint16_t f) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + f)); }

// The driver acts once a frame, as the road would be drawn.
void driver() {
    if (dg_rw(GREEN_FLAG) == 0) return;
    dg_ww(GREEN_SHOWN, 1);
    dg_wb(IN_KEY_DY, 0xFF);
    if (rc(RC_GEAR) == 0 || (rc(RC_RPM) > 4800 && rc(RC_GEAR) < race_top_gear(PLAYER_RACE_CAR)))
        shift_wish = 1;
}

// Two models: a four-speed V8 for the player, a three-speed six for the
// opponent (series 1: engine e, intake i, carburettor c, tyres y).
void models() {
    dg_ww(MODEL_TABLE + MODEL_CONFIG, test::config(1, 1, 2, 1, 1, 1));
    dg_ww(MODEL_TABLE + MODEL_BYTES + MODEL_CONFIG, test::config(1, 0, 1, 0, 0, 0));
    dg_wb(MODEL_TABLE + MODEL_CLASS, 4);
    dg_wb(MODEL_TABLE + MODEL_BYTES + MODEL_CLASS, 2);
}

}  // namespace

static void BM_DragRaceNoDrawing(benchmark::State& state) {
    test::graphics_start();
    models();
    dg_ww(0x6C62, 7);  // random seeds
    dg_ww(0x6C64, 11);
    dg_ww(0x6C66, 13);
    track_build_all();
    road_draw_frame = driver;
    race_shift_dir = take_shift;
    double emulated = 0, host = 0;
    int races = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dg_ww(GARAGE_CAR, 0);
        uint16_t car = car_new(0, 0, 0);
        if (car == 0) {
            state.SkipWithError("no car");
            break;
        }
        dg_ww(GARAGE_CAR, car);
        car_setup(car, PLAYER_RACE_CAR);
        dg_ww(OPP_CUR_MODEL, 1);
        dg_ww(OPP_RECORD, opp_record(0));
        dg_ww(RACE_KIND, 0);
        dg_ww(GREEN_SHOWN, 0);
        dg_ww(GREEN_FLAG, 0);
        const uint32_t ticks0 = host_time().ticks_run;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        race_start();
        host += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        emulated += double(host_time().ticks_run - ticks0) / 72.8;
        // a race that did not reach the finish measures nothing
        if (dg_rsw(TRACK_POS) < DRAG_FINISH) {
            state.SkipWithError("the player did not reach the finish");
            break;
        }
        car_free(car, false);
        races++;
        state.ResumeTiming();
    }
    road_draw_frame = [] {};
    race_shift_dir = [] { return int8_t(0); };
    test::graphics_stop();
    if (races > 0) {
        state.counters["race_s"] = emulated / races;
        state.counters["fraction"] = host / emulated;
    }
}
BENCHMARK(BM_DragRaceNoDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);
