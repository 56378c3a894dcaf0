// The game flow: the calendar, a new game on the demo town, the garage
// menu's decisions, the checks for a full garage and a broke player, and
// the demonstration's steps. The screens of other areas are replaced by
// recorders through the flow's call places.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "demo_flow.h"
#include "demo_hot.h"
#include "demo_pictures.h"
#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/flow_demo.h"
#include "modules/flow_main.h"
#include "modules/flow_state.h"
#include "modules/flow_util.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "modules/race_bob.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "gfx_support.h"
#include "test_support.h"

namespace {

// What the flow asked of the other areas, in order.
std::vector<std::string> calls;
// The recording ui_menu gives this one answer to every dialog it is asked to open, so a path
// through two menus gets the same number twice. SetUp puts it back to 0.
int16_t menu_answer;
void rec(const std::string& s) { calls.push_back(s); }

// The defaults go in first and the recorders over them, since the other order would wipe the
// recorders out. Entries without a recorder here, such as ui_edit and garage_car_draw, keep their
// default until a test sets its own. The lambdas capture nothing, so they reach the test only
// through namespace-level or static variables.
void install_recorders() {
    flow_calls_defaults();
    flow_ui.msg_box = [](uint16_t m) { rec("msg " + std::to_string(m)); };
    flow_ui.ui_menu = [](int16_t d) {
        rec("menu " + std::to_string(d));
        return menu_answer;
    };
    flow_ui.classifieds = [](int16_t s) { rec("classifieds " + std::to_string(s)); };
    flow_ui.save_game_screen = [] { rec("save"); };
    flow_ui.sell_spare_parts = [] { rec("sell parts"); };
    // The 3 is there to be recognised: the dispatch test expects it back as the step's value,
    // which shows that the screen's result is passed on and not replaced by a fixed mode.
    flow_ui.your_cars = [] {
        rec("your cars");
        return int16_t(3);
    };
    flow_ui.paint_job = [] { rec("paint"); };
    flow_ui.change_tires = [] { rec("tires"); };
    flow_ui.change_transmission = [] { rec("transmission"); };
    flow_ui.engine_bay = [](uint16_t) { rec("engine bay"); };
    flow_ui.customize = [](int16_t w) { rec("customize " + std::to_string(w)); };
    flow_ui.stickers = [] { rec("stickers"); };
    flow_ui.car_info = [] { rec("car info"); };
    // The destination is read from memory at the moment of the call, so the flow must have stored
    // it before it starts the drive. The trips below expect 2 for the drive-in and 3 for the gas
    // station.
    flow_ui.drive_to = [] { rec("drive to " + std::to_string(dg_rw(0x0284))); };
    flow_ui.bob_drive_in = [] { rec("drive-in"); };
    flow_ui.gas_station = [] { rec("gas station"); };
    flow_ui.car_setup = [](uint16_t, uint16_t record) { rec("setup " + std::to_string(record)); };
}

// Copies the bytes of each fixture block to its destination in the game's data memory. The sum is
// cut to 16 bits because data addresses are words.
void put_hot_blocks() {
    for (const demo::hot_block& b : demo::demo_hot_blocks())
        for (size_t i = 0; i < b.bytes.size(); i++) dg_wb(uint16_t(b.dest + i), b.bytes[i]);
}

// Elapsed game time is clock plus offset minus start. With clock 100000, offset 545 and start
// 100000 it is 545 ticks. Negative values keep their bits through the unsigned casts, which the
// row that starts after the clock relies on.
void set_time(int32_t clock, int32_t offset, int32_t start) {
    dg_wdw(CLOCK_TICKS, uint32_t(clock));
    dg_wdw(TIME_OFFSET, uint32_t(offset));
    dg_wdw(GAME_START_TICKS, uint32_t(start));
}

struct Flow : ::testing::Test {
    // Every test starts with graphics up, the fixture's blocks in place, empty car and part pools
    // and an empty call list. Money, the clock and the end flags are not set here, so a test that
    // depends on them has to write them itself.
    void SetUp() override {
        test::graphics_start();
        put_hot_blocks();
        pools_reset(true);
        install_recorders();
        calls.clear();
        menu_answer = 0;
        // A fixed seed makes the random draws repeat from run to run. The photo test counts
        // changes over many days and needs that to give a steady result.
        rnd_seed_from(1989);
    }
    // The defaults come back before graphics stop, so that no recorder or test-local lambda stays
    // installed for the next test.
    void TearDown() override {
        flow_calls_defaults();
        test::graphics_stop();
    }
};

// --- the calendar ------------------------------------------------------------------------

TEST_F(Flow, TheCalendarTurnsGameTimeIntoDates) {
    // Elapsed time is in ticks: 546 make an hour and 12 hours make a day, so a day is 6552.
    struct row {
        int32_t elapsed;
        int16_t day, hours, minutes;
        const char* date;
        bool over;
    };
    // Minutes are rounded down: 3000 ticks into a day are 5 hours and 270 ticks, and 270 * 60 /
    // 546 gives 29. Day 0 is June 16, so June has 15 days of play and July 1 is day 15; 31 more
    // days lead to August 1 on day 46, and another 31 to September 1 on day 77.
    const row rows[] = {
        {0, 0, 0, 0, "June 16", false},
        {545, 0, 0, 59, "June 16", false},
        {546, 0, 1, 0, "June 16", false},
        {6551, 0, 11, 59, "June 16", false},
        {6552, 1, 0, 0, "June 17", false},
        {14 * 6552, 14, 0, 0, "June 30", false},
        {15 * 6552, 15, 0, 0, "July 1", false},
        {45 * 6552 + 3000, 45, 5, 29, "July 31", false},
        {46 * 6552, 46, 0, 0, "August 1", false},
        {77 * 6552, 77, 0, 0, "September 1", false},
        {90 * 6552 + 6551, 90, 11, 59, "September 14", false},
        {91 * 6552, 91, 0, 0, "September 15", true},
        {200 * 6552 + 1000, 91, 0, 0, "September 15", true},  // the clock stops with the season
        {-5000, 0, 0, 0, "June 16", false},                    // a start after the clock: day 0
    };
    for (const row& r : rows) {
        // the same elapsed time from the running clock, from activities, or both
        for (int split = 0; split < 3; split++) {
            // The start lies well above zero so that the clock stays positive even in the row with
            // -5000 elapsed ticks, where it becomes 95000.
            const int32_t start = 100000;
            // Split 0 puts all elapsed time in the clock, split 1 all of it in the offset, and
            // split 2 shares it. For 6551 ticks split 2 gives offset 3275 and clock 103276, which
            // again add up to 6551 after the start.
            const int32_t offset = split == 0 ? 0 : split == 1 ? r.elapsed : r.elapsed / 2;
            set_time(start + r.elapsed - offset, offset, start);
            dg_ww(GAME_END_FLAGS, 0);
            EXPECT_EQ(day_index(), r.day) << r.elapsed;
            // Neither -1 is a possible hour or minute, so an output that clock_hm leaves unwritten
            // shows up as a failure.
            int16_t h = -1, m = -1;
            clock_hm(&h, &m);
            EXPECT_EQ(h, r.hours) << r.elapsed;
            EXPECT_EQ(m, r.minutes) << r.elapsed;
            char text[DATE_BYTES];
            date_text(day_index(), text, sizeof text);
            EXPECT_STREQ(text, r.date) << r.elapsed;
            // The check returns the day and also raises the end flag. It is called after the date
            // is read, and the flags were cleared above, so the next comparison sees exactly what
            // this call set.
            EXPECT_EQ(summer_over_check(), r.day);
            EXPECT_EQ(dg_rw(GAME_END_FLAGS), r.over ? END_SEASON : 0) << r.elapsed;
        }
    }
}

// The image's date format is read by the run time's formatter with the
// month name and the date, in that order: widths and flags work, a
// conversion that does not fit the next argument stays as it stands (and
// the argument waits for the next), and nothing is read that was not
// passed.
TEST_F(Flow, ADateFormatIsFilledOnlyWithTheMonthAndTheDate) {
    const struct {
        const char* format;
        const char* out;
    } rows[] = {{"%s %d", "July 4"},           {"%-6s%02d", "July  04"}, {"%s, %3d.", "July,   4."},
                {"%d. %s", "%d. July"},        {"%d%% %x %n %s", "%d% %x %n July"},
                {"%s %s %d %d", "July %s 4 %d"}, {"", ""}};
    for (const auto& r : rows) {
        for (size_t i = 0; i <= std::string(r.format).size(); i++) dg_wb(uint16_t(DATE_FORMAT + i), uint8_t(r.format[i]));
        char text[DATE_BYTES];
        date_text(18, text, sizeof text);
        EXPECT_STREQ(text, r.out) << r.format;
    }
    // the line never outgrows its buffer
    const std::string long_format = "%-40s%d";
    for (size_t i = 0; i <= long_format.size(); i++) dg_wb(uint16_t(DATE_FORMAT + i), uint8_t(long_format[i]));
    char text[DATE_BYTES];
    date_text(80, text, sizeof text);
    EXPECT_EQ(std::string(text).size(), size_t(DATE_BYTES - 1));
}

// calendar_show itself discovers that the season is over and raises the flag. The flag then stays
// set, which makes garage_screen return the game-over code without a message or a menu, so the
// call list is empty after both.
TEST_F(Flow, TheCalendarOnDay91EndsTheGameAndShowsNothingOverTheGarage) {
    set_time(91 * 6552, 0, 0);
    dg_ww(GAME_END_FLAGS, 0);
    const uint32_t level = dg_rdw(0x0294);
    calendar_show(0);
    EXPECT_EQ(dg_rw(GAME_END_FLAGS), END_SEASON);
    EXPECT_EQ(dg_rdw(0x0294), level);
    // and the next garage visit is the end of the game
    EXPECT_EQ(garage_screen(GARAGE_MENU_ONLY), GC_GAME_OVER);
    EXPECT_TRUE(calls.empty());
}

// --- a new game ------------------------------------------------------------------------------

TEST_F(Flow, ANewGameResetsTheTown) {
    // The second pass runs with the demonstration on, where the starting cash differs and racer 3,
    // chosen through OPP_DEMO_INDEX, gets a fixed car and name.
    for (int demo = 0; demo < 2; demo++) {
        dg_ww(DEMO_RUNNING, uint16_t(demo));
        dg_ww(OPP_DEMO_INDEX, 3);
        // a game under way
        car_new(5, 900, 0);
        spare_add(40, 50);
        dg_wdw(TIME_OFFSET, 12345);
        // The filler is nonzero so that a byte of the race record that new_game skips would be
        // noticed. The spare part, the time offset and the met status of every opponent, the king
        // included, serve the same purpose.
        for (uint16_t i = 0; i < RACE_RECORD_BYTES; i++) dg_wb(uint16_t(RACE_RECORD + i), 0x55);
        dg_wdw(CLOCK_TICKS, 777000);
        for (int n = 0; n < OPP_COUNT; n++) dg_wb(uint16_t(opp_record(n) + OPP_STATUS), OPP_MET);

        new_game();

        EXPECT_EQ(money_get(), demo ? DEMO_START_CASH : START_CASH);
        EXPECT_EQ(dg_rsw(PLAYER_RATING), START_RATING);
        EXPECT_EQ(dg_rw(GARAGE_CAR), 0);
        EXPECT_EQ(dg_rw(STORED_CARS), 0);
        EXPECT_EQ(dg_rw(SPARE_PARTS), 0);
        EXPECT_EQ(dg_rw(CARS_USED), 0);
        EXPECT_EQ(dg_rw(PARTS_USED), 0);
        EXPECT_TRUE(test::chains_intact());
        EXPECT_EQ(dg_rdw(TIME_OFFSET), 0u);
        for (uint16_t i = 0; i < RACE_RECORD_BYTES; i++) EXPECT_EQ(dg_rb(uint16_t(RACE_RECORD + i)), 0);
        // The game start is taken from the running clock, which is not reset. With the offset back
        // at 0 the elapsed time is 777000 - 777000, hence day 0.
        EXPECT_EQ(dg_rdw(GAME_START_TICKS), 777000u);
        EXPECT_EQ(day_index(), 0);
        // every racer has a car of his third of the town, no model twice
        std::vector<int> seen(MODEL_COUNT, 0);
        for (int n = 0; n < OPP_RACERS; n++) {
            const int16_t model = dg_rsw(uint16_t(opp_record(n) + OPP_MODEL));
            ASSERT_GE(model, 0);
            ASSERT_LT(model, MODEL_COUNT);
            const uint8_t cls = model_class(model);
            // The demonstration's racer has a fixed model whatever third he belongs to, so he is
            // left out of both the class check and the count of duplicates.
            if (demo && n == 3) {
                EXPECT_EQ(model, OPP_DEMO_MODEL);
                EXPECT_EQ(dg_rw(uint16_t(opp_record(n) + OPP_NAME)), OPP_DEMO_NAME);
                continue;
            }
            seen[size_t(model)]++;
            // Classes up to 2 form the first third, 3 to 5 the second and the rest the last, and
            // racers take them in groups of seven. Racer 9, for instance, is in group 9 / 7 = 1
            // and must have a car of class 3, 4 or 5.
            EXPECT_EQ(cls <= 2 ? 0 : cls <= 5 ? 1 : 2, n / 7) << "racer " << n;
            EXPECT_EQ(dg_rb(uint16_t(opp_record(n) + OPP_STATUS)), OPP_NOT_MET);
        }
        for (int m = 0; m < MODEL_COUNT; m++) EXPECT_LE(seen[size_t(m)], 1) << "model " << m;
        // the king keeps his car and has not been met
        EXPECT_EQ(dg_rsw(uint16_t(opp_record(OPP_KING) + OPP_MODEL)), demo::DEMO_KING_MODEL);
        EXPECT_EQ(dg_rb(uint16_t(opp_record(OPP_KING) + OPP_STATUS)), OPP_NOT_MET);
    }
}

TEST_F(Flow, TheNamePromptStartsANewGameOnlyWhenConfirmedAndTheNameAlwaysEnds) {
    struct row {
        int16_t answer, result;
        bool new_game;
    };
    // Both ways of accepting the dialog give result 0 and start a game. The negative answers are
    // handed back unchanged and leave the game under way alone.
    const row rows[] = {{NAME_CONFIRMED, 0, true}, {NAME_ENTER, 0, true}, {-2, -2, false}, {-4, -4, false}};
    // It is static because the lambda below captures nothing and must still read the current row's
    // answer.
    static int16_t answer;
    flow_ui.ui_edit = [](int16_t d, int16_t max, uint16_t buffer) {
        // The recorded limit is 15, one less than the 16 bytes of the name, which leaves room for
        // a terminator.
        rec("edit " + std::to_string(d) + " " + std::to_string(max) + " " + std::to_string(buffer));
        // a dialog that fills all 16 bytes, leaving no terminator
        for (uint16_t i = 0; i < PLAYER_NAME_BYTES; i++) dg_wb(uint16_t(buffer + i), 'A');
        return answer;
    };
    for (const row& r : rows) {
        calls.clear();
        answer = r.answer;
        // Five is a mark that differs from the starting cash, so the money tells afterwards
        // whether new_game ran.
        money_set(5);
        for (uint16_t i = 0; i < PLAYER_NAME_BYTES; i++) dg_wb(uint16_t(PLAYER_NAME + i), 'Z');
        EXPECT_EQ(new_game_prompt(), r.result);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], "edit 2 15 " + std::to_string(PLAYER_NAME));
        EXPECT_EQ(money_get(), r.new_game ? START_CASH : 5) << r.answer;
        // The last byte must be zero after a cancelled dialog as well, because the dialog has
        // already overwritten the name in the buffer by then.
        EXPECT_EQ(dg_rb(uint16_t(PLAYER_NAME + PLAYER_NAME_BYTES - 1)), 0);
    }
}

