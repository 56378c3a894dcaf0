// The performance model: figures of a table of cars, and the race-car record
// they are spread into.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/mem.h"
#include "modules/race_phys.h"
#include "image_fixture.h"

namespace {

using test::config;
using test::put_double;

// The fixture's tables, kept here as plain numbers so that the expected
// values below can be worked out without the model's code.
constexpr int TRANS_POWER[4] = {8, 12, 16, 20};
constexpr int ENGINE_POWER[3] = {16, 24, 32};
constexpr int INTAKE_POWER[3][5] = {{4, 8, 12, 16, 20}, {6, 10, 14, 18, 22}, {8, 12, 16, 20, 24}};
constexpr int CLASS_POWER[3] = {4, 8, 12};
constexpr int GEAR_SPEED[4][5] = {{0, 3, 5, 7, 0}, {0, 4, 6, 8, 10}, {0, 5, 7, 9, 11}, {0, 6, 8, 10, 12}};
constexpr int ENGINE_RATE[3][5] = {{32, 160, 128, 96, 64}, {40, 200, 160, 120, 80}, {48, 240, 192, 144, 96}};
constexpr int ENGINE_BAND[3][2] = {{2400, 4400}, {2500, 4500}, {2600, 4800}};
constexpr int AUTO_SPLIT[3] = {3000, 3200, 3400};
constexpr int TOP_GEAR[4] = {3, 4, 4, 4};
constexpr int TIRE_GRIP[3][5] = {{50, 45, 40, 35, 30}, {60, 55, 50, 45, 40}, {70, 66, 62, 58, 54}};
constexpr double SCALE_DIV = 8, SPEED_NUM = 4800, TUNE_MUL = 2, CAP = 160;
constexpr int STOCK_WEAR = 2500;

constexpr uint16_t CAR = 0x83B0;

struct Perf : ::testing::Test {
    uint16_t next_part = 0x866A;

    void SetUp() override {
        memset(mem, 0, MEM_SIZE);
        put_double(PERF_MOD1_BONUS, 2);
        put_double(PERF_MOD3_BONUS, 3);
        put_double(PERF_MOD2_BONUS, 5);
        put_double(PERF_CLASS_MUL, 3);
        put_double(PERF_CLASS_DIV, 2);
        put_double(PERF_PART_MUL, 4);
        put_double(PERF_SCALE_DIV, SCALE_DIV);
        put_double(PERF_ENGINE_MUL, 6);
        put_double(PERF_TUNE_DIV, 2);
        put_double(PERF_TUNE_BASE, 4);
        put_double(PERF_TUNE_MUL, TUNE_MUL);
        put_double(PERF_WEAR_SCALE, 10000);
        put_double(PERF_AUTO_FACTOR, 3);
        put_double(PERF_GAIN, 1.0 / 512);
        put_double(PERF_OFFSET, 0.25);
        put_double(PERF_CAP, CAP);
        put_double(PERF_RATIO_ZERO, 0);
        put_double(PERF_SPEED_NUM, SPEED_NUM);
        for (int i = 0; i < 4; i++) {
            dg_ww(uint16_t(TRANS_POWER_TABLE + 2 * i), uint16_t(TRANS_POWER[i]));
            dg_ww(uint16_t(TOP_GEAR_TABLE + 2 * i), uint16_t(TOP_GEAR[i]));
            for (int g = 0; g < 5; g++)
                dg_ww(uint16_t(GEAR_SPEED_TABLE + 10 * i + 2 * g), uint16_t(GEAR_SPEED[i][g]));
        }
        for (int i = 0; i < 3; i++) {
            dg_ww(uint16_t(ENGINE_POWER_TABLE + 2 * i), uint16_t(ENGINE_POWER[i]));
            dg_ww(uint16_t(CLASS_POWER_TABLE + 2 * i), uint16_t(CLASS_POWER[i]));
            dg_ww(uint16_t(AUTO_SPLIT_TABLE + 2 * i), uint16_t(AUTO_SPLIT[i]));
            dg_ww(uint16_t(ENGINE_BAND_TABLE + 4 * i), uint16_t(ENGINE_BAND[i][0]));
            dg_ww(uint16_t(ENGINE_BAND_TABLE + 4 * i + 2), uint16_t(ENGINE_BAND[i][1]));
            for (int j = 0; j < 5; j++) {
                dg_ww(uint16_t(INTAKE_POWER_TABLE + 10 * i + 2 * j), uint16_t(INTAKE_POWER[i][j]));
                dg_ww(uint16_t(ENGINE_RATE_TABLE + 10 * i + 2 * j), uint16_t(ENGINE_RATE[i][j]));
                dg_ww(uint16_t(TIRE_GRIP_TABLE + 10 * i + 2 * j), uint16_t(TIRE_GRIP[i][j]));
            }
        }
        // Catalogue grades: every part's grade is its type number within its
        // category, whatever its series.
        for (int s = 0; s < 3; s++) {
            for (int e = 0; e < 3; e++) grade(3 * e + s, e);
            for (int x = 0; x < 4; x++) grade(9 + 3 * x + s + (x == 3), x);
            for (int i = 0; i < 5; i++) grade(25 + 3 * i + s, i);
        }
        for (int c = 0; c < 3; c++) grade(22 + c, c);
        for (int y = 0; y < 3; y++) grade(40 + y, y);
        dg_ww(STOCK_PART_WEAR, STOCK_WEAR);
        // model 0: a manual of class 1 that can take all three modifications
        model(0, 1, config(0, 1, 1, 1, 1, 0), 1, 1, 1);
        // model 1: an automatic of class 2 that can take none
        model(1, 2, config(1, 2, 0, 2, 2, 1), 0, 0, 0);
        // model 2: the fourth transmission type, only modification 2 possible
        model(2, 0, config(0, 0, 3, 0, 0, 2), 0, 1, 0);
    }

