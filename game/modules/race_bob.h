// The town's racers: the table of 21 opponents and the king, the making of
// their records for a new game, and what the drive-in does with them:
// picking the next one to drive in, the king's willingness, loading and
// showing a racer, and the challenge with its stake and answer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modules/garage_data.h"
#include "platform/screen.h"
#include "modules/ui_msg.h"  // MSG_TEXTS
#include "modules/garage_draw.h"  // the drawing state an opponent sets

// --- opponent records: 22 records of 18 bytes, 21 is the king -----------
constexpr uint16_t OPP_TABLE = 0x7FF8, OPP_BYTES = 18;
constexpr int OPP_COUNT = 22, OPP_RACERS = 21, OPP_KING = 21;
// fields (bytes unless said)
constexpr uint16_t OPP_CHARACTER = 0;   // signed: row of the challenge bias table
constexpr uint16_t OPP_SKILL = 1;       // lowers the shift point by 100 rpm a unit
constexpr uint16_t OPP_AGGRESSION = 2;  // bump chance in a road race
constexpr uint16_t OPP_PORTRAIT = 4;    // word: picture of the driver
constexpr uint16_t OPP_NAME = 6;        // word: text offset of the name
constexpr uint16_t OPP_MODEL = 8;       // word: the car's model
constexpr uint16_t OPP_PAINT = 10;      // 0..5
constexpr uint16_t OPP_STATUS = 11;     // OPP_NOT_MET, OPP_MET or OPP_OUT
constexpr uint16_t OPP_RACES = 12;      // races against the player for a stake
constexpr uint16_t OPP_WINS = 13;       // of those, won by the opponent
constexpr uint16_t OPP_LOOKS = 14;      // car drawing flags, as car_flags
constexpr uint16_t OPP_STICKER = 15;    // 0 none, 1..8
constexpr uint8_t OPP_NOT_MET = 0, OPP_MET = 1, OPP_OUT = 255;
constexpr uint8_t OPP_LOOKS_MOD3 = 0x01, OPP_LOOKS_MOD2 = 0x02, OPP_LOOKS_MOD1 = 0x04,
                  OPP_LOOKS_BIG_ENGINE = 0x08;

// --- opponent state --------------------------------------------------------------
constexpr uint16_t OPP_INDEX = 0x7F82, OPP_RECORD = 0x7D84, OPP_MODEL_REC = 0x7D7A,
                   OPP_CUR_MODEL = 0x7648, KING_RACE = 0x7D40, KING_ROAD_OK = 0x4976;
// the player's record against the town (8 bytes, cleared at a new game)
constexpr uint16_t RACE_RECORD = 0x4970, RACE_RECORD_BYTES = 8;
constexpr uint16_t STAKE_RACES = 0x4970, DRAG_WINS = 0x4972, ROAD_WINS = 0x4974;
constexpr uint16_t LAST_OPPONENT = 0x51F8, PICK_LIST = 0x6C8A, PICK_COUNT = 0x6C86;
constexpr uint16_t STAKE_KIND = 0x79A2, STAKE_AMOUNT = 0x79A4, STAKE_BUTTON = 0x8278;
// the demonstration's own opponent: its number, and the name it is given
constexpr uint16_t OPP_DEMO_INDEX = 0x4FF4;
constexpr uint16_t OPP_DEMO_NAME = 1577;
constexpr int16_t OPP_DEMO_MODEL = 24;

inline uint16_t opp_record(int n) { return uint16_t(OPP_TABLE + OPP_BYTES * n); }

// A model's class byte folded into three classes: below 3, below 7, the rest.
int16_t model_class3(uint8_t cls);

// The models an opponent's car is drawn from: entries 1..count, each
// struck out (-1) once given.
struct opp_model_pool {
    int16_t count;
    int16_t models[MODEL_COUNT + 1];
};

// Makes the 21 racers of a new game: 0-6 from the models of class 0-2,
// 7-13 of class 3-5, 14-20 of class 6 and up, each model given once; the
// king keeps his record and is not met yet. In the demonstration one racer
// drives the demonstration's model instead.
void opponents_init();
// Makes racer n with a car drawn from the pool. An empty or damaged pool
// is fatal: the model table cannot give the town its cars.
void opponent_init(int n, opp_model_pool& pool);