// The entry form comes on a black screen whatever was there before: the
// garage or the logbook leaves nothing around its edges, on either page.
TEST_F(Flow, TheNamePromptClearsWhatTheScreenBeforeLeftAroundTheForm) {
    flow_ui.ui_edit = [](int16_t, int16_t, uint16_t) { return int16_t(-2); };
    dg_ww(DOUBLE_BUFFERED, 1);
    for (uint32_t page : {draw_page(), view_page()}) test::video_pattern(video_off(far_rdw(far_add(page, BM_DATA))), 5);
    int16_t w = 0, h = 0, mode = 0;
    pic_info(NAME_PICTURE, &w, &h, &mode);
    ASSERT_GT(w, 0);
    ASSERT_LT(NAME_PIC_X + w, 320) << "the form leaves edges to clear";
    new_game_prompt();
    for (uint32_t page : {draw_page(), view_page()}) {
        const uint16_t base = video_off(far_rdw(far_add(page, BM_DATA)));
        int left_over = 0;
        for (int y = 0; y < 190; y++)
            for (int x = 0; x < 320; x++) {
                const bool form = x >= NAME_PIC_X && x < NAME_PIC_X + w && y >= NAME_PIC_Y && y < NAME_PIC_Y + h;
                if (!form) left_over += test::video_pixel(base, x, y) != 0;
            }
        EXPECT_EQ(left_over, 0) << (page == view_page() ? "the page shown" : "the draw page");
    }
    // the status line is blank, in its fill colour, on the page shown
    const uint16_t base = video_off(far_rdw(far_add(view_page(), BM_DATA)));
    const int fill = test::video_pixel(base, 0, 190);
    int text = 0;
    for (int y = 190; y < 200; y++)
        for (int x = 0; x < 320; x++) text += test::video_pixel(base, x, y) != fill;
    EXPECT_EQ(text, 0) << "the last game's status line is left";
}

