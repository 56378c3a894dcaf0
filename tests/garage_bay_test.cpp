// The engine bay: sequences of clicks and fittings against what comes off,
// what goes in, the time it costs and whether the car runs; the
// transmission change; the ignition timing and the performance figure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/race_phys.h"
#include "platform/memory.h"
#include "shop_fixture.h"

namespace {

using test::config;

int32_t time_spent() { return int32_t(dg_rdw(0x05FC)); }
uint8_t fasten(uint16_t car, int b) { return dg_rb(uint16_t(car + CAR_FASTEN_ENGINE - 1 + b)); }
uint16_t slot(uint16_t car, uint16_t s) { return dg_rw(uint16_t(car + s)); }
int8_t wire(uint16_t car) { return int8_t(dg_rb(uint16_t(car + CAR_IGNITION))); }

// The spare part of a catalogue number, 0 when there is none.
uint16_t spare_of(int16_t catalogue) {
    for (uint16_t p = dg_rw(SPARE_PARTS); p != 0; p = dg_rw(uint16_t(p + PART_LINK)))
        if (dg_rsw(uint16_t(p + PART_CATALOGUE_NO)) == catalogue) return p;
    return 0;
}

void put_words(uint16_t at, std::initializer_list<int16_t> v) {
    for (int16_t w : v) {
        dg_ww(at, uint16_t(w));
        at = uint16_t(at + 2);
    }
}
void put_bytes(uint16_t at, std::initializer_list<int> v) {
    for (int b : v) dg_wb(at++, uint8_t(b));
}

// The bay's tables: one bolt for the engine, two for every other part;
// intake grade 0 takes a single carburettor, grade 1 a pair, grade 2 a row
// of three. Engine grade 0 does not take intake grade 2; intake grade 0
// does not take carburettor grade 2.
struct Bay : ::testing::Test {
    bay_ui saved;
    void SetUp() override {
        // no graphics here: the calls start inert whatever the start-up wired
        saved = bay_ui_calls;
        bay_ui_calls = bay_ui_inert;
        test::shop_world();
        put_words(STAGE_BOLTS, {1, 2, 2, 2, 2});
        put_words(STAGE_CATEGORY, {CAT_ENGINE, CAT_INTAKE, CAT_CARBURETTOR, CAT_CARBURETTOR, CAT_CARBURETTOR});
        put_words(uint16_t(BOLT_PART + 2), {0, 1, 1, 7, 7, 8, 8, 9, 9});
        put_words(uint16_t(BOLT_IN_PART + 2), {0, 0, 1, 0, 1, 0, 1, 0, 1});
        put_words(INTAKE_LAYOUTS, {4, 4, 0, 0, 0, 0, 10, 10, 11, 11, 0, 0, 7, 7, 8, 8, 9, 9});
        put_bytes(ENGINE_INTAKE_FIT, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        put_bytes(INTAKE_CARB_FIT, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        put_words(BOLT_PICS, {1080, 1081, 1082});
        put_words(ENGINE_PICS, {1076, 1077, 1078});
        for (int p = 0; p < 3; p++) put_words(uint16_t(CARB_PICS + 10 * p), {1060, 1061, 1062});
    }
    void TearDown() override { bay_ui_calls = saved; }
    // A stock car of the model in the garage.
    static uint16_t garage_car(int16_t model) {
        uint16_t car = car_new(model, 1000, 0);
        EXPECT_EQ(dg_rw(GARAGE_CAR), car);
        return car;
    }
    static void click(int b, int times) {
        for (int k = 0; k < times; k++) bay_bolt_click(b);
    }
};

// Taking the one-carburettor car apart: each part comes off only after its
// bolts, the engine only after the wire; the last bolt of the carburettor
// brings carburettor, intake and engine out together.
TEST_F(Bay, TakingTheEngineApartInOrder) {
    const uint16_t car = garage_car(0);
    bay_begin(car);
    EXPECT_EQ(bay.stage, 3);
    EXPECT_EQ(bay.limit, 3);  // intake grade 0: one carburettor
    EXPECT_EQ(dg_rsw(ACTIVE_LAYOUT), 4);  // the plain engine's place
    ASSERT_TRUE(car_runnable(car, true));

    click(1, 3);  // the engine's bolt out: the wire still on
    EXPECT_EQ(fasten(car, 1), 0);
    EXPECT_EQ(bay.stage, 3);
    EXPECT_EQ(bay_wire_click(), bay_event::wire_off);
    EXPECT_EQ(wire(car), -1);
    EXPECT_EQ(bay.stage, 3);  // the intake and carburettor still on it
    click(2, 3);
    click(3, 3);
    EXPECT_EQ(bay.stage, 3);  // the carburettor still sits on the intake
    EXPECT_EQ(slot(car, CAR_INTAKE) != 0, true);
    click(4, 3);
    EXPECT_EQ(bay.stage, 3);  // one bolt of the pair left
    const int32_t before = time_spent();
    EXPECT_EQ(bay_bolt_click(5), bay_event::turned);
    EXPECT_EQ(bay_bolt_click(5), bay_event::turned);
    EXPECT_EQ(bay_bolt_click(5), bay_event::parts_off);
    EXPECT_EQ(time_spent() - before, 3 * TICKS_BOLT + TICKS_CARB + TICKS_INTAKE + TICKS_ENGINE);
    EXPECT_EQ(bay.stage, 0);
    for (uint16_t s : {CAR_ENGINE, CAR_INTAKE, CAR_CARB1}) EXPECT_EQ(slot(car, s), 0) << s;
    EXPECT_EQ(wire(car), 0);
    EXPECT_EQ(dg_rw(BAY_WIRE_PIC), 0);
    EXPECT_NE(spare_of(1), 0);   // engine 3 * 0 + 1
    EXPECT_NE(spare_of(26), 0);  // intake 25 + 1
    EXPECT_NE(spare_of(22), 0);
    EXPECT_FALSE(car_runnable(car, false));
    EXPECT_EQ(time_spent(), 15 * TICKS_BOLT + TICKS_WIRE + TICKS_CARB + TICKS_INTAKE + TICKS_ENGINE);

    // nothing left to hold: a click costs nothing
    EXPECT_EQ(bay_bolt_click(1), bay_event::nothing);
    EXPECT_EQ(bay_wire_click(), bay_event::nothing);
    EXPECT_EQ(time_spent(), 15 * TICKS_BOLT + TICKS_WIRE + TICKS_CARB + TICKS_INTAKE + TICKS_ENGINE);
}

// Short sequences on a stock three-carburettor car: what stays, what runs.
TEST_F(Bay, SequencesAgainstWhatComesOffAndWhetherItRuns) {
    struct step { char what; int arg, times; };
    struct {
        const char* name;
        std::vector<step> steps;
        int16_t stage;
        bool runs;
        int32_t ticks;
    } cases[] = {
        {"untouched", {}, 5, true, 0},
        {"wire off", {{'W', 0, 1}}, 5, false, TICKS_WIRE},
        {"wire off and on", {{'W', 0, 2}}, 5, true, 2 * TICKS_WIRE},
        {"one turn looser", {{'B', 6, 1}}, 5, false, TICKS_BOLT},
        {"intake bolts out under the carburettors", {{'B', 2, 3}, {'B', 3, 3}}, 5, false, 6 * TICKS_BOLT},
        {"first carburettor's bolts out: it stays", {{'B', 4, 3}, {'B', 5, 3}}, 5, false, 6 * TICKS_BOLT},
        {"last carburettor off", {{'B', 8, 3}, {'B', 9, 3}}, 4, false, 6 * TICKS_BOLT + TICKS_CARB},
        {"engine bolt out, wire on", {{'B', 1, 3}}, 5, false, 3 * TICKS_BOLT},
        {"all carburettors off, last first",
         {{'B', 8, 3}, {'B', 9, 3}, {'B', 6, 3}, {'B', 7, 3}, {'B', 4, 3}, {'B', 5, 3}}, 2, false,
         18 * TICKS_BOLT + 3 * TICKS_CARB},
    };
    for (auto& c : cases) {
        SetUp();
        const uint16_t car = garage_car(2);
        bay_begin(car);
        ASSERT_EQ(bay.limit, 5);
        for (const step& s : c.steps)
            for (int k = 0; k < s.times; k++) s.what == 'W' ? bay_wire_click() : bay_bolt_click(s.arg);
        EXPECT_EQ(bay.stage, c.stage) << c.name;
        EXPECT_EQ(car_runnable(car, false), c.runs) << c.name;
        EXPECT_EQ(time_spent(), c.ticks) << c.name;
    }
}

// The last bolt out of a carburettor's pair: what the click reports. One
// that is not the carburettor fitted last stays on, and the click says so
// (the bay's screen tells the player why); the last one comes off.
TEST_F(Bay, ACarburettorThatStaysSaysSo) {
    struct pair_case {
        const char* name;
        int16_t model;
        std::vector<int> first_out;  // bolts taken out before, three turns each
        int a, b;                    // the pair, b's third turn the click looked at
        bay_event last;
        int16_t stage;
    };
    const pair_case cases[] = {
        {"first of three", 2, {}, 4, 5, bay_event::held_on, 5},
        {"second of three", 2, {}, 6, 7, bay_event::held_on, 5},
        {"third of three", 2, {}, 8, 9, bay_event::parts_off, 4},
        {"second, once the third is off", 2, {8, 9}, 6, 7, bay_event::parts_off, 3},
        {"first, the second still on", 2, {8, 9}, 4, 5, bay_event::held_on, 4},
    };
    for (const pair_case& c : cases) {
        SetUp();
        bay_begin(garage_car(c.model));
        for (int b : c.first_out) click(b, 3);
        click(c.a, 3);
        click(c.b, 2);
        EXPECT_EQ(bay_bolt_click(c.b), c.last) << c.name;
        EXPECT_EQ(bay.stage, c.stage) << c.name;
    }
}

// A bolt's clicks: driven in, tightened turn by turn, then loosened.
TEST_F(Bay, BoltTurns) {
    const uint16_t car = garage_car(2);
    // bolt 6 from tight: 3 -> 2 -> 1 -> out; then in again and tight
    bay_begin(car);
    const std::vector<bay_event> want = {bay_event::turned, bay_event::turned, bay_event::out,
                                         bay_event::driven_in, bay_event::turned, bay_event::turned,
                                         bay_event::now_tight, bay_event::turned};
    const std::vector<int> states = {2, 1, 0, 1, 2, 3, 3, 2};
    for (size_t k = 0; k < want.size(); k++) {
        EXPECT_EQ(bay_bolt_click(6), want[k]) << k;
        EXPECT_EQ(fasten(car, 6), states[k]) << k;
        EXPECT_EQ(dg_rsw(uint16_t(BAY_BOLT_PICS + 2 * 5)), states[k] ? 1079 + states[k] : 0) << k;
    }
}

// From an empty bay to a running engine, with the refusals on the way.
TEST_F(Bay, BuildingTheEngineUp) {
    const uint16_t car = garage_car(2);
    bay_begin(car);
    // strip it through the spares
    for (uint16_t s : {CAR_CARB3, CAR_CARB2, CAR_CARB1, CAR_INTAKE, CAR_ENGINE}) part_uninstall(uint16_t(car + s));
    for (int b = 1; b <= 9; b++) dg_wb(uint16_t(car + CAR_FASTEN_ENGINE - 1 + b), 0);
    dg_wb(uint16_t(car + CAR_IGNITION), 0);
    bay_begin(car);
    ASSERT_EQ(bay.stage, 0);

    EXPECT_EQ(bay_fit(spare_of(24)), fit_result::misfit);  // a carburettor before the engine
    EXPECT_EQ(time_spent(), 0);
    EXPECT_EQ(bay_next_category(), CAT_ENGINE);

    EXPECT_EQ(bay_fit(spare_of(7)), fit_result::fitted);
    EXPECT_EQ(bay.stage, 1);
    EXPECT_EQ(wire(car), -1);
    EXPECT_EQ(dg_rw(BAY_WIRE_PIC), PIC_WIRE_OFF);
    EXPECT_EQ(fasten(car, 1), 1);
    EXPECT_EQ(bay.mode[1], BOLT_TIGHTENING);
    EXPECT_EQ(spare_of(7), 0);
    EXPECT_EQ(time_spent(), TICKS_ENGINE);

    EXPECT_EQ(bay_fit(spare_of(32)), fit_result::fitted);
    EXPECT_EQ(bay.limit, 5);
    EXPECT_EQ(dg_rsw(ACTIVE_LAYOUT), 7);
    for (int k = 0; k < 3; k++) EXPECT_EQ(bay_fit(spare_of(24)), fit_result::fitted) << k;
    EXPECT_EQ(bay.stage, 5);
    for (uint16_t s : {CAR_ENGINE, CAR_INTAKE, CAR_CARB1, CAR_CARB2, CAR_CARB3}) EXPECT_NE(slot(car, s), 0);
    EXPECT_EQ(time_spent(), TICKS_ENGINE + TICKS_INTAKE + 3 * TICKS_CARB);

    uint16_t extra = spare_add(24, 10);
    EXPECT_EQ(bay_fit(extra), fit_result::full);

    // loose bolts and a loose wire: it does not start until all are done
    EXPECT_FALSE(car_runnable(car, false));
    for (int b = 1; b <= 9; b++) click(b, 2);
    EXPECT_FALSE(car_runnable(car, false));
    EXPECT_EQ(bay_wire_click(), bay_event::wire_on);
    EXPECT_TRUE(car_runnable(car, false));
    EXPECT_TRUE(car_runnable(car, true));
}

TEST_F(Bay, PartsThatDoNotFit) {
    struct {
        const char* name;
        int16_t model, engine_first;  // engine fitted before (catalogue), -1 none
        int16_t intake_first;
        int16_t part;
        uint8_t fit_byte;
        int32_t ticks;
    } cases[] = {
        {"engine for another model", 2, -1, -1, 7, 0x00, TICKS_ENGINE + TICKS_ENGINE_MISFIT},
        {"intake the engine does not take", 2, 1, -1, 32, 0x0F, TICKS_INTAKE_MISFIT},
        {"carburettor the intake does not take", 2, 1, 26, 24, 0x0F, TICKS_CARB_MISFIT},
    };
    for (auto& c : cases) {
        SetUp();
        const uint16_t car = garage_car(c.model);
        for (uint16_t s : {CAR_CARB3, CAR_CARB2, CAR_CARB1, CAR_INTAKE, CAR_ENGINE}) part_uninstall(uint16_t(car + s));
        dg_wb(uint16_t(car + CAR_IGNITION), 0);
        bay_begin(car);
        if (c.engine_first >= 0) {
            ASSERT_EQ(bay_fit(spare_add(c.engine_first, 100)), fit_result::fitted);
        }
        if (c.intake_first >= 0) {
            ASSERT_EQ(bay_fit(spare_add(c.intake_first, 100)), fit_result::fitted);
        }
        const int16_t stage = bay.stage;
        const int8_t wire_was = wire(car);
        const int32_t before = time_spent();
        uint16_t part = spare_add(c.part, 100);
        dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * c.part + CAT_FIT), c.fit_byte);
        EXPECT_EQ(bay_fit(part), fit_result::misfit) << c.name;
        EXPECT_EQ(time_spent() - before, c.ticks) << c.name;
        EXPECT_EQ(bay.stage, stage) << c.name;
        EXPECT_EQ(wire(car), wire_was) << c.name;
        EXPECT_EQ(dg_rw(SPARE_PARTS), part) << c.name;  // still a spare
    }
}

// Where the intake's layout leaves room: a row of three, a pair, a single
// carburettor, or none.
TEST_F(Bay, CarburettorPlacesFromTheLayout) {
    struct { int16_t v; int fits; } cases[] = {{7, 3}, {10, 2}, {12, 2}, {5, 1}, {4, 1}, {3, 0}, {13, 0}};
    for (auto& c : cases) {
        SetUp();
        const uint16_t car = garage_car(2);
        for (uint16_t s : {CAR_CARB3, CAR_CARB2, CAR_CARB1}) part_uninstall(uint16_t(car + s));
        bay_begin(car);
        ASSERT_EQ(bay.stage, 2);
        dg_ww(ACTIVE_LAYOUT, uint16_t(c.v));
        int fitted = 0;
        for (int k = 0; k < 3; k++)
            if (bay_fit(spare_of(24)) == fit_result::fitted) fitted++;
        EXPECT_EQ(fitted, c.fits) << c.v;
    }
}

TEST_F(Bay, TheTransmissionChange) {
    const uint16_t car = garage_car(0);
    const uint16_t old = slot(car, CAR_TRANS);
    trans_begin(car);
    for (int k = 0; k < 3; k++) trans_bolt_click(1);
    EXPECT_EQ(slot(car, CAR_TRANS), old);  // one bolt still holds it
    EXPECT_EQ(trans_bolt_click(2), bay_event::turned);
    EXPECT_EQ(trans_bolt_click(2), bay_event::turned);
    EXPECT_EQ(trans_bolt_click(2), bay_event::parts_off);
    EXPECT_EQ(slot(car, CAR_TRANS), 0);
    EXPECT_EQ(dg_rw(SPARE_PARTS), old);
    EXPECT_EQ(time_spent(), 6 * TICKS_BOLT + TICKS_TRANS);
    EXPECT_FALSE(car_runnable(car, true));
    EXPECT_TRUE(car_runnable(car, false));
    EXPECT_EQ(trans_bolt_click(1), bay_event::nothing);

    // one for another model slides out again
    uint16_t misfit = spare_add(12, 100);
    dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * 12 + CAT_FIT), 0);
    int32_t before = time_spent();
    EXPECT_EQ(trans_fit(misfit), fit_result::misfit);
    EXPECT_EQ(time_spent() - before, TICKS_TRANS_MISFIT);
    EXPECT_EQ(slot(car, CAR_TRANS), 0);

    before = time_spent();
    EXPECT_EQ(trans_fit(old), fit_result::fitted);
    EXPECT_EQ(time_spent() - before, TICKS_TRANS);
    EXPECT_EQ(slot(car, CAR_TRANS), old);
    EXPECT_EQ(dg_rb(uint16_t(car + CAR_FASTEN_DRIVE)), 1);
    EXPECT_EQ(dg_rb(uint16_t(car + CAR_FASTEN_DRIVE + 1)), 1);
    EXPECT_EQ(trans_fit(misfit), fit_result::full);
    EXPECT_FALSE(car_runnable(car, true));
    for (int b = 1; b <= 2; b++)
        for (int k = 0; k < 2; k++) trans_bolt_click(b);
    EXPECT_TRUE(car_runnable(car, true));
}

