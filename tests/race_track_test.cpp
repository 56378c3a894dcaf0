// The course and the road state.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "host/mem.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"
#include "modules/race_track.h"
#include "platform/ega.h"
#include "platform/memory.h"
#include "platform/timer.h"

namespace {

// The three words that hold the random state. The tests write fixed values here before a build, so
// the random scenery comes out the same on each run.
constexpr uint16_t RND_S1 = 0x6C62, RND_S2 = 0x6C64, RND_S3 = 0x6C66;

void seed(int16_t a, int16_t b, int16_t c) {
    dg_ww(RND_S1, uint16_t(a));
    dg_ww(RND_S2, uint16_t(b));
    dg_ww(RND_S3, uint16_t(c));
}

// These profiles make a height read back from the course show which table and entry it came from.
// The short hill gives 10, 20, 30 and the long one 1, 6, 11, so the two share no value. Neither
// they nor the bump yield zero, so a hill's first segment differs from level road.
int16_t hill_short(int k) { return int16_t(10 * (k + 1)); }
int16_t hill_long(int k) { return int16_t(5 * k + 1); }
int16_t bump(int k) { return int16_t(7 * (k + 1)); }
// Smaller than the bump's first height of 7, so the closing segment can't be mistaken for part of
// the profile.
constexpr int16_t BUMP_END = 3;

// Replaces the whole script of a variant: a shorter list is padded with zeros, so no code of an
// earlier script survives, and codes past COURSE_SCRIPT_WORDS are dropped. Scripts lie 12 words
// apart, so variant 3 starts 72 bytes into the table.
void script(int variant, std::vector<int16_t> codes) {
    for (int k = 0; k < COURSE_SCRIPT_WORDS; k++)
        dg_ww(uint16_t(COURSE_SCRIPTS + 2 * (12 * variant + k)),
              uint16_t(k < int(codes.size()) ? codes[size_t(k)] : 0));
}

int16_t L(int s) { return course_word(SCENERY_LEFT, s); }
int16_t R(int s) { return course_word(SCENERY_RIGHT, s); }
// Unsigned, unlike its neighbours, so a flag in the top bit isn't sign-extended when the word is
// masked or compared.
uint16_t F(int s) { return uint16_t(course_word(ROAD_FLAGS, s)); }
int16_t H(int s) { return course_word(ROAD_HEADING, s); }
int16_t Z(int s) { return course_word(ROAD_HEIGHT, s); }

// Supplies the tables that the builder reads but doesn't build a course. A test calls
// track_build_all itself, after any change to the display mode or page pointers that the build has
// to see.
struct Track : ::testing::Test {
    void SetUp() override {
        // The emulated memory is global and keeps what the previous test left, so it is cleared
        // before any table is written.
        memset(mem, 0, MEM_SIZE);
        for (int k = 0; k < HILL_SHORT_LEN; k++) dg_ww(uint16_t(HILL_SHORT + 2 * k), uint16_t(hill_short(k)));
        for (int k = 0; k < HILL_LONG_LEN; k++) dg_ww(uint16_t(HILL_LONG + 2 * k), uint16_t(hill_long(k)));
        for (int k = 0; k < DRAG_BUMP_LEN; k++) dg_ww(uint16_t(DRAG_BUMP + 2 * k), uint16_t(bump(k)));
        dg_ww(DRAG_BUMP_END, uint16_t(BUMP_END));
        dg_ww(COURSE_SCRIPT_LEN, 12);
        // Gives neighbouring variants different first codes: variant 0 gets {1, 3} and variant 9
        // gets {10, 3}.
        for (int v = 0; v < COURSE_VARIANTS; v++) script(v, {int16_t(1 + v % 11), 3});
        seed(1, 1, 1);
    }
};

TEST_F(Track, FixedLandmarksAreAtTheirSegments) {
    dg_ww(VIDEO_MODE, uint16_t(-2));
    track_build_all();
    EXPECT_EQ(dg_rfar(RACE_PAGE), far_ptr(0x4E96, 0x5DAC));
    EXPECT_EQ(dg_rfar(RACE_BACK_PAGE), far_ptr(0x4E96, 0x5DDC));
    EXPECT_EQ(dg_rfar(DASH_PAGE), far_ptr(0x3FA3, 0x0000));

    for (int s = 0; s < TOWN_END; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ(F(s) & 0x09, (s + 1) % 4 == 0 ? 0x09 : 0x01);
        EXPECT_EQ(H(s), 0);
        EXPECT_EQ(Z(s), 0);
    }
    for (int s = 14; s < TOWN_END; s += 16) {
        SCOPED_TRACE(s);
        for (int k = s; k <= s + 2; k++) EXPECT_TRUE(F(k) & RF_CROSS);
        EXPECT_FALSE(F(s + 3) & RF_CROSS);
        EXPECT_TRUE(R(s - 1) & SC_OBJ_B);
        EXPECT_TRUE(L(s + 3) & SC_OBJ_B);
        // the cross street itself carries no buildings
        for (int k = s; k <= s + 3; k++) EXPECT_FALSE((L(k) | R(k)) & (SC_BLOCK | SC_OBJ_C));
    }
    // the destinations, and the only turn-off marks in town
    EXPECT_TRUE(L(24) & SC_SIGN);
    EXPECT_TRUE(L(29) & SC_SOLID);
    EXPECT_TRUE(L(82) & SC_SIGN);
    EXPECT_TRUE(L(87) & SC_SOLID);
    EXPECT_TRUE(L(130) & SC_SIGN);
    EXPECT_TRUE(L(135) & SC_SOLID);
    for (int s = 0; s < TOWN_END; s++) {
        EXPECT_EQ(L(s) & SC_POST, s == 108 || s == 156) << s;
        EXPECT_EQ(R(s) & SC_POST, s == 44) << s;
    }
    // town banners: one of each kind in each of three stretches
    auto has = [](int a, int b, uint16_t bit) {
        for (int s = a; s <= b; s++)
            if (F(s) & bit) return true;
        return false;
    };
    for (auto [a, b] : {std::pair{10, 54}, {65, 119}, {115, 169}}) {
        EXPECT_TRUE(has(a, b, RF_BANNER_A)) << a;
        EXPECT_TRUE(has(a, b, RF_BANNER_B)) << a;
    }
    EXPECT_FALSE(has(0, 9, RF_BANNERS));
    EXPECT_FALSE(has(170, 218, RF_BANNERS));
    EXPECT_TRUE(has(219, 359, RF_BANNER_B));
    // posts every fourth segment of the racing part, nowhere else
    for (int s = TOWN_END; s < COURSE_LEN; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ(L(s) & SC_POST, s % 4 == 0);
        EXPECT_EQ(R(s) & SC_POST, s % 4 == 0);
        EXPECT_EQ((F(s) & RF_RIGHT_OBJECT) != 0, (s + 2) % 8 == 0);
    }
    // finish lines: sides cleared, banner and line on the road
    EXPECT_EQ(F(379) & 0x1010, 0x1010);
    EXPECT_EQ(F(1019) & 0x2010, 0x2010);
    for (int s : {379, 1019}) {
        EXPECT_EQ(L(s) & ~SC_KEEP, 0) << s;
        EXPECT_EQ(R(s) & ~SC_KEEP, 0) << s;
    }
    EXPECT_FALSE(has(0, 378, RF_FINISH));
    EXPECT_FALSE(has(380, 1018, RF_FINISH));
    EXPECT_TRUE(F(385) & RF_MARKER);
    // the drag strip: level but for its bump and dip, and straight
    for (int s = TOWN_END; s < DRAG_FINISH; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ(H(s), 0);
        int16_t want = 0;
        if (s >= 220 && s <= 235) want = bump(s - 220);
        if (s == 236) want = BUMP_END;
        if (s >= 257 && s <= 272) want = int16_t(-bump(s - 257));
        if (s == 273) want = -BUMP_END;
        EXPECT_EQ(Z(s), want);
    }
    EXPECT_GE(dg_rsw(COURSE_VARIANT), 0);
    EXPECT_LT(dg_rsw(COURSE_VARIANT), 10);
}

TEST_F(Track, PagesOfTheOtherDisplayModes) {
    dg_ww(VIDEO_MODE, uint16_t(-6));
    dg_wfar(DRAW_PAGE, far_ptr(0x1234, 0x10));
    dg_wfar(VIEW_PAGE, far_ptr(0x4321, 0x20));
    track_build_all();
    EXPECT_EQ(dg_rfar(RACE_PAGE), far_ptr(0x1234, 0x10));
    EXPECT_EQ(dg_rfar(DASH_PAGE), far_ptr(0x4321, 0x20));
    EXPECT_EQ(dg_rfar(RACE_BACK_PAGE), far_ptr(0x3E3E, 0x0060));
}

// A stretch of the expected heading: from `first` to `last`, starting at
// `h` and moving by `d` per segment.
struct stretch {
    // Both ends are inclusive, and the heading at segment s is h + d * (s - first).
    int first, last, h, d;
};

TEST_F(Track, ScriptLaysItsOperationsBackToBack) {
    track_build_all();
    // Codes 0 and 12 take up no road: operation 9 starts at 514 and fills 30 segments, and
    // operation 2 follows directly at 544. The mirrored operations 1 and 2 both take 51 segments,
    // 3 to 6 take 50, and 7 and 8 take 23.
    script(3, {1, 3, 7, 9, 0, 12, 2, 5, 8, 4, 6, 10});
    dg_ww(COURSE_VARIANT, 3);
    track_build_course(0);  // the saved variant
    EXPECT_EQ(dg_rsw(COURSE_VARIANT), 3);

    // cursors: 1 at 390, 3 at 441, 7 at 491, 9 at 514, 2 at 544, 5 at 595,
    // 8 at 645, 4 at 668, 6 at 718, 10 at 768, the rest from 858
    const stretch heading[] = {
        {380, 400, 0, 0},  {401, 440, 3, 3},    {441, 549, 120, 0}, {550, 594, 117, -3},
        {595, 774, -15, 0}, {775, 814, -12, 3}, {815, 857, 102, -3}, {858, 1119, -24, 0},
    };
    // Headings carry over from one bend to the next. Operation 1 adds 40 * 3 = 120, operation 2
    // takes off 45 * 3 = 135 and leaves -15, and operation 10 adds 120, then takes off 129, which
    // leaves -24 to the end of the course.
    for (const auto& st : heading)
        for (int s = st.first; s <= st.last; s++) EXPECT_EQ(H(s), st.h + st.d * (s - st.first)) << s;
    for (int s = 401; s <= 440; s++) EXPECT_TRUE(F(s) & RF_STRIPE) << s;
    for (int s = 550; s <= 594; s++) EXPECT_TRUE(F(s) & RF_STRIPE) << s;
    // signs before the bends
    EXPECT_TRUE(F(390) & RF_SIGN_LEFT_BEND);
    EXPECT_TRUE(F(395) & RF_SIGN_LEFT_BEND);
    EXPECT_TRUE(F(544) & RF_SIGN_RIGHT_BEND);
    EXPECT_TRUE(F(547) & RF_SIGN_RIGHT_BEND);
    // Compared with the whole mask, so the check holds even if the sign is coded in several bits.
    EXPECT_EQ(R(769) & SC_SBEND_SIGN_1, SC_SBEND_SIGN_1);
    EXPECT_EQ(R(775) & SC_SBEND_SIGN_1, SC_SBEND_SIGN_1);
    EXPECT_EQ(L(395) & ~SC_KEEP, 0);
    // hills
    for (int s = 380; s < COURSE_LEN; s++) {
        int16_t want = 0;
        // Heights are set from the table and not summed, so the road is back at 0 right after a
        // hill. Operation 3 gives 10 to 220, operation 5 gives 1 to 186, and operations 4 and 6
        // lay the same shapes downwards.
        if (s >= 461 && s <= 482) want = hill_short(s - 461);
        if (s >= 601 && s <= 638) want = hill_long(s - 601);
        if (s >= 678 && s <= 699) want = int16_t(-hill_short(s - 678));
        if (s >= 726 && s <= 763) want = int16_t(-hill_long(s - 726));
        EXPECT_EQ(Z(s), want) << s;
    }
    // narrow stretches: right (op 7 at 491), both (op 9 at 514), left (op 8 at 645)
    EXPECT_TRUE(R(494) & SC_SIGN);
    // Operation 7 puts its sign 3 segments after its start, the solid object at 8 and the narrow
    // road at 9 to 18. Operation 8 does the same on the left, one segment later in each case.
    EXPECT_TRUE(R(499) & SC_SOLID);
    EXPECT_TRUE(F(514) & RF_SIGN_NARROW);
    EXPECT_TRUE(F(518) & RF_SIGN_NARROW);
    EXPECT_TRUE(L(649) & SC_SIGN);
    EXPECT_TRUE(L(654) & SC_SOLID);
    for (int s = 380; s < COURSE_LEN; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ((F(s) & RF_NARROW_RIGHT) != 0, s >= 500 && s <= 509);
        EXPECT_EQ((F(s) & RF_NARROW_BOTH) != 0, s >= 524 && s <= 543);
        EXPECT_EQ((F(s) & RF_NARROW_LEFT) != 0, s >= 655 && s <= 664);
        // A one-sided narrowing also clears the segment two before it and the one after it, such
        // as 498 and 510 around 500 to 509. Operation 9 clears just its own 524 to 543.
        bool bare = s == 498 || (s >= 500 && s <= 510) || (s >= 524 && s <= 543) || s == 653 ||
                    (s >= 655 && s <= 665);
        if (bare) {
            EXPECT_EQ(F(s) & (RF_STRIPE | RF_BANNERS), 0);
        }
    }
}

TEST_F(Track, SameVariantSameRoadDifferentScenery) {
    script(6, {11, 4, 9, 1, 7, 5, 2, 8, 3, 6});
    auto snapshot = [](uint16_t array, uint16_t mask) {
        std::vector<uint16_t> v;
        for (int s = 380; s < COURSE_LEN; s++) v.push_back(uint16_t(course_word(array, s)) & mask);
        return v;
    };
    // The variant is stored after the full build and the course is laid again, so script 6 makes
    // the road whichever variant the full build used. The seeds go in first because the scenery
    // depends on them.
    auto build = [](int16_t a, int16_t b, int16_t c) {
        seed(a, b, c);
        track_build_all();
        dg_ww(COURSE_VARIANT, 6);
        track_build_course(6);
    };
    build(1, 1, 1);
    auto h1 = snapshot(ROAD_HEADING, 0xFFFF), z1 = snapshot(ROAD_HEIGHT, 0xFFFF);
    // The mask 0x0EE8 picks the flags that must match between the two builds; no claim is made
    // about the remaining bits.
    auto f1 = snapshot(ROAD_FLAGS, 0x0EE8), s1 = snapshot(SCENERY_LEFT, 0xFFFF);
    build(1234, 4321, 77);
    EXPECT_EQ(snapshot(ROAD_HEADING, 0xFFFF), h1);
    EXPECT_EQ(snapshot(ROAD_HEIGHT, 0xFFFF), z1);
    EXPECT_EQ(snapshot(ROAD_FLAGS, 0x0EE8), f1);
    EXPECT_NE(snapshot(SCENERY_LEFT, 0xFFFF), s1);
    // op 11 first: a right bend of 35 from 397, then a left bend of 48
    EXPECT_EQ(H(397), -3);
    // 35 segments of -3 give -105, and 48 segments of +3 then add 144, which ends at 39.
    EXPECT_EQ(H(431), -105);
    EXPECT_EQ(H(432), -102);
    EXPECT_EQ(H(479), 39);
}

// A course rebuilt after others is the course its own builder makes: an
// earlier S-bend's signs are gone and the banners an earlier narrowing
// took down (the road finish's, the racing part's) hang again. (The random
// scenery an earlier course cleared beside its signs is not rebuilt.)
TEST_F(Track, ARebuiltCourseIsTheCourseItsBuilderMakes) {
    // 2: the S-bend first, then bends up to a narrowing over the road finish
    script(2, {10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9});
    script(7, {3});  // straight and level
    auto course = [] {
        std::vector<int16_t> v;
        for (uint16_t a : {SCENERY_LEFT, SCENERY_RIGHT, ROAD_HEADING, ROAD_FLAGS, ROAD_HEIGHT}) {
            const uint16_t course_bits = a == SCENERY_LEFT || a == SCENERY_RIGHT ? 0xF800 : 0xFFFF;
            for (int s = DRAG_FINISH; s < COURSE_LEN; s++) v.push_back(int16_t(course_word(a, s) & course_bits));
        }
        return v;
    };
    auto build = [](std::vector<int16_t> variants) {
        seed(5, 6, 7);
        track_build_all();
        for (int16_t v : variants) {
            dg_ww(COURSE_VARIANT, uint16_t(v));
            track_build_course(v);
        }
    };
    build({7});
    const std::vector<int16_t> fresh = course();
    // 5: hills up to a narrow stretch (op 9, narrowed from its cursor + 10
    // to + 29) over a banner of the racing part
    int banner = 0;
    for (int s = 420; s < 900 && !banner; s++)
        if (F(s) & (RF_BANNER_A | RF_BANNER_B)) banner = s;
    ASSERT_GT(banner, 0);
    std::vector<int16_t> ops;
    for (int hills = 0; hills < 11 && ops.empty(); hills++)
        for (int short_ones = 0; hills + short_ones < 11 && ops.empty(); short_ones++) {
            const int c = 390 + 50 * hills + 23 * short_ones;
            if (c + 10 > banner || c + 29 < banner) continue;
            ops.assign(size_t(hills), 3);
            ops.insert(ops.end(), size_t(short_ones), 7);
            ops.push_back(9);
        }
    ASSERT_FALSE(ops.empty()) << banner;
    script(5, ops);
    build({5});
    EXPECT_EQ(F(banner) & RF_BANNERS, 0);  // taken down by the narrowing
    build({2});
    EXPECT_EQ(F(1019) & RF_ROAD_BANNER, 0);  // taken down by the narrowing
    EXPECT_TRUE(R(391) & SC_SBEND_SIGN_1);
    build({2, 5, 7});
    const std::vector<int16_t> rebuilt = course();
    for (size_t i = 0; i < fresh.size(); i++)
        if (rebuilt[i] != fresh[i]) {
            ADD_FAILURE() << "array " << i / (COURSE_LEN - DRAG_FINISH) << ", segment "
                          << DRAG_FINISH + int(i % (COURSE_LEN - DRAG_FINISH)) << ": " << rebuilt[i] << ", fresh "
                          << fresh[i];
            break;
        }
    EXPECT_EQ(R(391) & (SC_SBEND_SIGN_1 | SC_SBEND_SIGN_2), 0);
    EXPECT_EQ(F(1019) & 0x2010, 0x2010);
}

// A banner of the racing part never hangs over the segment of a roadside
// object on the right: it moves one segment back.
TEST_F(Track, RacingBannersStayOffTheRightObjectsSegments) {
    for (int16_t k = 1; k <= 12; k++) {
        seed(k, int16_t(3 * k), int16_t(7 * k));
        track_build_all();
        for (int s = 220; s < 990; s++)
            if (F(s) & (RF_BANNER_A | RF_BANNER_B)) EXPECT_EQ(F(s) & RF_RIGHT_OBJECT, 0) << k << " " << s;
    }
}

TEST_F(Track, NothingIsWrittenPastTheFeatureLimit) {
    track_build_all();
    // Operation 10 takes 90 segments, so from 390 seven of them end at 1020 and the eighth would
    // run to 1109.
    script(2, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    dg_ww(COURSE_VARIANT, 2);
    track_build_course(2);
    for (int s = COURSE_FEATURE_LIMIT + 1; s < COURSE_LEN; s++) {
        EXPECT_EQ(R(s) & (SC_SBEND_SIGN_1 | SC_SIGN | SC_SOLID), 0) << s;
        EXPECT_EQ(H(s), H(COURSE_FEATURE_LIMIT)) << s;
    }
    // the eighth operation starts at 1020 and is cut short
    EXPECT_EQ(H(1027), H(1026) + 3);
    // The second bend would cover 1067 to 1109, but 23 of its 43 segments fit before the limit.
    // The heading reached at 1089 then holds to the end of the course.
    EXPECT_EQ(H(1067), H(1066) - 3);  // and in its second
    EXPECT_EQ(H(1089), H(1088) - 3);

    // Seven operations of 90 reach 1020, and the first 5 fills 1020 to 1069. The next one's hill
    // would run from 1076 to 1113, so its first 14 heights are laid.
    script(2, {10, 10, 10, 10, 10, 10, 10, 5, 5, 5});
    track_build_course(2);
    for (int s = COURSE_FEATURE_LIMIT + 1; s < COURSE_LEN; s++) EXPECT_EQ(Z(s), 0) << s;
    // the hill of the operation at 1070 is cut at 1089
    EXPECT_EQ(Z(1076), hill_long(0));
    EXPECT_EQ(Z(1089), hill_long(1089 - 1076));
}

TEST_F(Track, VariantAndScriptLengthAreKeptToTheTables) {
    track_build_all();
    for (int v = 0; v < COURSE_VARIANTS; v++) script(v, {});
    script(1, {1});  // would be word 12 of script 0
    // Reading 200 words would run on into script 1 and bend the road from 401. A heading of 0
    // throughout shows that reading stops at the script's own 12 words.
    dg_ww(COURSE_SCRIPT_LEN, 200);
    dg_ww(COURSE_VARIANT, 0);
    track_build_course(0);
    for (int s = 380; s < COURSE_LEN; s++) ASSERT_EQ(H(s), 0) << s;
    // a saved variant beyond the ten is taken as the first
    script(0, {2});
    dg_ww(COURSE_VARIANT, uint16_t(-7));
    track_build_course(0);
    EXPECT_EQ(dg_rsw(COURSE_VARIANT), 0);
    // Operation 2 starts at 390 and bends right from its sixth segment on, just as it does from
    // 544 to 550 in the longer script.
    EXPECT_EQ(H(396), -3);
}

// --- road state ---------------------------------------------------------------------

struct Road : Track {
    // The base setup comes first because it clears the memory. No course is built here, so the
    // tests put in the road words they need.
    void SetUp() override {
        Track::SetUp();
        // a plain racing course without random scenery
        for (int s = 0; s < COURSE_LEN; s++) course_put(ROAD_FLAGS, s, 0);
    }
    // Puts the car at the start of a segment and has the road pointers and edges read for it. The
    // sideways position is written last because road_advance_segment may itself move the car.
    static void at(int16_t seg, int16_t x) {
        dg_ww(TRACK_POS, uint16_t(seg));
        dg_ww(TRACK_FRAC, 0);
        road_advance_segment();
        dg_ww(PLAYER_X, uint16_t(x));
    }
};

TEST_F(Road, AdvanceCarriesWholeSegmentsAndReadsTheRoad) {
    course_put(ROAD_FLAGS, 302, int16_t(RF_NARROW_BOTH));
    course_put(ROAD_FLAGS, 306, int16_t(RF_NARROW_LEFT | RF_NARROW_RIGHT));
    course_put(ROAD_HEIGHT, 302, -77);
    dg_ww(TRACK_POS, 300);
    // A segment is 8 units long, so 19 units carry the car two segments on and leave 3.
    dg_ww(TRACK_FRAC, 19);
    road_advance_segment();
    EXPECT_EQ(dg_rsw(TRACK_POS), 302);
    EXPECT_EQ(dg_rsw(TRACK_FRAC), 3);
    // Course entries are words, so segment 302 lies 604 bytes into its array.
    EXPECT_EQ(dg_rfar(PTR_SCENERY_LEFT), far_ptr(COURSE_SEG, SCENERY_LEFT + 604));
    EXPECT_EQ(dg_rfar(PTR_SCENERY_RIGHT), far_ptr(COURSE_SEG, SCENERY_RIGHT + 604));
    EXPECT_EQ(dg_rfar(PTR_HEADING), far_ptr(COURSE_SEG, ROAD_HEADING + 604));
    EXPECT_EQ(dg_rfar(PTR_FLAGS), far_ptr(COURSE_SEG, ROAD_FLAGS + 604));
    EXPECT_EQ(dg_rfar(PTR_HEIGHT), far_ptr(COURSE_SEG, ROAD_HEIGHT + 604));
    // The current edges come from segment 302 and the ones ahead from 306, four segments on. A
    // plain road spans 1500 to 3300, and a narrowing moves its side in to 2000 or 2800.
    EXPECT_EQ(dg_rsw(ROAD_LEFT), 2000);
    EXPECT_EQ(dg_rsw(ROAD_RIGHT), 2800);
    EXPECT_EQ(dg_rsw(AHEAD_LEFT), 2000);  // narrowed left wins over right
    EXPECT_EQ(dg_rsw(AHEAD_RIGHT), 3300);
    EXPECT_EQ(dg_rsw(CUR_HEIGHT), -77);
    course_put(ROAD_FLAGS, 306, int16_t(RF_NARROW_RIGHT));
    road_advance_segment();  // no whole segment: stays, edges re-read
    EXPECT_EQ(dg_rsw(TRACK_POS), 302);
    EXPECT_EQ(dg_rsw(AHEAD_LEFT), 1500);
    EXPECT_EQ(dg_rsw(AHEAD_RIGHT), 2800);
}

TEST_F(Road, EdgeTest) {
    struct {
        const char* what;
        int16_t x;
        uint16_t left_prev, left_here, right_here, flags_next, flags_here;
        // The two results exclude each other: a crash leaves OFF_ROAD at 0. On a plain road the
        // car is clear from 1530 to 3230, and 260 beyond either limit, at 1270 or 3490, it
        // crashes. On the narrow road the right limit is 2730, so 2990 crashes.
        int crash, off;
    } cases[] = {
        {"middle", 2560, 0, 0, 0, 0, 0, 0, 0},
        {"left edge exactly", 1530, 0, 0, 0, 0, 0, 0, 0},
        {"left shoulder", 1450, 0, 0, 0, 0, 0, 0, 1},
        {"beyond the left shoulder", 1270, 0, 0, 0, 0, 0, 1, 0},
        {"last of the left shoulder", 1271, 0, 0, 0, 0, 0, 0, 1},
        {"right edge exactly", 3230, 0, 0, 0, 0, 0, 0, 0},
        {"right shoulder", 3300, 0, 0, 0, 0, 0, 0, 1},
        {"beyond the right shoulder", 3490, 0, 0, 0, 0, 0, 1, 0},
        {"solid object here, left shoulder", 1450, 0, SC_SOLID, 0, 0, 0, 1, 0},
        {"solid object one back, left shoulder", 1450, SC_SOLID, 0, 0, 0, 0, 1, 0},
        {"solid object on the left, right shoulder", 3300, 0, SC_SOLID, 0, 0, 0, 0, 1},
        {"solid object on the right, right shoulder", 3300, 0, 0, SC_SOLID, 0, 0, 1, 0},
        {"banner ahead, on the road", 2560, 0, 0, 0, RF_BANNER_A, 0, 0, 0},
        {"banner ahead, left shoulder", 1450, 0, 0, 0, RF_BANNER_B, 0, 1, 0},
        {"finish banner ahead, right shoulder", 3300, 0, 0, 0, RF_DRAG_BANNER, 0, 1, 0},
        {"roadside object ahead, right shoulder", 3300, 0, 0, 0, RF_RIGHT_OBJECT, 0, 1, 0},
        {"roadside object ahead, left shoulder", 1450, 0, 0, 0, RF_RIGHT_OBJECT, 0, 0, 1},
        {"narrow road, on its left shoulder", 1990, 0, 0, 0, 0, RF_NARROW_BOTH, 0, 1},
        {"narrow road, beyond its right shoulder", 2990, 0, 0, 0, 0, RF_NARROW_BOTH, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All five words are rewritten for each case, so an object from the case before can't
        // affect the next one. They have to be in place before at() reads the edges.
        course_put(SCENERY_LEFT, 499, int16_t(c.left_prev));
        course_put(SCENERY_LEFT, 500, int16_t(c.left_here));
        course_put(SCENERY_RIGHT, 500, int16_t(c.right_here));
        course_put(ROAD_FLAGS, 500, int16_t(c.flags_here));
        course_put(ROAD_FLAGS, 501, int16_t(c.flags_next));
        at(500, c.x);
        // Neither expected result is 7, so the check fails if the collision test leaves the flag
        // unwritten.
        dg_ww(OFF_ROAD, 7);
        EXPECT_EQ(road_edge_collision(), c.crash);
        EXPECT_EQ(dg_rsw(OFF_ROAD), c.off);
    }
}

TEST_F(Road, ProgramDrivesToItsLaneAndAlongTheRoad) {
    dg_ww(DEMO_RUNNING, 1);
    struct {
        int16_t opp_x, x, x_after, car_heading, road_heading, steer;
    } cases[] = {
        {2500, 2560, 2460, 0, 5, -10},  {2500, 2150, 2080, 0, 12, -24},
        {2400, 2000, 2100, 7, -4, 22},   {2400, 2470, 2560, 0, -12, 24},
        {2400, 2560, 2560, 9, 9, 99},    // same heading: the steering is left alone
        // beyond 22 either way the wheel is at its stop, 24
        {2400, 2560, 2560, 0, 20, -24},  {2400, 2560, 2560, 0, -30, 24}, {2400, 2560, 2560, 0, 11, -22},
    };
    for (const auto& c : cases) {
        course_put(ROAD_HEADING, 600, c.road_heading);
        dg_ww(OPP_X, uint16_t(c.opp_x));
        dg_ww(PLAYER_X, uint16_t(c.x));
        dg_ww(CAR_HEADING, uint16_t(c.car_heading));
        dg_ww(PLAYER_RACE_CAR + RC_STEER, 99);
        dg_ww(TRACK_POS, 600);
        road_advance_segment();
        EXPECT_EQ(dg_rsw(PLAYER_X), c.x_after) << c.x;
        EXPECT_EQ(dg_rsw(PLAYER_RACE_CAR + RC_STEER), c.steer) << c.x;
        EXPECT_EQ(dg_rsw(CAR_HEADING), c.road_heading);
    }
    // the player drives again ...
    dg_ww(DEMO_RUNNING, 0);
    dg_ww(PLAYER_X, 2000);
    road_advance_segment();
    EXPECT_EQ(dg_rsw(PLAYER_X), 2000);
    // ... until past the finish of the race
    dg_wb(RACING, 1);
    dg_ww(FINISH_POS, 380);
    dg_ww(TRACK_POS, 380);
    road_advance_segment();
    EXPECT_EQ(dg_rsw(PLAYER_X), 2100);
}

TEST_F(Road, RaceStartPlacesTheCar) {
    int frames = 0;
    static int* counter;
    counter = &frames;
    road_draw_frame = [] { ++*counter; };
    dg_wb(RACING, 1);
    dg_ww(TURN_LEFT_LATCH, 1);
    dg_ww(TURN_RIGHT_LATCH, 1);
    dg_ww(PLAYER_X, 1);
    dg_ww(CAR_HEADING, 5);
    dg_ww(TRACK_FRAC, 5);
    road_race_init();
    road_draw_frame = [] {};
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(dg_rsw(TRACK_POS), START_LINE);
    EXPECT_EQ(dg_rfar(PTR_FLAGS), far_ptr(COURSE_SEG, ROAD_FLAGS + 400));
    EXPECT_EQ(dg_rsw(TURN_LEFT_LATCH), 0);
    EXPECT_EQ(dg_rsw(TURN_RIGHT_LATCH), 0);
    EXPECT_EQ(dg_rsw(PLAYER_X), 2560);
    EXPECT_EQ(dg_rsw(CAM_HEIGHT), 1900);
    EXPECT_EQ(dg_rsw(ROAD_LEFT), 1500);
    EXPECT_EQ(dg_rsw(ROAD_RIGHT), 3300);
    EXPECT_EQ(dg_rsw(CAR_HEADING), 0);
    EXPECT_EQ(dg_rsw(TRACK_FRAC), 0);
    EXPECT_EQ(dg_rsw(OPP_LANE_SIDE), 1);
    EXPECT_EQ(dg_rsw(OPP_BUMP_FLAG), 1);
    // with two display pages the first frame is drawn on the page not shown
    static uint16_t drawn_seg;
    road_draw_frame = [] { drawn_seg = far_seg(far_rdw(far_add(dg_rfar(RACE_PAGE), BM_DATA))); };
    dg_ww(VIDEO_MODE, uint16_t(-2));
    dg_wfar(RACE_PAGE, far_ptr(DGROUP_SEG, 0x5DAC));
    for (uint16_t shown : {SWAP_SEG_A, SWAP_SEG_B}) {
        far_wdw(far_add(dg_rfar(RACE_PAGE), BM_DATA), far_ptr(shown, 0));
        ega_set_start(uint16_t((shown - 0xA000) * 16));
        road_race_init();
        EXPECT_EQ(drawn_seg, shown == SWAP_SEG_A ? SWAP_SEG_B : SWAP_SEG_A);
    }
    road_draw_frame = [] {};
    // town drives start at their place; an unknown place keeps the segment
    dg_wb(RACING, 0);
    for (auto [place, seg] : {std::pair{1, 10}, {2, 65}, {3, 115}, {4, 115}, {0, 115}}) {
        dg_ww(LOCATION, uint16_t(place));
        road_race_init();
        EXPECT_EQ(dg_rsw(TRACK_POS), seg) << place;
    }
}

TEST_F(Road, SteeringTurnsTheCarAndTheHeadingMovesItSideways) {
    at(300, 2560);
    dg_wb(RACING, 1);
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 40);
    dg_ww(PLAYER_RACE_CAR + RC_GRIP, 10);
    dg_ww(TRACK_STEP, 6);
    struct {
        int16_t target, speed, car_heading, road_heading, heading_after;
    } cases[] = {
        {4, 40, 0, 0, -3},  {-6, 40, 0, 0, 2},  {-1, 40, 0, 0, 0}, {1, 40, 0, 0, -1},
        {4, 0, 0, 0, 0},    {0, 40, 5, 0, 5},   {4, 40, 0, -203, -3}, {4, 40, 0, -204, 0},
    };
    for (const auto& c : cases) {
        course_put(ROAD_HEADING, 300, c.road_heading);
        dg_ww(PLAYER_RACE_CAR + RC_STEER_TARGET, uint16_t(c.target));
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, uint16_t(c.speed));
        dg_ww(CAR_HEADING, uint16_t(c.car_heading));
        dg_ww(PLAYER_X, 2560);
        EXPECT_EQ(road_step(), 0);
        EXPECT_EQ(dg_rsw(CAR_HEADING), c.heading_after) << c.target << " " << c.road_heading;
        // moving, the car drifts by (heading difference) * (grip + step) / 4
        int16_t want_x = 2560;
        if (c.speed > 0) want_x = int16_t(2560 - ((c.heading_after - c.road_heading) * 16 >> 2));
        EXPECT_EQ(dg_rsw(PLAYER_X), want_x) << c.target << " " << c.road_heading;
    }
    // the drift follows the speed after the frame's wait, in which the
    // physics ran: a car that stopped meanwhile stays, one that started drifts
    static int16_t speed_after;
    for (auto [before, after] : {std::pair{40, 0}, {0, 40}}) {
        speed_after = int16_t(after);
        road_draw_frame = [] { dg_ww(PLAYER_RACE_CAR + RC_SPEED, uint16_t(speed_after)); };
        course_put(ROAD_HEADING, 300, 0);
        dg_ww(PLAYER_RACE_CAR + RC_STEER_TARGET, 0);
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, uint16_t(before));
        dg_ww(CAR_HEADING, 8);
        dg_ww(PLAYER_X, 2560);
        road_step();
        EXPECT_EQ(dg_rsw(PLAYER_X), after > 0 ? 2560 - 8 * 16 / 4 : 2560) << before;
    }
    road_draw_frame = [] {};
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 40);
    // a blown tyre pulls to the right whatever the heading
    dg_wb(TIRE_BLOWN, 1);
    dg_ww(PLAYER_X, 2560);
    dg_ww(CAR_HEADING, 40);
    road_step();
    EXPECT_EQ(dg_rsw(PLAYER_X), 2585);
    // the start lights sink while the car rolls
    dg_ww(START_LIGHT_OFS, 6);
    road_step();
    EXPECT_EQ(dg_rsw(START_LIGHT_OFS), 2);
    dg_ww(TRACK_STEP, 0);
    road_step();
    EXPECT_EQ(dg_rsw(START_LIGHT_OFS), 2);
    // in a race the road step does not move the car along
    EXPECT_EQ(dg_rsw(TRACK_POS), 300);
}