// The photo is remembered together with the day it was drawn for. Calls on the same day return the
// remembered one, and a new day leads to a fresh draw and an updated NEWS_PHOTO_DAY.
TEST_F(Flow, TheNewspaperPhotoIsKeptForTheDayAndChangesWithIt) {
    set_time(0, 0, 0);
    int16_t first = newspaper_photo();
    ASSERT_GE(first, 0);
    ASSERT_LT(first, NEWS_PHOTO_COUNT);
    for (int i = 0; i < 5; i++) EXPECT_EQ(newspaper_photo(), first);
    int changed = 0;
    for (int day = 1; day < 60; day++) {
        set_time(day * 6552, 0, 0);
        // Yesterday's photo has to be read before the call, which overwrites it with today's.
        const int16_t yesterday = dg_rsw(NEWS_PHOTO_SHOWN);
        const int16_t p = newspaper_photo();
        EXPECT_EQ(dg_rsw(NEWS_PHOTO_DAY), day);
        changed += p != yesterday;
    }
    // drawn twice against yesterday's, a repeat takes two equal draws
    EXPECT_GT(changed, 50);
    // a damaged remembered photo is drawn again
    dg_ww(NEWS_PHOTO_SHOWN, 77);
    // The day has not moved since the loop ended, so the photo kept for the day would normally be
    // returned. The range check has to come before that shortcut, or 77 would be handed out.
    const int16_t p = newspaper_photo();
    EXPECT_GE(p, 0);
    EXPECT_LT(p, NEWS_PHOTO_COUNT);
}

// --- the garage menu ---------------------------------------------------------------------

uint16_t runnable_car(int16_t fuel) {
    // With an empty garage the new car becomes the garage car. Tests that want it stored clear
    // GARAGE_CAR and put it in STORED_CARS themselves.
    uint16_t car = car_new(2, 500, 0);
    dg_ww(uint16_t(car + CAR_FUEL), uint16_t(fuel));
    return car;
}

// garage_dispatch turns a menu code into a step: where to go next and a value for it. For
// activities that return to the garage the value is the mode of its next drawing, and for codes it
// does not know, negative ones included, the code itself goes back with NEXT_CHOOSE and no screen
// is opened.
TEST_F(Flow, MenuCodesGoToTheirActivityAndBackInTheirMode) {
    car_new(2, 500, 0);
    struct row {
        int16_t code;
        flow_next next;
        int16_t value;
        const char* call;
    };
    const row rows[] = {
        {GC_SELL_PARTS, NEXT_GARAGE, 0, "sell parts"},
        {GC_YOUR_CARS, NEXT_GARAGE, 3, "your cars"},
        {GC_PAINT, NEXT_GARAGE, 0, "paint"},
        {GC_TIRES, NEXT_GARAGE, 0, "tires"},
        {GC_TRANSMISSION, NEXT_GARAGE, 2, "transmission"},
        {GC_ENGINE_BAY, NEXT_GARAGE, 2, "engine bay"},
        {GC_CUSTOM_2, NEXT_GARAGE, 0, "customize 2"},
        {GC_CUSTOM_1, NEXT_GARAGE, 0, "customize 1"},
        {GC_CUSTOM_4, NEXT_GARAGE, 0, "customize 4"},
        {GC_STICKERS, NEXT_GARAGE, 0, "stickers"},
        {GC_CAR_INFO, NEXT_GARAGE, 0, "car info"},
        {GC_HELP, NEXT_GARAGE, 0, "msg 6390"},
        {GC_GAME_OVER, NEXT_GAME_OVER, 666, nullptr},
        {-1, NEXT_CHOOSE, -1, nullptr},
        {-7, NEXT_CHOOSE, -7, nullptr},
        {99, NEXT_CHOOSE, 99, nullptr},
    };
    for (const row& r : rows) {
        calls.clear();
        flow_step s = garage_dispatch(r.code);
        EXPECT_EQ(s.next, r.next) << r.code;
        EXPECT_EQ(s.value, r.value) << r.code;
        if (r.call) {
            ASSERT_EQ(calls.size(), 1u) << r.code;
            EXPECT_EQ(calls[0], r.call);
        } else {
            EXPECT_TRUE(calls.empty()) << r.code;
        }
    }
}

