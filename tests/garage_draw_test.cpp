// Car drawing: composition of every model with its pieces, placement, the
// drive in, the tyre change's key frames, and the workshop animations of
// the demo data after a number of ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/race_gas.h"  // the jail's pieces
#include "modules/garage_main.h"
#include "modules/ui_anim.h"
#include "platform/anim_rect.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timer.h"

namespace {

constexpr uint32_t SHEET_BACK = 0x203040;  // behind see-through pixels

struct bm_pixels {
    int w = 0, h = 0;
    std::vector<int> px;  // colour index, -1 see-through
};

// A memory bitmap's pixels read from its planes and mask.
bm_pixels read_bitmap(uint32_t bm) {
    bm_pixels out;
    out.w = int16_t(far_rw(far_add(bm, BM_WIDTH)));
    out.h = int16_t(far_rw(far_add(bm, BM_HEIGHT)));
    const unsigned bpr = far_rw(far_add(bm, BM_ROW_BYTES)), plane = bpr * unsigned(out.h);
    const uint32_t data = far_rdw(far_add(bm, BM_DATA)), mask = far_rdw(far_add(bm, BM_MASK));
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            const unsigned at = unsigned(y) * bpr + unsigned(x / 8);
            const int bit = 7 - x % 8;
            if (mask && (far_rb(far_add(mask, int32_t(at))) >> bit & 1)) {
                out.px.push_back(-1);
                continue;
            }
            int c = 0;
            for (int p = 0; p < 4; p++) c |= (far_rb(far_add(data, int32_t(p * plane + at))) >> bit & 1) << p;
            out.px.push_back(c);
        }
    return out;
}

struct sheet {
    int w, h;
    std::vector<uint32_t> px;
    sheet(int width, int height) : w(width), h(height), px(size_t(width * height), SHEET_BACK) {}
    void put(const bm_pixels& b, int x0, int y0) {
        for (int y = 0; y < b.h; y++)
            for (int x = 0; x < b.w; x++) {
                const int c = b.px[size_t(y * b.w + x)];
                if (c >= 0 && x0 + x < w && y0 + y < h) px[size_t((y0 + y) * w + x0 + x)] = ega_palette[c];
            }
    }
    // rows y0.. of a 320-wide frame
    void put_band(const std::vector<uint32_t>& frame, int fy0, int rows, int y0) {
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < EGA_W && x < w; x++) px[size_t((y0 + y) * w + x)] = frame[size_t((fy0 + y) * EGA_W + x)];
    }
};

struct CarDraw : ::testing::Test {
    void SetUp() override {
        test::graphics_start();
        dg_ww(LOCATION, 1);
        // the start parked the garage in video memory, which the test start
        // cleared: forgotten, it is read from its archive again
        pic_free(GARAGE_PIC);
    }
    void TearDown() override {
        car_frame_observer = nullptr;
        test::graphics_stop();
    }
    static uint16_t view_base() { return video_off(far_rdw(far_add(view_page(), BM_DATA))); }
};

// Every model stock and with all it can take (the three modifications, the
// big engine, a sticker and a driver), side by side.
TEST_F(CarDraw, EveryModelStockAndModifiedGolden) {
    constexpr int ROW = 48, COL = 216;
    sheet s(2 * COL, MODEL_COUNT * ROW + ROW);
    dg_ww(DRIVER_PIC, 1204);
    for (int16_t m = 0; m <= MODEL_COUNT; m++) {
        for (int variant = 0; variant < 2; variant++) {
            arena_reset_stacks();
            uint32_t frames[CAR_FRAMES_MAX] = {};
            const uint8_t looks = variant ? LOOKS_MOD1 | LOOKS_MOD2 | LOOKS_MOD3 | LOOKS_BIG_ENGINE : 0;
            ASSERT_TRUE(car_compose(frames, m, looks, int16_t(variant ? 1 + m % 8 : 0), variant,
                                    uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * (m % 3)), true, 1))
                << "model " << m;
            s.put(read_bitmap(frames[0]), variant * COL + 4, m * ROW + 2);
        }
    }
    EXPECT_GOLDEN("cars_contact_sheet", s.px.data(), s.w, s.h);
}

