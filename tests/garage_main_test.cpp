// The garage's jobs against money, game time and the car record, with the
// player's answers scripted through the toolkit's call places; the car
// hotspots; and a sticker sprayed on.
#include <gtest/gtest.h>

#include <vector>

#include "gfx_support.h"
#include "test_support.h"
#include "golden.h"
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/flow_util.h"
#include "modules/garage_main.h"
#include "modules/ui_menu.h"
#include "platform/anim_rect.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"

namespace {

std::vector<int16_t> answers, messages, dialogs;
int16_t answer(int16_t) {
    // An empty script answers -22, the same code with which the declined chop and the cancelled
    // sticker leave their jobs.
    if (answers.empty()) return -22;
    int16_t a = answers.front();
    answers.erase(answers.begin());
    return a;
}
// The list takes its answer from the same queue as wait, so a script holds both in the order the
// job asks for them.
int16_t list_answer(int16_t d, int16_t, const int8_t*) {
    dialogs.push_back(d);
    return answer(0);
}
// The entry the list reports as selected. The tyre test sets it to 99 to select an entry that does
// not exist.
int16_t chosen_entry = 1;

constexpr int16_t TYRE_NO = 40;  // a catalogue number made a tyre of grade 2 here

struct Jobs : ::testing::Test {
    uint16_t car = 0;
    void SetUp() override {
        test::graphics_start();
        answers.clear();
        messages.clear();
        dialogs.clear();
        chosen_entry = 1;
        garage_ui.msg_box = [](int16_t m) { messages.push_back(m); };
        garage_ui.dialog_save_push = [](int16_t d) { dialogs.push_back(d); };
        garage_ui.dialog_push = [](int16_t d) { dialogs.push_back(d); };
        // The pops do nothing, so dialogs records what was pushed and never shrinks during a test.
        garage_ui.dialog_pop_restore = [] {};
        garage_ui.dialog_pop = [] {};
        garage_ui.wait = answer;
        garage_ui.list_run = list_answer;
        garage_ui.list_selected = [] { return chosen_entry; };
        dg_ww(LOCATION, 1);
        // The paint job refuses to run in a mode without a palette, as the test with mode 3 shows,
        // so the mode is set before any job.
        dg_ww(VIDEO_MODE, uint16_t(VIDEO_MODE_EGA));
        dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * TYRE_NO + CAT_CATEGORY), CAT_TYRES);
        dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * TYRE_NO + CAT_GRADE), 2);
        car = car_new(12, 900, 0);  // a model taking modifications 1 and 2
        // A fatal failure in SetUp makes the test framework skip the test body, so no test writes
        // through a zero car offset.
        ASSERT_NE(car, 0);
        dg_ww(uint16_t(car + CAR_FLAGS), 0x0005);  // low byte kept by every job
        pic_free(GARAGE_PIC);  // parked at start in the video memory the test start cleared
        show_picture(GARAGE_PIC, -1);
        // The paint sheet test draws nothing itself; the car in its image is the one drawn here.
        car_draw(CAR_IN_PLACE, 12, 0, 0, 0, GARAGE_BASELINE, 0, uint16_t(TYRE_PICTURES));
        dg_wdw(TIME_OFFSET, 0);
    }
    void TearDown() override {
        // garage_ui is global and outlives the fixture.
        garage_ui_defaults();
        test::graphics_stop();
    }
    // The cases show the layout of the high byte: the low five bits are the sticker number, 0x20
    // is modification 4 and 0x40 is modification 2. A chopped car with sticker 3 therefore reads
    // 0x2305.
    uint16_t flags() const { return dg_rw(uint16_t(car + CAR_FLAGS)); }
};