// The mode depends on the cars before and after. A garage car that was already there, or no car at
// all afterwards, gives GARAGE_DRAW_FILL; a car gained, whether in the garage or only in storage,
// gives GARAGE_DRAW. The hour is charged even when the newspaper is left without opening the
// classifieds.
TEST_F(Flow, TheClassifiedsCostAnHourAndTheGarageIsRedrawnByWhatChanged) {
    struct row {
        bool car_before, car_after, stored_after;
        int16_t news;
        int16_t mode;
        bool classifieds;
    };
    const row rows[] = {
        {false, true, false, NEWS_CARS, GARAGE_DRAW, true},        // a first car drives in
        {true, true, false, NEWS_PARTS, GARAGE_DRAW_FILL, true},   // the same car stands there
        {false, false, true, NEWS_CARS, GARAGE_DRAW, true},
        {false, false, false, 5, GARAGE_DRAW_FILL, false},         // another code: no classifieds
    };
    static const row* now;
    for (const row& r : rows) {
        pools_reset(true);
        calls.clear();
        now = &r;
        if (r.car_before) runnable_car(40);
        menu_answer = r.news;
        flow_ui.classifieds = [](int16_t s) {
            rec("classifieds " + std::to_string(s));
            if (now->car_after && dg_rw(GARAGE_CAR) == 0) car_new(3, 600, 0);
            // car_new puts the car in the garage, so it is moved to the stored list by hand to get
            // a player who has only a stored car.
            if (now->stored_after) {
                uint16_t c = car_new(3, 600, 0);
                dg_ww(GARAGE_CAR, 0);
                dg_ww(STORED_CARS, c);
            }
        };
        // The offset starts at 100 and not at 0, so that adding an hour, giving 646, can be told
        // from setting the offset to an hour.
        dg_wdw(TIME_OFFSET, 100);
        flow_step s = garage_dispatch(GC_CLASSIFIEDS);
        EXPECT_EQ(s.next, NEXT_GARAGE);
        EXPECT_EQ(s.value, r.mode);
        EXPECT_EQ(dg_rdw(TIME_OFFSET), 100u + 546u);
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0], "menu 7");  // the newspaper first
        EXPECT_EQ(calls.size(), r.classifieds ? 2u : 1u);
    }
}

// The garage counts as full from 16 cars or from 131 parts, and each limit has its own message.
// Activities are refused before they open anything, which is why the message must be the only
// call; for the classifieds even the newspaper stays shut.
TEST_F(Flow, AFullGarageRefusesEveryActivityThatMakesCarsOrParts) {
    struct fill {
        int cars, parts;
        const char* msg;
    };
    const fill fills[] = {{16, 0, "msg 3623"}, {1, 131, "msg 3647"}};
    for (const fill& f : fills) {
        pools_reset(true);
        for (int i = 0; i < f.cars; i++) car_alloc();
        for (int i = 0; i < f.parts; i++) part_alloc();
        for (int16_t code : {GC_CLASSIFIEDS, GC_DRIVE_IN, GC_GAS_STATION}) {
            calls.clear();
            flow_step s = garage_dispatch(code);
            EXPECT_EQ(s.next, NEXT_GARAGE);
            EXPECT_EQ(s.value, GARAGE_MENU_ONLY);
            ASSERT_EQ(calls.size(), 1u) << code;
            EXPECT_EQ(calls[0], f.msg);
        }
        // saving from the quit menu too
        calls.clear();
        menu_answer = QC_SAVE;
        flow_step s = garage_dispatch(GC_QUIT_MENU);
        EXPECT_EQ(s.value, GARAGE_MENU_ONLY);
        // Here the refusal is the last call and not the only one, because the quit menu had to be
        // opened before saving could be chosen.
        EXPECT_EQ(calls.back(), f.msg);
        menu_answer = 0;
    }
    // one record under the limits is not full
    pools_reset(true);
    // Both pools stand at their highest allowed count together, 15 cars and 130 parts, so a limit
    // that is off by one in either pool would show.
    for (int i = 0; i < 15; i++) car_alloc();
    for (int i = 0; i < 130; i++) part_alloc();
    EXPECT_EQ(garage_full_check(), 0);
}

// Each refusal has its own message and costs no time. Together with the trips further down the
// rows mark the borders: fuel 8 is too little to leave and 9 is enough, 140 is too full for the
// gas station and 139 is not, and no money is refused where 1 is accepted.
TEST_F(Flow, TheTownNeedsARunningCarWithFuelAndTheGasStationMoney) {
    struct row {
        int16_t code;
        bool car, stored, broken;
        int16_t fuel;
        int32_t money;
        const char* msg;
    };
    const row rows[] = {
        {GC_DRIVE_IN, false, false, false, 40, 100, "msg 3834"},
        {GC_DRIVE_IN, false, true, false, 40, 100, "msg 3862"},
        {GC_DRIVE_IN, true, false, true, 40, 100, "msg 3711"},
        {GC_DRIVE_IN, true, false, false, 8, 100, "msg 5934"},
        {GC_GAS_STATION, true, false, false, 140, 100, "msg 6577"},
        {GC_GAS_STATION, true, false, false, 50, 0, "msg 6559"},
    };
    for (const row& r : rows) {
        pools_reset(true);
        calls.clear();
        money_set(r.money);
        if (r.car || r.stored) {
            uint16_t car = runnable_car(r.fuel);
            // Taking out the ignition part is enough to make the car one that does not run; its
            // fuel is left at 40 so that fuel cannot be the reason for the refusal.
            if (r.broken) dg_wb(uint16_t(car + CAR_IGNITION), 0);
            if (r.stored) {
                dg_ww(GARAGE_CAR, 0);
                dg_ww(STORED_CARS, car);
            }
        }
        dg_wdw(TIME_OFFSET, 0);
        flow_step s = garage_dispatch(r.code);
        EXPECT_EQ(s.value, GARAGE_MENU_ONLY) << r.msg;
        ASSERT_GE(calls.size(), 1u) << r.msg;
        EXPECT_EQ(calls.back(), r.msg);
        EXPECT_EQ(dg_rdw(TIME_OFFSET), 0u);
    }
    // a trip costs an hour each way
    const struct {
        int16_t code, fuel;
        std::vector<std::string> want;
    } trips[] = {{GC_DRIVE_IN, 9, {"setup 30944", "drive to 2", "drive-in"}},
                 {GC_GAS_STATION, 139, {"setup 30944", "drive to 3", "gas station"}}};
    // The whole call list is compared, so the order counts: the car is set up, then driven, then
    // the destination opens. Two hours are charged in all, 1092 ticks.
    for (const auto& t : trips) {
        pools_reset(true);
        money_set(1);
        runnable_car(t.fuel);
        dg_wdw(TIME_OFFSET, 0);
        calls.clear();
        flow_step s = garage_dispatch(t.code);
        EXPECT_EQ(s.value, GARAGE_DRAW);
        EXPECT_EQ(calls, t.want);
        EXPECT_EQ(dg_rdw(TIME_OFFSET), 2u * 546u);
    }
}

// The season ends by the day the garage sees: a trip to the drive-in an
// hour before the summer's last day is over is allowed (day 90); the
// garage it comes home to is past day 90 and ends the game without its
// menu.
TEST_F(Flow, ATripPastTheLastDayEndsTheSeasonAtTheGarageItComesHomeTo) {
    runnable_car(40);
    money_set(100);
    set_time(91 * 6552 - 546, 0, 0);
    dg_ww(GAME_END_FLAGS, 0);
    menu_answer = GC_DRIVE_IN;
    calls.clear();
    ASSERT_EQ(garage_screen(GARAGE_MENU_ONLY), GC_DRIVE_IN);
    EXPECT_EQ(dg_rw(GAME_END_FLAGS), 0) << "day 90 is still summer";
    const flow_step s = garage_dispatch(GC_DRIVE_IN);
    EXPECT_EQ(s.value, GARAGE_DRAW);
    EXPECT_EQ(day_index(), 91);
    calls.clear();
    EXPECT_EQ(garage_screen(s.value), GC_GAME_OVER);
    EXPECT_EQ(dg_rw(GAME_END_FLAGS), END_SEASON);
    for (const std::string& c : calls) EXPECT_NE(c, "menu 10") << "the garage's menu ran after the season";
}