    static void grade(int cat, int g) { dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * cat + CAT_GRADE), uint8_t(g)); }
    static void model(int m, int cls, uint16_t cfg, int mod1, int mod2, int mod3) {
        dg_wb(uint16_t(MODEL_TABLE + 10 * m), uint8_t(cls));
        dg_ww(uint16_t(MODEL_TABLE + 10 * m + 2), cfg);
        dg_ww(uint16_t(MODEL_MOD_TABLE + 10 * m + 2), uint16_t(mod1));
        dg_ww(uint16_t(MODEL_MOD_TABLE + 10 * m + 6), uint16_t(mod2));
        dg_ww(uint16_t(MODEL_MOD_TABLE + 10 * m + 8), uint16_t(mod3));
    }
    uint16_t part(int cat, int wear) {
        uint16_t p = next_part;
        next_part = uint16_t(next_part + 8);
        dg_ww(uint16_t(p + PART_WEAR), uint16_t(wear));
        dg_ww(uint16_t(p + PART_CATALOGUE_NO), uint16_t(cat));
        return p;
    }
    // A car of a model with parts of the given catalogue numbers.
    void car(int m, int flags, int tune, int engine, int wear, int intake, int carb, int trans,
             int tyres) {
        dg_ww(CAR + CAR_MODEL, uint16_t(m));
        dg_ww(CAR + CAR_FLAGS, uint16_t(flags));
        dg_wb(CAR + CAR_TUNE, uint8_t(tune));
        dg_ww(CAR + CAR_ENGINE, part(engine, wear));
        dg_ww(CAR + CAR_INTAKE, part(intake, 0));
        dg_ww(CAR + CAR_CARB1, part(carb, 0));
        dg_ww(CAR + CAR_TRANS, part(trans, 0));
        dg_ww(CAR + CAR_TYRES, part(tyres, 0));
    }
};

// One car of the table: either a stock model or a car record.
struct car_case {
    const char* name;
    int stock_model;  // -1: the car record below
    int model, flags, tune, engine, wear, intake, carb, trans, tyres;
    // worked out by hand from the formula with the fixture's coefficients
    double figure, capped;
    // grades the record's numbers follow from
    int tg, eg, tire;
};

