// The calendar of the season; see flow_clock.h.
#include "modules/flow_clock.h"

#include <cstdio>
#include <cstring>

#include "host/mem.h"
#include "modules/flow_util.h"
#include "modules/race_bob.h"  // TIME_OFFSET
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"

namespace {

// Derives everything from one elapsed tick count: game_ticks feeds the day number and the time of
// day, and the day number picks the month, the date and the marker's cell on the calendar page.
// Nothing is cached, so each call follows the running clock. The one lasting result is END_SEASON
// in GAME_END_FLAGS, set by both summer_over_check and calendar_show once the day passes 90. The
// drawing functions borrow arena blocks and the UI colours and must give them back before they
// return.
constexpr int16_t ARENA_HIGH_STACK = 2;
// Day 0 gives 21 / 7 = week 3, column 0; day 20 gives 41 / 7 = week 5, column 6.
constexpr int16_t WEEK_OFFSET = 21;  // the season starts on the fourth weekday of week 3
constexpr int16_t OVER_WEEK = 16;    // the week the marker stands in after the season (day 91's)

struct month_span {
    int16_t first, last, date_of_first;
};
// The spans must stay in order and without gaps, because month_of_day takes the first one whose
// last day is not passed.
constexpr month_span MONTHS[4] = {{0, 14, 16}, {15, 45, 1}, {46, 76, 1}, {77, 90, 1}};

// Replaces the five live UI colours with a row of the table COLOUR_TABLE points to; scheme 13
// starts 65 bytes in. The old colours go to saved, which the caller hands to colours_restore after
// drawing.
int16_t colour_scheme_load(int16_t scheme, uint8_t saved[5]) {
    const uint16_t table = dg_rw(COLOUR_TABLE);
    for (int i = 0; i < 5; i++) {
        saved[i] = dg_rb(uint16_t(UI_COLOURS + i));
        dg_wb(uint16_t(UI_COLOURS + i), dg_rb(uint16_t(table + 5 * scheme + i)));
    }
    return scheme;
}

void colours_restore(const uint8_t saved[5]) {
    for (int i = 0; i < 5; i++) dg_wb(uint16_t(UI_COLOURS + i), saved[i]);
}

}  // namespace

int32_t game_ticks() {
    return int32_t(dg_rdw(CLOCK_TICKS) + dg_rdw(TIME_OFFSET) - dg_rdw(GAME_START_TICKS));
}

int16_t day_index() {
    int32_t t = game_ticks();
    // DIFFERS: a start time after the clock (a damaged saved game) is day 0;
    // the DOS program went on with a negative day and read its tables before
    // their start.
    if (t < 0) return 0;
    // Whole days only: tick 6551 is still day 0 and 6552 is day 1. The cap keeps every later time
    // at 91, one past the last playable day.
    int32_t d = t / GAME_DAY;
    return int16_t(d > SEASON_DAYS ? SEASON_DAYS : d);
}

void clock_hm(int16_t* hours, int16_t* minutes) {
    int32_t t = game_ticks();
    // The cap is an exact multiple of a day, so the remainder below becomes 0 and a finished
    // season reads 0:00.
    if (t > SEASON_TICKS) t = SEASON_TICKS;
    if (t < 0) t = 0;  // DIFFERS: as day_index
    int32_t r = t % GAME_DAY;
    // Same as r / 546. With r = 1000, h is 1 and the 454 ticks left give 454 * 30 / 273 = 49
    // minutes; the largest remainder, 545, gives 59.
    int32_t h = (r / 2) / 273;
    *hours = int16_t(h);
    *minutes = int16_t(((r - GAME_HOUR * h) * 30) / 273);
}

int16_t summer_over_check() {
    int16_t d = day_index();
    // The bit is ORed in so that other reasons for the game's end stay set.
    if (d > LAST_DAY) dg_ww(GAME_END_FLAGS, uint16_t(dg_rw(GAME_END_FLAGS) | END_SEASON));
    return d;
}

int16_t month_of_day(int16_t day, int16_t* date) {
    if (day < 0) day = 0;
    for (int16_t m = 0; m < 4; m++) {
        if (day <= MONTHS[m].last) {
            *date = int16_t(day - MONTHS[m].first + MONTHS[m].date_of_first);
            return m;
        }
    }
    *date = 15;
    return 3;
}