TEST_F(Jobs, JobsAgainstMoneyTimeAndTheCar) {
    struct job_case {
        const char* what;
        int32_t money;
        // In paint 1 is previous, 2 is next, 3 accepts and -23 cancels. In customize -20 buys and
        // -22 declines. A sticker n is answered as -30 - n, so -38 is sticker 8. A 0 is passed
        // over and the job asks again.
        std::vector<int16_t> script;
        // A plain function pointer: a lambda without captures converts to it, so customize(4) fits
        // in the same column as paint_job.
        void (*run)();
        // An hour of game time is 546 ticks, so a sticker takes 1 hour, paint or flames 4 (2184)
        // and a chop 16 (8736).
        int32_t money_after, ticks;
        // Painting removes the sticker (0x0305 becomes 0x0005), a new sticker replaces the old
        // number, and a modification leaves it alone.
        uint16_t flags_after;  // from flags 0x0305 (sticker 3)
        int colour_after;      // -1 unchanged
        int16_t message;       // 0 none
    };
    // The prices are 20 for paint, 70 for the chop, 15 for flames and 5 for a sticker. Money equal
    // to the price is enough; one less gives a message and leaves money, time and car unchanged.
    const job_case cases[] = {
        {"paint, next colour twice", 100, {2, 2, 3}, paint_job, 80, 2184, 0x0005, 2, 0},
        {"paint with exactly 20", 20, {1, 3}, paint_job, 0, 2184, 0x0005, 5, 0},
        {"paint with 19", 19, {3}, paint_job, 19, 0, 0x0305, -1, 4257},
        {"paint cancelled", 100, {0, 2, -23}, paint_job, 100, 0, 0x0305, -1, 0},
        {"chop bought", 100, {-20}, [] { customize(4); }, 30, 8736, 0x2305, -1, 0},
        {"chop too dear", 69, {-20}, [] { customize(4); }, 69, 0, 0x0305, -1, 6489},
        {"chop declined", 100, {0, -22}, [] { customize(4); }, 100, 0, 0x0305, -1, 0},
        {"flames bought", 15, {-20}, [] { customize(2); }, 0, 2184, 0x4305, -1, 0},
        {"scoop not on this model", 100, {-20}, [] { customize(1); }, 100, 0, 0x0305, -1, 6454},
        {"sticker 1", 5, {0, -31}, stickers, 0, 546, 0x0105, -1, 0},
        {"sticker 8", 50, {-38}, stickers, 45, 546, 0x0805, -1, 0},
        {"sticker unaffordable", 4, {-31}, stickers, 4, 0, 0x0305, -1, 6517},
        {"sticker cancelled", 50, {-22}, stickers, 50, 0, 0x0305, -1, 0},
    };
    for (const job_case& c : cases) {
        // The cases share one car, so flags, colour, money and time are all set again before each
        // run.
        dg_ww(uint16_t(car + CAR_FLAGS), 0x0305);
        dg_wb(uint16_t(car + CAR_COLOUR), 0);
        money_set(c.money);
        dg_wdw(TIME_OFFSET, 0);
        answers = c.script;
        messages.clear();
        c.run();
        EXPECT_EQ(money_get(), c.money_after) << c.what;
        EXPECT_EQ(int32_t(dg_rdw(TIME_OFFSET)), c.ticks) << c.what;
        EXPECT_EQ(flags(), c.flags_after) << c.what;
        if (c.colour_after >= 0) EXPECT_EQ(dg_rb(uint16_t(car + CAR_COLOUR)), c.colour_after) << c.what;
        else EXPECT_EQ(dg_rb(uint16_t(car + CAR_COLOUR)), 0) << c.what;
        if (c.message) EXPECT_EQ(messages, std::vector<int16_t>{c.message}) << c.what;
        else EXPECT_TRUE(messages.empty()) << c.what;
        // Keeps one case from starting with what the previous job left on the arena's stacks.
        arena_reset_stacks();
    }
}

// Taking the chop off costs the same as fitting it: 200 - 70 - 70 leaves 60, and 2 * 8736 ticks
// make 17472.
TEST_F(Jobs, ModificationTwiceTogglesBack) {
    money_set(200);
    answers = {-20};
    customize(4);
    answers = {-20};
    customize(4);
    EXPECT_EQ(flags() & 0x2000, 0);
    EXPECT_EQ(money_get(), 60);
    EXPECT_EQ(int32_t(dg_rdw(TIME_OFFSET)), 17472);
    // the question names the modification's state each time
    EXPECT_EQ(dg_rw(uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * CUSTOMIZE_QUESTION_RECORD + REC_TEXT)), 1299);
}

