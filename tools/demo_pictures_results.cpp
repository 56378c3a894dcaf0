// The pictures of a race's aftermath: the crash's bursts (1259, 1260,
// also the wreck's frames) and the police ticket with the patrol car's
// light bar over it (1110, 1263). They show over the race's screen, whose
// colours 6 and 7 are the car's paint, so neither colour is used here.
#include "demo_pictures.h"

#include <cmath>
#include <string>

#include "modules/race_results.h"

namespace demo {

namespace {

// A jagged burst filling the canvas: points spiked in and out around the
// centre, an outline colour under a face colour, the word across it.
void draw_burst(canvas& c, int points, uint8_t edge, uint8_t face, const std::string& word, uint8_t ink) {
    const double cx = c.w / 2.0, cy = c.h / 2.0, pi = std::acos(-1.0);
    auto spike = [&](double shrink, uint8_t colour) {
        for (int k = 0; k < 2 * points; k++) {
            const double a0 = pi * k / points, a1 = pi * (k + 1) / points;
            const double r0 = (k % 2 ? 0.55 : 1.0) - shrink, r1 = (k % 2 ? 1.0 : 0.55) - shrink;
            c.triangle(int(cx), int(cy), int(cx + std::cos(a0) * r0 * (cx - 1)),
                       int(cy + std::sin(a0) * r0 * (cy - 1)), int(cx + std::cos(a1) * r1 * (cx - 1)),
                       int(cy + std::sin(a1) * r1 * (cy - 1)), colour);
        }
    };
    spike(0.0, edge);
    spike(0.14, face);
    const int scale = canvas::text_width(word, 2) <= c.w * 2 / 3 ? 2 : 1;
    const int x = (c.w - canvas::text_width(word, scale)) / 2, y = (c.h - 7 * scale) / 2;
    c.text(x + 1, y + 1, word, edge, scale);
    c.text(x, y, word, ink, scale);
}

// The ticket: a white form with a blue head; the game writes the driver,
// the car and the fine on its lines from row 8 on, 8 pixels in.
void draw_ticket(canvas& c) {
    c.rect(0, 0, c.w, c.h, WHITE);
    c.frame(0, 0, c.w, c.h, BLACK);
    c.rect(1, 1, c.w - 2, 6, BLUE);
    const std::string head = "COUNTY TRAFFIC TICKET";
    c.text((c.w - canvas::text_width(head)) / 2, 0, head, WHITE);
    for (int y = TICKET_NAME_Y + 9; y < c.h - 12; y += TICKET_LINE_STEP) c.rect(6, y, c.w - 12, 1, LCYAN);
    // the officer's signature, a scrawl at the foot
    c.text(6, c.h - 10, "OFFICER", DGREY);
    for (int x = 52; x < c.w - 12; x += 6) c.line(x, c.h - 5, x + 3, c.h - 9, BLUE);
}

// The patrol car's light bar, over the top of the road's view.
void draw_light_bar(canvas& c) {
    c.rect(8, 14, c.w - 16, 18, BLACK);
    c.rect(10, 16, c.w - 20, 14, DGREY);
    c.ellipse(34, 22, 22, 10, RED);
    c.ellipse(34, 20, 14, 5, LRED);
    c.ellipse(c.w - 34, 22, 22, 10, BLUE);
    c.ellipse(c.w - 34, 20, 14, 5, LBLUE);
    const std::string word = "POLICE";
    c.text((c.w - canvas::text_width(word)) / 2, 20, word, WHITE);
    // the glow on the roof under the bar
    c.rect(20, 32, c.w - 40, 2, LCYAN);
}

}  // namespace

bool draw_results_picture(int16_t n, canvas& c) {
    switch (n) {
    case CRASH_BURST_PIC: draw_burst(c, 9, RED, YELLOW, "SMASH", RED); return true;
    case CRASH_BIG_PIC: draw_burst(c, 12, BLACK, LRED, "CRASH!", YELLOW); return true;
    case TICKET_PIC: draw_ticket(c); return true;
    case TICKET_BADGE_PIC: draw_light_bar(c); return true;
    default: return false;
    }
}

}  // namespace demo