TEST_F(CarDraw, ModificationPiecesChangeOnlyTheirModels) {
    // a model that cannot take a modification looks the same with its bit
    for (int16_t m = 0; m <= MODEL_COUNT; m++) {
        for (int mod = 0; mod < 3; mod++) {
            const uint16_t word = mod == 0 ? MOD_1 : mod == 1 ? MOD_2 : MOD_3;
            const uint8_t bit = mod == 0 ? LOOKS_MOD1 : mod == 1 ? LOOKS_MOD2 : LOOKS_MOD3;
            arena_reset_stacks();
            uint32_t f[CAR_FRAMES_MAX] = {};
            ASSERT_TRUE(car_compose(f, m, 0, 0, 0, 0, false, 1));
            const bm_pixels plain = read_bitmap(f[0]);
            arena_reset_stacks();
            ASSERT_TRUE(car_compose(f, m, bit, 0, 0, 0, false, 1));
            const bool can = dg_rw(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * m + word)) != 0;
            EXPECT_EQ(read_bitmap(f[0]).px != plain.px, can) << "model " << m << " mod " << mod + 1;
        }
    }
}

TEST_F(CarDraw, FramesShiftByTwoAndTurnTheWheels) {
    uint32_t f[CAR_FRAMES_MAX] = {};
    ASSERT_TRUE(car_compose(f, 7, 0, 0, 0, uint16_t(TYRE_PICTURES), true, 4));
    const bm_pixels f0 = read_bitmap(f[0]);
    const int wheel1 = dg_rb(uint16_t(MODEL_LAYOUT + MODEL_LAYOUT_BYTES * 7 + LAY_WHEEL1));
    const int wheel2 = dg_rb(uint16_t(MODEL_LAYOUT + MODEL_LAYOUT_BYTES * 7 + LAY_WHEEL2));
    for (int k = 1; k < 4; k++) {
        const bm_pixels fk = read_bitmap(f[k]);
        ASSERT_GE(fk.w, f0.w + 2 * k);
        int body_same = 0, body_total = 0, wheel_diff = 0;
        for (int y = 0; y < f0.h; y++)
            for (int x = 0; x < f0.w; x++) {
                const int a = f0.px[size_t(y * f0.w + x)], b = fk.px[size_t(y * fk.w + x + 2 * k)];
                const bool in_wheel = y >= f0.h - 20 && ((x >= wheel1 && x < wheel1 + 24) || (x >= wheel2 && x < wheel2 + 24));
                if (in_wheel) wheel_diff += a != b;
                else if (a >= 0) {
                    body_total++;
                    body_same += a == b;
                }
            }
        EXPECT_EQ(body_same, body_total) << "frame " << k << " is frame 0 two pixels on per frame";
        EXPECT_GT(wheel_diff, 0) << "frame " << k << " shows another wheel phase";
    }
}

TEST_F(CarDraw, DriverFollowsTheChoppedRoofAndModel25HasNoEnginePiece) {
    // model 1 takes the chop: with it the driver sits lower by the piece's
    // first opaque row
    dg_ww(DRIVER_PIC, 1204);
    auto first_row_of = [](const bm_pixels& with, const bm_pixels& without) {
        for (int y = 0; y < with.h; y++)
            for (int x = 0; x < with.w; x++)
                if (with.px[size_t(y * with.w + x)] != without.px[size_t(y * with.w + x)]) return y;
        return -1;
    };
    uint32_t f[CAR_FRAMES_MAX] = {};
    ASSERT_TRUE(car_compose(f, 1, LOOKS_MOD1, 0, 0, 0, false, 1));
    const int16_t r = roof_first_row();
    EXPECT_GT(r, 0);
    const bm_pixels chop = read_bitmap(f[0]);
    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, 1, LOOKS_MOD1, 0, 1, 0, false, 1));
    const int chop_driver = first_row_of(read_bitmap(f[0]), chop);
    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, 1, 0, 0, 0, 0, false, 1));
    const bm_pixels plain = read_bitmap(f[0]);
    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, 1, 0, 0, 1, 0, false, 1));
    const int plain_driver = first_row_of(read_bitmap(f[0]), plain);
    ASSERT_GE(plain_driver, 0);
    EXPECT_EQ(chop_driver - plain_driver, r);

    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, MODEL_WITHOUT_ENGINE_PIECE, 0, 0, 0, 0, false, 1));
    const bm_pixels stock = read_bitmap(f[0]);
    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, MODEL_WITHOUT_ENGINE_PIECE, LOOKS_BIG_ENGINE, 0, 0, 0, false, 1));
    EXPECT_EQ(read_bitmap(f[0]).px, stock.px);
    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, 24, LOOKS_BIG_ENGINE, 0, 0, 0, false, 1));
    const bm_pixels big = read_bitmap(f[0]);
    arena_reset_stacks();
    ASSERT_TRUE(car_compose(f, 24, 0, 0, 0, 0, false, 1));
    EXPECT_NE(read_bitmap(f[0]).px, big.px);
}