TEST_F(Jobs, PaintSetsThePaletteAndWrapsThePreview) {
    money_set(100);
    dg_wb(PALETTE_ON, 1);
    for (int colour = 0; colour < PAINT_COLOURS; colour++) {
        // PAINT_PALETTE holds two bytes per colour, for registers 6 and 7; colour 3 uses the bytes
        // at offsets 6 and 7.
        set_paint_palette(int16_t(colour));
        EXPECT_EQ(ega_get_palette_reg(6), dg_rb(uint16_t(PAINT_PALETTE + 2 * colour)));
        EXPECT_EQ(ega_get_palette_reg(7), dg_rb(uint16_t(PAINT_PALETTE + 2 * colour + 1)));
        EXPECT_EQ(dg_rb(PAINT_REGS), dg_rb(uint16_t(PAINT_PALETTE + 2 * colour)));
    }
    // previous from colour 0 is colour 5, and the preview shows it
    dg_wb(uint16_t(car + CAR_COLOUR), 0);
    answers = {1, 3};
    paint_job();
    EXPECT_EQ(dg_rb(uint16_t(car + CAR_COLOUR)), 5);
    // and next from 5 is 0
    answers = {2, 3};
    paint_job();
    EXPECT_EQ(dg_rb(uint16_t(car + CAR_COLOUR)), 0);
    // no palette to program: refused
    dg_ww(VIDEO_MODE, 3);
    // Two paintings leave 60 of the 100, so the refusal that follows cannot come from a lack of
    // money.
    messages.clear();
    paint_job();
    EXPECT_EQ(messages, std::vector<int16_t>{6317});
}

// The colour indexes of the garage car's rows on both pages.
std::vector<int> car_rows(int16_t rows_from, int16_t rows_to) {
    std::vector<int> v;
    for (uint32_t page : {draw_page(), view_page()}) {
        const uint16_t base = video_off(far_rdw(far_add(page, BM_DATA)));
        for (int y = rows_from; y <= rows_to; y++)
            for (int x = 0; x < EGA_W; x++) v.push_back(test::video_pixel(base, x, y));
    }
    return v;
}

// A paint job takes the sticker off by putting back the sticker area as it
// was before the sticker: the car is left as if drawn without one, its
// wheels and the floor under the sills as they were, whether or not it
// had a sticker.
TEST_F(Jobs, APaintJobLeavesTheCarAsDrawnWithoutASticker) {
    money_set(100);
    dg_ww(DOUBLE_BUFFERED, 1);
    const uint16_t tyres = uint16_t(TYRE_PICTURES);
    auto draw = [&](int16_t sticker) {
        show_picture(GARAGE_PIC, -1);
        page_copy_rect(draw_page(), view_page(), 0, 0, 319, 199);
        car_draw(CAR_IN_PLACE, 12, 0, sticker, 0, GARAGE_BASELINE, 0, tyres);
    };
    draw(0);
    const int16_t top = int16_t(GARAGE_BASELINE - 60), bottom = int16_t(GARAGE_BASELINE + 8);
    const std::vector<int> clean = car_rows(top, bottom);
    // the sticker area reaches into what the body does not cover
    const int16_t ax = dg_rsw(CAR_IMAGE_X), ay = dg_rsw(CAR_IMAGE_Y);
    const uint16_t base = video_off(far_rdw(far_add(view_page(), BM_DATA)));
    int floor_or_wheel = 0;
    for (int y = ay; y < ay + 25; y++)
        for (int x = ax; x < ax + 64; x++) floor_or_wheel += test::video_pixel(base, x, y) != 0 && y > GARAGE_BASELINE - 8;
    ASSERT_GT(floor_or_wheel, 0) << "the fixture's sticker area lies inside the body";
    for (int16_t sticker : {0, 3}) {
        draw(sticker);
        dg_ww(uint16_t(car + CAR_FLAGS), uint16_t(0x0005 | sticker << 8));
        answers = {CODE_BUY};
        paint_job();
        EXPECT_EQ(car_rows(top, bottom), clean) << "sticker " << sticker;
        EXPECT_EQ(flags() & 0x1F00, 0);
    }
}

