// The saved-games screens' pictures: the garage office's wall behind the
// slot list (1015), the name plate under the typed name (1017) and the
// three buttons beside the list (1018 load, 1019 save, 1020 cancel).
// Colours 6 and 7 stay out of them: the paint shop and the drive-in lend
// those two to the car's paint, and these screens show after either.
#include "demo_pictures.h"

#include <string>

#include "modules/flow_save.h"

namespace demo {

namespace {

// The slot list's panel, as the save dialog's records put it, and the
// desk's top and the status line's first row.
constexpr int PANEL_X0 = 16, PANEL_X1 = 236;
constexpr int DESK_TOP = 150, SCREEN_FOOT = 190;

// The office: a board wall, the title over the list, a clipboard pinned
// beside it, the desk with a lamp and a coffee cup.
void draw_office(canvas& c) {
    c.rect(0, 0, c.w, c.h, BLUE);
    for (int x = 0; x < c.w; x += 20) c.rect(x, 0, 1, DESK_TOP, BLACK);
    for (int x = 10; x < c.w; x += 20) c.rect(x, 0, 1, DESK_TOP, LBLUE);
    const std::string title = "GARAGE LOGBOOK";
    const int tx = PANEL_X0 + (PANEL_X1 - PANEL_X0 - canvas::text_width(title, 2)) / 2;
    c.text(tx + 1, 7, title, BLACK, 2);
    c.text(tx, 6, title, YELLOW, 2);
    // the clipboard, its sheet and its clip, over the buttons' column
    c.rect(246, 14, 60, 80, BLACK);
    c.rect(247, 15, 58, 78, RED);
    c.rect(251, 22, 50, 68, WHITE);
    c.rect(266, 10, 20, 8, DGREY);
    c.frame(266, 10, 20, 8, BLACK);
    for (int y = 32; y < 86; y += 8) c.rect(255, y, 42, 1, LBLUE);
    c.text(255, 24, "LAPS", RED);
    // the desk: its top edge catches the lamp's light
    c.rect(0, DESK_TOP, c.w, SCREEN_FOOT - DESK_TOP, RED);
    c.rect(0, DESK_TOP, c.w, 3, LRED);
    c.rect(0, DESK_TOP + 3, c.w, 1, BLACK);
    for (int y = DESK_TOP + 12; y < SCREEN_FOOT; y += 12) c.rect(0, y, c.w, 1, MAGENTA);
    // the lamp at the left, its cone down over the desk
    c.rect(20, 104, 4, 46, DGREY);
    c.triangle(8, 110, 36, 110, 22, 96, GREEN);
    c.rect(8, 110, 29, 2, LGREEN);
    c.triangle(10, 112, 34, 112, 22, 148, YELLOW);
    c.ellipse(22, 148, 16, 3, YELLOW);
    // the cup left of the buttons, steaming
    constexpr int CUP_X = 204, CUP_Y = 134;
    c.rect(CUP_X, CUP_Y, 16, 16, WHITE);
    c.frame(CUP_X, CUP_Y, 16, 16, BLACK);
    c.ellipse(CUP_X + 18, CUP_Y + 8, 4, 4, WHITE);
    c.ellipse(CUP_X + 18, CUP_Y + 8, 2, 2, RED);
    c.rect(CUP_X + 2, CUP_Y + 2, 12, 3, BLACK);
    for (int k = 0; k < 3; k++) c.line(CUP_X + 4 + 4 * k, CUP_Y - 4, CUP_X + 6 + 4 * k, CUP_Y - 12, LGREEN);
}

// The brass plate the name is typed on: the field itself (white, drawn
// by the dialog) lies at x 8 on it, the label after it.
void draw_name_plate(canvas& c) {
    c.rect(0, 0, c.w, c.h, YELLOW);
    c.frame(0, 0, c.w, c.h, BLACK);
    c.frame(1, 1, c.w - 2, c.h - 2, WHITE);
    const int field_end = 8 + 6 * SLOT_NAME_CHARS;
    c.rect(6, 4, field_end - 4, 12, BLACK);
    c.text(field_end + 6, 7, "NAME", BLACK);
}

// A button plate: a face, a light top edge, a dark outline, its word.
void draw_button(canvas& c, uint8_t face, uint8_t light, const std::string& word) {
    c.rect(0, 0, c.w, c.h, BLACK);
    c.rect(1, 1, c.w - 2, c.h - 2, face);
    c.rect(2, 2, c.w - 4, 2, light);
    c.rect(2, 2, 2, c.h - 4, light);
    const int scale = canvas::text_width(word, 2) + 8 <= c.w ? 2 : 1;
    const int x = (c.w - canvas::text_width(word, scale)) / 2, y = (c.h - 7 * scale) / 2;
    c.text(x + 1, y + 1, word, BLACK, scale);
    c.text(x, y, word, WHITE, scale);
}

}  // namespace

bool draw_save_picture(int16_t n, canvas& c) {
    switch (n) {
    case PIC_SAVE_BACK: draw_office(c); return true;
    case PIC_SAVE_NAME: draw_name_plate(c); return true;
    case PIC_LOAD_BUTTON: draw_button(c, GREEN, LGREEN, "LOAD"); return true;
    case PIC_SAVE_BUTTON: draw_button(c, GREEN, LGREEN, "SAVE"); return true;
    case PIC_CANCEL_BUTTON: draw_button(c, RED, LRED, "CANCEL"); return true;
    default: return false;
    }
}

}  // namespace demo
