// The calendar of the summer season: game time (the running clock plus what
// activities added), the day number, the time of day, the date as the
// newspaper prints it, the calendar page, and the end of the season.
//
// A game lasts 91 days. Game time counts clock ticks (18.2 a second); one
// game hour is 546 of them and a day twelve hours, 6552.
#pragma once

#include <cstdint>

// --- game time (32-bit words) ---------------------------------------------------
// TIME_OFFSET (0x05FC): time added by activities (named with the opponents,
// whose races add to it too); CLOCK_TICKS (0x0600): platform/timer.h
constexpr uint16_t GAME_START_TICKS = 0x0604;  // CLOCK_TICKS when the game started
// why the game ends (word): 0 while it goes on
constexpr uint16_t GAME_END_FLAGS = 0x0282;
constexpr uint16_t END_SEASON = 0x01, END_KING = 0x02, END_JAIL = 0x04, END_BROKE = 0x10;

constexpr int32_t GAME_HOUR = 546, GAME_DAY = 6552;
constexpr int16_t SEASON_DAYS = 91, LAST_DAY = 90;
constexpr int32_t SEASON_TICKS = int32_t(SEASON_DAYS) * GAME_DAY;  // 596232

// --- the calendar's data ------------------------------------------------------------
constexpr uint16_t CAL_X_ORIGIN = 0x5048;    // word: x of the first weekday column in the page
constexpr uint16_t CAL_MONTH_Y = 0x504A;     // 4 words: y of each month's first row
constexpr uint16_t CAL_MONTH_WEEK = 0x5052;  // 4 words: week number of that row
constexpr uint16_t CAL_STATUS_TEXT = 0x505A; // the status line while the page is up
constexpr uint16_t DATE_FORMAT = 0x5076;     // "%s %d"-like: the month name, then the date
constexpr uint16_t MONTH_NAMES = 0x5082;     // 4 words: text offsets of the month names
constexpr int16_t CAL_PAGE_EARLY = 1219, CAL_PAGE_LATE = 1221, CAL_MARKER = 1220;
constexpr int16_t CAL_X = 80, CAL_Y = 4, CAL_COLUMN = 18, CAL_ROW = 7;
constexpr int16_t CAL_WAIT = 500, SUMMER_OVER_WAIT = 300;
constexpr int16_t DATE_X = 97, DATE_SCHEME = 13, DATE_BYTES = 32;
constexpr uint16_t MSG_SUMMER_OVER = 6075;

// Elapsed game time: CLOCK_TICKS + TIME_OFFSET - GAME_START_TICKS.
int32_t game_ticks();
// The day number of the season, 0 .. 91 (91: the season is over).
int16_t day_index();
// The time of day (0:00 .. 11:59); 0:00 once the season is over.
void clock_hm(int16_t* hours, int16_t* minutes);
// The day number; marks the season over (END_SEASON) past day 90.
int16_t summer_over_check();
// Month 0..3 of a day, and its date in *date: month 0 holds days 0-14
// (dates 16-30), 1 days 15-45, 2 days 46-76, 3 days 77-90 (dates 1-14);
// later days are month 3, date 15.
int16_t month_of_day(int16_t day, int16_t* date);
// The date line of a day as the format at DATE_FORMAT makes it.
void date_text(int16_t day, char* out, int cap);
// Prints today's date at (97, y) in colour scheme 13.
void date_print(int16_t y);
// The calendar page with today marked: keep 0 shows it for a moment over
// the garage, keep 1 leaves it on the screen.
void calendar_show(int16_t keep);
// The end-of-season screen.
void summer_over_screen();