// The garage car in each paint colour, through the palette registers.
TEST_F(Jobs, PaintColoursGolden) {
    dg_wb(PALETTE_ON, 1);
    constexpr int BAND = 56;
    std::vector<uint32_t> sheet(size_t(EGA_W * BAND * PAINT_COLOURS));
    const uint16_t base = video_off(far_rdw(far_add(view_page(), BM_DATA)));
    for (int colour = 0; colour < PAINT_COLOURS; colour++) {
        // Only the registers change between the bands; the pixels stay as drawn, so the frame has
        // to be read again after each palette.
        set_paint_palette(int16_t(colour));
        const std::vector<uint32_t> f = test::page_frame(base);
        // Copies 56 rows, from GARAGE_BASELINE - 54 to GARAGE_BASELINE + 1, into this colour's
        // band of the sheet.
        std::copy(f.begin() + (GARAGE_BASELINE - BAND + 2) * EGA_W, f.begin() + (GARAGE_BASELINE + 2) * EGA_W,
                  sheet.begin() + colour * BAND * EGA_W);
    }
    EXPECT_GOLDEN("paint_colours", sheet.data(), EGA_W, BAND * PAINT_COLOURS);
}

TEST_F(Jobs, NoCarRefusesEveryJob) {
    // The record itself still exists; clearing the garage's link is enough for the jobs to find no
    // car.
    dg_ww(GARAGE_CAR, 0);
    money_set(1000);
    paint_job();
    customize(4);
    stickers();
    change_tires();
    EXPECT_EQ(messages, (std::vector<int16_t>{3834, 3834, 3834, 3834}));
    EXPECT_EQ(money_get(), 1000);
    EXPECT_EQ(dg_rdw(TIME_OFFSET), 0u);
}

TEST_F(Jobs, TyreChangeSwapsThePartsForTwoHours) {
    const uint16_t old = dg_rw(uint16_t(car + CAR_TYRES));
    // no spare tyres
    answers = {1002};
    change_tires();
    EXPECT_EQ(messages, std::vector<int16_t>{3918});
    EXPECT_EQ(dg_rw(uint16_t(car + CAR_TYRES)), old);
    // left without choosing
    messages.clear();
    const uint16_t fresh = spare_add(TYRE_NO, 60);
    ASSERT_NE(fresh, 0);
    // -4 leaves the list without a choice, while -3 further down takes the selected entry.
    answers = {-4};
    change_tires();
    EXPECT_EQ(dg_rw(uint16_t(car + CAR_TYRES)), old);
    EXPECT_EQ(dg_rdw(TIME_OFFSET), 0u);
    // chosen: fitted, the old ones among the spares, two game hours, no money
    money_set(7);
    answers = {-3};
    chosen_entry = 1;
    change_tires();
    EXPECT_EQ(dg_rw(uint16_t(car + CAR_TYRES)), fresh);
    EXPECT_EQ(int32_t(dg_rdw(TIME_OFFSET)), 1092);
    EXPECT_EQ(money_get(), 7);
    bool old_spare = false;
    for (uint16_t p = dg_rw(SPARE_PARTS); p; p = dg_rw(uint16_t(p + PART_LINK))) old_spare |= p == old;
    // A car made without tyres has old equal to 0. The walk stops at 0 and never matches it, so
    // both sides are then false.
    EXPECT_EQ(old_spare, old != 0);
    EXPECT_TRUE(test::chains_intact());
    // an entry the list does not have takes the first
    const uint16_t again = dg_rw(SPARE_PARTS);
    chosen_entry = 99;
    answers = {-3};
    change_tires();
    EXPECT_TRUE(test::chains_intact());
    EXPECT_EQ(dg_rw(uint16_t(car + CAR_TYRES)), again);
}

