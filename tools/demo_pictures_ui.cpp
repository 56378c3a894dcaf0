// The message boxes (pictures 1010-1012): a note pinned up in the garage,
// a wide sign board, and a small price tag. Each is a card with a coloured
// outline, a white face for black text and a drop shadow to the lower
// right; the corners are cut off (transparent, colour 0 under the mask),
// so the box sits on any screen.
#include "demo_pictures.h"

namespace demo {

namespace {

// A card of w by h: shadow, outline, face, cut corners. The face is the
// messages' text background (white, colour scheme 14); nothing is black,
// which the mask makes transparent.
void draw_card(canvas& c, uint8_t face, uint8_t edge, uint8_t accent) {
    const int w = c.w - 2, h = c.h - 2;  // two pixels of shadow
    c.rect(2, 2, w, h, DGREY);
    c.rect(0, 0, w, h, edge);
    c.rect(2, 2, w - 4, h - 4, face);
    c.rect(2, 2, w - 4, 2, accent);  // a strip along the top
    for (int i = 0; i < 2; i++) {    // cut corners
        c.set(i, 0, BLACK);
        c.set(0, i, BLACK);
        c.set(w - 1 - i, 0, BLACK);
        c.set(w - 1, i, BLACK);
    }
}

}  // namespace

const demo_message_picture DEMO_MESSAGE_PICTURES[DEMO_MESSAGE_STYLES] = {
    {1010, 176, 48},  // the note: two or three short lines
    {1011, 240, 64},  // the sign board: up to five lines
    {1012, 128, 32},  // the tag: one or two words
};

bool draw_ui_picture(int16_t n, canvas& c) {
    switch (n) {
    case 1010: draw_card(c, WHITE, BROWN, LRED); return true;
    case 1011: draw_card(c, WHITE, BLUE, LBLUE); return true;
    case 1012: draw_card(c, WHITE, GREEN, LGREEN); return true;
    default: return false;
    }
}

}  // namespace demo
