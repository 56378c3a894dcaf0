// The end of a game: the hall of fame screen, whose ten places rank the
// players who beat the king by how few game hours they needed; the small
// menu after a game (new game, load, quit); the king's ending in the
// garage. The hall of fame's file is platform/lib.h's; this module owns
// what its entries mean.
#pragma once

#include <cstdint>

#include "modules/flow_clock.h"  // GAME_END_FLAGS
#include "modules/ui_menu.h"     // SCHEME_BYTES
#include "platform/anim_rect.h"  // LOCATION: 1 garage, 2 drive-in, 3 gas station

// --- data-segment places ------------------------------------------------------
constexpr uint16_t HALL_SCORE = 0x6C5E;      // game hours the game just ended took
constexpr uint16_t HALL_ROW_Y = 0x4BCA;      // ten words: the y of each row
constexpr uint16_t HALL_UNIT_TEXT = 0x4BDE;  // drawn after each score
constexpr uint16_t HALL_SCHEME_8 = 0x4BE2, HALL_SCHEME_7 = 0x4BE8;  // five bytes each
constexpr uint16_t HALL_NAME_EDIT = 0x9480;  // 16 bytes: the new entry's name
constexpr uint16_t PICTURES_UNPARKED = 0x4F4C;
constexpr uint16_t KING_PIC_LIST_A = 0x5318, KING_PIC_LIST_B = 0x5328;
constexpr uint16_t KING_FRAME_FIRST = 0x526A, KING_FRAMES = 0x5270, KING_MOVES = 0x52E2;
constexpr int KING_FRAME_COUNT = 19, KING_MOVE_COUNT = 9;
// A frame record: bytes source x, source y, width, height, destination x +
// 80, on a 6-byte stride; a move record: the same with destination x and y.
// DIFFERS: the frame records are read 6 bytes apart, not as the 5-byte
// records they are named: the first frame's record at 0x526A and the
// next at 0x5270 lie 6 bytes apart, and 19 records of 6 bytes from 0x5270
// end at 0x52E2, where the move records begin.
constexpr uint16_t KING_RECORD_BYTES = 6;
constexpr uint16_t KR_SX = 0, KR_SY = 1, KR_W = 2, KR_H = 3, KR_DX = 4, KR_DY = 5;
// the ending's pictures: the card over the last screen, the first and the
// second animation's sprite sheets, the king at the wheel and his portrait after
constexpr int16_t PIC_ENDING_CARD = 9, PIC_KING_FRAMES = 6, PIC_KING_MOVES = 7;
constexpr int16_t KING_DRIVING_PIC = 1217, KING_PORTRAIT_AFTER = 1244;
constexpr int16_t ENDING_CARD_X = 8, ENDING_CARD_Y = 20;
// the window of the first animation, over the garage car
constexpr int16_t KING_SCENE_X = 120, KING_SCENE_Y = 69, KING_SCENE_W = 80, KING_SCENE_H = 44;
constexpr uint16_t MSG_KING_BEATEN = 6204;
// the key frames the ending reports to ending_observer
enum ending_key : int16_t {
    ENDING_CARD = 0, ENDING_GARAGE, ENDING_CAR_IN, ENDING_CROWN_UP, ENDING_FIRST_DONE, ENDING_SECOND_DONE,
    ENDING_LAST
};
constexpr uint16_t HALL_SCORE_FIELD = 16;  // the score's text in an entry
constexpr int HALL_SCORE_CHARS = 6;        // the text's room before its terminator
constexpr uint8_t END_KING_BEATEN = 0x02;

constexpr int16_t PIC_HALL = 5, DLG_GAME_OVER = 41, GAME_OVER_QUIT = 4;
constexpr int16_t HALL_NAME_X = 46, HALL_SCORE_X = 161, HALL_DIGIT_W = 6, HALL_UNIT_X = 191;
constexpr int16_t HALL_WAIT_TICKS = 700;
constexpr uint8_t HALL_SCHEME_A = 8, HALL_SCHEME_B = 7;

// The score of the game that just ended: 24 per day played, the hours of
// the day, and 12.
int16_t hall_score_now();
// Enters player_name with HALL_SCORE in its place of the hall of fame:
// after every entry of a score lower or equal; the place, or -1 when a
// full hall has no place for it (the slowest entry is dropped otherwise).
int16_t hall_rank();
// The x a score is drawn at: right-aligned to four digit places.
int16_t hall_score_x(int16_t score);

// Shows the hall of fame; entered (the king was beaten) ranks the player
// first and lets them edit their name, which is then written to the file.
void hall_of_fame_screen(bool entered);
// The menu after a game: dialog 41's result (4 quits).
int16_t game_over_menu();
// The king's ending in the garage: the card, the garage revealed, the
// king's car driving in, the two animations and message 6204. The drive-in
// calls it after the player beat the king in a road race; the hall of fame
// follows at the game's end.
void ending_king();
// Test seam: called at each key frame of the ending (ending_key).
extern void (*ending_observer)(int16_t key);

// The calls this module makes into the toolkit and the calendar; a struct
// so tests can script the player and the clock:
//  - ui_menu, text_input (x, y, buffer, at most): the toolkit's
//  - day_index, clock_hours: the calendar's day_index and clock_hm's hours
//  - msg_box: the toolkit's timed message
struct end_calls {
    int16_t (*ui_menu)(int16_t dialog);
    void (*text_input)(int16_t x, int16_t y, uint16_t buffer, int16_t max_chars);
    int16_t (*day_index)();
    int16_t (*clock_hours)();
    void (*msg_box)(int16_t m);
};
extern end_calls end_ui;
// Puts the real calls back.
void end_ui_defaults();
