// After a race: the stakes are settled and the damage dealt with. The
// winner takes the money or the loser's car; a blown engine or a broken
// transmission loses its parts; a crash costs a repair, or the car; a blown
// tyre is replaced; the police fine the player or send him to jail. The
// code returned tells the drive-in what comes next.
#pragma once

#include <cstdint>

// --- the race's outcome and statistics ---------------------------------------------
constexpr uint16_t PLAYER_WON = 0x7676;     // 1 when the opponent was marked as the loser
constexpr uint16_t RACE_TIME = 0x8BC4;      // single-precision float
constexpr uint16_t AVG_SPEED = 0x7644, DISTANCE_PCT = 0x82C8;

// the race-car records' end flags (race_phys.h lays out the records)
constexpr uint16_t END_OVER = 0x01, END_POLICE_BIT = 0x40, END_TYRE_BLOWN = 0x08;

// --- what the drive-in does next ------------------------------------------------------
enum result_code : int16_t {
    RESULT_DRIVE_HOME = 1,  // the car is fit
    RESULT_GO_HOME = 2,     // no fit car, or a debt for tyres
    RESULT_STAY = 3,        // stay at the drive-in
    RESULT_JAIL = 4,
};

// --- the result box's two lines and their formats -------------------------------------
constexpr uint16_t RESULT_LINE1 = 0x2B3F, RESULT_LINE2 = 0x2B72;
constexpr uint16_t RESULT_LINE1_BYTES = 51, RESULT_LINE2_BYTES = 64;
constexpr uint16_t FMT_WON = 0x53E8, WON_LINE2 = 0x541B, WON_LINE2_BYTES = 18;
constexpr uint16_t FMT_LOST = 0x542D, FMT_LOST_SPEED = 0x5451;
constexpr int16_t DIALOG_RESULT = 33;

// --- messages (message-pool numbers) --------------------------------------------------
// The winner's message for each stake kind: one word each.
constexpr uint16_t WIN_MSGS = 0x53C8;
constexpr uint16_t MSG_KING_ROAD_WON = 5334, MSG_KING_DRAG_WON = 5309;
constexpr uint16_t MSG_KING_ROAD_LOST = 5228, MSG_KING_DRAG_LOST = 5200;
constexpr uint16_t MSG_LOST_CARS = 5178, MSG_LOST = 5159;
// Above 0x8000 a message number is a message drawn to stay (its negation):
// the false start's, and the broken engine's and transmission's, shown at
// MSG_DAMAGE_Y.
constexpr uint16_t MSG_FALSE_START = 60594;
constexpr uint16_t MSG_ENGINE_CARS = 59715, MSG_ENGINE = 59852, MSG_TRANS_CARS = 59784,
                   MSG_TRANS = 59896;
constexpr int16_t MSG_DAMAGE_Y = 73;
constexpr uint16_t MSG_WRECK = 5395, MSG_TYRE_SLOW = 5520, MSG_SLOW = 5473,
                   MSG_STAKED_TYRE = 5878, MSG_STAKED = 5720, MSG_CANNOT_PAY = 6035;

// --- the wreck, the repair and the ticket ------------------------------------------------
constexpr uint16_t WRECK_TEXT = 0x4115;  // the amount is written after its "$"
constexpr int16_t DIALOG_REPAIR_HEAVY = 25, DIALOG_REPAIR_LIGHT = 26;
constexpr uint16_t REPAIR_TEXT_HEAVY = 0x2AB2, REPAIR_TEXT_LIGHT = 0x2B09;
// the pay buttons' colour words: 10 when the player can pay, 14 when not
constexpr uint16_t PAY_COLOUR_A = 0x20C2, PAY_COLOUR_B = 0x2140;
constexpr int16_t PAY_ENABLED = 10, PAY_DISABLED = 14;
// the repair dialogs' buttons
constexpr int16_t REPAIR_PAY = 1, REPAIR_SELL = 2;
constexpr uint16_t WRECK_PRICE = 0x6964;  // double: what a wreck sells for, per dollar of value
constexpr uint16_t FMT_FINE = 0x547B, TEXT_JAILED = 0x54A1, TEXT_FINE_PAID = 0x54A3;
constexpr int16_t FINE_SLOW = 20, FINE_FAST = 50, FINE_FASTEST = 75;

// --- tyres ------------------------------------------------------------------------------------------
constexpr int16_t NEW_TYRES_CATALOGUE = 40, NEW_TYRES_PRICE = 50;
constexpr uint16_t NEW_TYRES_VALUE = 0x4946;
constexpr int16_t WEAR_CAP = 9900;
constexpr int16_t FUEL_ROAD = 15, FUEL_DRAG = 5;

// Settles the race that has just ended; returns a result_code, or the
// repair dialog's answer when it was neither pay nor sell.
int16_t race_results();
// Fills the result box's two lines and shows it.
void race_msg();
// Fits new tyres to the car, the old ones lost: a spare pair when there is
// one, else a new pair for 50 dollars. Returns what the money could not pay.
int16_t tires_replace(uint16_t car);

// The pictures, sounds and dialogs of the aftermath are built elsewhere;
// these are the places that call them. The defaults show nothing and answer
// the repair dialog with 0 (no button).
struct results_calls {
    void (*result_box)();                             // dialog 33 with the two lines
    void (*message)(uint16_t msg);                    // a message box
    void (*message_at)(uint16_t msg, int16_t y);      // a message at a height
    void (*siren_stop)();
    void (*ticket)(uint16_t name, uint16_t model_name);  // the ticket, with the two texts
    void (*ticket_print)(const char* text);           // a line printed on the ticket
    void (*clank)();                                  // the broken engine's sound
    void (*crash)(bool wreck);                        // crash sound and pictures; the wreck's frames
    int16_t (*repair)(int16_t dialog, bool can_pay);  // the repair dialog's answer
};
extern results_calls results_ui;

// --- the aftermath's screens (race_results_ui.cpp) ----------------------------------------
// the ticket: its paper and the police badge over it, the lines written on it
constexpr int16_t TICKET_PIC = 1110, TICKET_BADGE_PIC = 1263;
constexpr int16_t TICKET_X = 80, TICKET_Y = 50, TICKET_BADGE_Y = 14, TICKET_MARGIN = 8,
                  TICKET_NAME_Y = 8, TICKET_LINE_STEP = 10;
// the crash: two bursts (1259) and the big one (1260) over the road, the
// steering wheel knocked aside; the wreck's three frames: picture, x, y words
constexpr int16_t CRASH_BURST_PIC = 1259, CRASH_BIG_PIC = 1260, WHEEL_KNOCKED = 24;
constexpr uint16_t WRECK_FRAMES = 0x53D4;
constexpr int WRECK_FRAME_COUNT = 3;
constexpr int16_t WRECK_WAITS[WRECK_FRAME_COUNT] = {20, 12, 4};
// A repair dialog's pay button (the hotspot answering REPAIR_PAY) is
// disabled, kind 14, neither drawn nor hit, while the money is short.
// Wires results_ui to dialog 33, the message boxes, the sounds, the ticket,
// the crash pictures and the repair dialogs; done at start-up with the
// racing hooks.
void results_ui_wire();
void results_ui_defaults();
