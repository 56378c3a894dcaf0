// The demo folder's racing data: every stock car that the catalogue's
// numbering can make races (its gears have speed factors, neutral never
// moves it, its top speed is reached in its top gear), the catalogue's
// numbering matches the categories, every course script fits, and the
// town's cars leave the king beatable.
#include <gtest/gtest.h>

#include <cstring>

#include "demo_hot.h"
#include "demo_race.h"
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "test_support.h"
#include "image_fixture.h"

namespace {

int16_t rc(uint16_t f) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + f)); }

TEST(DemoRace, TablesCheckOut) { EXPECT_EQ(demo::check_race_tables(), ""); }

TEST(DemoRace, CatalogueNumbersMatchTheirCategories) {
    test::load_demo_image();
    struct range { int first, last; part_category cat; };
    const range ranges[] = {{0, 8, CAT_ENGINE},     {9, 21, CAT_TRANSMISSION}, {22, 24, CAT_CARBURETTOR},
                            {25, 39, CAT_INTAKE},   {40, 43, CAT_TYRES}};
    for (const range& r : ranges)
        for (int k = r.first; k <= r.last; k++) {
            EXPECT_EQ(catalogue_category(int16_t(k)), r.cat) << k;
            EXPECT_GT(dg_rsw(uint16_t(catalogue_entry(int16_t(k)) + CAT_PRICE)), 0) << k;
            char name[32];
            dg_text(uint16_t(0x2C02 + dg_rw(uint16_t(catalogue_entry(int16_t(k)) + CAT_NAME))), name, sizeof name);
            EXPECT_GT(strlen(name), 3u) << k;
        }
}

// Every stock configuration: series 0..2, tyres 0..3, gearbox 0..3, engine
// 0..2, intake 0..4, carburettor 0..2, in a model of class 0 and of class 9.
TEST(DemoRace, EveryStockCarCanRace) {
    test::load_demo_image();
    int cars = 0;
    for (int cls : {0, 9})
        for (int s = 0; s < 3; s++)
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++)
                    for (int e = 0; e < 3; e++)
                        for (int i = 0; i < 5; i++)
                            for (int c = 0; c < 3; c++) {
                                dg_wb(MODEL_TABLE + MODEL_CLASS, uint8_t(cls));
                                dg_ww(MODEL_TABLE + MODEL_CONFIG, test::config(s, y, x, e, i, c));
                                car_view v;
                                car_view_stock(0, &v);
                                const double top = car_setup_view(v, PLAYER_RACE_CAR);
                                const int16_t gears = race_top_gear(PLAYER_RACE_CAR);
                                SCOPED_TRACE(testing::Message() << cls << s << y << x << e << i << c);
                                ASSERT_GE(gears, 3);
                                EXPECT_GE(top, 50.0);
                                EXPECT_LE(top, 140.0);
                                // neutral: 5700 rpm is still speed 0
                                EXPECT_GT(rc(RC_GEAR_FACTOR), 5700);
                                int16_t last = 0x7FFF;
                                for (int g = 1; g <= gears; g++) {
                                    const int16_t f = rc(uint16_t(RC_GEAR_FACTOR + 2 * g));
                                    EXPECT_GT(f, 0) << g;
                                    EXPECT_LT(f, last) << g;  // each gear faster than the one below
                                    last = f;
                                    EXPECT_GT(rc(rc_band_word(g, 1, 2)), 50) << g;  // the middle band climbs
                                }
                                // the top gear at the limit is about the top speed
                                const double at_limit = 5700.0 / last;
                                EXPECT_GT(at_limit, top * 0.8);
                                EXPECT_LT(at_limit, top * 1.3);
                                cars++;
                            }
    EXPECT_EQ(cars, 2 * 3 * 4 * 4 * 3 * 5 * 3);
}

// Each course script lays bends and ends before the feature limit, and the
// road is straight and level from there to the end of the course.
TEST(DemoRace, EveryCourseFits) {
    test::load_demo_image();
    for (int v = 0; v < COURSE_VARIANTS; v++) {
        SCOPED_TRACE(v);
        EXPECT_LE(390 + demo::course_script_length(v), COURSE_FEATURE_LIMIT + 1);
        dg_ww(COURSE_VARIANT, uint16_t(v));
        track_build_course(int16_t(v));
        int bends = 0;
        for (int s = 390; s < COURSE_FEATURE_LIMIT; s++)
            bends += course_word(ROAD_HEADING, s) != course_word(ROAD_HEADING, s + 1);
        EXPECT_GT(bends, 40);
        const int16_t h = course_word(ROAD_HEADING, COURSE_FEATURE_LIMIT);
        for (int s = COURSE_FEATURE_LIMIT; s < COURSE_LEN; s++) {
            EXPECT_EQ(course_word(ROAD_HEADING, s), h) << s;
            EXPECT_EQ(course_word(ROAD_HEIGHT, s), 0) << s;
        }
    }
}

// The town's ladder: no stock car comes with a big-block engine (they are
// sold only as parts), the king's car is the fastest stock car, and the
// cheapest car in town with a big-block outruns him. A stock car with every
// best part would leave the king beaten only by a tie.
TEST(DemoRace, TheKingDrivesTheFastestStockCarAndABigBlockOutrunsHim) {
    test::load_demo_image();
    const std::vector<uint8_t> models = demo::demo_model_block(), mods = demo::demo_mod_block();
    for (size_t i = 0; i < models.size(); i++) dg_wb(uint16_t(MODEL_TABLE - 2 + i), models[i]);
    for (size_t i = 0; i < mods.size(); i++) dg_wb(uint16_t(MODEL_MOD_TABLE + i), mods[i]);
    const int16_t king = car_max_speed(demo::DEMO_KING_MODEL);
    for (int16_t m = 0; m < MODEL_COUNT; m++) {
        car_view v;
        car_view_stock(m, &v);
        EXPECT_LT(v.engine_grade, 2) << demo::DEMO_MODELS[m].name;
        EXPECT_LE(car_max_speed(m), king) << demo::DEMO_MODELS[m].name;
    }
    car_view built;
    car_view_stock(0, &built);
    built.engine_grade = 2;
    EXPECT_GT(perf_store(perf(built).capped), king + 5) << "with the automatic it came with";
    built.trans_grade = 2;
    EXPECT_GT(perf_store(perf(built).capped), king + 15) << "with a four-speed";
}

}  // namespace