TEST_F(Jobs, CarHotspotsAreLaidOverTheCar) {
    // records 116.. hold codes 11, 13, 9, 10 but not 12
    const int16_t codes[5] = {11, 13, 9, 10, 77};
    // none of the image's own garage records keeps its code
    for (int i = 116; i <= 133; i++) dg_ww(uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * i + REC_CODE), 0);
    for (int i = 0; i < 5; i++) dg_ww(uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * (116 + i) + REC_CODE), uint16_t(codes[i]));
    // Static, so the lambda can count without a capture; it is reset because its value would
    // survive a repeated run.
    static int sorted = 0;
    sorted = 0;
    // Counts only calls with the garage's exact range and moves nothing, so the records can be
    // checked by their index afterwards.
    garage_ui.sort_records = [](int16_t a, int16_t b) { sorted += a == 116 && b == 133; };
    garage_hotspots_car(12, 40, 100);
    for (int k = 0; k < 5; k++) {
        // The fifth box belongs to code 12, which none of the garage records holds here; it is
        // expected in record number 12 instead.
        const uint16_t rec = uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * (k < 4 ? 116 + k : 12));
        // A box is four bytes: x and y offsets from the car's corner, then width and height. The
        // right edge is therefore 40 + x + width.
        const uint16_t box = uint16_t(CAR_HOTSPOT_BOXES + CAR_HOTSPOT_BOX_BYTES * 12 + 4 * k);
        EXPECT_EQ(dg_rsw(uint16_t(rec + REC_X0)), 40 + dg_rb(box)) << k;
        EXPECT_EQ(dg_rsw(uint16_t(rec + REC_Y0)), 100 + dg_rb(uint16_t(box + 1))) << k;
        EXPECT_EQ(dg_rsw(uint16_t(rec + REC_X1)), 40 + dg_rb(box) + dg_rb(uint16_t(box + 2))) << k;
        EXPECT_EQ(dg_rsw(uint16_t(rec + REC_Y1)), 100 + dg_rb(uint16_t(box + 1)) + dg_rb(uint16_t(box + 3))) << k;
        EXPECT_EQ(dg_rsw(uint16_t(rec + REC_KIND)), KIND_INVISIBLE_HOTSPOT) << k;
    }
    EXPECT_EQ(sorted, 1);
}

// A sticker sprayed on: the car picture afterwards, and halfway through.
TEST_F(Jobs, StickerSprayGolden) {
    money_set(50);
    answers = {-33};
    stickers();
    EXPECT_EQ(flags() >> 8 & 0x1F, 3);
    const uint16_t base = video_off(far_rdw(far_add(view_page(), BM_DATA)));
    const std::vector<uint32_t> f = test::page_frame(base);
    EXPECT_GOLDEN("sticker_sprayed", f.data(), EGA_W, EGA_H);
}

}  // namespace

TEST_F(Jobs, CarHotspotsLeaveTheGarageRecordsSortedByLeftEdge) {
    // the toolkit's sort, which counts records, over the garage's 116..133
    const garage_ui_calls answers_here = garage_ui;
    // Fills the table with the toolkit's calls just long enough to pick out its sort; the scripted
    // calls then go back with that one replaced.
    garage_ui_defaults();
    const auto toolkit_sort = garage_ui.sort_records;
    garage_ui = answers_here;
    garage_ui.sort_records = toolkit_sort;
    for (int i = 116; i <= 133; i++) {
        const uint16_t rec = uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * i);
        // Codes 316 to 333 match none of the car's hotspot codes, so the car's boxes leave these
        // records alone and only the sort moves them.
        dg_ww(uint16_t(rec + REC_CODE), uint16_t(200 + i));
        dg_ww(uint16_t(rec + REC_X0), uint16_t(400 - i));  // right to left, the last record leftmost
    }
    const uint16_t beyond = uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * 134 + REC_X0);
    // An X0 of 0 is smaller than those in the range (267 to 284), so a sort running one record too
    // far would pull this one to the front.
    dg_ww(beyond, 0);
    garage_hotspots_car(12, 40, 100);
    for (int i = 116; i < 133; i++)
        EXPECT_LE(dg_rsw(uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * i + REC_X0)),
                  dg_rsw(uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * (i + 1) + REC_X0)))
            << i;
    EXPECT_EQ(dg_rsw(uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * 116 + REC_X0)), 400 - 133);
    EXPECT_EQ(dg_rw(beyond), 0) << "a record past the garage's was sorted in";
}