// --- meeting the town: picking, the king, loading and showing --------------------
// the byte after the sticker: set once the racer has lost a car to the player
constexpr uint16_t OPP_LOST_CAR = 16;
// The candidates of a pick are bytes (PICK_LIST, PICK_COUNT above): 9 for
// the drive-in, 21 for the wide list of the jail, two more for the
// demonstration's racer.
constexpr int PICK_NARROW = 9, PICK_WIDE = 21, PICK_KEEP_ALL = 7, PICK_LIST_BYTES = PICK_WIDE + 2;
// set by the drive-in: the demonstration's racer is the only candidate
constexpr uint16_t PICK_DEMO_ONLY = 0x6CA2;
// what opponent_load notes for drawing the car and the driver
constexpr uint16_t SHOWN_MODEL_PIC = DRAWN_PICTURE, SHOWN_PAINT = DRAWN_COLOUR, SHOWN_TYRES = DRAWN_TYRE_GRADE,
                   SHOWN_DRIVER = DRIVER_PIC;
// the show: the flag opponent_show tests (byte), the separator between the
// name and the model, the status text after a counted show, the carhop
constexpr uint16_t SHOW_FLAG = 0x5986, SHOW_SEPARATOR = 0x51F2, SHOW_TEXT = 0x51F6,
                   SHOW_COUNT = 0x51F0, CARHOP_STATE = 0x6C84, CARHOP_CALLED = 0x6C88;
constexpr int16_t CARHOP_AWAY = 0, CARHOP_AT_CAR = 1, CARHOP_RESET = -1;
constexpr int16_t POSE_DRIVE_BY = 1, POSE_COUNTED = 2, POSE_STAYS = 4;
// x right of the money on the status line; the show's name line goes right of it
// MONEY_END_X is the status line's (platform/screen.h)
// the text area that names, model names and messages lie in
// the game clock's offset (32-bit), advanced by what the player does
constexpr uint16_t TIME_OFFSET = 0x05FC;
// the model no car drives in as (the drive-in shows no king chance for it)
constexpr int16_t MODEL_NONE_SHOWN = 25;

// Why the king will or will not race the player.
enum king_why : int16_t {
    KING_RACES = 0,        // every racer is out, or the player has the record for it
    KING_UNPROVEN = 1,     // two wins or fewer: he does not even answer
    KING_FEW_WINS = 2,     // refusals, in rising standing
    KING_MORE_WINS = 3,
    KING_NO_ROAD_WINS = 4,
    KING_NO_DRAG_WINS = 5,
};
int16_t king_status();
// The chance in 100 that the king drives in next.
int16_t king_chance();

// The next opponent to drive in: the king with the king percent, else one
// of the racers whose cars come closest to the player's in top speed and
// class (wide: more of them). Never the one picked last when another is
// there to pick.
int16_t pick_opponent(int16_t king_percent, bool wide);
// The candidate list alone (the ordinary part of pick_opponent, without
// the demonstration's racer and the random pick); returns its length.
int pick_candidates(bool wide);
// The top speed the pick compares: the player's car (which < 0) or a
// model's stock car. The performance model's car_max_speed.
extern int16_t (*opp_top_speed)(int16_t which);

// Makes racer n the current opponent (racers improve their cars as they
// race) and notes how he and his car are drawn; returns his portrait.
// A number outside the table is fatal.
int16_t opponent_load(int n);
// Loads racer n and shows him: mode 1 with the show flag set, mode 2 with
// it set for the king only when he will not race.
void opponent_select(int n, int16_t pose, int16_t mode);
// The name line, the car and the carhop's answer to a show.
void opponent_show(int16_t pose);
// The name line of the loaded opponent (his name, the separator, his car's
// model) for the room right of the money on the status line: words cut
// from the end until it fits, a trailing full stop removed. Returns its x
// (centred, a multiple of 8, at least 15 into the room) and the text in out.
int16_t opponent_name_line(char* out, size_t size);

// --- the challenge ------------------------------------------------------------------------
enum stake_kinds : int16_t {
    STAKE_NONE = 0,
    STAKE_10 = 1,
    STAKE_50 = 2,
    STAKE_25 = 3,
    STAKE_100 = 4,
    STAKE_CARS = 5,
};
struct stake_choice {
    int16_t kind, amount, stake_class;  // kind -1: the button names no stake
};
// The stake the stake dialog's button stands for.
stake_choice stake_of_button(int16_t button);
// Whether the player's money covers the stake (no stake and the cars only
// need a balance that is not negative).
bool stake_affordable(const stake_choice& stake);
// The loaded opponent's readiness to race the player's current car for a
// stake, in 100 (before the random draw).
int16_t accept_figure(const stake_choice& stake);
// Draws whether he accepts: the figure against a random number below 100.
bool opponent_accepts(const stake_choice& stake);