TEST_F(CarDraw, PlacementCentresOnByteColumns) {
    const struct {
        int16_t model, width, x;
    } cases[] = {{0, 144, 88}, {7, 168, 80}, {25, 208, 56}, {24, 200, 64}};
    for (const auto& c : cases) {
        dg_wfar(CAR_IMAGE, 0);
        car_draw(CAR_SHOW, c.model, 0, 0, 0, GARAGE_BASELINE, 0, uint16_t(TYRE_PICTURES));
        EXPECT_EQ(dg_rsw(CAR_IMAGE_X) - (dg_rb(uint16_t(MODEL_LAYOUT + MODEL_LAYOUT_BYTES * c.model + LAY_STICKER_X)) & ~7),
                  c.x)
            << "model " << c.model;
        int16_t w, h, mode;
        pic_info(dg_rsw(uint16_t(MODEL_TABLE + MODEL_BYTES * c.model + MODEL_PICTURE)), &w, &h, &mode);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(dg_rsw(CAR_IMAGE_Y), GARAGE_BASELINE - h + 1 +
                                           dg_rb(uint16_t(MODEL_LAYOUT + MODEL_LAYOUT_BYTES * c.model + LAY_STICKER_Y)));
        EXPECT_EQ(c.x % 8, 0);
        EXPECT_EQ(((320 - c.width) / 2 + 4) & ~7, c.x);
    }
    EXPECT_FALSE(car_compose(nullptr, -1, 0, 0, 0, 0, false, 1));
    uint32_t f[CAR_FRAMES_MAX] = {};
    EXPECT_FALSE(car_compose(f, 26, 0, 0, 0, 0, false, 1));
}

// The garage car driving in, at three points of the way, and in place.
TEST_F(CarDraw, DrivingInGolden) {
    show_picture(GARAGE_PIC, -1);
    drv_copy_page(draw_page(), view_page());
    static std::vector<std::vector<uint32_t>> shots;
    static std::vector<int16_t> xs;
    shots.clear();
    xs.clear();
    car_frame_observer = [](int16_t, int16_t x) {
        xs.push_back(x);
        shots.push_back(test::page_frame(CarDraw::view_base()));
    };
    garage_car_drive_in(12, LOOKS_MOD2, 2, uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES));
    ASSERT_GE(shots.size(), 10u);
    // from beyond the left edge to the placement, never backwards
    EXPECT_EQ(xs.front(), -168);
    EXPECT_EQ(xs.back(), 80);
    for (size_t i = 1; i < xs.size(); i++) EXPECT_GT(xs[i], xs[i - 1]);
    // in the garage the first phase is empty: 8-pixel steps only at first? no:
    // shares 0 / 60 / 40 give steps of 4 first, then 2
    EXPECT_EQ(xs[1] - xs[0], 4);
    EXPECT_EQ(xs.back() - xs[xs.size() - 2], 2);
    sheet s(EGA_W, 4 * 60);
    const size_t at[4] = {shots.size() / 5, shots.size() / 2, shots.size() * 4 / 5, shots.size() - 1};
    for (int i = 0; i < 4; i++) s.put_band(shots[at[i]], 100, 60, 60 * i);
    EXPECT_GOLDEN("car_drive_in", s.px.data(), s.w, s.h);
}

TEST_F(CarDraw, DrivingOutLeavesTheGarageEmpty) {
    show_picture(GARAGE_PIC, -1);
    drv_copy_page(draw_page(), view_page());
    const std::vector<uint32_t> empty = test::page_frame(view_base());
    car_draw(CAR_IN_PLACE, 3, 0, 0, 0, GARAGE_BASELINE, 0, uint16_t(TYRE_PICTURES));
    EXPECT_NE(test::page_frame(view_base()), empty);
    garage_car_drive_out(3, 0, 0, uint16_t(TYRE_PICTURES));
    EXPECT_EQ(test::page_frame(view_base()), empty);
}