// Going back reopens only the menu, saving redraws the garage, and quitting leaves with the menu's
// own code as the value. A new game goes to the choice with -1, while a cancelled menu passes its
// own negative answer there.
TEST_F(Flow, TheQuitMenuLeavesSavesOrStartsAgain) {
    struct row {
        int16_t answer;
        flow_next next;
        int16_t value;
    };
    runnable_car(40);
    const row rows[] = {{QC_QUIT, NEXT_LEAVE, QC_QUIT},
                        {QC_BACK, NEXT_GARAGE, GARAGE_MENU_ONLY},
                        {QC_BACK_TOO, NEXT_GARAGE, GARAGE_MENU_ONLY},
                        {QC_SAVE, NEXT_GARAGE, GARAGE_DRAW_FILL},
                        {QC_NEW_GAME, NEXT_CHOOSE, -1},
                        {-2, NEXT_CHOOSE, -2}};
    for (const row& r : rows) {
        calls.clear();
        menu_answer = r.answer;
        flow_step s = garage_dispatch(GC_QUIT_MENU);
        EXPECT_EQ(s.next, r.next) << r.answer;
        EXPECT_EQ(s.value, r.value) << r.answer;
        EXPECT_EQ(calls[0], "menu 27");
        // For answers other than saving, the quit menu is both the first and the last call, so no
        // other screen follows it.
        EXPECT_EQ(calls.back(), r.answer == QC_SAVE ? "save" : "menu 27");
    }
    // after saving with only stored cars the garage is drawn again (mode 1)
    uint16_t car = dg_rw(GARAGE_CAR);
    dg_ww(GARAGE_CAR, 0);
    dg_ww(STORED_CARS, car);
    menu_answer = QC_SAVE;
    EXPECT_EQ(garage_dispatch(GC_QUIT_MENU).value, GARAGE_DRAW);
}

// The switch is pressed twice from a known state, which shows that it toggles and does not just
// turn the music off.
TEST_F(Flow, TheMusicSwitchFlipsTheMusic) {
    dg_ww(MUSIC_ON, 1);
    garage_dispatch(GC_MUSIC);
    EXPECT_EQ(dg_rw(MUSIC_ON), 0);
    garage_dispatch(GC_MUSIC);
    EXPECT_EQ(dg_rw(MUSIC_ON), 1);
}

// A player is broke with less than 400 in money and nothing to sell: no garage car, no stored car
// and no spare part. Any one of these keeps him in the game even with 0, and a debt of -50
// compares as a negative amount, not as a huge unsigned one.
TEST_F(Flow, ABrokePlayerEndsTheGameAtTheGarage) {
    struct row {
        bool car, stored, spare;
        int32_t money;
        int16_t broke;
    };
    const row rows[] = {{false, false, false, 399, 1}, {false, false, false, 400, 0},
                        {false, false, false, -50, 1},  {true, false, false, 0, 0},
                        {false, true, false, 0, 0},     {false, false, true, 0, 0}};
    for (const row& r : rows) {
        pools_reset(true);
        money_set(r.money);
        if (r.car) car_new(1, 100, 0);
        if (r.stored) {
            uint16_t c = car_new(1, 100, 0);
            dg_ww(GARAGE_CAR, 0);
            dg_ww(STORED_CARS, c);
        }
        if (r.spare) spare_add(40, 10);
        EXPECT_EQ(broke_check(), r.broke) << r.money;
    }
    // at the garage: the message, the end flags exactly 0x10, no menu
    pools_reset(true);
    money_set(0);
    // Day 0 rules out the end of the season as the reason for the game over, and the cleared flags
    // below let the comparison prove that END_BROKE is the only flag raised.
    set_time(0, 0, 0);
    dg_ww(GAME_END_FLAGS, 0);
    calls.clear();
    EXPECT_EQ(garage_screen(GARAGE_MENU_ONLY), GC_GAME_OVER);
    EXPECT_EQ(dg_rw(GAME_END_FLAGS), END_BROKE);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "msg 6143");
}

TEST_F(Flow, TheGarageWarnsOfTooManyCarsOrPartsAndCountsTheParts) {
    struct row {
        int cars, parts;
        const char* msg;
    };
    const row rows[] = {{16, 0, "msg 3376"}, {1, 131, "msg 3446"}, {1, 135, "msg 3527"}, {15, 130, nullptr}};
    for (const row& r : rows) {
        pools_reset(true);
        money_set(1000);
        set_time(0, 0, 0);
        dg_ww(GAME_END_FLAGS, 0);
        for (int i = 0; i < r.cars; i++) car_alloc();
        for (int i = 0; i < r.parts; i++) part_alloc();
        calls.clear();
        menu_answer = GC_CALENDAR;
        EXPECT_EQ(garage_screen(GARAGE_MENU_ONLY), GC_CALENDAR);
        std::vector<std::string> want;
        if (r.msg) want.push_back(r.msg);
        want.push_back("menu 10");
        EXPECT_EQ(calls, want);
    }
    // the count of parts beyond 130 stands in the message's second line
    char line[64];
    uint16_t second = uint16_t(MSG_POOL_TEXT + MSG_WARN_PARTS);
    while (dg_rb(second) != 0) second++;
    dg_text(uint16_t(second + 1), line, sizeof line);
    EXPECT_STREQ(line, "Sell 5  of them first.");
    message_put_count(MSG_WARN_PARTS, 12);  // over the count written before: no place is left
    dg_text(uint16_t(second + 1), line, sizeof line);
    EXPECT_STREQ(line, "Sell 5  of them first.");
    // the digits and the blank after them only inside the line: a count
    // too long for what is left of it is not written, and one that ends the
    // line keeps the line's end (the next text after it is left alone)
    const struct {
        const char* text;
        int16_t count;
        const char* out;
    } lines[] = {{"Sell 00 of them first.", 12, "Sell 12 of them first."},
                 {"Sell ab of them first.", 12, "Sell ab of them first."},
                 {"Sell 0", 12, "Sell 0"},
                 {"Sell 00", 12, "Sell 12"},
                 {"Sell 00", 1234, "Sell 00"},
                 {"Sell 0", 7, "Sell 7"},
                 {"Sell 0x", 7, "Sell 7 "}};
    for (const auto& l : lines) {
        const size_t len = strlen(l.text);
        for (size_t i = 0; i <= len; i++) dg_wb(uint16_t(second + 1 + i), uint8_t(l.text[i]));
        mem_write(DGROUP_SEG, uint16_t(second + 2 + len), "NEXT", 5);
        message_put_count(MSG_WARN_PARTS, l.count);
        dg_text(uint16_t(second + 1), line, sizeof line);
        EXPECT_STREQ(line, l.out) << l.text << " " << l.count;
        dg_text(uint16_t(second + 2 + len), line, sizeof line);
        EXPECT_STREQ(line, "NEXT") << l.text << " " << l.count;
    }
}

