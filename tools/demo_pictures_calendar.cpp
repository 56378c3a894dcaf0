// The calendar (pictures 1219 and 1221: two months to a page, June and
// July, then August and September; 1220: the ring that marks today). The
// game puts the ring at x 16 + 18 per weekday and 7 rows per week from
// each month's first row (y 22 and y 76), as the image's calendar table
// says.
#include "demo_pictures.h"

namespace demo {

namespace {

void month_grid(canvas& c, int y, int rows, const std::string& name, int first_column, int days) {
    c.text(16, y - 9, name, BLUE, 1);
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < 7; k++) {
            const int cell = r * 7 + k - first_column;
            const bool in_month = cell >= 0 && cell < days;
            c.rect(16 + 18 * k, y + 7 * r, 16, 6, in_month ? (k == 0 ? LRED : LGREY) : WHITE);
        }
}

void draw_page(canvas& c, bool late) {
    c.rect(0, 0, c.w, c.h, WHITE);
    c.frame(0, 0, c.w, c.h, BLACK);
    c.rect(1, 1, c.w - 2, 10, RED);
    c.text(c.w / 2 - canvas::text_width("SUMMER") / 2, 2, "SUMMER", WHITE, 1);
    // the first rows are weeks 3 and 5 (June, July) or 9 and 14 (August,
    // September); the season's first day is the fourth weekday of week 3
    if (!late) {
        month_grid(c, 22, 3, "JUNE", 0, 15);
        month_grid(c, 76, 5, "JULY", 1, 31);
    } else {
        month_grid(c, 22, 5, "AUGUST", 4, 31);
        month_grid(c, 76, 3, "SEPTEMBER", 0, 15);
    }
    // rings binding the pages
    for (int x = 20; x < c.w; x += 24) c.ellipse(x, 1, 3, 2, DGREY);
}

}  // namespace

bool draw_calendar_picture(int16_t n, canvas& c) {
    switch (n) {
    case 1219: draw_page(c, false); return true;
    case 1221: draw_page(c, true); return true;
    case 1220:
        c.frame(0, 0, c.w, c.h, RED);
        c.frame(1, 1, c.w - 2, c.h - 2, RED);
        return true;
    default: return false;
    }
}

}  // namespace demo