// Answers of the race-kind question, as the challenge reads them.
enum race_ask : int16_t { ASK_CANCEL = 0, ASK_DRAG = 1, ASK_ROAD = 2 };
// The messages of the challenge (message-pool numbers)
constexpr uint16_t MSG_NO_FUEL = 5985, MSG_NO_RACE = 4652, MSG_NO_MONEY = 4891,
                   MSG_KING_ROAD = 4599, MSG_KING_DRAG = 4561;
constexpr uint16_t MSG_KING_REFUSES[4] = {4371, 4413, 4477, 4519};  // statuses 2..5
constexpr uint16_t REFUSAL_MSGS = 0x51FC, ACCEPT_MSGS = 0x5210;
constexpr int REFUSALS = 5, ACCEPTS = 3;
constexpr int16_t FUEL_ANY_RACE = 7, FUEL_ROAD_RACE = 17, FUEL_KING_DRAG = 22;
constexpr int32_t TIME_ROAD_RACE = 1911, TIME_DRAG_RACE = 1092;

// The challenge at the drive-in: the race, the stake, the answer, and the
// race when he accepts. 2 when a race was run, else 0.
int16_t challenge(bool king);

// The screens the opponents are shown on, the two dialogs of the challenge
// and the race are built elsewhere; these are the places that call them.
// The defaults draw nothing, answer "cancel" and run no race.
struct bob_calls {
    void (*message)(uint16_t msg);                 // a message box (message-pool number)
    void (*status_print)(const char* text, int16_t x);  // a text on the status line
    void (*car_draw)(int16_t pose, uint8_t looks, uint8_t sticker);  // the opponent's car
    void (*carhop)(int16_t state);                 // the carhop comes (1) or goes (0)
    void (*paint)(uint8_t paint);                  // the opponent's paint palette
    int16_t (*ask_race_kind)();                    // race_ask
    int16_t (*ask_stake)();                        // the stake dialog's button, 0 cancelled
    void (*race)();                                // runs the agreed race
    int16_t (*text_width)(const char* text);       // pixels of a text in the game's font
};
extern bob_calls bob_ui;
// The challenge's two dialogs: the race kind (answers race_ask, or
// RACE_KIND_CANCEL; any other code keeps the last kind) and the stake
// (answers a button of stake_of_button; backing out names no stake).
constexpr int16_t DLG_RACE_KIND = 18, DLG_STAKE = 19;
constexpr int16_t RACE_KIND_CANCEL = -1, RACE_KIND_SAME = 3, STAKE_BACK_OUT = -1;
// the row the drive-in's cars stand on
constexpr int16_t DRIVE_IN_BASELINE = 163;
// Wires bob_ui to the message box, the status line, the car drawing, the
// paint palette, the two dialogs and race_start; done at start-up with the
// racing hooks.
void bob_ui_wire();
void bob_ui_defaults();

// --- the drive-in (race_bob_scene.cpp) ---------------------------------------------------
// The scene: its picture, its dialog of hotspots (leave, challenge the
// driver on show, look under his hood, the racers met, call the carhop),
// and the list box of the racers met.
constexpr int16_t DRIVEIN_PIC = 1093, DIALOG_DRIVEIN = 37, DIALOG_MET_LIST = 36;
constexpr int16_t DRIVEIN_BASELINE = 163;  // the row under the wheels of the car on show
enum drivein_answer : int16_t {
    DI_LEAVE = 1,
    DI_CHALLENGE = 2,
    DI_HOOD = 3,
    DI_MET = 4,
    DI_CARHOP = 5,
};
// Per model, 20 bytes: the first four place the car's hotspot, the one
// that challenges (dx, dy, width, height from the car's top left corner:
// the driver's cabin). It is the garage's box table (garage_main.h) four
// bytes on, so the look under the hood takes the box before it, the
// garage's hood.
constexpr uint16_t DRIVEIN_GEOMETRY = 0x70E8, DRIVEIN_GEOMETRY_BYTES = 20;
constexpr int16_t DRIVEIN_HOOD_BOX = -4;
// Waits for the next car (timer ticks): before the first, between cars.
constexpr int16_t WAIT_FIRST_CAR = 140, WAIT_NEXT_CAR = 280;
constexpr int16_t DANCE_CHANCE = 25;  // in 100, on arrival
// the look under a hood: the temporary car, and the game time it costs
constexpr uint16_t HOOD_CAR = 0x9010;
constexpr int32_t TIME_HOOD_LOOK = 273;
constexpr uint16_t MSG_NO_LOOK = MSG_NO_RACE, MSG_NO_MET_LIST = 6540;