// A town drive from the place the car starts at: the segments at which the
// left and the right turn-off begin (-1 for none) by the time it has driven
// on to `until`.
struct turn_off {
    int left = -1, right = -1;
};
// Needs a built course, since the turn-offs come from the marks in it. The frame cap ends the loop
// if the car stops advancing, and the position check after it then fails.
turn_off drive_town(int16_t place, int until) {
    dg_wb(RACING, 0);
    dg_ww(LOCATION, uint16_t(place));
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 30);
    road_race_init();
    turn_off t;
    int16_t heading = 0;
    for (int frame = 0; frame < 2000 && dg_rsw(TRACK_POS) < until; frame++) {
        int16_t r = road_step();
        int16_t pos = dg_rsw(TRACK_POS);
        if (dg_rsw(TURN_LEFT_LATCH) && t.left < 0) t.left = pos;
        if (r == 1 && t.right < 0) t.right = pos;
        // Once the right turn-off has begun, road_step has to go on returning 1 in each later
        // frame, and before that it must not return 1.
        EXPECT_EQ(r == 1, t.right >= 0);
        int16_t h = dg_rsw(CAR_HEADING);
        if (t.left >= 0 || t.right >= 0) {
            // The turn shows from the frame in which it begins: the heading changes by 3 a frame,
            // upwards to the left and downwards to the right.
            EXPECT_EQ(h - heading, t.left >= 0 ? 3 : -3);
        }
        heading = h;
    }
    EXPECT_GE(dg_rsw(TRACK_POS), until);
    return t;
}