TEST_F(Bay, TimingKeysKeepTheTuneInRange) {
    const uint16_t car = garage_car(0);
    auto tune = [car] { return int8_t(dg_rb(uint16_t(car + CAR_TUNE))); };
    dg_wb(uint16_t(car + CAR_TUNE), 0);
    for (int k = 0; k < 6; k++) EXPECT_TRUE(ignition_key(car, TUNE_ADVANCE));
    EXPECT_EQ(tune(), TUNE_MAX);
    for (int k = 0; k < 20; k++) ignition_key(car, TUNE_RETARD);
    EXPECT_EQ(tune(), TUNE_MIN);
    EXPECT_TRUE(ignition_key(car, 5));  // other codes leave it
    EXPECT_EQ(tune(), TUNE_MIN);
    EXPECT_FALSE(ignition_key(car, TUNE_DONE));
    dg_wb(uint16_t(car + CAR_TUNE), 100);  // a damaged save
    ignition_key(car, TUNE_ADVANCE);
    EXPECT_EQ(tune(), TUNE_MAX);

    struct { int32_t ticks, cost; } costs[] = {{0, 0}, {-5, 0}, {1, 3}, {100, 300}, {364, 1092}, {365, 1092}, {100000, 1092}};
    for (auto& c : costs) EXPECT_EQ(ignition_cost(c.ticks), c.cost) << c.ticks;
}