TEST_F(Jobs, TheGarageScreenDrawsItsCarWithItsParametersAndHotspotsWhereItStands) {
    // the game flow's garage screen reaches the garage's own drawing
    flow_calls_defaults();
    EXPECT_EQ(flow_ui.garage_car_draw, &garage_car_show);
    EXPECT_EQ(flow_ui.garage_car_leave, &garage_car_leave);
    EXPECT_EQ(flow_ui.garage_hotspots_car, &garage_hotspots_here);
    car_release(car);
    dg_ww(GARAGE_CAR, 0);
    car = car_new(2, 100, 0);
    ASSERT_EQ(dg_rw(GARAGE_CAR), car);
    dg_wb(uint16_t(car + CAR_COLOUR), 3);
    dg_ww(uint16_t(car + CAR_FLAGS), 0x0300);  // sticker 3
    dg_ww(DRIVER_PIC, 77);
    show_picture(GARAGE_PIC, -1);
    garage_car_show(car, CAR_IN_PLACE);
    EXPECT_EQ(dg_rw(DRAWN_MODEL), 2);
    EXPECT_EQ(dg_rw(DRAWN_PICTURE), dg_rw(uint16_t(model_record(2) + MODEL_PICTURE)));
    EXPECT_EQ(dg_rw(DRAWN_COLOUR), 3);
    EXPECT_EQ(dg_rb(DRAWN_FLAGS_HI), 0x03);
    EXPECT_EQ(dg_rw(DRIVER_PIC), 0);
    EXPECT_EQ(dg_rw(PAINT_REGS), dg_rw(uint16_t(PAINT_PALETTE + 2 * 3)));
    // the catalogue numbers of the engine, the intake and the carburettors,
    // 0 for an empty slot
    int parts_fitted = 0;
    for (uint16_t k = 0; k < 5; k++) {
        const uint16_t part = dg_rw(uint16_t(car + CAR_ENGINE + 2 * k));
        parts_fitted += part != 0;
        EXPECT_EQ(dg_rw(uint16_t(0x8290 + 2 * k)), part ? dg_rw(uint16_t(part + PART_CATALOGUE_NO)) : 0) << k;
    }
    EXPECT_GE(parts_fitted, 3) << "a stock car has an engine, an intake and a carburettor";
    // the view window is where the car's drawing left it: the car centred
    // on a byte column, its bottom on the garage's row
    int16_t w, h, mode;
    pic_info(dg_rsw(uint16_t(model_record(2) + MODEL_PICTURE)), &w, &h, &mode);
    const int16_t left = int16_t(((320 - w) / 2 + 4) & ~7), top = int16_t(GARAGE_BASELINE - h + 1);

    // the first car hotspot (code 11) lands on the car where it was drawn
    for (int i = GARAGE_FIRST_RECORD; i <= GARAGE_LAST_RECORD; i++)
        dg_ww(uint16_t(ui_record(uint16_t(i)) + REC_CODE), uint16_t(i == GARAGE_FIRST_RECORD ? 11 : 500 + i));
    for (int i = GARAGE_FIRST_RECORD; i <= GARAGE_LAST_RECORD; i++)
        dg_ww(uint16_t(ui_record(uint16_t(i)) + REC_X0), uint16_t(i == GARAGE_FIRST_RECORD ? 0 : 400));
    garage_hotspots_here();
    const uint16_t box = uint16_t(CAR_HOTSPOT_BOXES + CAR_HOTSPOT_BOX_BYTES * 2);
    bool found = false;
    for (int i = GARAGE_FIRST_RECORD; i <= GARAGE_LAST_RECORD; i++) {
        const uint16_t r = ui_record(uint16_t(i));
        if (dg_rw(uint16_t(r + REC_CODE)) != 11) continue;
        found = true;
        EXPECT_EQ(dg_rsw(uint16_t(r + REC_X0)), left + dg_rb(box));
        EXPECT_EQ(dg_rsw(uint16_t(r + REC_Y0)), top + dg_rb(uint16_t(box + 1)));
        EXPECT_EQ(dg_rsw(uint16_t(r + REC_KIND)), KIND_INVISIBLE_HOTSPOT);
    }
    EXPECT_TRUE(found);
}