TEST_F(Track, TownDrivesTurnOffAtTheirDestination) {
    track_build_all();
    turn_off drive_in = drive_town(2, 108);
    // The left turn-offs begin 7 segments before their posts at 108 and 156, and the right one 6
    // before its post at 44.
    EXPECT_EQ(drive_in.left, 101);
    EXPECT_EQ(drive_in.right, -1);
    turn_off gas = drive_town(3, 156);
    EXPECT_EQ(gas.left, 149);
    EXPECT_EQ(gas.right, -1);
    turn_off home = drive_town(1, 44);
    EXPECT_EQ(home.right, 38);
    EXPECT_EQ(home.left, -1);
}

TEST_F(Track, TownDriveAdvancesHalfASegmentPerFrame) {
    track_build_all();
    dg_wb(RACING, 0);
    dg_ww(LOCATION, 1);
    road_race_init();
    for (int k = 0; k < 10; k++) road_step();
    // Ten steps of 4 units make 40, which is five segments of 8 from the start at 10. The car's
    // speed is still 0 here, so the pace of a town drive doesn't depend on it.
    EXPECT_EQ(dg_rsw(TRACK_POS), 15);
    EXPECT_EQ(dg_rsw(TRACK_FRAC), 0);
    EXPECT_EQ(dg_rsw(TRACK_STEP), 4);
}

}  // namespace
