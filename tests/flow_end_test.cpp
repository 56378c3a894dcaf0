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
#include "modules/flow_save.h"
#include "modules/race_bob.h"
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
    end_ui.ui_menu = [](int16_t dialog) -> int16_t {
        EXPECT_EQ(dialog, DLG_GAME_OVER);
        captured = shown_frame();
        return GAME_OVER_QUIT;
    };
    EXPECT_EQ(game_over_menu(), GAME_OVER_QUIT);
    ASSERT_FALSE(captured.empty());
    EXPECT_GOLDEN("game_over_menu", captured.data(), 320, 200);
}

}  // namespace