TEST_F(Flow, WithoutAGarageCarItsHotspotsAreSwitchedOff) {
    // the garage's records: codes 1..18 in records 116..133, all buttons
    for (int i = 0; i < GARAGE_HOT_COUNT; i++) {
        uint16_t rec = ui_record(uint16_t(GARAGE_HOT_FIRST + i));
        // Kind 10 is written to all the records first, so every change to UI_KIND_SKIPPED
        // afterwards comes from garage_screen.
        dg_ww(rec, 10);
        dg_ww(uint16_t(rec + R_CODE), uint16_t(i + 1));
    }
    // four codes that are there and one that names record 120 by number,
    // and one far outside the table that must not be written
    const uint16_t codes[5] = {7, 8, 9, 120, 30000};
    for (int k = 0; k < 5; k++) dg_ww(uint16_t(NO_CAR_CODES + 2 * k), codes[k]);
    pools_reset(true);
    money_set(1000);
    set_time(0, 0, 0);
    dg_ww(GAME_END_FLAGS, 0);
    // The record's address is worked out and its word read before the visit, so that the
    // comparison at the end can show whether code 30000 caused a write there.
    const uint16_t far_rec = ui_record(30000);
    const uint16_t before = dg_rw(far_rec);
    garage_screen(GARAGE_MENU_ONLY);
    for (int i = 0; i < GARAGE_HOT_COUNT; i++) {
        const int16_t index = int16_t(GARAGE_HOT_FIRST + i);
        // An entry of the list can match in two ways: by the code in a record or by the record's
        // own number. Codes 7, 8 and 9 stand in records 122 to 124, and 120 is a record number
        // whose code is 5, so four records are switched off in total.
        const bool off = i + 1 == 7 || i + 1 == 8 || i + 1 == 9 || index == 120;
        EXPECT_EQ(dg_rw(ui_record(uint16_t(index))), off ? UI_KIND_SKIPPED : 10) << index;
    }
    EXPECT_EQ(dg_rw(far_rec), before);
}

TEST_F(Flow, AnEmptyGarageTakesTheFirstStoredCar) {
    uint16_t a = car_new(1, 100, 0), b = car_new(2, 100, 0);
    // a in the garage, b stored; move a to the stored list behind b
    dg_ww(GARAGE_CAR, 0);
    // The stored list is linked through the cars themselves: b is the head and points to a. Taking
    // b out must therefore make a the new head, as checked below.
    dg_ww(uint16_t(b + CAR_LINK), a);
    dg_ww(STORED_CARS, b);
    set_time(0, 0, 0);
    dg_ww(GAME_END_FLAGS, 0);
    // Static, since the drawing lambda captures nothing. It records how the car appears: driving
    // in when it was just taken from storage, standing when it was already there.
    static std::vector<int16_t> anims;
    anims.clear();
    flow_ui.garage_car_draw = [](uint16_t, int16_t anim) { anims.push_back(anim); };
    menu_answer = GC_CALENDAR;
    garage_screen(GARAGE_DRAW_FILL);
    EXPECT_EQ(dg_rw(GARAGE_CAR), b);
    EXPECT_EQ(dg_rw(STORED_CARS), a);
    EXPECT_EQ(anims, std::vector<int16_t>{ANIM_DRIVES_IN});
    EXPECT_TRUE(test::chains_intact());
    // the model's name is the garage's title
    char title[32];
    dg_text(GARAGE_TITLE, title, sizeof title);
    EXPECT_STREQ(title, demo::DEMO_MODELS[2].name);
    // with a car there it stands
    garage_screen(GARAGE_DRAW_FILL);
    EXPECT_EQ(anims.back(), ANIM_STANDS);
}

// A swap from the player's cars: the car leaving drives out under the
// emptied title, the garage's frame is drawn (dialog 10 pushed and popped)
// and the other car drives in; the car already in the garage is told so
// and the menu comes back over the screen as it is.
TEST_F(Flow, ACarSwapDrivesOneOutDrawsTheFrameAndTheOtherIn) {
    const uint16_t leaving = car_new(1, 100, 0), arriving = car_new(2, 100, 0);
    set_time(0, 0, 0);
    dg_ww(GAME_END_FLAGS, 0);
    flow_ui.garage_car_leave = [](uint16_t car) { rec("leave " + std::to_string(car)); };
    flow_ui.ui_push = [](int16_t d) { rec("push " + std::to_string(d)); };
    flow_ui.ui_pop = [](int16_t redraw) { rec("pop " + std::to_string(redraw)); };
    flow_ui.garage_car_draw = [](uint16_t car, int16_t anim) {
        rec("draw " + std::to_string(car) + " " + std::to_string(anim));
    };
    menu_answer = GC_CALENDAR;
    const struct {
        uint16_t leaving, arriving;
        std::vector<std::string> calls;
    } swaps[] = {
        {leaving, arriving,
         {"leave " + std::to_string(leaving), "push 10", "pop 0", "draw " + std::to_string(arriving) + " 4",
          "menu 10"}},
        {0, arriving, {"draw " + std::to_string(arriving) + " 4", "menu 10"}},
        {arriving, 0, {"msg 6247", "menu 10"}},
    };
    for (const auto& w : swaps) {
        dg_ww(SWAP_LEAVING, w.leaving);
        dg_ww(SWAP_ARRIVING, w.arriving);
        dg_ww(GARAGE_CAR, arriving);
        calls.clear();
        EXPECT_EQ(garage_screen(GARAGE_SWAP), GC_CALENDAR);
        EXPECT_EQ(calls, w.calls);
    }
}

TEST_F(Flow, AGarageDrawnAfreshForgetsAMessageLeftToStay) {
    // the classifieds leave their "bought" note to stay; a garage drawn
    // over it must not keep a click waiting to dismiss it, while a menu
    // shown over what is on screen leaves the note and its flag alone
    const struct {
        int16_t mode;
        uint16_t showing_after;
    } rows[] = {{GARAGE_DRAW, 0}, {GARAGE_DRAW_FILL, 0}, {GARAGE_MENU_ONLY, 1}};
    for (const auto& r : rows) {
        pools_reset(true);
        car_new(1, 100, 0);
        set_time(0, 0, 0);
        dg_ww(GAME_END_FLAGS, 0);
        flow_ui.garage_car_draw = [](uint16_t, int16_t) {};
        menu_answer = GC_CALENDAR;
        dg_ww(MSG_SHOWING, 1);
        EXPECT_EQ(garage_screen(r.mode), GC_CALENDAR) << r.mode;
        EXPECT_EQ(dg_rw(MSG_SHOWING), r.showing_after) << r.mode;
    }
}

// --- the demonstration ---------------------------------------------------------------------

constexpr uint16_t SCRIPT_AT = 0x3600;  // a free stretch of the message pool for the fixture's scripts

// Points the screen type's entry in the list, one word per type, at the shared stretch and writes
// the script there. A later script overwrites an earlier one, so only one can be in use at a time.
// No end mark is added; the caller supplies it.
void put_script(int16_t type, const std::vector<uint8_t>& bytes) {
    dg_ww(uint16_t(REMAP_LISTS + 2 * type), SCRIPT_AT);
    for (size_t i = 0; i < bytes.size(); i++) dg_wb(uint16_t(SCRIPT_AT + i), bytes[i]);
}

