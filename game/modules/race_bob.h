// The town's racers: the table of 21 opponents and the king, and the making
// of their records for a new game. (Picking, loading, showing and
// challenging them come with the drive-in.)
#pragma once

#include <cstdint>

#include "modules/garage_data.h"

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