// The timing moves the performance figure: best at 0, falling off on
// either side.
TEST_F(Bay, TimingMovesThePerformanceFigure) {
    test::put_double(PERF_TUNE_BASE, 4);
    test::put_double(PERF_TUNE_MUL, 2);
    test::put_double(PERF_TUNE_DIV, 2);
    test::put_double(PERF_WEAR_SCALE, 10000);
    test::put_double(PERF_GAIN, 1.0 / 64);
    test::put_double(PERF_AUTO_FACTOR, 3);
    test::put_double(PERF_SCALE_DIV, 8);
    test::put_double(PERF_CLASS_DIV, 2);
    test::put_double(PERF_CAP, 160);
    const uint16_t car = garage_car(0);
    dg_wb(uint16_t(car + CAR_TUNE), uint8_t(TUNE_MIN));
    std::vector<double> figures;
    for (int k = TUNE_MIN; k <= TUNE_MAX; k++) {
        car_view v;
        car_view_of(car, &v);
        EXPECT_EQ(v.tune, k);
        figures.push_back(perf(v).figure);
        ignition_key(car, TUNE_ADVANCE);
    }
    const int zero = -TUNE_MIN;
    for (int k = 1; k <= zero; k++) EXPECT_GT(figures[k], figures[k - 1]) << k;
    for (size_t k = zero + 1; k < figures.size(); k++) EXPECT_LT(figures[k], figures[k - 1]) << k;
}

// Another car's engine is only shown: nothing of the garage car changes.
TEST_F(Bay, AnotherCarIsOnlyLookedAt) {
    // no pictures to draw: the test is about the records
    for (uint16_t t : {ENGINE_PICS, INTAKE_PICS, CARB_PICS})
        for (int k = 0; k < 15; k++) dg_ww(uint16_t(t + 2 * k), 0);
    const uint16_t mine = garage_car(0);
    const uint16_t other = car_alloc();
    car_new(2, 500, other);
    std::vector<uint8_t> before(mem + DGROUP_LINEAR + CAR_POOL, mem + DGROUP_LINEAR + CAR_POOL + 16 * CAR_BYTES);
    const int32_t t = time_spent();
    engine_bay(other);
    EXPECT_EQ(dg_rw(GARAGE_CAR), mine);
    EXPECT_EQ(bay.stage, 5);
    EXPECT_EQ(time_spent(), t);
    std::vector<uint8_t> after(mem + DGROUP_LINEAR + CAR_POOL, mem + DGROUP_LINEAR + CAR_POOL + 16 * CAR_BYTES);
    EXPECT_EQ(before, after);
}

}  // namespace
