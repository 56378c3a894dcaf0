// The road frame: golden frames of a drag race's grid, a road race on a
// bend, the mirror and the finish banner, the projection's and the
// opponent's rules, the page swap and the frame time, and clipping against
// hostile course data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/mem.h"
#include "host/modules.h"
#include "modules/hooks_race.h"
#include "modules/race_dash.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"
#include "modules/race_track.h"
#include "platform/blit.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "platform/vga.h"
#include "demo_road.h"
#include "gfx_support.h"
#include "golden.h"
#include "road_fixture.h"

namespace {

struct RaceScreen : ::testing::Test {
    void (*frame_before)() = road_draw_frame;
    void SetUp() override {
        test::graphics_start();
        road_test::race_screen_setup();
    }
    void TearDown() override {
        road_draw_frame = frame_before;  // the other tests drive without drawing
        test::graphics_stop();
    }
};

TEST_F(RaceScreen, DragGridShowsTheLightsAndTheRivalAlongside) {
    // the rival waits in the left lane beside the player
    road_test::opponent_at(START_LINE, 0, 2080);
    road_frame();
    road_frame();
    EXPECT_GOLDEN("road_drag_grid", road_test::screen().data(), EGA_W, EGA_H);
    // green: the other half of the lights, and green_shown is set
    dg_ww(GREEN_FLAG, 1);
    dg_ww(START_LIGHT_OFS, 30);
    road_frame();
    EXPECT_EQ(dg_rsw(GREEN_SHOWN), 1);
    EXPECT_GOLDEN("road_drag_green", road_test::screen().data(), EGA_W, EGA_H);
}

TEST_F(RaceScreen, RoadRaceOnABendWithRoadsideObjects) {
    road_test::level(540, 660);
    road_test::bend_at(560, 3);
    road_test::place_player(566, 3, 2300, 18);
    // the rival some way ahead, in the right lane
    road_test::opponent_at(570, 4, 2700);
    road_frame();
    road_frame();
    EXPECT_GOLDEN("road_bend", road_test::screen().data(), EGA_W, EGA_H);
}

TEST_F(RaceScreen, MirrorShowsTheCarBehind) {
    road_test::place_player(300, 2, 2560, 0);
    road_test::opponent_at(298, 0, 2200);
    road_frame();
    road_frame();
    EXPECT_GE(dg_rsw(OPP_PASSING), POSE_BEHIND);
    EXPECT_GOLDEN("road_mirror", road_test::screen().data(), EGA_W, EGA_H);
}

TEST_F(RaceScreen, FinishBannerOverTheDragStrip) {
    road_test::place_player(DRAG_FINISH - 4, 4, 2400, 0);
    // the rival long gone behind
    road_test::opponent_at(DRAG_FINISH - 30, 0, 2080);
    dg_ww(OPP_PASSING, POSE_BEHIND_FAR);
    road_frame();
    // the bar across the road is in the banner colour (after the posts' lines)
    int bar = 0;
    for (int y = ROAD_VIEW_TOP; y <= ROAD_VIEW_BOTTOM; y++) bar += test::video_pixel(ega_get_start(), 160, y) == COL_BANNER;
    EXPECT_GT(bar, 0);
    EXPECT_GOLDEN("road_finish", road_test::screen().data(), EGA_W, EGA_H);
}

// A banner's posts stand on the kerb top at the road edges; behind the car
// the mirror shows the banner too, near (with its shape) and farther
// (posts and bar); and the road finish's banner is its picture at every
// row, not the drag finish's shape.
TEST_F(RaceScreen, BannersStandOnTheKerbShowInTheMirrorAndKeepTheirPicture) {
    road_test::opponent_at(DRAG_FINISH - 60, 0, 2080);
    dg_ww(OPP_PASSING, POSE_BEHIND_FAR);
    road_test::place_player(DRAG_FINISH - 7, 4, 2400, 0);
    road_frame();
    const int k = 6;  // the finish segment's row, clear of the windscreen's pillars
    const int y = dg_rsw(uint16_t(ROW_Y + 2 * k)), kerb = dg_rsw(uint16_t(ROW_KERB_Y + 2 * k)),
              left = dg_rsw(uint16_t(ROW_LEFT + 2 * k));
    ASSERT_GE(y - kerb, 3);
    EXPECT_EQ(test::video_pixel(ega_get_start(), left, kerb - 1), COL_BANNER);
    EXPECT_NE(test::video_pixel(ega_get_start(), left, (y + kerb) / 2), COL_BANNER);

    auto mirror_banner = [] {
        int n = 0;
        for (int yy = MIRROR_GLASS_Y0; yy <= MIRROR_Y1; yy++)
            for (int x = MIRROR_GLASS_X0; x <= MIRROR_GLASS_X1; x++) n += test::video_pixel(ega_get_start(), x, yy) == COL_BANNER;
        return n;
    };
    for (int behind : {2, 5}) {
        road_test::place_player(int16_t(DRAG_FINISH - 1 + behind), 0, 2400, 0);
        road_frame();
        EXPECT_GT(mirror_banner(), 0) << behind;
    }

    auto finish_at_row = [](uint16_t banner) {
        course_put(ROAD_FLAGS, ROAD_FINISH - 1, int16_t(RF_FINISH | banner));
        road_test::place_player(int16_t(ROAD_FINISH - 1 - 6), 0, 2400, 0);
        road_frame();
        return road_test::screen();
    };
    EXPECT_TRUE(finish_at_row(RF_ROAD_BANNER) != finish_at_row(RF_DRAG_BANNER));
}

// The rival's pictures come from his model's record of the model table;
// a model past its 25 records (25, or a damaged one) takes the first
// model's set rather than a byte beyond the table.
TEST_F(RaceScreen, AModelPastTheTableTakesTheFirstModelsPictures) {
    constexpr int16_t NONE_SET = 7;
    dg_wb(MODEL_MOD_TABLE, 0);
    dg_wb(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * MODEL_COUNT), uint8_t(NONE_SET));  // beyond the table
    for (int i = 0; i < 4; i++) dg_ww(uint16_t(OPP_PIC_SETS + 8 * NONE_SET + 2 * i), 0);
    for (int16_t model : {int16_t(0), int16_t(MODEL_COUNT), int16_t(-1), int16_t(300)}) {
        dg_ww(OPP_CAR_MODEL, uint16_t(model));
        road_load_graphics();
        EXPECT_NE(dg_rfar(OPP_POSE_PICS), 0u) << model;
    }
}