// Hand calculation of the first row: sum = tune (4 - 0) * 2 = 8, transmission
// 12 * 4 / 8 = 6, engine 24 * 6 / 8 = 18, intake 8 * 4 / 8 = 4, class
// 8 * 3 / 2 = 12, no bonuses: 48; figure = 0.75 * 48 * 4 / 512 + 0.25.
const car_case CASES[] = {
    {"stock manual", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.53125, 85.0, 1, 1, 1},
    {"stock automatic, modifications impossible", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0.56201171875, 89.921875, 0, 2, 2},
    {"stock fourth transmission type", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.513671875, 82.1875, 3, 0,
     0},
    // model 0 with better parts: engine type 2, intake type 3, carburettor
    // type 2, transmission type 2, tyres type 2
    {"upgraded parts", -1, 0, 0, 0, 6, 0, 34, 24, 15, 42, 0.734375, 117.5, 2, 2, 2},
    {"upgraded, tune plus 3", -1, 0, 0, 3, 6, 0, 34, 24, 15, 42, 0.7109375, 113.75, 2, 2, 2},
    {"upgraded, tune minus 3", -1, 0, 0, -3, 6, 0, 34, 24, 15, 42, 0.7109375, 113.75, 2, 2, 2},
    {"upgraded, all modifications", -1, 0, 0xE000 | 0x0300, 0, 6, 0, 34, 24, 15, 42, 0.8125, 130.0,
     2, 2, 2},
    {"upgraded, engine half worn", -1, 0, 0, 0, 6, 5000, 34, 24, 15, 42, 0.4921875, 78.75, 2, 2, 2},
    {"upgraded, engine fully worn", -1, 0, 0, 0, 6, 10000, 34, 24, 15, 42, 0.25, 40.0, 2, 2, 2},
    {"automatic car, tune minus 4, tyres type 1", -1, 1, 0, -4, 4, 2500, 28, 23, 10, 41,
     0.50927734375, 81.484375, 0, 1, 1},
};

struct expected_record {
    int16_t gear_factor[5];
    int16_t bands[5][3][4];
};

// The record's numbers from the figure, by the written rules.
expected_record expect_record(double L, double P, int tg, int eg, int tire) {
    expected_record r{};
    for (int g = 0; g < 5; g++) {
        double q = GEAR_SPEED[tg][g] * P / SCALE_DIV;
        if (q == 0) q = TUNE_MUL;
        r.gear_factor[g] = int16_t(std::trunc(SPEED_NUM / q));
    }
    int lo = ENGINE_BAND[eg][0], hi = ENGINE_BAND[eg][1];
    for (int g = 0; g < 5; g++) {
        int H = int(std::trunc(L * ENGINE_RATE[eg][g]));
        int rise[3], fall;
        if (g == 0) {
            rise[0] = rise[1] = rise[2] = fall = H;
        } else {
            fall = H / (5 - g);
            rise[0] = g == 1 ? H / 5 * (tire == 2 ? 3 : 2) : H / 5;
            rise[1] = H;
            rise[2] = H / 10;
        }
        int edges[4] = {0, lo, hi, 5700};
        for (int b = 0; b < 3; b++) {
            r.bands[g][b][0] = int16_t(edges[b]);
            r.bands[g][b][1] = int16_t(edges[b + 1]);
            r.bands[g][b][2] = int16_t(rise[b]);
            r.bands[g][b][3] = int16_t(fall);
        }
    }
    return r;
}

struct PerfTable : Perf, ::testing::WithParamInterface<car_case> {};

TEST_P(PerfTable, FigureAndRecordFollowTheWrittenRules) {
    const car_case& c = GetParam();
    car_view v;
    if (c.stock_model >= 0) {
        car_view_stock(int16_t(c.stock_model), &v);
    } else {
        car(c.model, c.flags, c.tune, c.engine, c.wear, c.intake, c.carb, c.trans, c.tyres);
        car_view_of(CAR, &v);
    }
    EXPECT_EQ(v.trans_grade, c.tg);
    EXPECT_EQ(v.engine_grade, c.eg);
    EXPECT_EQ(v.tire_grade, c.tire);
    perf_result p = perf(v);
    EXPECT_DOUBLE_EQ(p.figure, c.figure);
    EXPECT_DOUBLE_EQ(p.capped, c.capped);

    // stale values the set-up must overwrite
    for (uint16_t off = 0; off < 0xC2; off += 2) dg_ww(uint16_t(PLAYER_RACE_CAR + off), 0x7777);
    EXPECT_DOUBLE_EQ(car_setup_view(v, PLAYER_RACE_CAR), c.capped);
    expected_record want = expect_record(c.figure, c.capped, c.tg, c.eg, c.tire);
    auto rc = [](uint16_t f) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + f)); };
    for (int g = 0; g < 5; g++) {
        EXPECT_EQ(rc(uint16_t(RC_GEAR_FACTOR + 2 * g)), want.gear_factor[g]) << "gear " << g;
        for (int b = 0; b < 3; b++)
            for (int w = 0; w < 4; w++)
                EXPECT_EQ(rc(rc_band_word(g, b, w)), want.bands[g][b][w])
                    << "gear " << g << " band " << b << " word " << w;
    }
    EXPECT_EQ(rc(RC_TOP_GEAR), TOP_GEAR[c.tg]);
    EXPECT_EQ(rc(RC_AUTO_SPLIT), AUTO_SPLIT[c.eg]);
    EXPECT_EQ(rc(RC_GEAR_CHANGED), 1);
    bool automatic = c.tg == 0;
    EXPECT_EQ(rc(RC_AUTOMATIC), automatic);
    EXPECT_EQ(rc(RC_AUTO_MODE), automatic);
    if (automatic) {
        EXPECT_EQ(rc(RC_AUTO_UPSHIFT_RPM), ENGINE_BAND[c.eg][1]);
        EXPECT_EQ(rc(RC_AUTO_A), -1);
        EXPECT_EQ(rc(RC_AUTO_B), -1);
    }
    // fields the race loop owns are left alone
    EXPECT_EQ(rc(RC_SPEED), 0x7777);
    EXPECT_EQ(rc(RC_RPM), 0x7777);
    EXPECT_EQ(rc(RC_END_FLAGS), 0x7777);
}