// The tyre change from steel wheels to white walls, at its key frames.
TEST_F(CarDraw, TyreChangeKeyFramesGolden) {
    ASSERT_NE(car_new(9, 500, 0), 0);
    static std::vector<std::vector<uint32_t>> keys;
    keys.clear();
    car_frame_observer = [](int16_t k, int16_t) {
        if (k < 0) keys.push_back(test::page_frame(CarDraw::view_base()));
    };
    const uint16_t old_rec = TYRE_PICTURES, new_rec = uint16_t(TYRE_PICTURES + 2 * TYRE_RECORD_BYTES);
    dg_ww(DOUBLE_BUFFERED, 1);
    tire_change_anim(old_rec, new_rec);
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(dg_rw(DOUBLE_BUFFERED), 1) << "the flag as it was";
    sheet s(EGA_W, 7 * 64);
    for (int i = 0; i < 7; i++) s.put_band(keys[size_t(i)], 96, 64, 64 * i);
    EXPECT_GOLDEN("tyre_change", s.px.data(), s.w, s.h);
}

// The demo's timing light and pump counter running together.
TEST_F(CarDraw, TimingLightAndPumpAfterTicksGolden) {
    dg_wdw(TICK_COUNT, 0);
    ASSERT_LT(anim_start(ANIM_TIMING_LIGHT), ANIM_SLOT_COUNT);
    ASSERT_LT(anim_start(ANIM_PUMP), ANIM_SLOT_COUNT);
    sheet s(EGA_W, 3 * 40);
    const uint32_t at[3] = {2, 9, 40};
    uint32_t t = 0;
    for (int i = 0; i < 3; i++) {
        // tick by tick, as the input wait performs the calls
        while (t < at[i]) {
            dg_wdw(TICK_COUNT, ++t);
            while (tq_fire_due()) {
            }
        }
        s.put_band(test::page_frame(view_base()), i == 0 ? 0 : i == 1 ? 0 : 90, 40, 40 * i);
    }
    EXPECT_TRUE(anim_active(ANIM_TIMING_LIGHT));
    EXPECT_TRUE(anim_active(ANIM_PUMP));
    EXPECT_EQ(dg_rsw(PUMP_COUNT), 30 - 6);
    EXPECT_GOLDEN("timing_light_pump", s.px.data(), s.w, s.h);
    anim_stop(ANIM_TIMING_LIGHT);
    anim_stop(ANIM_PUMP);
}

TEST_F(CarDraw, CarPictureNumbersDoNotOverlap) {
    // each kind of car picture keeps its own size: a number taken twice
    // would show one kind's drawing in another's place
    const struct {
        int16_t first, last, w, h;
    } kinds[] = {{1193, 1194, 24, 12}, {1195, 1199, 24, 14}, {1201, 1203, 24, 14},
                 {1204, 1205, 24, 18}, {1206, 1216, 24, 20}, {1181, 1181, 16, 24}};
    for (const auto& k : kinds)
        for (int16_t n = k.first; n <= k.last; n++) {
            int16_t w, h, mode;
            pic_info(n, &w, &h, &mode);
            EXPECT_EQ(w, k.w) << n;
            EXPECT_EQ(h, k.h) << n;
        }
    for (int16_t m = 0; m <= MODEL_COUNT; m++)
        for (uint16_t word : {MOD_1, MOD_2, MOD_3}) {
            const int16_t n = dg_rsw(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * m + word));
            EXPECT_TRUE(n == 0 || (n >= 1166 && n <= 1192 && n != 1181)) << "model " << m << " piece " << n;
        }
}