void date_text(int16_t day, char* out, int cap) {
    int16_t date = 0;
    const int16_t m = month_of_day(day, &date);
    char name[DATE_BYTES], format[DATE_BYTES];
    dg_text(dg_rw(uint16_t(MONTH_NAMES + 2 * m)), name, sizeof name);
    dg_text(DATE_FORMAT, format, sizeof format);
    // The format is the image's, read by the run time's formatter with the
    // month name and the date as arguments; a conversion that does not fit
    // the next argument is copied as it stands, so no format can read what
    // was not passed, and the line is cut to its buffer.
    const fmt_arg args[] = {fa_text(name), fa_int(date)};
    if (cap <= 0) return;
    crt_format(out, size_t(cap), format, strlen(format), args);
}

void date_print(int16_t y) {
    char text[DATE_BYTES];
    date_text(day_index(), text, sizeof text);
    // screen_text is given a far address, so the text is copied from the local buffer into an
    // arena block, which the arena_pop at the end releases.
    const uint32_t buf = arena_alloc(DATE_BYTES, ARENA_HIGH_STACK);
    for (int i = 0; i < DATE_BYTES; i++) far_wb(far_add(buf, uint16_t(i)), uint8_t(text[i]));
    uint8_t saved[5];
    colour_scheme_load(DATE_SCHEME, saved);
    screen_text(DATE_X, y, buf);
    colours_restore(saved);
    arena_pop(1);
}

void calendar_show(int16_t keep) {
    const int16_t d = day_index();
    int16_t row, column, m;
    if (d > LAST_DAY) {
        dg_ww(GAME_END_FLAGS, uint16_t(dg_rw(GAME_END_FLAGS) | END_SEASON));
        // Past the last day the page is drawn only for the end screen, which passes keep 1; the
        // flag is set either way.
        if (keep == 0) return;
        m = 3;
        // Row and column are set directly here: day 91 would come to (91 + 21) / 7 = week 16,
        // column 0.
        row = int16_t(OVER_WEEK - dg_rsw(uint16_t(CAL_MONTH_WEEK + 2 * m)));
        column = 0;
    } else {
        // Once any reason to end the game is set, the brief view is skipped.
        if (keep == 0 && dg_rw(GAME_END_FLAGS) != 0) return;
        int16_t date;
        m = month_of_day(d, &date);
        const int16_t week = int16_t((d + WEEK_OFFSET) / 7);
        column = int16_t((d + WEEK_OFFSET) % 7);
        row = int16_t(week - dg_rsw(uint16_t(CAL_MONTH_WEEK + 2 * m)));
    }

    dg_ww(DOUBLE_BUFFERED, 1);
    cursor_ctl(CURSOR_HIDE);
    const uint32_t page = pic_get(m < 2 ? CAL_PAGE_EARLY : CAL_PAGE_LATE, ARENA_HIGH_STACK);
    if (page == 0) {
        // The cursor was hidden before the load, so this early way out has to show it again.
        cursor_ctl(CURSOR_SHOW);
        return;
    }
    const int16_t mx = int16_t(dg_rsw(CAL_X_ORIGIN) + CAL_COLUMN * column);
    const int16_t my = int16_t(dg_rsw(uint16_t(CAL_MONTH_Y + 2 * m)) + CAL_ROW * row);
    // The marker goes into the loaded page rather than onto the screen, so both appear with a
    // single copy.
    pic_draw_masked(page, CAL_MARKER, mx, my, 0);
    const int16_t w = int16_t(far_rw(far_add(page, BM_WIDTH))), h = int16_t(far_rw(far_add(page, BM_HEIGHT)));
    // A result of 0 means nothing was saved: the restore is then skipped and only one arena block
    // is popped at the end instead of two.
    const uint32_t under = screen_save_rect(CAL_X, CAL_Y, w, h, 0);
    screen_put_bitmap_mirror(page, CAL_X, CAL_Y);
    cursor_ctl(CURSOR_SHOW);
    if (keep == 0) {
        status_print(-1, far_ptr(DGROUP_SEG, CAL_STATUS_TEXT), 0);
        wait_click_or_key(CAL_WAIT);
        if (under) screen_put_bitmap_mirror(under, CAL_X, CAL_Y);
    }
    arena_pop(under ? 2 : 1);
}

void summer_over_screen() {
    flow_ui.msg_box(MSG_SUMMER_OVER);
    // The palette stays black while the screen is cleared and the calendar drawn, until pal_normal
    // reveals the finished picture.
    pal_black();
    cursor_ctl(CURSOR_HIDE);
    dg_ww(DOUBLE_BUFFERED, 1);
    screen_fill_rect(0, 0, SCREEN_W, SCREEN_H, 0);
    calendar_show(1);
    pal_reg12_5();
    pal_normal();
    wait_click_or_key(SUMMER_OVER_WAIT);
}
