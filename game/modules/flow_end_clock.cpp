// The calendar's day and hour as the hall of fame's score counts them,
// until the calendar's own functions are wired in (see end_calls).
#include "host/mem.h"
#include "modules/flow_end.h"
#include "modules/flow_save.h"
#include "modules/race_bob.h"
#include "platform/timer.h"

namespace {

// the calendar's units, in clock ticks: a game hour, a day of twelve, the
// season of 91 days
constexpr int32_t TICKS_PER_HOUR = 546, TICKS_PER_DAY = 6552, SEASON_TICKS = 596232;
constexpr int16_t LAST_DAY = 91;

int32_t elapsed_ticks() {
    const int32_t t = int32_t(dg_rdw(CLOCK_TICKS) + dg_rdw(TIME_OFFSET) - dg_rdw(GAME_START_TICKS));
    return t < 0 ? 0 : t;
}

}  // namespace

int16_t elapsed_day_of_game() {
    const int32_t d = elapsed_ticks() / TICKS_PER_DAY;
    return int16_t(d > LAST_DAY ? LAST_DAY : d);
}

int16_t elapsed_hours_of_game() {
    int32_t t = elapsed_ticks();
    if (t > SEASON_TICKS) t = SEASON_TICKS;
    return int16_t(((t % TICKS_PER_DAY) / 2) / (TICKS_PER_HOUR / 2));
}