// A town street: blocks of houses, pavements, the cross streets and the
// banners over the road, on the drive to the drive-in.
TEST(TownDrive, StreetOnTheWayToTheDriveIn) {
    void (*frame_before)() = road_draw_frame;
    test::graphics_start();
    road_test::town_screen_setup(2);
    EXPECT_EQ(dg_rsw(TRACK_POS), 65);
    for (int i = 0; i < 6; i++) road_step();
    EXPECT_EQ(dg_rsw(TRACK_POS), 68);
    EXPECT_GOLDEN("road_town", road_test::screen().data(), EGA_W, EGA_H);
    road_draw_frame = frame_before;
    test::graphics_stop();
}

// The race hooks install the road's drawing; a road state driven before
// the graphics start draws nothing and does not wait.
TEST(RoadRegistration, RaceHooksInstallTheRoadWhichWaitsForTheGraphics) {
    void (*frame_before)() = road_draw_frame;
    void (*step_before)() = modules.race_step;
    memset(mem, 0, MEM_SIZE);
    race_register_hooks();
    EXPECT_EQ(road_draw_frame, &road_frame);
    dg_ww(LOCATION, 2);
    road_race_init();
    EXPECT_EQ(dg_rsw(TRACK_POS), 65);
    EXPECT_EQ(dg_rw(TICK_COUNT), 0);
    road_draw_frame = frame_before;
    modules.race_step = step_before;
}

