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

TEST(WalkCells, ZeroFramesPerRowEndsWithTheRunTimesMessage) {
    EXPECT_EQ(walk_cell_width(240, 6), 40);
    EXPECT_EXIT(walk_cell_width(240, 0), ::testing::ExitedWithCode(3), "R6003");
}

}  // namespace
