// The end of a game: the hall of fame's ranking, the score and its place on
// the board, and the hall of fame and game-over screens as golden frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/host.h"
#include "host/mem.h"
#include "modules/flow_end.h"
#include "modules/flow_main.h"
#include "modules/flow_util.h"
#include "modules/ui_menu.h"
#include "modules/flow_save.h"
#include "modules/race_bob.h"
#include "modules/garage_draw.h"
#include "modules/ui_msg.h"
#include "platform/screen.h"
#include "modules/garage_data.h"
#include "pic_support.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/timer.h"

namespace {

// Zeroing the whole record first gives both texts their terminator and clears a longer text left
// by an earlier case. HALL_COUNT is not touched, so the caller sets it.
void put_entry(int i, const char* name, const char* score) {
    const uint16_t at = uint16_t(HALL_ENTRIES + HALL_ENTRY * i);
    mem_fill(DGROUP_SEG, at, 0, HALL_ENTRY);
    mem_write(DGROUP_SEG, at, name, strlen(name));
    mem_write(DGROUP_SEG, uint16_t(at + HALL_SCORE_FIELD), score, strlen(score));
}

std::string text_at(uint16_t at) {
    char buf[32];
    dg_text(at, buf, sizeof buf);
    return buf;
}

// The count is read signed and capped at HALL_MAX: a count word of 200 reads ten entries, and a
// negative one reads none.
std::vector<std::string> scores() {
    std::vector<std::string> v;
    for (int i = 0; i < dg_rsw(HALL_COUNT) && i < HALL_MAX; i++)
        v.push_back(text_at(uint16_t(HALL_ENTRIES + HALL_ENTRY * i + HALL_SCORE_FIELD)));
    return v;
}

// The field is zeroed first because only the letters are written. There is no length check, so the
// name must be shorter than PLAYER_NAME_BYTES.
void set_player(const char* name) {
    mem_fill(DGROUP_SEG, PLAYER_NAME, 0, PLAYER_NAME_BYTES);
    mem_write(DGROUP_SEG, PLAYER_NAME, name, strlen(name));
}

struct HallRanking : ::testing::Test {
    test::pic_machine m;
    void SetUp() override { end_ui_defaults(); }
};

// Lower scores stand higher on the board. With 50, 100 and 200 there, a new 100 goes behind the
// equal one at place 2. On a full board the last entry drops off, or the newcomer gets -1 and
// nothing changes.
TEST_F(HallRanking, TheNewScoreGoesAfterEveryScoreNoHigher) {
    const struct {
        std::vector<std::string> before;
        int16_t count_word;  // as the hall says it (clamped to ten)
        int16_t score, place;
        std::vector<std::string> after;
    } cases[] = {
        {{}, 0, 100, 0, {"100"}},
        {{"50", "100", "200"}, 3, 100, 2, {"50", "100", "100", "200"}},
        {{"50", "100", "200"}, 3, 10, 0, {"10", "50", "100", "200"}},
        {{"50", "100", "200"}, 3, 300, 3, {"50", "100", "200", "300"}},
        {{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}, 10, 5, 0,
         {"5", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
        {{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}, 10, 55, 5,
         {"10", "20", "30", "40", "50", "55", "60", "70", "80", "90"}},
        {{"10", "20", "30", "40", "50", "60", "70", "80", "90", "500"}, 10, 500, -1,
         {"10", "20", "30", "40", "50", "60", "70", "80", "90", "500"}},
        {{"10", "20", "30", "40", "50", "60", "70", "80", "90", "500"}, 10, 900, -1,
         {"10", "20", "30", "40", "50", "60", "70", "80", "90", "500"}},
        // a damaged count from the file: ten places at most
        {{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}, 200, 95, 9,
         {"10", "20", "30", "40", "50", "60", "70", "80", "90", "95"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        for (size_t i = 0; i < c.before.size(); i++)
            put_entry(int(i), ("Racer " + std::to_string(i)).c_str(), c.before[i].c_str());
        // hall_rank takes no arguments, so the count, the score and the player's name must all be
        // in memory before the call.
        dg_ww(HALL_COUNT, uint16_t(c.count_word));
        dg_ww(HALL_SCORE, uint16_t(c.score));
        set_player("Newcomer");
        EXPECT_EQ(hall_rank(), c.place);
        EXPECT_EQ(scores(), c.after);
        if (c.place >= 0) {
            const uint16_t e = uint16_t(HALL_ENTRIES + HALL_ENTRY * c.place);
            EXPECT_EQ(text_at(e), "Newcomer");
            // Entries ahead of the new one keep their places, so a newcomer at place 2 still
            // follows "Racer 1".
            if (c.place > 0) {
                EXPECT_EQ(text_at(uint16_t(e - HALL_ENTRY)), "Racer " + std::to_string(c.place - 1));
            }
        }
    }
}

TEST_F(HallRanking, ScoresAreRightAlignedAndCountGameHours) {
    const struct {
        int16_t score, x;
    } xs[] = {{7, 179}, {42, 173}, {999, 167}, {4200, 161}, {0, 161}, {-5, 185}};  // -5: the 16-bit product wraps at -50000
    // Each digit moves the start 6 pixels left of 185: 42 has two digits, so 185 - 12 = 173. Zero
    // gets the four-digit position, 161.
    for (const auto& c : xs) EXPECT_EQ(hall_score_x(c.score), c.x) << c.score;

    // three days, five hours and a bit played: 24 x 3 + 5 + 12
    dg_wdw(GAME_START_TICKS, 1000);
    // Clock plus offset less start is 22486 ticks: three days of 6552, five hours of 546, and 100
    // ticks too few for another hour.
    dg_wdw(CLOCK_TICKS, 1000 + 3 * 6552 + 5 * 546 + 100 - 2000);
    dg_wdw(TIME_OFFSET, 2000);
    EXPECT_EQ(hall_score_now(), 89);
    // long after the season the clock stops at day 91, 0:00
    dg_wdw(CLOCK_TICKS, 1000 + 200 * 6552);
    EXPECT_EQ(hall_score_now(), 24 * 91 + 12);
}

// --- the screens ------------------------------------------------------------------------

struct EndScreens : ::testing::Test {
    // The hall is written to disk during a test, so each test gets its own folder.
    test::temp_dir dir;
    void SetUp() override {
        test::graphics_start();
        host_set_game_dir(dir.path.c_str());
        end_ui_defaults();
        put_entry(0, "Dusty Vance", "98");
        put_entry(1, "Maggie Kerr", "410");
        put_entry(2, "Ozzie", "2150");
        dg_ww(HALL_COUNT, 3);
    }
    // Tests replace calls in end_ui, and the defaults must be back before another test runs.
    void TearDown() override {
        end_ui_defaults();
        test::graphics_stop();
    }
};

// Follows the far pointer in VIEW_PAGE to the bitmap, and from there the one at BM_DATA to the
// pixels.
std::vector<uint32_t> shown_frame() {
    const uint32_t view = dg_rfar(VIEW_PAGE);
    return test::page_frame(far_rw(far_add(view, BM_DATA)));
}

// Kept outside the tests because a lambda without captures cannot reach a test's locals. Each test
// clears it first, so a frame in it proves that the callback ran.
std::vector<uint32_t> captured;

TEST_F(EndScreens, BeatingTheKingEntersAndEditsTheName) {
    set_player("Rusty Dee");
    dg_wdw(GAME_START_TICKS, 0);
    dg_wdw(TIME_OFFSET, 0);
    // 24 x 20 + 3 + 12 = 495, which falls between 410 and 2150. The new entry is therefore at
    // place 2, the row whose y the callback expects.
    dg_wdw(CLOCK_TICKS, 20 * 6552 + 3 * 546);  // day 20, 3 o'clock: 495 hours
    captured.clear();
    end_ui.text_input = [](int16_t x, int16_t y, uint16_t buffer, int16_t max_chars) {
        EXPECT_EQ(x, HALL_NAME_X);
        EXPECT_EQ(y, dg_rsw(uint16_t(HALL_ROW_Y + 2 * 2)));
        EXPECT_EQ(max_chars, 15);
        EXPECT_EQ(text_at(buffer), "Rusty Dee");
        captured = shown_frame();
        // The seventh byte is the terminator. Without it the old letters would show through as "R.
        // DeeDee".
        mem_write(DGROUP_SEG, buffer, "R. Dee\0", 7);
    };
    hall_of_fame_screen(true);
    ASSERT_FALSE(captured.empty());
    EXPECT_GOLDEN("hall_of_fame_entered", captured.data(), 320, 200);
    EXPECT_EQ(scores(), (std::vector<std::string>{"98", "410", "495", "2150"}));
    // written at once: the file reads back with the edited name
    mem_fill(DGROUP_SEG, HALL_ENTRIES, 0, HALL_BYTES);
    // The entries were just wiped from memory, so the edited name can only come from the file.
    hall_load();
    EXPECT_EQ(dg_rw(HALL_COUNT), 4);
    EXPECT_EQ(text_at(uint16_t(HALL_ENTRIES + 2 * HALL_ENTRY)), "R. Dee");
}

TEST_F(EndScreens, TheGameOverMenu) {
    captured.clear();
    // the menu's own dialog drawn in the frame the game put up
    end_ui.ui_menu = [](int16_t dialog) -> int16_t {
        EXPECT_EQ(dialog, DLG_GAME_OVER);
        ui_push(dialog);
        captured = shown_frame();
        ui_pop(1);
        return GAME_OVER_QUIT;
    };
    EXPECT_EQ(game_over_menu(), GAME_OVER_QUIT);
    ASSERT_FALSE(captured.empty());
    EXPECT_GOLDEN("game_over_menu", captured.data(), 320, 200);
}

// --- the end of a game, as the main loop reaches it ---------------------------------------

struct end_log {
    std::vector<std::string> events;
    uint32_t menu_at = 0;  // the tick count when the menu came
} L;

// The hall of fame and the menu behind the main loop's call places: the
// player's name confirmed as it stands, the menu answered with "new game".
void log_end_calls() {
    L = {};
    flow_calls_defaults();
    end_ui.text_input = [](int16_t, int16_t y, uint16_t, int16_t) {
        int row = -1;
        for (int i = 0; i < HALL_MAX; i++)
            if (dg_rsw(uint16_t(HALL_ROW_Y + 2 * i)) == y) row = i;
        L.events.push_back("name in place " + std::to_string(row));
    };
    end_ui.ui_menu = [](int16_t dialog) -> int16_t {
        L.events.push_back("menu " + std::to_string(dialog));
        L.menu_at = dg_rdw(TICK_COUNT);
        return -1;
    };
}

std::vector<std::string> numbered(std::initializer_list<int> v) {
    std::vector<std::string> out;
    for (int n : v) out.push_back(std::to_string(n));
    return out;
}

TEST_F(EndScreens, AGameEndsInTheHallOfFameThenTheGameOverMenu) {
    const struct {
        const char* what;
        uint16_t flags;
        std::vector<std::string> before;
        int place;  // -1: not entered
        std::vector<std::string> after;
    } cases[] = {
        {"the king beaten", END_KING, numbered({98, 410, 2150}), 2, numbered({98, 410, 495, 2150})},
        {"the king beaten as fast as another", END_KING, numbered({98, 495, 2150}), 2,
         numbered({98, 495, 495, 2150})},
        {"the king beaten, then jailed", END_KING | END_JAIL, numbered({600}), 0, numbered({495, 600})},
        {"the king beaten into a full hall: the slowest is dropped", END_KING,
         numbered({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}), 4,
         numbered({100, 200, 300, 400, 495, 500, 600, 700, 800, 900})},
        {"the king beaten, a full hall of faster players", END_KING,
         numbered({10, 20, 30, 40, 50, 60, 70, 80, 90, 495}), -1,
         numbered({10, 20, 30, 40, 50, 60, 70, 80, 90, 495})},
        {"jailed", END_JAIL, numbered({98, 410, 2150}), -1, numbered({98, 410, 2150})},
        {"broke", END_BROKE, numbered({98, 410, 2150}), -1, numbered({98, 410, 2150})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) std::filesystem::remove(e.path());
        for (size_t i = 0; i < c.before.size(); i++)
            put_entry(int(i), ("Racer " + std::to_string(i)).c_str(), c.before[i].c_str());
        dg_ww(HALL_COUNT, uint16_t(c.before.size()));
        set_player("Rusty Dee");
        dg_wdw(GAME_START_TICKS, 0);
        dg_wdw(TIME_OFFSET, 0);
        dg_wdw(CLOCK_TICKS, 20 * 6552 + 3 * 546);  // day 20, 3 o'clock: 495 hours
        dg_ww(GAME_END_FLAGS, c.flags);
        log_end_calls();
        const uint32_t start = dg_rdw(TICK_COUNT);

        EXPECT_EQ(game_over(), -1);
        EXPECT_EQ(dg_rw(GAME_END_FLAGS), 0);
        EXPECT_EQ(scores(), c.after);
        if (c.place >= 0) {
            EXPECT_EQ(L.events, (std::vector<std::string>{"name in place " + std::to_string(c.place), "menu 41"}));
            EXPECT_EQ(text_at(uint16_t(HALL_ENTRIES + HALL_ENTRY * c.place)), "Rusty Dee");
            // the file holds the new hall
            mem_fill(DGROUP_SEG, HALL_ENTRIES, 0, HALL_BYTES);
            hall_load();
            EXPECT_EQ(scores(), c.after);
        } else {
            // the hall shown for its 700 ticks, unchanged and not written
            EXPECT_EQ(L.events, std::vector<std::string>{"menu 41"});
            EXPECT_GE(L.menu_at - start, uint32_t(HALL_WAIT_TICKS));
            EXPECT_TRUE(std::filesystem::is_empty(dir.path));
        }
    }
    flow_calls_defaults();
}

}  // namespace

// --- the king's ending --------------------------------------------------------------------

namespace {

struct KingEnding : ::testing::Test {
    static inline std::vector<std::vector<uint32_t>> keys;
    static inline std::vector<int16_t> key_order;
    static inline std::vector<uint32_t> message_frame;
    static inline std::vector<int16_t> messages;
    static void start(void (*patch)() = nullptr) {
        test::graphics_start(patch);
        end_ui_defaults();
        keys.clear();
        key_order.clear();
        message_frame.clear();
        messages.clear();
        ending_observer = [](int16_t k) {
            key_order.push_back(k);
            keys.push_back(shown_frame());
        };
        // the message as it stands on the screen, then erased
        end_ui.msg_box = [](int16_t m) {
            messages.push_back(m);
            msg_draw(m);
            message_frame = shown_frame();
            msg_erase();
        };
        // the start parked the garage in video memory, which the test start
        // cleared: forgotten, it is read from its archive again
        pic_free(GARAGE_PIC);
        // the last screen of the race the ending starts over
        dg_ww(LOCATION, 2);
        screen_fill_rect(0, 0, 320, 200, 8);
        drv_copy_page(draw_page(), view_page());
    }
    void TearDown() override {
        ending_observer = nullptr;
        end_ui_defaults();
        test::graphics_stop();
    }
};

// A sheet of 320-wide bands of frames: rows [y, y + h) of each.
std::vector<uint32_t> bands(const std::vector<std::vector<uint32_t>>& frames, int y, int h) {
    std::vector<uint32_t> s;
    for (const auto& f : frames) s.insert(s.end(), f.begin() + 320 * y, f.begin() + 320 * (y + h));
    return s;
}

TEST_F(KingEnding, KeyFramesGolden) {
    start();
    ending_king();
    ASSERT_EQ(key_order, (std::vector<int16_t>{ENDING_CARD, ENDING_GARAGE, ENDING_CAR_IN, ENDING_CROWN_UP,
                                               ENDING_FIRST_DONE, ENDING_SECOND_DONE, ENDING_LAST}));
    ASSERT_FALSE(message_frame.empty());
    EXPECT_EQ(messages, std::vector<int16_t>{MSG_KING_BEATEN});
    // the card over the race, the garage, the king arrived, his crown held
    // up, his farewell, the fireworks, the crown left behind, the message
    std::vector<std::vector<uint32_t>> all = keys;
    all.push_back(message_frame);
    EXPECT_GOLDEN("ending_key_frames", bands(all, 0, 200).data(), 320, 200 * int(all.size()));
    // the window over the car: the cup and the crown stand in it at the end
    EXPECT_NE(bands({keys[ENDING_LAST]}, KING_SCENE_Y, KING_SCENE_H),
              bands({keys[ENDING_CAR_IN]}, KING_SCENE_Y, KING_SCENE_H));
}

TEST_F(KingEnding, LeavesTheKingDefeatedAndThePicturesToBeParkedAgain) {
    start();
    ending_king();
    const uint16_t king = opp_record(OPP_KING);
    EXPECT_EQ(dg_rw(uint16_t(king + OPP_PORTRAIT)), KING_PORTRAIT_AFTER);
    EXPECT_EQ(dg_rw(SHOWN_DRIVER), KING_DRIVING_PIC) << "he drove in with his crown on";
    EXPECT_EQ(dg_rsw(LOCATION), 1);
    EXPECT_EQ(dg_rw(DOUBLE_BUFFERED), 0);
    EXPECT_EQ(dg_rw(PICTURES_UNPARKED), 1);
    // the game-over menu parks the list again
    end_ui.ui_menu = [](int16_t) -> int16_t { return -1; };
    EXPECT_EQ(game_over_menu(), -1);
    EXPECT_EQ(dg_rw(PICTURES_UNPARKED), 0);
}

// Tables of a damaged program image: every record byte 0xFF, picture
// lists naming pictures that do not exist, a tyre grade past the table.
void hostile_ending_tables() {
    mem_fill(DGROUP_SEG, KING_FRAME_FIRST, 0xFF, uint16_t(KING_PIC_LIST_A - KING_FRAME_FIRST));
    dg_ww(KING_PIC_LIST_A, 0x7FFF);
    dg_ww(uint16_t(KING_PIC_LIST_A + 2), 0xFFFF);
    dg_ww(uint16_t(KING_PIC_LIST_A + 4), 0);
    dg_ww(KING_PIC_LIST_B, 0x8000);
    dg_ww(uint16_t(KING_PIC_LIST_B + 2), 0);
}

TEST_F(KingEnding, DamagedTablesStayInsideTheImage) {
    start(hostile_ending_tables);
    // the king's model with a tyre grade past the tyre picture table
    const uint16_t config = uint16_t(model_record(dg_rsw(uint16_t(opp_record(OPP_KING) + OPP_MODEL))) + MODEL_CONFIG);
    dg_ww(config, uint16_t(dg_rw(config) | 0x30));
    ending_king();
    EXPECT_EQ(key_order.back(), ENDING_LAST);
    EXPECT_EQ(messages, std::vector<int16_t>{MSG_KING_BEATEN});
}

}  // namespace