// The demo's shapes: every size's spans fit the far area they are kept in,
// and nearer sizes are never shorter than farther ones.
TEST(RoadDemoShapes, SpansFitTheirAreaAndGrowWithNearness) {
    uint32_t bytes = 0;
    for (int16_t shape = SHAPE_OBJ_A; shape <= SHAPE_DOT; shape++) {
        int last = 0;
        for (int size = 0; size < (shape == SHAPE_DOT ? 1 : SHAPE_SIZES); size++) {
            demo::span_list l;
            ASSERT_TRUE(demo::road_shape_spans(shape, size, &l)) << shape;
            ASSERT_GT(l.count, 0) << shape << " size " << size;
            ASSERT_LE(l.count, SHAPE_SPANS_MAX) << shape;
            int top = 127, bottom = -128;
            for (int k = 0; k < l.count; k++) {
                top = std::min<int>(top, int8_t(l.bytes[4 * k + 1]));
                bottom = std::max<int>(bottom, int8_t(l.bytes[4 * k + 1]));
            }
            EXPECT_GE(bottom - top, last) << shape << " size " << size;
            last = bottom - top;
            bytes += uint32_t(l.count) * SPAN_BYTES;
        }
    }
    EXPECT_LE((uint32_t(demo::ROAD_SPANS_REL_SEG) << 4) + bytes, 0x2E3E0u);
}

// --- the projection and the rows --------------------------------------------------------

TEST_F(RaceScreen, EdgesOfAPlainSegmentAreSymmetricAtTheCentreLine) {
    road_test::place_player(600, 0, 2400, 0);
    road_test::plain(600, 620);
    road_project();
    int16_t l = dg_rsw(ROW_LEFT), r = dg_rsw(ROW_RIGHT);
    EXPECT_EQ(ROAD_VIEW_CX - l, r - ROAD_VIEW_CX);
    EXPECT_EQ(l, 160 - (4 * (2400 - 1500)) / 4);
    // and on every row the edges lie either side of the centre line
    for (int k = 1; k < ROWS_AHEAD; k++)
        EXPECT_EQ(ROAD_VIEW_CX - dg_rsw(uint16_t(ROW_LEFT + 2 * k)), dg_rsw(uint16_t(ROW_RIGHT + 2 * k)) - ROAD_VIEW_CX) << k;
}

TEST_F(RaceScreen, FinishLineIsPaintedWhiteAcrossTheRoad) {
    road_test::place_player(DRAG_FINISH - 3, 0, 2400, 0);
    road_test::plain(DRAG_FINISH - 3, DRAG_FINISH - 3 + ROWS_AHEAD);
    course_put(ROAD_FLAGS, DRAG_FINISH - 1, RF_FINISH);
    road_draw_view();
    road_project();
    // row 2 is the finish segment: between rows 2 and 1, from edge to edge
    int16_t y = int16_t((dg_rsw(ROW_Y + 4) + dg_rsw(ROW_Y + 2)) / 2);
    int16_t l = dg_rsw(ROW_LEFT + 4), r = dg_rsw(ROW_RIGHT + 4);
    uint16_t base = road_test::drawn_page_base();
    // (the windscreen pillars cover the view's sides)
    for (int x = std::max<int>(l + 2, 30); x <= std::min<int>(r - 2, 290); x += 7)
        EXPECT_EQ(test::video_pixel(base, x, y), COL_FINISH) << x;
}

TEST_F(RaceScreen, AShapeWithFiveSizesIsNotDrawnOnTheNearRows) {
    // shape 274 cut to five sizes: sizes 5 and 6 (rows 1 to 4) draw nothing
    uint16_t rec = dg_rw(uint16_t(SHAPE_TABLE + 2 * SHAPE_OBJ_A));
    dg_ww(rec, 5);
    road_test::place_player(600, 0, 2400, 0);
    road_test::plain(600, 620);
    for (int row = 1; row <= OBJECT_ROWS; row++) {
        road_test::plain(600, 620);
        course_put(SCENERY_LEFT, 600 + row, SC_OBJ_A);
        road_project();
        road_test::clear_race_page();
        road_test::draw_objects(row);
        EXPECT_EQ(road_test::race_page_pixels() != 0, row >= 5) << row;
    }
}