// Damaged per-model tables: the car is drawn from whatever they say, and
// nothing is written outside the memory image (the sanitizers watch).
TEST_F(CarDraw, HostileTablesStayInsideTheImage) {
    const int16_t pictures[] = {0, -1, 1, 999, 1267, 1268, 32767, -32768};
    for (int16_t pic : pictures) {
        for (uint8_t fill : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
            for (uint16_t i = 0; i < MODEL_LAYOUT_BYTES; i++)
                dg_wb(uint16_t(MODEL_LAYOUT + MODEL_LAYOUT_BYTES * 4 + i), fill);
            for (uint16_t i = 0; i < MODEL_POINTS_BYTES; i++)
                dg_wb(uint16_t(MODEL_POINTS + MODEL_POINTS_BYTES * 4 + i), fill);
            for (uint16_t w : {MOD_1, MOD_ENGINE_PIC, MOD_2, MOD_3})
                dg_ww(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * 4 + w), uint16_t(pic));
            dg_ww(uint16_t(STICKER_SPRITES + STICKER_BYTES * 2), uint16_t(pic));
            dg_ww(uint16_t(TYRE_PICTURES + 2), uint16_t(pic));
            dg_ww(DRIVER_PIC, uint16_t(pic));
            car_draw(CAR_SHOW, 4, 0x0F, 2, 1, GARAGE_BASELINE, 0, TYRE_PICTURES);
            car_draw(CAR_DRIVE_OUT, 4, 0x0F, 2, 1, GARAGE_BASELINE, 0, TYRE_PICTURES);
        }
        // the body picture itself missing or strange
        dg_ww(uint16_t(MODEL_TABLE + MODEL_BYTES * 4 + MODEL_PICTURE), uint16_t(pic));
        car_draw(CAR_DRIVE_IN, 4, 0x0F, 2, 1, GARAGE_BASELINE, 0, TYRE_PICTURES);
    }
    // a sticker number beyond the eight and odd baselines
    car_draw(CAR_SHOW, 7, 0, 31, 1, 0, 0, TYRE_PICTURES);
    car_draw(CAR_SHOW, 7, 0, -4, 1, 400, 0, 0);
    EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), 0) << "every drawing shows the pointer it hid";
}

// --- the carhop and the walkers ---------------------------------------------------------

// The drive-in with its picture on the page shown, no rest piece kept yet.
struct Walks : CarDraw {
    std::vector<uint32_t> scene;
    static std::vector<int16_t> xs;
    static std::vector<std::vector<uint32_t>> shots;
    void SetUp() override {
        CarDraw::SetUp();
        dg_ww(LOCATION, LOCATION_DRIVE_IN);
        dg_wfar(WALK_REST_PIECE, 0);
        dg_ww(CAR_FREE_SCENE, 0);
        paint_scene();
        scene = scene_rows(PAGE_OFFSET[0]);
        xs.clear();
        shots.clear();
        car_frame_observer = [](int16_t, int16_t x) {
            xs.push_back(x);
            shots.push_back(test::page_frame(ega_get_start()));
        };
    }
    // An evening lot of our own, so the frames depend on nothing but the
    // walk: sky, a kiosk wall with its stand at x 200, the tarmac.
    static void paint_scene() {
        screen_fill_rect(0, 0, SCREEN_W, 100, 1);
        screen_fill_rect(0, 100, SCREEN_W, 50, 8);
        screen_fill_rect(192, 96, 64, 8, 12);
        screen_fill_rect(0, 150, SCREEN_W, 50, 7);
        for (int16_t x = 0; x < SCREEN_W; x += 40) screen_fill_rect(x, 170, 24, 2, 15);
        drv_copy_page(draw_page(), view_page());
    }
    // the 190 rows the walk flips between
    static std::vector<uint32_t> scene_rows(uint16_t base) {
        std::vector<uint32_t> f = test::page_frame(base);
        f.resize(size_t(EGA_W) * 190);
        return f;
    }
    // the walk ended on page 0 with page 1 the same
    static void expect_pages_agree() {
        EXPECT_EQ(ega_get_start(), 0);
        EXPECT_EQ(scene_rows(PAGE_OFFSET[0]), scene_rows(PAGE_OFFSET[1]));
        EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), 0) << "the walk shows the pointer it hid";
    }
    // pixels of the page that differ from the scene, and where
    struct diff {
        int count = 0, x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
    };
    diff differs(const std::vector<uint32_t>& page) const {
        diff d;
        for (int y = 0; y < 190; y++)
            for (int x = 0; x < EGA_W; x++)
                if (page[size_t(y * EGA_W + x)] != scene[size_t(y * EGA_W + x)]) {
                    d.count++;
                    d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y);
                    d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
                }
        return d;
    }
};
std::vector<int16_t> Walks::xs;
std::vector<std::vector<uint32_t>> Walks::shots;