INSTANTIATE_TEST_SUITE_P(Cars, PerfTable, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<car_case>& i) {
                             std::string n;
                             for (const char* p = i.param.name; *p; p++)
                                 n += isalnum(uint8_t(*p)) ? *p : '_';
                             return n;
                         });

// Worked by hand for the stock manual (figure 0.53125, top speed 85): gear
// factors 4800 / (speed factor * 85 / 8), neutral's zero product replaced by
// 2; rates 0.53125 * (40, 200, 160, 120, 80) truncated.
TEST_F(Perf, StockManualRecordByHand) {
    car_view v;
    car_view_stock(0, &v);
    car_setup_view(v, PLAYER_RACE_CAR);
    auto rc = [](uint16_t f) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + f)); };
    const int16_t factors[5] = {2400, 112, 75, 56, 45};  // 4800/42.5, /63.75, /85, /106.25
    for (int g = 0; g < 5; g++) EXPECT_EQ(rc(uint16_t(RC_GEAR_FACTOR + 2 * g)), factors[g]);
    // neutral: r = 21 everywhere
    EXPECT_EQ(rc(rc_band_word(0, 1, 0)), 2500);
    EXPECT_EQ(rc(rc_band_word(0, 1, 1)), 4500);
    EXPECT_EQ(rc(rc_band_word(0, 2, 2)), 21);
    // first gear: H = 106, fall 26, lowest band 21 * 2 (tyres of grade 1)
    EXPECT_EQ(rc(rc_band_word(1, 0, 2)), 42);
    EXPECT_EQ(rc(rc_band_word(1, 1, 2)), 106);
    EXPECT_EQ(rc(rc_band_word(1, 2, 2)), 10);
    EXPECT_EQ(rc(rc_band_word(1, 2, 3)), 26);
    // fourth: H = 42, all of it falls
    EXPECT_EQ(rc(rc_band_word(4, 0, 2)), 8);
    EXPECT_EQ(rc(rc_band_word(4, 2, 1)), 5700);
    EXPECT_EQ(rc(rc_band_word(4, 2, 3)), 42);
}

TEST_F(Perf, AllModificationsDoneEqualsNoneAvailable) {
    // model 1 can take no modification; make a model 3 like it that can take
    // all, and do all three on a car of it
    model(3, 2, config(1, 2, 0, 2, 2, 1), 1, 1, 1);
    car_view none, done;
    car_view_stock(1, &none);
    car_view_stock(3, &done);
    done.flags = int16_t(0xE000);
    EXPECT_DOUBLE_EQ(perf(none).figure, perf(done).figure);
    done.flags = 0x6000;  // modification 3 missing: 3 less in the sum
    EXPECT_DOUBLE_EQ(perf(none).figure - perf(done).figure, 0.75 * 3 * 3 / 512);
}

TEST_F(Perf, TopSpeedIsCappedAndTruncated) {
    put_double(PERF_OFFSET, 1.0);  // every figure now above 1
    car_view v;
    car_view_stock(0, &v);
    EXPECT_DOUBLE_EQ(perf(v).capped, CAP);
    EXPECT_EQ(car_max_speed(0), 160);
    put_double(PERF_OFFSET, 0.25);
    EXPECT_EQ(car_max_speed(1), 89);  // 89.92 truncated
}