// --- the opponent -------------------------------------------------------------------------

struct contact_case {
    int16_t t, opp_step, track_step;
    int16_t contact, ram;
};

TEST_F(RaceScreen, AlongsideSetsContactAndRamByTheLastStep) {
    const contact_case cases[] = {
        {50, 2, 4, 1, 1},    // beside, the rival moved less: rammed
        {50, 4, 4, 1, 0},    // beside, as fast: only contact
        {-150, 1, 3, 1, 1},  // beside on the left, close
        {200, 1, 4, 1, 0},   // beside but 200 apart: no ram
    };
    for (const contact_case& c : cases) {
        road_test::place_player(600, 0, 2400, 0);
        dg_ww(TRACK_STEP, uint16_t(c.track_step));
        road_test::opponent_at(600, 0, int16_t(2400 + c.t));
        dg_ww(OPP_STEP, uint16_t(c.opp_step));
        dg_ww(OPP_PASSING, 2);
        road_draw_view();
        EXPECT_EQ(dg_rsw(OPP_PASSING), 2) << c.t;
        EXPECT_EQ(dg_rsw(CONTACT_FLAG), c.contact) << c.t;
        EXPECT_EQ(dg_rsw(RAM_FLAG), c.ram) << c.t;
    }
}

struct pose_case {
    int16_t o, t, pose;
};

TEST_F(RaceScreen, PosesFollowDistanceAndSideAfterTwoFrames) {
    const pose_case cases[] = {
        {104, 0, 8},   {119, 0, 8},  {16, 0, 3},    {40, 0, 5},   {103, 0, 8},  {9, -300, 1},
        {12, 0, 3},    {0, -180, 0}, {0, -179, 2},  {-8, 0, 9},   {-40, 0, 11}, {-63, 0, 12},
    };
    for (const pose_case& c : cases) {
        dg_ww(OPP_PASSING, 6);
        dg_ww(OPP_LAST_POSE, 6);
        // the first frame only notes the new pose; the second takes it
        int16_t first = opponent_pose_update(c.o, c.t);
        int16_t second = opponent_pose_update(c.o, c.t);
        EXPECT_EQ(second, c.pose) << c.o << " " << c.t;
        if (c.pose != 6) {
            EXPECT_EQ(first, 6) << c.o;
        }
    }
    // far away: one step a frame toward 8 (ahead) or 12 (behind), at once
    dg_ww(OPP_PASSING, 5);
    EXPECT_EQ(opponent_pose_update(200, 0), 6);
    EXPECT_EQ(opponent_pose_update(200, 0), 7);
    dg_ww(OPP_PASSING, 10);
    EXPECT_EQ(opponent_pose_update(-100, 0), 11);
}

// --- the frame: page swap and pacing -------------------------------------------------------

TEST_F(RaceScreen, FrameSwapsPagesAndTakesAtLeastNineTicks) {
    const uint32_t page = dg_rfar(RACE_PAGE);
    for (int i = 0; i < 4; i++) {
        const uint32_t data = far_rdw(far_add(page, BM_DATA));
        const uint16_t before = dg_rw(TICK_COUNT);
        road_frame();
        EXPECT_GE(uint16_t(dg_rw(TICK_COUNT) - before), FRAME_TICKS);
        // the page just drawn is shown; the next frame goes to the other
        EXPECT_EQ(ega_get_start(), uint16_t((far_seg(data) - 0xA000) * 16));
        EXPECT_NE(far_rdw(far_add(page, BM_DATA)), data);
    }
}

// --- smaller copies of a picture --------------------------------------------------------

