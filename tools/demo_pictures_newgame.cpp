// The new game's pictures: 1016, the race entry form on a clipboard where
// the player writes a name; 1021, the front page of the town's paper, with
// the date printed at row 121 and a photo at (0, 136); 1022-1026, the five
// photos.
#include "demo_pictures.h"

namespace demo {

namespace {

void draw_entry_form(canvas& c) {
    c.rect(0, 0, c.w, c.h, BLUE);
    c.rect(24, 8, 240, 170, BROWN);             // the board
    c.frame(24, 8, 240, 170, BLACK);
    c.rect(36, 22, 216, 150, WHITE);            // the sheet
    c.rect(112, 2, 64, 18, LGREY);              // the clip
    c.frame(112, 2, 64, 18, DGREY);
    c.rect(128, 8, 32, 4, DGREY);
    c.text(144 - canvas::text_width("RACE ENTRY", 2) / 2, 32, "RACE ENTRY", RED, 2);
    c.rect(48, 52, 192, 2, RED);
    c.text(48, 64, "SUMMER SERIES", BLACK);
    c.text(48, 76, "OPEN TO ALL CARS AND DRIVERS", DGREY);
    c.text(48, 100, "YOUR NAME:", BLACK);
    c.rect(48, 128, 192, 1, BLUE);              // the line to write on
    c.rect(48, 150, 192, 1, LBLUE);
    c.text(48, 156, "SIGN HERE AND GOOD LUCK!", DGREY);
    // a pencil across the corner
    for (int i = 0; i < 5; i++) c.line(200 + i, 170, 262 + i, 120, YELLOW);
    c.triangle(262, 118, 270, 118, 268, 112, BROWN);
    c.rect(196, 168, 8, 5, LRED);
}

void draw_front_page(canvas& c) {
    c.rect(0, 0, c.w, c.h, WHITE);
    const std::string title = "THE DAILY PISTON";
    c.text(160 - canvas::text_width(title, 3) / 2, 6, title, BLACK, 3);
    c.rect(4, 32, 312, 2, BLACK);
    c.text(6, 36, "VOL. 12", DGREY);
    c.text(314 - canvas::text_width("25 CENTS"), 36, "25 CENTS", DGREY);
    c.rect(4, 45, 312, 1, BLACK);
    c.text(8, 52, "NEW DRIVER IN TOWN!", BLACK, 2);
    // columns of text as grey lines
    for (int y = 72; y < 116; y += 5) c.rect(8, y, 150, 2, LGREY);
    for (int y = 72; y < 116; y += 5) c.rect(166, y, 146, 2, LGREY);
    c.rect(4, 118, 312, 1, BLACK);
    // row 121 carries the date; the photo goes at (0, 136)
    c.rect(4, 132, 312, 1, BLACK);
    c.text(128, 138, "KING STILL UNBEATEN", BLACK);
    for (int y = 150; y < 186; y += 5) c.rect(128, y, 184, 2, LGREY);
}

void photo_frame(canvas& c, uint8_t sky) { c.rect(0, 0, c.w, c.h, sky); }

void photo_race(canvas& c) {
    photo_frame(c, LCYAN);
    c.rect(0, 34, c.w, 20, LGREY);
    c.rect(0, 30, c.w, 4, GREEN);
    c.ellipse(30, 38, 28, 10, WHITE);  // dust behind
    c.rect(40, 30, 50, 10, RED);
    c.rect(52, 22, 26, 9, RED);
    c.rect(56, 24, 18, 5, CYAN);
    c.disc(52, 41, 5, BLACK);
    c.disc(80, 41, 5, BLACK);
}

void photo_trophy(canvas& c) {
    photo_frame(c, LBLUE);
    c.ellipse(60, 14, 18, 12, YELLOW);
    c.rect(56, 24, 8, 12, YELLOW);
    c.rect(46, 36, 28, 6, BROWN);
    c.rect(42, 42, 36, 8, BROWN);
    c.ellipse(38, 14, 6, 6, BROWN);  // handles
    c.ellipse(82, 14, 6, 6, BROWN);
    c.ellipse(60, 12, 12, 8, YELLOW);
}

void photo_sign(canvas& c) {
    photo_frame(c, BLUE);
    c.rect(20, 6, 80, 28, LRED);
    c.frame(20, 6, 80, 28, YELLOW);
    c.text(60 - canvas::text_width("DRIVE-IN") / 2, 10, "DRIVE-IN", YELLOW);
    c.text(60 - canvas::text_width("OPEN") / 2, 22, "OPEN", WHITE);
    c.rect(56, 34, 8, 20, DGREY);
}

void photo_face(canvas& c) {
    photo_frame(c, LGREY);
    c.ellipse(60, 54, 34, 16, BLUE);      // shoulders
    c.ellipse(60, 26, 18, 20, BROWN);     // face
    c.rect(42, 6, 36, 8, BLACK);          // hair
    c.rect(44, 20, 32, 6, BLACK);         // sunglasses
    c.rect(52, 36, 16, 2, RED);           // grin
}

void photo_police(canvas& c) {
    photo_frame(c, BLUE);
    c.rect(0, 38, c.w, 16, DGREY);
    c.rect(24, 24, 72, 16, WHITE);
    c.rect(40, 16, 40, 9, BLACK);
    c.rect(52, 12, 8, 4, LRED);
    c.rect(60, 12, 8, 4, LBLUE);
    c.disc(36, 41, 6, BLACK);
    c.disc(84, 41, 6, BLACK);
}

}  // namespace

bool draw_newgame_picture(int16_t n, canvas& c) {
    switch (n) {
    case 1016: draw_entry_form(c); return true;
    case 1021: draw_front_page(c); return true;
    case 1022: photo_race(c); return true;
    case 1023: photo_trophy(c); return true;
    case 1024: photo_sign(c); return true;
    case 1025: photo_face(c); return true;
    case 1026: photo_police(c); return true;
    default: return false;
    }
}

}  // namespace demo