// The garage writes the paint into registers 6 and 7 in the palette modes
// and in mode 1, only while the palette is on, and notes it (in the
// palette's own bytes 6 and 7, which pal_normal restores from) in every one
// of those modes; in any other mode it leaves both alone.
TEST_F(Jobs, TheGarageSetsThePaintInThePaletteModesAndModeOne) {
    struct mode_case {
        int16_t mode;
        uint8_t palette_on;
        bool noted, written;
    };
    const mode_case cases[] = {{VIDEO_MODE_EGA, 1, true, true}, {VIDEO_MODE_VGA, 1, true, true},
                               {1, 1, true, true},              {VIDEO_MODE_EGA, 0, true, false},
                               {0, 1, false, false},            {2, 1, false, false}};
    ASSERT_EQ(PAINT_REGS, PAL_SHADOW + 6);
    dg_wb(uint16_t(car + CAR_COLOUR), 4);
    const uint16_t entry = uint16_t(PAINT_PALETTE + 2 * 4);
    const uint8_t r6 = dg_rb(entry), r7 = dg_rb(uint16_t(entry + 1));
    ASSERT_NE(r6, 0x2A);
    ASSERT_NE(r7, 0x2A);
    for (const mode_case& c : cases) {
        dg_ww(PAINT_REGS, 0x5A5A);
        ega_set_palette_reg(6, 0x2A);
        ega_set_palette_reg(7, 0x2A);
        dg_ww(VIDEO_MODE, uint16_t(c.mode));
        dg_wb(PALETTE_ON, c.palette_on);
        garage_car_show(car, CAR_IN_PLACE);
        EXPECT_EQ(dg_rw(PAINT_REGS), c.noted ? dg_rw(entry) : 0x5A5A) << "mode " << c.mode;
        // the card takes a colour number below 8 as it is, 8 and up with bit 4
        EXPECT_EQ(ega_get_palette_reg(6), c.written ? (r6 < 8 ? r6 : r6 | 0x10) : 0x2A) << "mode " << c.mode;
        EXPECT_EQ(ega_get_palette_reg(7), c.written ? (r7 < 8 ? r7 : r7 | 0x10) : 0x2A) << "mode " << c.mode;
    }
}

// The hotspots laid over a car overlap the garage's own and each other
// (the paint's over the engine's on some cars). Wherever the pointer
// stands, the region the lookup leaves gives the same answer at every
// point of it: a pointer moved inside it keeps the hotspot that a lookup
// there would find, so the help line, a click and a replay of the same
// hand agree.
TEST_F(Jobs, TheHotspotRegionAroundTheCarGivesOneAnswerThroughout) {
    const garage_ui_calls answers_here = garage_ui;
    garage_ui_defaults();
    const auto toolkit_sort = garage_ui.sort_records;
    garage_ui = answers_here;
    garage_ui.sort_records = toolkit_sort;
    ui_push(10);
    int overlapping_models = 0;
    for (int16_t model = 0; model <= MODEL_COUNT; model++) {  // the king's too
        garage_hotspots_car(model, 100, 90);
        bool overlap = false;
        for (int16_t y = 0; y < 200; y += 2)
            for (int16_t x = 0; x < 320; x += 2) {
                const uint16_t code = hotspot_at(x, y);
                const int16_t xl = dg_rsw(HOT_REGION), xh = dg_rsw(HOT_REGION + 2), yl = dg_rsw(HOT_REGION + 4),
                              yh = dg_rsw(HOT_REGION + 6);
                ASSERT_TRUE(x >= xl && x < xh && y >= yl && y < yh) << "model " << model << " at " << x << "," << y;
                for (int16_t py = yl; py < yh && py < 200; py += 3)
                    for (int16_t px = xl < 0 ? 0 : xl; px < xh && px < 320; px += 3) {
                        const uint16_t there = hotspot_at(px, py);
                        if (there != code) {
                            overlap = true;
                            ADD_FAILURE() << "model " << model << ": the region from " << x << "," << y << " (code "
                                          << code << ") holds " << px << "," << py << " (code " << there << ")";
                            goto next_model;
                        }
                    }
                hotspot_at(x, y);
            }
    next_model:
        overlapping_models += overlap;
    }
    EXPECT_EQ(overlapping_models, 0);
    ui_pop(0);
}
