// Car and part records: making, fitting, valuing and freeing cars and parts
// on their pools, with every list checked after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/mem.h"
#include "modules/garage_data.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "test_support.h"
#include "image_fixture.h"

using test::chains_intact;

namespace {

using test::config;

constexpr uint16_t RND_S1 = 0x6C62, RND_S2 = 0x6C64, RND_S3 = 0x6C66;

// --- the fixture's tables -----------------------------------------------------------
// Catalogue entry k costs 100 + 10k dollars and is named by text 1000 + k.
// 0-8 engines (grade k / 3), 9-21 transmissions (grade (k - 9) / 3, 21 the
// fourth type), 22-24 carburettors (grade k - 22), 25-33 intakes (grade
// (k - 25) / 3), 40-43 tyres (grade k - 40).
int price(int k) { return 100 + 10 * k; }

void put_catalogue() {
    auto entry = [](int k, int grade, int category) {
        uint16_t e = uint16_t(0x4806 + 8 * k);
        dg_ww(e, uint16_t(price(k)));
        dg_wb(uint16_t(e + 2), uint8_t(grade));
        dg_wb(uint16_t(e + 3), 0x0F);
        dg_wb(uint16_t(e + 4), uint8_t(category));
        dg_ww(uint16_t(e + 6), uint16_t(1000 + k));
    };
    for (int k = 0; k <= 8; k++) entry(k, k / 3, 0);
    for (int k = 9; k <= 20; k++) entry(k, (k - 9) / 3, 1);
    entry(21, 3, 1);
    for (int k = 22; k <= 24; k++) entry(k, k - 22, 2);
    for (int k = 25; k <= 33; k++) entry(k, (k - 25) / 3, 3);
    for (int k = 40; k <= 43; k++) entry(k, k - 40, 4);
}

// model: class byte and stock configuration
void put_model(int m, uint8_t cls, uint16_t cfg) {
    dg_wb(uint16_t(0x7D88 + 10 * m), cls);
    dg_ww(uint16_t(0x7D88 + 10 * m + 2), cfg);
}

struct Records : ::testing::Test {
    std::vector<uint16_t> held;  // cars outside the player's ownership