// A script is a row of pairs, a key byte and a code byte. A zero in the key's place ends it before
// that pair, while a zero code ends it after the pair, which still counts: 1C 5 39 0 48 7 0 has
// two pairs, and the last one is not reached.
TEST_F(Flow, DemoScriptsCountTheirPairsAndPicksBeyondThemAreKeys) {
    struct row {
        std::vector<uint8_t> script;
        int16_t pairs;
    };
    // a code byte of 0 ends the script as well
    const row rows[] = {{{0}, 0}, {{0x1C, 0}, 1}, {{0x1C, 5, 0}, 1}, {{0x1C, 5, 0x39, 7, 0}, 2},
                        {{0x1C, 5, 0x39, 0, 0x48, 7, 0}, 2}};
    for (const row& r : rows) {
        put_script(9, r.script);
        EXPECT_EQ(demo_script_pairs(9), r.pairs);
    }
    // a script without an end is read as its first pairs only
    std::vector<uint8_t> endless(100, 0x22);
    put_script(9, endless);
    EXPECT_EQ(demo_script_pairs(9), DEMO_SCRIPT_MAX_PAIRS);

    const struct {
        int16_t a, c;
        uint8_t key;
    } picks[] = {{-1, 3, SC_PAD5}, {0, 3, 0}, {2, 3, 0}, {3, 3, SC_ENTER}, {4, 3, SC_SPACE},
                 {5, 3, SC_UP}, {6, 3, SC_DOWN}, {7, 3, SC_LEFT}, {8, 3, SC_RIGHT}, {9, 3, SC_PAD5},
                 {0, 0, SC_ENTER}};
    // A pick below the number of pairs gives 0, meaning the script's own entry is used. Beyond
    // them come Enter, Space and the four arrows in turn: with 3 pairs, pick 3 is Enter, 4 is
    // Space and 8 is Right. Negative picks and those past the arrows give keypad 5.
    for (const auto& p : picks) EXPECT_EQ(demo_key_pick(p.a, p.c), p.key) << p.a << " " << p.c;
}

// Dialog 27's root at record 200, and the record `after` it answering code
// over (x0, y0)-(x1, y1): where the demonstration's pointer is to go.
void demo_hotspot(uint16_t after, int16_t code, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    constexpr uint16_t root = 200;
    dg_ww(uint16_t(UI_ROOTS + 2 * 27), root);
    const uint16_t rec = ui_record(uint16_t(root + after));
    const int16_t v[5] = {code, x0, y0, x1, y1};
    const uint16_t at[5] = {R_CODE, R_X0, R_Y0, R_X1, R_Y1};
    for (int i = 0; i < 5; i++) dg_ww(uint16_t(rec + at[i]), uint16_t(v[i]));
}

TEST_F(Flow, ADemoStepGlidesToTheEntrysHotspotPressesItsKeyAndReleasesIt) {
    // screen type 27 always takes entry 5; its hotspot (code 56 = 6 + 50)
    // is the third record after dialog 27's root
    std::vector<uint8_t> script;
    for (int k = 0; k < 6; k++) {
        script.push_back(uint8_t(0x10 + k));
        script.push_back(uint8_t(k + 1));
    }
    script.push_back(0);
    put_script(27, script);
    demo_hotspot(3, 56, 100, 40, 140, 60);
    dg_ww(SCREEN_KEYS, 27);
    dg_ww(DEMO_RUNNING, 1);
    dg_ww(CURSOR_X, 10);
    dg_ww(CURSOR_Y, 10);
    dg_wb(KEY_CODE, 0);

    demo_step();  // chooses, and the pointer has to glide first
    EXPECT_EQ(dg_rsw(DEMO_PICK), 5);
    EXPECT_EQ(dg_rb(DEMO_KEY_BYTE), 0x15);
    EXPECT_EQ(dg_rsw(CURSOR_GOAL_X), 120);
    EXPECT_EQ(dg_rsw(CURSOR_GOAL_Y), 50);
    EXPECT_EQ(dg_rb(DEMO_MOVING), 1);
    EXPECT_EQ(dg_rb(DEMO_FAST), 0);

    demo_step();  // still on its way
    EXPECT_EQ(dg_rb(DEMO_MOVING), 1);

    dg_ww(CURSOR_X, 120);
    dg_ww(CURSOR_Y, 50);
    demo_step();  // there: the key is pressed through the keyboard's classes
    EXPECT_EQ(dg_rb(DEMO_MOVING), 0);
    EXPECT_EQ(dg_rb(DEMO_FAST), 1);
    EXPECT_EQ(dg_rsw(DEMO_LAST_TYPE), 27);
    EXPECT_EQ(dg_rb(KEY_CODE), dg_rb(uint16_t(KBD_MAP + 0x15)));

    demo_step();  // and released at the next call
    EXPECT_EQ(dg_rb(DEMO_FAST), 0);
    EXPECT_EQ(dg_rb(DEMO_KEY_BYTE), 0x95);
}