// Back from the player's car to her stand at x 200: frames at key steps of
// her 84 and the scene as she leaves it.
TEST_F(Walks, CarhopSkatesBackToHerStandGolden) {
    carhop_anim(0, 1);
    ASSERT_EQ(xs.size(), size_t(CARHOP_STEP_COUNT));
    EXPECT_EQ(xs.front(), CARHOP_X_LEAVING);
    EXPECT_EQ(xs.back(), WALK_REST_X);
    for (size_t i = 1; i < xs.size(); i++) EXPECT_GE(xs[i], xs[i - 1]) << "step " << i;
    expect_pages_agree();
    // she stays at her stand, and only there
    const diff d = differs(scene_rows(PAGE_OFFSET[0]));
    EXPECT_GT(d.count, 100);
    EXPECT_GE(d.x0, WALK_REST_X);
    EXPECT_LT(d.x1, WALK_REST_X + WALK_REST_W);
    EXPECT_GE(d.y0, CARHOP_Y);
    EXPECT_LT(d.y1, CARHOP_Y + WALK_REST_H);
    // and in the scene's background behind the pages
    const std::vector<uint32_t> bg = scene_rows(PAGE_OFFSET[2]);
    EXPECT_EQ(bg, scene_rows(PAGE_OFFSET[0]));
    sheet s(EGA_W, 6 * 44);
    const size_t at[5] = {1, 20, 45, 70, 83};
    for (int i = 0; i < 5; i++) s.put_band(shots[at[i]], 104, 44, 44 * i);
    s.put_band(test::page_frame(PAGE_OFFSET[0]), 104, 44, 44 * 5);
    EXPECT_GOLDEN("carhop_walk", s.px.data(), s.w, s.h);
}

// To the player's car and away out of the picture: her stand is left as
// the scene was before she ever came back to it.
TEST_F(Walks, CarhopLeavingHerStandLeavesNoTrace) {
    carhop_anim(0, 1);
    ASSERT_NE(differs(scene_rows(PAGE_OFFSET[0])).count, 0);
    xs.clear();
    carhop_anim(1, 1);
    ASSERT_EQ(xs.size(), size_t(CARHOP_STEP_COUNT));
    EXPECT_EQ(xs.front(), CARHOP_X_COMING);
    EXPECT_LT(xs.back(), -40) << "out past the left edge";
    expect_pages_agree();
    const diff d = differs(scene_rows(PAGE_OFFSET[0]));
    EXPECT_EQ(d.count, 0) << d.x0 << "," << d.y0 << " " << d.x1 << "," << d.y1;
    EXPECT_EQ(scene_rows(PAGE_OFFSET[2]), scene);
}

// Without a car to watch her by, she changes place unseen: no steps, the
// scene as the walk would have left it.
TEST_F(Walks, UnseenWalkEndsWhereTheSeenOneDoes) {
    carhop_anim(0, 1);
    const std::vector<uint32_t> seen = scene_rows(PAGE_OFFSET[0]);
    paint_scene();
    dg_wfar(WALK_REST_PIECE, 0);
    xs.clear();
    carhop_anim(0, 0);
    EXPECT_TRUE(xs.empty());
    EXPECT_EQ(scene_rows(PAGE_OFFSET[0]), seen);
    carhop_anim(1, 0);
    EXPECT_EQ(scene_rows(PAGE_OFFSET[0]), scene);
    expect_pages_agree();
}