TEST_F(RaceScreen, ShrinkKeepsTheMarkedRowsAndColumns) {
    uint32_t bm = test::art_bitmap({"12345678", "9ABCDEF1", "........", "FFFFFFFF"}, true);
    // keep columns 0, 2, 4, 6 and rows 0, 1, 3
    uint32_t out = pic_shrink_planar(bm, 0xD0, 0xAA);
    ASSERT_NE(out, 0u);
    EXPECT_EQ(far_rw(far_add(out, BM_WIDTH)), 4);
    EXPECT_EQ(far_rw(far_add(out, BM_HEIGHT)), 3);
    // draw it onto a clear page and read it back
    road_test::clear_race_page();
    // (the copies work in whole bytes: the padding of the last is transparent)
    blit_rect r = {8, 3, 0, 0, 8, 40};
    bitmap_blit_masked_shift(out, dg_rfar(RACE_PAGE), &r, 0);
    const char* want[3] = {"1357", "9BDF", "FFFF"};
    uint16_t base = road_test::drawn_page_base();
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) {
            int c = want[y][x] <= '9' ? want[y][x] - '0' : want[y][x] - 'A' + 10;
            EXPECT_EQ(test::video_pixel(base, 8 + x, 40 + y), c) << x << "," << y;
        }
    // a transparent row survives as transparent
    uint32_t holes = pic_shrink_planar(bm, 0x20, 0xFF);
    ASSERT_NE(holes, 0u);
    EXPECT_EQ(far_rb(far_rdw(far_add(holes, BM_MASK))), 0xFF);
}

// --- clipping against hostile course data -------------------------------------------------

TEST_F(RaceScreen, HostileCourseDataNeverDrawsOutsideTheView) {
    // every other page and the rows below the view stay as they are
    uint32_t rng = 12345;
    auto next = [&rng] {
        rng = rng * 1103515245u + 12345u;
        return int16_t(rng >> 12);
    };
    const std::vector<uint8_t> before = road_test::planes_except_race_page(),
                               outside = road_test::race_page_outside_view();
    for (int round = 0; round < 60; round++) {
        int16_t pos = int16_t(next() % 1400 - 100);
        for (int s = pos - 10; s < pos + 20; s++) {
            for (uint16_t a : {SCENERY_LEFT, SCENERY_RIGHT, ROAD_HEADING, ROAD_FLAGS, ROAD_HEIGHT})
                course_put(a, s, next());
        }
        dg_ww(TRACK_POS, uint16_t(pos));
        dg_ww(TRACK_FRAC, uint16_t(next()));
        dg_ww(PLAYER_X, uint16_t(next()));
        dg_ww(CAR_HEADING, uint16_t(next()));
        dg_ww(CUR_HEIGHT, uint16_t(next()));
        dg_ww(CAM_HEIGHT, uint16_t(next()));
        dg_ww(OPP_POS, uint16_t(pos + next() % 20));
        dg_ww(OPP_FRAC, uint16_t(next()));
        dg_ww(OPP_X, uint16_t(next()));
        dg_ww(START_LIGHT_OFS, uint16_t(next()));
        for (int k = 0; k < ROWS_AHEAD; k++) dg_ww(uint16_t(STRIPE_WIDTH + 2 * k), uint16_t(next()));
        dg_wb(RACING, uint8_t(round & 1));  // the town's drawing too
        road_draw_view();
        ASSERT_EQ(road_test::planes_except_race_page(), before) << "round " << round;
        ASSERT_EQ(road_test::race_page_outside_view(), outside) << "round " << round;
    }
}

TEST_F(RaceScreen, DamagedShapeRecordsDrawInsideTheView) {
    // spans far outside, huge counts, a size count past the seven
    uint16_t rec = dg_rw(uint16_t(SHAPE_TABLE + 2 * SHAPE_OBJ_A));
    dg_ww(rec, 100);
    dg_ww(uint16_t(rec + 2 + SHAPE_ENTRY * 3), 30000);
    const std::vector<uint8_t> before = road_test::planes_except_race_page(),
                               outside = road_test::race_page_outside_view();
    for (int16_t x : {int16_t(-32000), int16_t(-200), int16_t(0), int16_t(160), int16_t(319), int16_t(500), int16_t(32000)})
        for (int16_t y : {int16_t(-32000), int16_t(0), int16_t(18), int16_t(101), int16_t(150), int16_t(32000)})
            for (int16_t size = -1; size <= 7; size++) {
                road_test::use_race_page();
                clip_set_view();
                shape_draw(x, y, size, SHAPE_OBJ_A, FACE_RIGHT);
                shape_draw(x, y, size, SHAPE_DRAG_BANNER, FACE_LEFT);
            }
    EXPECT_EQ(road_test::planes_except_race_page(), before);
    EXPECT_EQ(road_test::race_page_outside_view(), outside);
}

}  // namespace