TEST_F(Flow, ADemoStepFindsTheHotspotOfAMenuClassEntry) {
    // a script's second byte is a key class; from 0x80 on it is a menu
    // class, signed: 0xDF stands for code -33 + 50 = 17, 0xB4 for -26,
    // 0x14 for 70. Screen type 27 takes entry 5 (here each case's entry).
    // The goal is the middle of the record, halved towards zero: a record
    // lying off the screen's left and top edge (a damaged dialog) puts it
    // at (-3, -1), not (-4, -2).
    const struct {
        uint8_t cls;
        int16_t code;
        int16_t x0, y0, x1, y1, gx, gy;
    } cases[] = {{0xDF, 17, 200, 100, 240, 120, 220, 110},
                 {0xB4, -26, 200, 100, 240, 120, 220, 110},
                 {0x14, 70, 200, 100, 240, 120, 220, 110},
                 {0x14, 70, -7, -3, 0, 0, -3, -1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> script;
        for (int k = 0; k < 6; k++) {
            script.push_back(uint8_t(0x10 + k));
            script.push_back(k == 5 ? c.cls : uint8_t(0x01));
        }
        script.push_back(0);
        put_script(27, script);
        demo_hotspot(7, c.code, c.x0, c.y0, c.x1, c.y1);
        dg_ww(SCREEN_KEYS, 27);
        dg_ww(DEMO_RUNNING, 1);
        dg_ww(CURSOR_X, 10);
        dg_ww(CURSOR_Y, 10);
        dg_ww(CURSOR_GOAL_X, 0);
        dg_ww(CURSOR_GOAL_Y, 0);
        dg_wb(DEMO_MOVING, 0);
        dg_wb(DEMO_FAST, 0);
        demo_step();
        EXPECT_EQ(dg_rsw(CURSOR_GOAL_X), c.gx) << int(c.cls);
        EXPECT_EQ(dg_rsw(CURSOR_GOAL_Y), c.gy) << int(c.cls);
        EXPECT_EQ(dg_rb(DEMO_MOVING), 1) << int(c.cls);
    }
}

TEST_F(Flow, TheDemoGarageWalksItsEntriesAndWithoutACarAsksForTheName) {
    std::vector<uint8_t> script = {0x30, 1, 0x31, 2, 0x32, 3, 0};
    put_script(10, script);
    dg_ww(UI_ROOTS + 2 * 10, 115);
    dg_ww(SCREEN_KEYS, 10);
    dg_ww(DEMO_RUNNING, 1);
    dg_ww(DEMO_LAST_TYPE, 0);
    dg_ww(DEMO_COUNTER, 0);
    dg_ww(CURSOR_GOAL_X, 0);
    dg_ww(CURSOR_GOAL_Y, 0);
    // successive first visits walk the entries from the last one down
    std::vector<int16_t> picks;
    for (int visit = 0; visit < 4; visit++) {
        // A last type other than the garage's makes the step count as a first visit. The two flags
        // below are cleared as well, or the step would release the earlier key or go on with a
        // glide instead of choosing anew.
        dg_ww(DEMO_LAST_TYPE, 0);
        dg_wb(DEMO_FAST, 0);
        dg_wb(DEMO_MOVING, 0);
        demo_step();
        picks.push_back(dg_rsw(DEMO_PICK));
        // without a car the name dialog's key is pressed
        EXPECT_EQ(dg_rb(DEMO_KEY_BYTE), SC_N);
        EXPECT_EQ(dg_rb(DEMO_FAST), 1);
    }
    // With three pairs the walk goes 2, 1, 0 and then starts again at 2. The picks advance even
    // though the missing car replaces the key that is pressed.
    EXPECT_EQ(picks, (std::vector<int16_t>{2, 1, 0, 2}));
}

TEST_F(Flow, TheDemoGivesAFreePartOnTheScreenThatNeedsOne) {
    // The script has one pair with code 0, so it ends right after it.
    put_script(7, {0x1C, 0, 0});
    dg_ww(SCREEN_KEYS, 7);
    dg_ww(DEMO_RUNNING, 1);
    dg_ww(FREE_PART_PRICE, 77);
    dg_ww(CURSOR_GOAL_X, 0);
    dg_ww(CURSOR_GOAL_Y, 0);
    demo_step();
    const uint16_t part = dg_rw(SPARE_PARTS);
    // The test stops here if no part was made, since the reads below would otherwise take address
    // 0 for a part record.
    ASSERT_NE(part, 0);
    EXPECT_EQ(dg_rsw(uint16_t(part + PART_CATALOGUE_NO)), FREE_PART);
    // The new part's value is taken from FREE_PART_PRICE in memory, so the 77 written above must
    // come back.
    EXPECT_EQ(dg_rsw(uint16_t(part + PART_VALUE)), 77);
    EXPECT_TRUE(test::chains_intact());
}

// The picks of the screen types with rules of their own: each case's
// first random number below `bound` (peeked), the entry or key it makes,
// judged against c (a pick of c or more is a key), and the counter after.
void seed_rnd(uint16_t a, uint16_t b, uint16_t c) {
    const uint16_t v[3] = {a, b, c};
    for (int i = 0; i < 3; i++) dg_ww(uint16_t(0x6C62 + 2 * i), v[i]);
}
int16_t peek_below(int16_t n) {
    uint16_t seeds[3];
    for (int i = 0; i < 3; i++) seeds[i] = dg_rw(uint16_t(0x6C62 + 2 * i));
    const int16_t r = rnd(n);
    for (int i = 0; i < 3; i++) dg_ww(uint16_t(0x6C62 + 2 * i), seeds[i]);
    return r;
}
TEST_F(Flow, EachScreenTypesRuleMakesItsPick) {
    struct rule {
        const char* what;
        int16_t type, pairs, last, counter;
        bool car;
        int16_t bound;             // the first draw's bound, 0 for none
        int16_t (*pick)(int16_t);  // the pick from that draw
        int16_t c, counter_after;
    };
    const rule rules[] = {
        {"37: below n + 1", 37, 4, 0, 0, true, 5, [](int16_t r) { return r; }, 4, 0},
        {"8: below n + 4", 8, 3, 0, 0, true, 7, [](int16_t r) { return r; }, 3, 0},
        {"11 after 11: entry 10", 11, 14, 11, 0, true, 13, [](int16_t) { return int16_t(10); }, 12, 0},
        {"11: below n - 1", 11, 14, 0, 0, true, 13, [](int16_t r) { return r; }, 12, 0},
        {"21 after 28: entry 11", 21, 14, 28, 0, true, 14, [](int16_t) { return int16_t(11); }, 14, 0},
        {"21: low picks become 9", 21, 14, 0, 0, true, 14,
         [](int16_t r) { return r < 9 || r == 12 ? int16_t(9) : r; }, 14, 0},
        {"9 without a car: below n - 1", 9, 5, 0, 0, false, 4, [](int16_t r) { return r; }, 4, 0},
        {"9 with a car: below n", 9, 5, 0, 0, true, 5, [](int16_t r) { return r; }, 5, 0},
        {"22: below n - 2", 22, 6, 0, 0, true, 4, [](int16_t r) { return r; }, 4, 0},
        {"23: never entry 0", 23, 5, 0, 9, true, 5, [](int16_t r) { return r == 0 ? int16_t(1) : r; }, 5, 4},
        {"4 with the counter above 10: the last", 4, 6, 0, 11, true, 6, [](int16_t) { return int16_t(5); }, 6, 11},
        {"4: entry 0", 4, 6, 0, 3, true, 6, [](int16_t) { return int16_t(0); }, 6, 3},
    };
    for (const rule& r : rules) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> script;
        for (int k = 0; k < r.pairs; k++) {
            script.push_back(uint8_t(0x10 + k));
            script.push_back(uint8_t(k + 1));
        }
        script.push_back(0);
        put_script(r.type, script);
        dg_ww(SCREEN_KEYS, uint16_t(r.type));
        dg_ww(DEMO_RUNNING, 1);
        dg_ww(DEMO_LAST_TYPE, uint16_t(r.last));
        dg_ww(DEMO_COUNTER, uint16_t(r.counter));
        dg_ww(AUTO_UPSHIFTS, 0);
        dg_wb(DEMO_MOVING, 0);
        dg_wb(DEMO_FAST, 0);
        if (r.car) {
            if (dg_rw(GARAGE_CAR) == 0) car_new(1, 100, 0);
        } else {
            dg_ww(GARAGE_CAR, 0);
        }
        // rule 21's twelfth entry: a seed whose draw is 12
        if (r.type == 21 && r.last == 0)
            for (uint16_t k = 1; peek_below(r.bound) != 12; k++) seed_rnd(k, 5, 9);
        const int16_t want = r.pick(r.bound ? peek_below(r.bound) : 0);
        demo_step();
        EXPECT_EQ(dg_rsw(DEMO_PICK), want);
        if (want >= r.c) {
            EXPECT_EQ(dg_rb(DEMO_KEY_BYTE) & 0x7F, demo_key_pick(want, r.c));
        }
        EXPECT_EQ(dg_rsw(DEMO_COUNTER), r.counter_after);
    }
    // 9 without a car never picks the script's last entry (the car's)
    put_script(9, {0x10, 1, 0x11, 2, 0x12, 3, 0});
    dg_ww(GARAGE_CAR, 0);
    dg_ww(SCREEN_KEYS, 9);
    int16_t highest = -1;
    for (uint16_t k = 1; k <= 40; k++) {
        seed_rnd(k, 3, 7);
        dg_wb(DEMO_MOVING, 0);
        dg_wb(DEMO_FAST, 0);
        demo_step();
        highest = std::max(highest, dg_rsw(DEMO_PICK));
    }
    EXPECT_EQ(highest, 1);
    // 20 follows its sequence, 2 starting it again
    put_script(20, {0x10, 1, 0x11, 2, 0x12, 3, 0x13, 4, 0});
    const int16_t seq[] = {3, 1, 2};
    for (int i = 0; i < 3; i++) dg_ww(uint16_t(DEMO_SEQ + 2 * i), uint16_t(seq[i]));
    dg_ww(DEMO_SEQ_INDEX, 0);
    dg_ww(SCREEN_KEYS, 20);
    for (int16_t want : {3, 1, 2, 3}) {
        dg_wb(DEMO_MOVING, 0);
        dg_wb(DEMO_FAST, 0);
        demo_step();
        EXPECT_EQ(dg_rsw(DEMO_PICK), want);
    }
}

// The type is used as an index into the list of scripts, so 500 has to be turned away before the
// lookup. The key byte stays at 0 and no press is marked.
TEST_F(Flow, TheDemoIgnoresAScreenTypeOutsideItsList) {
    dg_ww(SCREEN_KEYS, 500);
    dg_ww(DEMO_RUNNING, 1);
    dg_wb(DEMO_KEY_BYTE, 0);
    demo_step();
    EXPECT_EQ(dg_rb(DEMO_KEY_BYTE), 0);
    EXPECT_EQ(dg_rb(DEMO_FAST), 0);
}

}  // namespace