// Damaged walk records and paths from the image: each walk ends, within
// its 84 steps, with the pages in order.
TEST_F(Walks, DamagedWalkRecordsEndCleanly) {
    const uint16_t rec = uint16_t(CARHOP_WALKS + WALK_BYTES * 1);
    const struct {
        const char* what;
        int16_t picture, per_row, frames;
        uint8_t frame_byte;
        int8_t count, dx, dy;  // every path record
        bool walks;
    } cases[] = {
        {"no frames", 1227, 4, 0, 0, 10, -3, 0, true},
        {"more frames than the strip has", 1227, 4, 1000, 7, 10, -3, 0, true},
        {"frame bytes past the last frame", 1227, 4, 8, 0xFF, 10, -3, 0, true},
        {"negative frame count", 1227, 4, -5, 3, 10, -3, 0, true},
        {"cells narrower than a pixel", 1227, 1000, 8, 0, 10, -3, 0, false},
        {"negative frames per row", 1227, -4, 8, 0, 10, -3, 0, false},
        {"no picture", 0, 4, 8, 0, 10, -3, 0, false},
        {"a picture the archives lack", 3000, 4, 8, 0, 10, -3, 0, false},
        {"a path without an end", 1227, 4, 8, 1, 127, 127, 0, true},
        {"a path down off the page", 1227, 4, 8, 1, 127, -128, 127, true},
        {"a path that ends at once", 1227, 4, 8, 1, -1, 5, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dg_ww(uint16_t(rec + WALK_PICTURE), uint16_t(c.picture));
        dg_ww(uint16_t(rec + WALK_PER_ROW), uint16_t(c.per_row));
        dg_ww(uint16_t(rec + WALK_FRAMES), uint16_t(c.frames));
        for (uint16_t i = 0; i < CARHOP_STEP_COUNT; i++) dg_wb(uint16_t(CARHOP_STEPS + i), c.frame_byte);
        for (uint16_t i = 0; i < WALK_PATH_RECORDS; i++) {
            const uint16_t at = uint16_t(CARHOP_PATH_COMING + STEP_BYTES * i);
            dg_ww(at, uint16_t(int16_t(c.count)));
            dg_wb(uint16_t(at + STEP_DX), uint8_t(c.dx));
            dg_wb(uint16_t(at + STEP_DY), uint8_t(c.dy));
        }
        xs.clear();
        carhop_anim(1, 1);
        EXPECT_LE(xs.size(), size_t(CARHOP_STEP_COUNT));
        EXPECT_EQ(!xs.empty(), c.walks);
        expect_pages_agree();
    }
    // a direction that is neither coming nor leaving does nothing
    xs.clear();
    carhop_anim(7, 1);
    carhop_anim(-1, 1);
    EXPECT_TRUE(xs.empty());
}

TEST_F(Walks, ZeroFramesPerRowEndsWithTheRunTimesMessage) {
    dg_ww(uint16_t(CARHOP_WALKS + WALK_BYTES + WALK_PER_ROW), 0);
    EXPECT_EXIT(carhop_anim(1, 1), ::testing::ExitedWithCode(3), "R6003");
}

// In jail the table's seven pieces are drawn again over the walk.
TEST_F(Walks, AtTheJailTheTablePiecesComeBack) {
    dg_ww(LOCATION, LOCATION_JAIL);
    constexpr uint16_t PIC_WORD = 0x3000, NULL_WORD = 0x3004;
    const uint32_t piece = test::art_bitmap({"EEEEEEEE", "E......E", "E......E", "EEEEEEEE"}, true);
    dg_wfar(PIC_WORD, piece);
    dg_wdw(NULL_WORD, 0);
    for (uint16_t i = 0; i < JAIL_PIECE_COUNT; i++) {
        const uint16_t r = uint16_t(JAIL_PIECES + JAIL_PIECE_BYTES * i);
        dg_ww(r, i == 3 ? PIC_WORD : NULL_WORD);
        const int16_t rect[6] = {8, 4, 0, 0, 16, 60};
        for (uint16_t k = 0; k < 6; k++) dg_ww(uint16_t(r + 2 + 2 * k), uint16_t(rect[k]));
    }
    carhop_anim(0, 1);
    EXPECT_EQ(test::video_pixel(PAGE_OFFSET[0], 16, 60), 14);
    EXPECT_EQ(test::video_pixel(PAGE_OFFSET[0], 23, 63), 14);
    EXPECT_EQ(test::page_frame(PAGE_OFFSET[0])[size_t(61 * EGA_W + 18)], scene[size_t(61 * EGA_W + 18)])
        << "see-through inside the frame";
    // a record naming a picture word that holds rubbish is skipped
    dg_wdw(NULL_WORD, 0xFFFFFFFFu);
    carhop_anim(1, 1);
    EXPECT_EQ(test::video_pixel(PAGE_OFFSET[0], 16, 60), 14);
}

// The gas station's attendant crossing the scene: nothing of him stays.
TEST_F(Walks, AWalkerCrossingLeavesTheSceneAsItWas) {
    dg_ww(LOCATION, LOCATION_GAS_STATION);
    constexpr uint16_t PATH = 0x3000, FRAMES = 0x3010;
    const int8_t path[3][3] = {{100, 4, 0}, {-1, 0, 0}, {-1, 0, 0}};
    for (uint16_t i = 0; i < 3; i++) {
        dg_ww(uint16_t(PATH + 4 * i), uint16_t(int16_t(path[i][0])));
        dg_wb(uint16_t(PATH + 4 * i + 2), uint8_t(path[i][1]));
        dg_wb(uint16_t(PATH + 4 * i + 3), uint8_t(path[i][2]));
    }
    for (uint16_t i = 0; i < 90; i++) dg_wb(uint16_t(FRAMES + i), uint8_t(i / 2 % 4));
    walker w{1233, 4, 4, -32, 120, PATH, FRAMES, 90, -1000, true};
    walker_anim(w);
    EXPECT_EQ(xs.size(), 90u);
    EXPECT_EQ(xs.back(), -32 + 4 * 89);
    expect_pages_agree();
    // he was seen on the way
    ASSERT_GT(shots.size(), 40u);
    shots[40].resize(size_t(EGA_W) * 190);
    EXPECT_GT(differs(shots[40]).count, 50);
    const diff d = differs(scene_rows(PAGE_OFFSET[0]));
    EXPECT_EQ(d.count, 0) << d.x0 << "," << d.y0 << " " << d.x1 << "," << d.y1;
}

// --- cars at the other places --------------------------------------------------------------

// An opponent drives in at the drive-in and away again: nothing of him
// stays, nor of a car that passed by.
TEST_F(Walks, CarsDrivingAwayLeaveNoGhost) {
    car_frame_observer = nullptr;
    constexpr int16_t ROW = 163;
    car_draw(CAR_DRIVE_IN, 5, LOOKS_MOD2, 3, 0, ROW, 0, TYRE_PICTURES);
    EXPECT_GT(differs(scene_rows(view_base())).count, 500);
    car_draw(CAR_DRIVE_OUT, 5, LOOKS_MOD2, 3, 0, ROW, 0, TYRE_PICTURES);
    EXPECT_EQ(differs(scene_rows(view_base())).count, 0);
    car_draw(CAR_DRIVE_BY, 9, 0, 0, 0, ROW, 0, TYRE_PICTURES);
    EXPECT_EQ(differs(scene_rows(view_base())).count, 0);
    // the carhop at her stand while a car stands there: it leaves, she stays
    car_draw(CAR_DRIVE_IN, 11, 0, 0, 0, ROW, 0, TYRE_PICTURES);
    carhop_anim(0, 1);
    car_draw(CAR_DRIVE_OUT, 11, 0, 0, 0, ROW, 0, TYRE_PICTURES);
    const diff d = differs(scene_rows(view_base()));
    EXPECT_GT(d.count, 100) << "she is still there";
    EXPECT_GE(d.x0, WALK_REST_X);
    EXPECT_LT(d.x1, WALK_REST_X + WALK_REST_W);
}

// At the gas station the pump stays in front of the car on every frame.
TEST_F(Walks, TheGasStationsFrontLayerIsDrawnOnEveryFrame) {
    dg_ww(LOCATION, LOCATION_GAS_STATION);
    static int layers, frames;
    layers = frames = 0;
    car_frame_observer = [](int16_t, int16_t) { frames++; };
    car_scene.front = [](int16_t scene, uint32_t page) {
        EXPECT_EQ(scene, 1);
        EXPECT_EQ(page, draw_page());
        layers++;
    };
    car_draw(CAR_DRIVE_IN, 3, 0, 0, 0, 169, 1, TYRE_PICTURES);
    EXPECT_GT(frames, 10);
    EXPECT_EQ(layers, frames);
    const int before = layers;
    car_draw(CAR_DRIVE_OUT_RIGHT, 3, 0, 0, 0, 169, 0, TYRE_PICTURES);
    EXPECT_GT(frames, before + 10);
    EXPECT_EQ(layers, before) << "scene 0 has no layers";
    car_scene.front = [](int16_t, uint32_t) {};
}

// The garage lays the car's hotspots from the origin the drawing leaves.
TEST_F(CarDraw, DrawingLeavesTheViewWindowOnTheCar) {
    for (int16_t m : {0, 7, 24}) {
        car_draw(CAR_IN_PLACE, m, 0, 0, 0, GARAGE_BASELINE, 0, TYRE_PICTURES);
        int16_t w, h, mode;
        pic_info(dg_rsw(uint16_t(MODEL_TABLE + MODEL_BYTES * m + MODEL_PICTURE)), &w, &h, &mode);
        EXPECT_EQ(dg_rsw(VIEW_LEFT), ((320 - w) / 2 + 4) & ~7) << "model " << m;
        EXPECT_EQ(dg_rsw(VIEW_TOP), GARAGE_BASELINE - h + 1) << "model " << m;
        EXPECT_EQ(dg_rsw(VIEW_HEIGHT), h);
    }
}

TEST(WalkCells, ZeroFramesPerRowEndsWithTheRunTimesMessage) {
    EXPECT_EQ(walk_cell_width(240, 6), 40);
    EXPECT_EXIT(walk_cell_width(240, 0), ::testing::ExitedWithCode(3), "R6003");
}

}  // namespace