    void SetUp() override {
        test::load_demo_image();
        mem_pools_init();
        put_catalogue();
        dg_ww(0x5126, 1);  // carburettors for intake grades 0, 1, 2
        dg_ww(0x5128, 2);
        dg_ww(0x512A, 3);
        const int16_t wear[5] = {9000, 8000, 7000, 6000, 5000};
        for (int c = 0; c < 5; c++) dg_ww(uint16_t(0x4966 + 2 * c), uint16_t(wear[c]));
        put_model(0, 2, config(1, 2, 1, 2, 0, 1));
        put_model(1, 7, config(2, 0, 3, 1, 2, 2));
        put_model(2, 4, config(0, 1, 0, 0, 1, 0));
        seed(1, 2, 3);
    }
    static void seed(int a, int b, int c) {
        dg_ww(RND_S1, uint16_t(a));
        dg_ww(RND_S2, uint16_t(b));
        dg_ww(RND_S3, uint16_t(c));
    }
};

int16_t w(uint16_t off) { return dg_rsw(off); }
uint16_t slot(uint16_t car, uint16_t s) { return dg_rw(uint16_t(car + s)); }
int16_t cat_of(uint16_t part) { return dg_rsw(uint16_t(part + 4)); }

// The colour and tune a new car draws, worked out from the written rule.
struct looks {
    int colour, tune;
};
looks expected_looks() {
    int c = rnd(6);
    while (c == 5 && rnd(2) != 1) c = rnd(6);
    return {c, rnd(13) - 8};
}

struct stock_case {
    int model;
    int cls, trans, engine, intake, carb, carbs, tyres;
};
// worked out by hand from the configurations put in SetUp
const stock_case STOCK[] = {
    {0, 2, 13, 7, 26, 23, 1, 42},
    {1, 7, 21, 5, 33, 24, 3, 40},
    {2, 4, 9, 0, 28, 22, 2, 41},
};

TEST_F(Records, NewCarsGetTheirModelsStockParts) {
    for (const stock_case& t : STOCK) {
        SCOPED_TRACE("model " + std::to_string(t.model));
        int16_t s1 = w(RND_S1), s2 = w(RND_S2), s3 = w(RND_S3);
        looks want = expected_looks();
        seed(s1, s2, s3);

        uint16_t car = car_new(int16_t(t.model), 1234, 0);
        ASSERT_NE(car, 0);
        EXPECT_EQ(w(uint16_t(car + 0)), 1234);  // the price, parts not added
        EXPECT_EQ(w(uint16_t(car + 2)), t.model);
        EXPECT_EQ(dg_rb(uint16_t(car + 4)), want.colour);
        EXPECT_EQ(dg_rb(uint16_t(car + 5)), t.cls);
        EXPECT_EQ(int8_t(dg_rb(uint16_t(car + 31))), 1);
        EXPECT_EQ(int8_t(dg_rb(uint16_t(car + 32))), want.tune);
        EXPECT_EQ(w(uint16_t(car + 34)), 40);
        EXPECT_EQ(w(uint16_t(car + 36)), 0);

        struct {
            uint16_t s;
            int cat, wear;
        } fitted[] = {{6, t.trans, 8000}, {8, t.engine, 9000}, {10, t.intake, 6000}, {18, t.tyres, 5000}};
        for (auto f : fitted) {
            uint16_t p = slot(car, f.s);
            ASSERT_NE(p, 0) << "slot " << f.s;
            EXPECT_EQ(cat_of(p), f.cat) << "slot " << f.s;
            EXPECT_EQ(w(p), price(f.cat)) << "slot " << f.s;
            EXPECT_EQ(w(uint16_t(p + 2)), f.wear) << "slot " << f.s;
        }
        for (int k = 0; k < 3; k++) {
            uint16_t p = slot(car, uint16_t(12 + 2 * k));
            uint8_t a = dg_rb(uint16_t(car + 25 + 2 * k)), b = dg_rb(uint16_t(car + 26 + 2 * k));
            if (k < t.carbs) {
                ASSERT_NE(p, 0) << "carburettor " << k;
                EXPECT_EQ(cat_of(p), t.carb);
                EXPECT_EQ(w(uint16_t(p + 2)), 7000);
                EXPECT_EQ(a, 3);
                EXPECT_EQ(b, 3);
            } else {
                EXPECT_EQ(p, 0) << "carburettor " << k;
                EXPECT_EQ(a, 0);
                EXPECT_EQ(b, 0);
            }
        }
        for (int b = 20; b <= 24; b++) EXPECT_EQ(dg_rb(uint16_t(car + b)), 3) << "fastening " << b;
        ASSERT_TRUE(chains_intact());
        car_free(car, false);
        dg_ww(0x7EB0, 0);
        dg_ww(0x7EB2, 0);
        ASSERT_TRUE(chains_intact());
    }
}

TEST_F(Records, TheFirstCarGoesToTheGarageTheOthersToTheStoredList) {
    uint16_t a = car_new(0, 500, 0);
    EXPECT_EQ(dg_rw(0x7EB0), a);
    EXPECT_EQ(dg_rw(0x7EB2), 0);
    ASSERT_TRUE(chains_intact());
    uint16_t b = car_new(1, 600, 0);
    uint16_t c = car_new(2, 700, 0);
    EXPECT_EQ(dg_rw(0x7EB0), a);
    EXPECT_EQ(dg_rw(0x7EB2), c);
    EXPECT_EQ(slot(c, 38), b);
    EXPECT_EQ(slot(b, 38), 0);
    EXPECT_EQ(dg_rw(0x7EB6), 3);
    EXPECT_EQ(dg_rw(0x7EBC), 5 + 7 + 6);
    ASSERT_TRUE(chains_intact());
}

// A car re-made as another model keeps its records, takes a part for a
// carburettor slot it now needs and gives back the ones it no longer uses.
TEST_F(Records, ACarReMadeInPlaceReusesItsRecords) {
    uint16_t car = car_new(0, 500, 0);  // one carburettor
    uint16_t engine = slot(car, 8);
    car_new(1, 900, car);  // three
    EXPECT_EQ(slot(car, 8), engine);
    EXPECT_EQ(cat_of(engine), 5);
    EXPECT_EQ(w(uint16_t(car + 2)), 1);
    EXPECT_EQ(w(car), 900);
    for (int k = 0; k < 3; k++) EXPECT_EQ(cat_of(slot(car, uint16_t(12 + 2 * k))), 24);
    EXPECT_EQ(dg_rw(0x7EBC), 7);
    ASSERT_TRUE(chains_intact());
    car_new(0, 500, car);  // back to one
    EXPECT_EQ(slot(car, 14), 0);
    EXPECT_EQ(slot(car, 16), 0);
    EXPECT_EQ(dg_rw(0x7EBC), 5);
    EXPECT_EQ(dg_rw(0x7EB2), 0);  // not linked a second time
    ASSERT_TRUE(chains_intact());
}

// Fitting and removing move the garage car's value by the counted values;
// the lowest engine (category 0, grade 0) always counts 100.
TEST_F(Records, FittingAndRemovingAdjustTheGarageCarsValue) {
    uint16_t car = car_new(0, 1000, 0);
    uint16_t old_engine = slot(car, 8);  // catalogue 7, value 170
    uint16_t cheap = spare_add(0, 555);   // the lowest engine, counted 100
    uint16_t big = spare_add(8, 300);
    ASSERT_TRUE(chains_intact());

    spare_unlink(cheap);
    part_install(cheap, uint16_t(car + 8));
    EXPECT_EQ(w(car), 1000 - 170 + 100);
    EXPECT_EQ(dg_rw(0x7EB8), old_engine);  // the old part heads the spares
    EXPECT_EQ(slot(car, 8), cheap);
    ASSERT_TRUE(chains_intact());

    spare_unlink(big);
    part_install(big, uint16_t(car + 8));
    EXPECT_EQ(w(car), 1000 - 170 + 100 - 100 + 300);
    EXPECT_EQ(dg_rw(0x7EB8), cheap);
    ASSERT_TRUE(chains_intact());

    part_uninstall(uint16_t(car + 8));
    EXPECT_EQ(w(car), 1000 - 170);
    EXPECT_EQ(slot(car, 8), 0);
    EXPECT_EQ(dg_rw(0x7EB8), big);
    ASSERT_TRUE(chains_intact());
    part_uninstall(uint16_t(car + 8));  // nothing there: nothing moves
    EXPECT_EQ(w(car), 1000 - 170);
    ASSERT_TRUE(chains_intact());

    // an empty slot takes a part without giving one back
    spare_unlink(old_engine);
    part_install(old_engine, uint16_t(car + 8));
    EXPECT_EQ(w(car), 1000);
    ASSERT_TRUE(chains_intact());
}

TEST_F(Records, PartValueCountsTheLowestEngineAsAHundred) {
    const struct {
        int catalogue, value, counted;
    } cases[] = {{0, 555, 100}, {0, -20, 100}, {2, 555, 100}, {3, 40, 40},
                 {4, 555, 555}, {9, 77, 77}, {22, 0, 0}, {40, 12, 12}};
    for (auto c : cases) {
        uint16_t p = spare_add(int16_t(c.catalogue), int16_t(c.value));
        EXPECT_EQ(part_value(p), c.counted) << "catalogue " << c.catalogue;
    }
}

// car_free takes the parts' value fields (not the counted values) off the
// car's value, leaves the tyres' value in and clips at 0.
TEST_F(Records, FreeingACarReturnsItsBodysValue) {
    const struct {
        const char* what;
        int model, value;
        bool keep;
        int want;
        int spares;
    } cases[] = {
        // model 0: trans 13 (230), engine 7 (170), intake 26 (360), carb 23 (330)
        {"model 0 sold whole", 0, 2000, false, 2000 - 230 - 170 - 360 - 330, 0},
        {"model 0 stripped", 0, 2000, true, 2000 - 230 - 170 - 360 - 330, 4},
        // model 2: trans 9 (190), engine 0 (its value set to 555 below,
        // counted 100), intake 28 (380), two carbs 22 (320)
        {"model 2 kept parts", 2, 5000, true, 5000 - 190 - 555 - 380 - 640, 5},
        {"worth less than its parts", 1, 100, false, 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t car = car_new(int16_t(c.model), int16_t(c.value), 0);
        dg_ww(0x7EB0, 0);  // held by the seller, not owned
        ASSERT_TRUE(chains_intact({car}));
        uint16_t tyres = slot(car, 18);
        if (c.model == 2) dg_ww(slot(car, 8), 555);
        EXPECT_EQ(car_free(car, c.keep), c.want);
        EXPECT_EQ(cat_of(tyres), -1);  // tyres always freed
        int spares = 0;
        for (uint16_t p = dg_rw(0x7EB8); p; p = dg_rw(uint16_t(p + 6))) spares++;
        EXPECT_EQ(spares, c.spares);
        ASSERT_TRUE(chains_intact());
        while (dg_rw(0x7EB8)) part_free(spare_unlink(dg_rw(0x7EB8)));
        ASSERT_TRUE(chains_intact());
    }
}

TEST_F(Records, AStrippedCarKeepsItsValueClippedAtZero) {
    for (int value : {800, -5}) {
        uint16_t car = car_new(0, int16_t(value), 0);
        for (uint16_t s = 6; s <= 16; s += 2)
            if (slot(car, s)) part_uninstall(uint16_t(car + s));
        dg_ww(car, uint16_t(value));
        dg_ww(0x7EB0, 0);
        EXPECT_EQ(car_free(car, false), value < 0 ? 0 : value);
        ASSERT_TRUE(chains_intact());
        while (dg_rw(0x7EB8)) part_free(spare_unlink(dg_rw(0x7EB8)));
    }
}

// Snapshot of everything the pools touch: the player block and both pools.
std::vector<uint8_t> pools_snapshot() {
    std::vector<uint8_t> s(36 + 16 * 40 + 140 * 8);
    mem_read(DGROUP_SEG, 0x7E9A, s.data(), 36);
    mem_read(DGROUP_SEG, 0x83B0, s.data() + 36, 16 * 40);
    mem_read(DGROUP_SEG, 0x866A, s.data() + 36 + 16 * 40, 140 * 8);
    return s;
}

TEST_F(Records, AnEmptyCarPoolMakesNothing) {
    for (int i = 0; i < 16; i++) ASSERT_NE(car_new(int16_t(i % 3), 100, 0), 0) << i;
    ASSERT_TRUE(chains_intact());
    EXPECT_EQ(dg_rw(0x7EB4), 0);
    EXPECT_EQ(car_alloc(), 0);
    auto before = pools_snapshot();
    EXPECT_EQ(car_new(0, 100, 0), 0);
    EXPECT_EQ(pools_snapshot(), before);
    EXPECT_EQ(dg_rw(0x7EB6), 16);
    ASSERT_TRUE(chains_intact());
}

TEST_F(Records, AnEmptyPartPoolMakesNothingAndGivesBackWhatItTook) {
    int made = 0;
    while (spare_add(3, 10)) made++;
    EXPECT_EQ(made, 140);
    EXPECT_EQ(part_alloc(), 0);
    EXPECT_EQ(dg_rw(0x7EBC), 140);
    ASSERT_TRUE(chains_intact());

    // three records free: a car needs five
    for (int i = 0; i < 3; i++) part_free(spare_unlink(dg_rw(0x7EB8)));
    auto before = pools_snapshot();
    EXPECT_EQ(car_new(0, 100, 0), 0);
    EXPECT_EQ(pools_snapshot(), before);
    ASSERT_TRUE(chains_intact());

    // with five the car is made
    for (int i = 0; i < 2; i++) part_free(spare_unlink(dg_rw(0x7EB8)));
    EXPECT_NE(car_new(0, 100, 0), 0);
    EXPECT_EQ(dg_rw(0x7EBA), 0);
    ASSERT_TRUE(chains_intact());
}

TEST_F(Records, SpareUnlinkTakesAPartFromAnyPlace) {
    uint16_t p[4];
    for (int i = 0; i < 4; i++) p[i] = spare_add(int16_t(22 + i % 3), 10);
    // the list runs p3, p2, p1, p0
    const struct {
        int which;
        std::vector<int> left;
    } cases[] = {{2, {3, 1, 0}}, {3, {1, 0}}, {0, {1}}, {1, {}}};
    for (auto c : cases) {
        EXPECT_EQ(spare_unlink(p[c.which]), p[c.which]);
        part_free(p[c.which]);
        std::vector<int> left;
        for (uint16_t q = dg_rw(0x7EB8); q; q = dg_rw(uint16_t(q + 6)))
            for (int i = 0; i < 4; i++)
                if (p[i] == q) left.push_back(i);
        EXPECT_EQ(left, c.left) << "after unlinking " << c.which;
        ASSERT_TRUE(chains_intact());
    }
    // on an empty list nothing moves
    uint16_t stray = part_alloc();
    dg_ww(uint16_t(stray + 6), 0x866A);
    spare_unlink(stray);
    EXPECT_EQ(dg_rw(0x7EB8), 0);
}

// A spares list that loops back on itself (a damaged saved game) ends the
// walks instead of hanging them.
TEST_F(Records, ALoopingSparesListEndsTheWalks) {
    uint16_t a = spare_add(22, 10), b = spare_add(23, 10);
    dg_ww(uint16_t(a + 6), b);  // b -> a -> b ...
    uint16_t parts[SPARES_LIST_SIZE];
    int8_t percents[SPARES_LIST_SIZE];
    int16_t n = spares_collect(CAT_CARBURETTOR, parts, percents, 0);
    EXPECT_EQ(n, 140);
    spare_unlink(0x866A + 8 * 100);  // not in the list
    EXPECT_EQ(dg_rw(0x7EB8), b);
}

TEST_F(Records, SparesCollectListsOneCategory) {
    uint16_t c1 = spare_add(22, 10);
    spare_add(40, 10);
    uint16_t c2 = spare_add(24, 10);
    dg_ww(uint16_t(c2 + 2), uint16_t(-128));
    uint16_t c3 = spare_add(23, 10);
    dg_ww(uint16_t(c3 + 2), uint16_t(-250));
    dg_ww(uint16_t(c1 + 2), 4567);
    uint16_t parts[SPARES_LIST_SIZE] = {};
    int8_t percents[SPARES_LIST_SIZE] = {};
    // two entries already in the list
    EXPECT_EQ(spares_collect(CAT_CARBURETTOR, parts, percents, 2), 5);
    EXPECT_EQ(dg_rw(0x49E0), 5);
    const struct {
        int k;
        uint16_t part;
        int name, percent;
    } want[] = {{3, c3, 1023, -2}, {4, c2, 1024, -128}, {5, c1, 1022, 45}};
    for (auto e : want) {
        EXPECT_EQ(parts[e.k], e.part) << e.k;
        EXPECT_EQ(percents[e.k], e.percent) << e.k;
        EXPECT_EQ(dg_rw(uint16_t(0x49E0 + 2 * e.k)), e.name) << e.k;
    }
    EXPECT_EQ(spares_collect(CAT_ENGINE, parts, percents, 0), 0);
    EXPECT_EQ(dg_rw(0x49E0), 0);
}

TEST_F(Records, RunnableNeedsEveryPartAndFastening) {
    const struct {
        const char* what;
        int model;
        uint16_t at;      // byte or slot to change
        bool is_slot;
        int set;
        bool engine_ok, drive_ok;
    } cases[] = {
        {"new car", 0, 0, false, -1, true, true},
        {"no engine", 0, 8, true, 0, false, false},
        {"no intake", 0, 10, true, 0, false, false},
        {"ignition 0", 0, 31, false, 0, false, false},
        {"ignition negative", 0, 31, false, 0xF0, false, false},
        {"single carburettor: slot 2 unused", 0, 27, false, 0, true, true},
        {"single carburettor: its fastening", 0, 26, false, 2, false, false},
        {"engine fastening", 0, 22, false, 1, false, false},
        {"intake fastening", 0, 24, false, 0, false, false},
        {"third carburettor missing", 1, 16, true, 0, false, false},
        {"third carburettor fastening", 1, 30, false, 2, false, false},
        {"no transmission", 1, 6, true, 0, true, false},
        {"no tyres", 1, 18, true, 0, true, false},
        {"driveline fastening", 2, 21, false, 2, true, false},
        {"driveline fastening", 2, 20, false, 0, true, false},
    };
    for (auto c : cases) {
        uint16_t car = car_new(int16_t(c.model), 100, 0);
        if (c.set >= 0) {
            if (c.is_slot)
                dg_ww(uint16_t(car + c.at), uint16_t(c.set));
            else
                dg_wb(uint16_t(car + c.at), uint8_t(c.set));
        }
        EXPECT_EQ(car_runnable(car, false), c.engine_ok) << c.what;
        EXPECT_EQ(car_runnable(car, true), c.drive_ok) << c.what;
    }
}

TEST_F(Records, DrawingFlagsFromModificationsAndEngine) {
    uint16_t car = car_new(0, 100, 0);  // engine 7, grade 2
    const struct {
        uint16_t flags;
        uint16_t engine_cat;
        int want;
    } cases[] = {{0, 7, 0x08}, {0x8000, 4, 0x01}, {0x4000, 4, 0x02}, {0x2000, 4, 0x04},
                 {0xFFFF, 8, 0x0F}, {0x1FFF, 5, 0x00}};
    for (auto c : cases) {
        dg_ww(uint16_t(car + 36), c.flags);
        dg_ww(uint16_t(slot(car, 8) + 4), c.engine_cat);
        EXPECT_EQ(car_flags(car), c.want) << std::hex << c.flags;
    }
    dg_ww(uint16_t(car + 8), 0);
    dg_ww(uint16_t(car + 36), 0x8000);
    EXPECT_EQ(car_flags(car), 0x01);
}

// Colour 5 is kept only on a second draw of 1 in 2: about one car in eleven
// against two in eleven for each other colour.
TEST_F(Records, ColourFiveIsHalfAsLikely) {
    int count[6] = {};
    for (int i = 0; i < 22000; i++) {
        uint8_t c = car_random_colour();
        ASSERT_LT(c, 6);
        count[c]++;
    }
    EXPECT_NEAR(count[5], 2000, 200);
    for (int c = 0; c < 5; c++) EXPECT_NEAR(count[c], 4000, 300) << "colour " << c;
}

TEST_F(Records, ThePlayersNameEndsWithinSixteenBytes) {
    const struct {
        const char* stored;  // 16 bytes as found
        const char* want;
    } cases[] = {
        {"Ada\0xxxxxxxxxxxx", "Ada"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNO\0", "ABCDEFGHIJKLMNO"},
        {"\0BCDEFGHIJKLMNOP", ""},
    };
    for (auto c : cases) {
        mem_write(DGROUP_SEG, 0x7E9A, c.stored, 16);
        dg_wb(0x7EAA, 'Z');  // money's first byte right after
        player_name_terminate();
        char got[32];
        dg_text(0x7E9A, got, sizeof got);
        EXPECT_STREQ(got, c.want);
        EXPECT_EQ(dg_rb(0x7EAA), 'Z');
    }
}

}  // namespace

// The screens' list arrays are copied where the list box reads them, for
// as many entries as the list table counts and never past their room.
TEST_F(Records, ListArraysAreCopiedForTheListsEntriesWithinTheirRoom) {
    struct row {
        int16_t count;
        int copied;  // entries 1.. taken from the screen's array
    } rows[] = {{3, 3}, {0, 0}, {int16_t(SPARES_LIST_SIZE - 1), SPARES_LIST_SIZE - 1},
                {30000, SPARES_LIST_SIZE - 1}, {-5, 0}};
    static int8_t percents[SPARES_LIST_SIZE];
    static int16_t indents[LIST_INDENT_WORDS];
    for (int k = 0; k < SPARES_LIST_SIZE; k++) percents[k] = int8_t(k % 100 + 1);
    for (int k = 0; k < LIST_INDENT_WORDS; k++) indents[k] = int16_t(10 + k);
    for (const row& r : rows) {
        for (uint16_t a = LIST_SUFFIXES; a < NUMBER_ENTERED + 2; a++) dg_wb(a, 0xEE);
        dg_ww(LIST_LINES, uint16_t(r.count));
        EXPECT_EQ(list_suffixes_put(percents), LIST_SUFFIXES);
        for (int k = 1; k < SPARES_LIST_SIZE; k++)
            EXPECT_EQ(dg_rb(uint16_t(LIST_SUFFIXES + k)), k <= r.copied ? uint8_t(percents[k]) : 0xEE)
                << r.count << " entry " << k;
        EXPECT_EQ(dg_rb(uint16_t(LIST_SUFFIXES + SPARES_LIST_SIZE)), 0xEE) << r.count;
        EXPECT_EQ(list_indents_put(indents), LIST_INDENTS);
        const int words = std::min(r.copied, LIST_INDENT_WORDS - 1);
        for (int k = 1; k < LIST_INDENT_WORDS; k++)
            EXPECT_EQ(dg_rsw(uint16_t(LIST_INDENTS + 2 * k)), k <= words ? indents[k] : 0) << r.count << " word " << k;
        EXPECT_EQ(dg_rw(NUMBER_ENTERED), 0xEEEE) << r.count;
    }
    EXPECT_EQ(list_suffixes_put(nullptr), 0);
    EXPECT_EQ(list_indents_put(nullptr), 0);
}