TEST_F(Perf, MaxSpeedOfThePlayersCarStartsFromItsRecord) {
    car(0, 0, 0, 6, 0, 34, 24, 15, 42);
    dg_ww(GARAGE_CAR, CAR);
    EXPECT_EQ(car_max_speed(-1), 117);
    // the same model new from the showroom
    EXPECT_EQ(car_max_speed(0), 85);
}

TEST_F(Perf, CarSetupReadsTheCarRecord) {
    car(0, 0, 0, 6, 0, 34, 24, 15, 42);
    EXPECT_DOUBLE_EQ(car_setup(CAR, OPP_RACE_CAR), 117.5);
    // first gear's lowest band climbs at three fifths with grade-2 tyres:
    // H = trunc(0.734375 * 240) = 176, 176 / 5 * 3
    EXPECT_EQ(dg_rsw(uint16_t(OPP_RACE_CAR + rc_band_word(1, 0, 2))), 105);
}

TEST(PerfStore, TruncatesTo32BitsAndKeepsTheLowWord) {
    struct {
        double in;
        int16_t out;
    } cases[] = {
        {1.99, 1},
        {-1.99, -1},
        {32767.5, 32767},
        {32768.0, -32768},
        {70000.9, 4464},  // 70000 - 65536
        {-70000.9, -4464},
        {2147483647.9, -1},
        {2147483648.0, 0},
        {-2147483648.5, 0},  // truncates to -2^31, which fits
        {-2147483649.0, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(perf_store(c.in), c.out) << c.in;
}

TEST_F(Perf, NonFiniteFigureStoresZero) {
    // a coefficient that makes the figure infinite, and one that makes it NaN
    put_double(PERF_GAIN, std::numeric_limits<double>::infinity());
    car_view v;
    car_view_stock(0, &v);
    EXPECT_EQ(car_max_speed(0), 160);  // capped at perf_cap
    car_setup_view(v, PLAYER_RACE_CAR);
    EXPECT_EQ(dg_rsw(uint16_t(PLAYER_RACE_CAR + rc_band_word(1, 1, 2))), 0);
    put_double(PERF_OFFSET, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(car_max_speed(0), 0);
    car_setup_view(v, PLAYER_RACE_CAR);
    for (int g = 0; g < 5; g++) {
        EXPECT_EQ(dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_GEAR_FACTOR + 2 * g)), 0);
        EXPECT_EQ(dg_rsw(uint16_t(PLAYER_RACE_CAR + rc_band_word(g, 1, 2))), 0);
    }
}

TEST_F(Perf, ZeroDivisorAmongTheCoefficientsEndsWithTheDivisionError) {
    const char* msg = "run-time error R6003\n- integer divide by 0";
    car_view v;
    car_view_stock(0, &v);
    put_double(PERF_SCALE_DIV, 0);
    EXPECT_EXIT(perf(v), ::testing::ExitedWithCode(3), msg);
    put_double(PERF_SCALE_DIV, SCALE_DIV);
    put_double(PERF_WEAR_SCALE, 0);
    EXPECT_EXIT(perf(v), ::testing::ExitedWithCode(3), msg);
    put_double(PERF_WEAR_SCALE, 10000);
    // a zero gear product that the zero test does not catch
    put_double(PERF_RATIO_ZERO, -1);
    EXPECT_EXIT(car_setup_view(v, PLAYER_RACE_CAR), ::testing::ExitedWithCode(3), msg);
}

TEST_F(Perf, TireGripByWearFifths) {
    struct {
        int grade, wear, grip;
    } cases[] = {
        {0, 0, 50}, {0, 1999, 50}, {0, 2000, 45}, {1, 7999, 45}, {2, 9999, 54},
        {2, 10000, 54}, {1, 30000, 40}, {1, -5, 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tire_grip(int16_t(c.grade), int16_t(c.wear)), c.grip) << c.grade << " " << c.wear;
}

// The image's top-gear word is kept within the record's five gears.
TEST(RaceTopGear, KeptWithinTheRecordsGears) {
    memset(mem, 0, MEM_SIZE);
    for (int16_t word : {0, 1, 3, 4, 5, 30000, -1, -32768}) {
        dg_ww(uint16_t(OPP_RACE_CAR + RC_TOP_GEAR), uint16_t(word));
        int16_t want = word > 4 ? 4 : word < 0 ? 0 : word;
        EXPECT_EQ(race_top_gear(OPP_RACE_CAR), want) << word;
    }
}

}  // namespace