// The drive-in: the cars drive in one at a time; the player challenges,
// looks under hoods, calls the carhop, and leaves (or is sent home or to
// jail by a race's outcome).
void bob_drive_in();

// What a race from the drive-in leaves behind, for the bookkeeping.
struct race_outcome {
    bool king;         // raced against the king
    int16_t kind;      // race_kind: 0 drag, 1 road
    int16_t stake;     // stake_kind
    bool won;          // player_won
};
// The books after a race: stake races, wins, the opponent's record, the
// king's standing. true when the king has been beaten on the road (the
// game ends with the king's ending).
bool drivein_books(const race_outcome& race);
// Places the hotspots of dialog 37 over the car of the model on show (the
// driver and the hood); a model of -1 (no car) turns them off.
void drivein_car_hotspot(int16_t model);

// --- the dancing girl --------------------------------------------------------------------------
constexpr int16_t GIRL_PIC = 1225, DIALOG_DANCE = 24;
// 31 steps of (frame-table index, delay in ticks); the frame table's bytes
// are frame numbers of the strip. Entry 1 is her rest frame.
constexpr uint16_t GIRL_STEPS = 0x521E, GIRL_DELAYS = 0x521F, GIRL_FRAMES = 0x525B;
constexpr int GIRL_STEP_COUNT = 31;
constexpr int16_t DANCE_STOP = -26;  // the answer that ends the dance at once
// the strip: 7 columns by 2 rows of 40 x 50; where she dances on the scene
constexpr int16_t GIRL_W = 40, GIRL_H = 50, GIRL_COLUMNS = 7, GIRL_LAST_FRAME = 13;
constexpr int16_t GIRL_X = 16, GIRL_Y = 38;  // on the snack bar's roof
// in the jail only a 16-pixel patch at this x in the cell is restored
constexpr int16_t GIRL_PATCH_X = 24, GIRL_PATCH_W = 16;

// The dancing girl's show at the drive-in (and the jail's window).
void dancing_girl();
// Frame `frame` of the strip src drawn masked into dst at (x, y); frames
// above 13 use the first cell. With bg the frame's patch (16 by 50 at
// x + 24) is first restored from it; the dance passes 0, as it puts back
// the whole area under the girl itself.
void girl_frame(uint32_t src, int16_t frame, uint32_t dst, int16_t x, int16_t y, uint32_t bg);

// The screens and the other areas the drive-in calls. Tests replace them;
// the defaults are the real ones: the trip home (drive_to), the jail and
// the king's ending (ending_king) among them.
struct drivein_calls {
    void (*scene_draw)();                     // picture 1093 and the status label
    int16_t (*wait)();                        // ui_wait until an answer or INPUT_DEADLINE
    void (*push)(int16_t dialog);
    void (*pop)();
    void (*message)(int16_t msg);             // msg_box
    int16_t (*met_list)();                    // list box 36 over LIST_LINES; its answer
    int16_t (*list_selected)();
    void (*hood_view)(uint16_t car);          // the engine bay read-only, until any input
    int16_t (*race_results)();                // the race settled: a result_code
    void (*drive_home)();                     // drive_to, LOCATION set to the garage
    void (*jail)();                           // jail
    void (*king_ending)();                    // ending_king
    void (*status_clear)();                   // the status text cleared
    int16_t (*dance_wait)(int16_t ticks);     // ui_wait for one step of the dance
    void (*girl_draw)(int16_t frame, bool both_pages);  // one frame of the dance
    void (*pointer)(bool shown);              // the pointer shown (a level up) or hidden (down)
};
extern drivein_calls drivein_ui;
void drivein_ui_defaults();