// --- the police, the bonnet, the town's signs and banners -------------------------------------

// The police car's three pictures are prepared like the rival's (each with
// three smaller copies); when the police take the rival's place the frame
// draws the police car, in the mirror as it comes and ahead once it passes.
TEST_F(RaceScreen, PoliceCarTakesTheRivalsPlace) {
    for (int i = 0; i < POLICE_PICS; i++) {
        const uint32_t full = dg_rfar(uint16_t(POLICE_POSE_PICS + 16 * i));
        ASSERT_NE(full, 0u) << "picture " << i;
        int16_t last_w = int16_t(far_rw(far_add(full, BM_WIDTH)));
        for (int k = 1; k < POLICE_SIZES; k++) {
            const uint32_t small = dg_rfar(uint16_t(POLICE_POSE_PICS + 16 * i + 4 * k));
            ASSERT_NE(small, 0u) << "picture " << i << " size " << k;
            const int16_t w = int16_t(far_rw(far_add(small, BM_WIDTH)));
            EXPECT_LE(w, last_w) << "picture " << i << " size " << k;
            last_w = w;
        }
    }
    const uint32_t rival_mirror = dg_rfar(uint16_t(OPP_POSE_PICS + 4 * POSE_BEHIND));
    police_spawn();
    // every pose is now one of the police car's twelve bitmaps
    for (int pose = 0; pose < OPP_POSES; pose++) {
        const uint32_t bm = dg_rfar(uint16_t(OPP_POSE_PICS + 4 * pose));
        bool police = false;
        for (int k = 0; k < POLICE_PICS * POLICE_SIZES; k++) police |= bm == dg_rfar(uint16_t(POLICE_POSE_PICS + 4 * k));
        EXPECT_TRUE(police) << "pose " << pose;
    }
    EXPECT_NE(dg_rfar(uint16_t(OPP_POSE_PICS + 4 * POSE_BEHIND)), rival_mirror);
    road_test::level(290, 330);
    road_test::place_player(300, 2, 2560, 0);
    road_test::opponent_at(298, 0, 2300);
    road_frame();
    road_frame();
    EXPECT_GE(dg_rsw(OPP_PASSING), POSE_BEHIND);
    EXPECT_GOLDEN("road_police_mirror", road_test::screen().data(), EGA_W, EGA_H);
    road_test::opponent_at(302, 4, 2700);
    road_frame();
    road_frame();
    EXPECT_EQ(dg_rsw(OPP_PASSING), 3);
    EXPECT_GOLDEN("road_police_ahead", road_test::screen().data(), EGA_W, EGA_H);
}

// Picture 1243, the bonnet's edge, is drawn over the foot of the view
// whatever the road under it: its badge sits at the centre line.
TEST_F(RaceScreen, BonnetIsDrawnOverTheFootOfTheView) {
    road_test::place_player(DRAG_FINISH - 2, 4, 2400, 0);  // the white finish line under it
    road_frame();
    const uint16_t shown = ega_get_start();
    // the badge: a yellow disc
    EXPECT_EQ(test::video_pixel(shown, ROAD_VIEW_CX - 2, OVERLAY_BONNET_Y + 4), 14);
    EXPECT_EQ(test::video_pixel(shown, ROAD_VIEW_CX + 2, OVERLAY_BONNET_Y + 4), 14);
    // the bonnet's edge covers the road across its width
    for (int x = OVERLAY_BONNET_X + 8; x < OVERLAY_BONNET_X + 24; x++)
        EXPECT_EQ(test::video_pixel(shown, x, ROAD_VIEW_BOTTOM), 1) << x;  // blue: the drive keeps off the greys
}

// Each destination mark of the town shows its own sign; a course with
// marks everywhere never asks for a sign beyond the strip.
TEST(TownDrive, DestinationMarksCountAlongTheRoad) {
    memset(mem, 0, MEM_SIZE);
    dg_ww(road_test::RND_S1, 11);
    dg_ww(road_test::RND_S2, 22);
    dg_ww(road_test::RND_S3, 33);
    track_build_all();
    const struct {
        int seg;
        int16_t sign;
    } cases[] = {{44, 0}, {108, 1}, {156, 2}, {0, 0}, {179, 2}};
    for (const auto& c : cases) EXPECT_EQ(town_destination_index(c.seg), c.sign) << c.seg;
    for (int s = 0; s < TOWN_END; s++) course_put(SCENERY_LEFT, s, SC_POST);
    EXPECT_EQ(town_destination_index(TOWN_END - 1), DEST_SIGNS - 1);
    EXPECT_EQ(town_destination_index(30000), DEST_SIGNS - 1);
}

// Near a destination mark the town street shows the destination's sign,
// taken from the background page, standing at the road's edge.
TEST(TownDrive, DestinationSignStandsAtTheMark) {
    void (*frame_before)() = road_draw_frame;
    test::graphics_start();
    road_test::town_screen_setup(1);
    road_test::place_player(41, 0, 2400, 0);  // the first mark (right side, 44) on row 3
    road_frame();
    EXPECT_GOLDEN("road_town_sign", road_test::screen().data(), EGA_W, EGA_H);
    // the board's yellow frame around the right road edge of row 3
    const int16_t edge = dg_rsw(uint16_t(ROW_RIGHT + 2 * 3)), y = dg_rsw(uint16_t(ROW_Y + 2 * 3));
    int frame = 0;
    for (int x = edge - DEST_SIGN_W / 2; x < edge + DEST_SIGN_W / 2; x++) frame += test::video_pixel(ega_get_start(), x, y) == 14;
    EXPECT_GE(frame, DEST_SIGN_W - 8);
    road_draw_frame = frame_before;
    test::graphics_stop();
}

// With two display pages the town banners wait in the dashboard page's
// hidden rows, and the banner over the road is copied from there.
TEST(TownDrive, BannersShowWithTwoDisplayPages) {
    void (*frame_before)() = road_draw_frame;
    test::graphics_start();
    road_test::town_screen_setup(2);
    ASSERT_EQ(dg_rsw(VIDEO_MODE), VIDEO_MODE_EGA);
    int banner = -1;
    for (int s = 0; s < TOWN_END && banner < 0; s++)
        if (uint16_t(course_word(ROAD_FLAGS, s)) & RF_BANNER_A) banner = s;
    ASSERT_GE(banner, 0);
    road_test::place_player(int16_t(banner - 2), 0, 2400, 0);
    road_frame();
    const std::vector<uint32_t> with_banner = road_test::screen();
    EXPECT_GOLDEN("road_town_banner", with_banner.data(), EGA_W, EGA_H);
    // the same frame on the other page, with the dashboard page's hidden
    // rows wiped: only the banner's cloth changes
    const uint16_t dash = road_test::page_base(road_test::dash());
    for (int p = 0; p < 4; p++)
        memset(ega_plane(p) + dash + TOWN_BANNER_DASH_ROW * EGA_ROW_BYTES, 0, 100 * EGA_ROW_BYTES);
    road_frame();
    const std::vector<uint32_t> wiped = road_test::screen();
    int changed = 0;
    for (size_t i = 0; i < wiped.size(); i++) changed += wiped[i] != with_banner[i];
    EXPECT_GT(changed, TOWN_BANNER_W * TOWN_BANNER_H / 4);
    EXPECT_LE(changed, TOWN_BANNER_W * TOWN_BANNER_H);
    road_draw_frame = frame_before;
    test::graphics_stop();
}
