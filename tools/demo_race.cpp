// The demo folder's racing data; see demo_race.h.
#include "demo_race.h"

#include "demo_shop.h"

#include <cstring>
#include <string>

#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/race_track.h"

namespace demo {

namespace {

// --- the part catalogue ----------------------------------------------------------
// Numbers are fixed by the stock configuration: engines 3e + s, transmissions
// 9 + 3x + s (+1 for x = 3), carburettors 22 + c, intakes 25 + 3i + s, tyres
// 40 + y. The fit byte names the series a part is made for (bit s for
// series 0..2 as the model table's low bits give them; 0x0F fits all).
struct part_row {
    const char* name;
    int16_t price;
    int8_t grade;
    uint8_t fit;
    part_category category;
};

constexpr uint8_t ANY = 0x0F, S0 = 0x01, S1 = 0x02, S2 = 0x04;

const part_row CATALOGUE[CATALOGUE_ENTRIES] = {
    // 0..8 engines: three families (grade), each in the three series
    {"Pony Six", 10, 0, S0, CAT_ENGINE},
    {"Drifter Six", 10, 0, S1, CAT_ENGINE},
    {"Prairie Six", 10, 0, S2, CAT_ENGINE},
    {"Pony V8", 350, 1, S0, CAT_ENGINE},
    {"Drifter V8", 380, 1, S1, CAT_ENGINE},
    {"Prairie V8", 400, 1, S2, CAT_ENGINE},
    {"Thunder 427", 900, 2, S0, CAT_ENGINE},
    {"Thunder 440", 950, 2, S1, CAT_ENGINE},
    {"Thunder 454", 1000, 2, S2, CAT_ENGINE},
    // 9..21 transmissions: automatic (grade 0), three-speed, four-speed,
    // close-ratio four-speed (x = 3 takes one more number)
    {"Glide-O-Matic", 80, 0, S0, CAT_TRANSMISSION},
    {"Glide-O-Matic", 80, 0, S1, CAT_TRANSMISSION},
    {"Glide-O-Matic", 80, 0, S2, CAT_TRANSMISSION},
    {"Three on Tree", 60, 1, S0, CAT_TRANSMISSION},
    {"Three on Tree", 60, 1, S1, CAT_TRANSMISSION},
    {"Three on Tree", 60, 1, S2, CAT_TRANSMISSION},
    {"Floor Four", 220, 2, S0, CAT_TRANSMISSION},
    {"Floor Four", 220, 2, S1, CAT_TRANSMISSION},
    {"Floor Four", 220, 2, S2, CAT_TRANSMISSION},
    {"Rock Crusher", 450, 3, ANY, CAT_TRANSMISSION},
    {"Rock Crusher", 450, 3, S0, CAT_TRANSMISSION},
    {"Rock Crusher", 450, 3, S1, CAT_TRANSMISSION},
    {"Rock Crusher", 450, 3, S2, CAT_TRANSMISSION},
    // 22..24 carburettors
    {"Single Barrel", 25, 0, ANY, CAT_CARBURETTOR},
    {"Twin Barrel", 70, 1, ANY, CAT_CARBURETTOR},
    {"Four Barrel", 160, 2, ANY, CAT_CARBURETTOR},
    // 25..39 intakes: five kinds (grade) in the three series
    {"Stock Manifold", 10, 0, S0, CAT_INTAKE},
    {"Stock Manifold", 10, 0, S1, CAT_INTAKE},
    {"Stock Manifold", 10, 0, S2, CAT_INTAKE},
    {"Dual Plane", 90, 1, S0, CAT_INTAKE},
    {"Dual Plane", 90, 1, S1, CAT_INTAKE},
    {"Dual Plane", 90, 1, S2, CAT_INTAKE},
    {"High Rise", 150, 2, S0, CAT_INTAKE},
    {"High Rise", 150, 2, S1, CAT_INTAKE},
    {"High Rise", 150, 2, S2, CAT_INTAKE},
    {"Tunnel Ram", 260, 3, S0, CAT_INTAKE},
    {"Tunnel Ram", 260, 3, S1, CAT_INTAKE},
    {"Tunnel Ram", 260, 3, S2, CAT_INTAKE},
    {"Blower", 600, 4, S0, CAT_INTAKE},
    {"Blower", 600, 4, S1, CAT_INTAKE},
    {"Blower", 600, 4, S2, CAT_INTAKE},
    // 40..43 tyres: grade 2 grips hardest off the line
    {"Skinny Bias", 30, 0, ANY, CAT_TYRES},
    {"Road Radials", 50, 1, ANY, CAT_TYRES},
    {"Fat Slicks", 120, 2, ANY, CAT_TYRES},
    {"Wide Ovals", 90, 1, ANY, CAT_TYRES},
};

// carburettors each intake kind takes
const int16_t CARB_COUNTS[5] = {1, 1, 2, 2, 3};

// --- performance tables ------------------------------------------------------------
// Transmission grades 0..3 (0 the automatic), engine grades 0..2,
// carburettor grades 0..2, intake grades 0..4, tyre grades 0..2, model
// classes 0..9.
constexpr int TRANS_GRADES = 4, ENGINE_GRADES = 3, CARB_GRADES = 3, INTAKE_GRADES = 5,
              TYRE_GRADES = 3, CLASSES = 10, GEARS = 5;

// Speed factor words per gear: neutral's 0 takes the model's replacement,
// the top gear of each box gives about the car's top speed at the limit.
const int16_t GEAR_SPEED[TRANS_GRADES][GEARS] = {
    {0, 6, 11, 17, 0},  // automatic, three gears
    {0, 6, 11, 17, 0},  // three-speed
    {0, 5, 9, 13, 17},  // four-speed
    {0, 5, 8, 12, 18},  // close ratios, a taller top
};
const int16_t TOP_GEAR[TRANS_GRADES] = {3, 3, 4, 4};
// A town drive: revs per unit of speed by gear (none may be 0, the drive
// divides by it), and the revs gained per frame by gear (gear 0 is never
// driven in town; it reads as first). The car cruises up to about 30 in
// first, 45 in second, 60 in third and 75 in fourth, shifting up at 4500.
const int16_t TOWN_GEAR_WORDS[GEARS] = {150, 150, 100, 75, 60};
const int16_t TOWN_ACCEL_WORDS[GEARS] = {120, 120, 80, 50, 30};
const int16_t TRANS_POWER[TRANS_GRADES] = {8, 12, 16, 20};
// rpm gained per step at a figure of 1, per gear (neutral first)
const int16_t ENGINE_RATE[ENGINE_GRADES][GEARS] = {
    {400, 500, 420, 340, 260},
    {480, 600, 500, 410, 310},
    {640, 800, 680, 550, 125},
};
const int16_t ENGINE_BANDS[ENGINE_GRADES][2] = {{2500, 4500}, {2600, 4700}, {1500, 5200}};
// The big-block (grade 2) is no stock car's engine: the part that takes a
// built car past the king's. It pulls from low revs (its middle band
// starts at 1500, so no upshift drops it into the slow bottom band) and
// climbs gently in top gear: the program's driver lifts in top gear once
// four more steps would reach the limit, and a steep top-gear climb would
// have it lift far below the car's top speed.
const int16_t ENGINE_POWER[ENGINE_GRADES] = {24, 40, 100};
const int16_t AUTO_SPLIT[ENGINE_GRADES] = {4800, 4900, 5000};
const int16_t CLASS_POWER[CLASSES] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
// tyre grip by wear fifths, new to worn out
const int16_t TYRE_GRIP[TYRE_GRADES][5] = {{6, 5, 4, 3, 2}, {8, 7, 6, 5, 3}, {10, 9, 8, 6, 4}};

int16_t intake_power(int carb, int intake) { return int16_t(4 + 2 * intake + 3 * carb); }

// --- coefficients of the performance model ------------------------------------------
// The figure of a stock car lies about 0.45..1.0: sum / 120 + 0.2, capped
// at 140 speed units. The tune term is (1 - |tune| / 4) * 2, and the same
// 2 makes neutral's gear factor 12000 / 2 = 6000, so revving in neutral
// never moves the car.
struct coef {
    uint16_t off;
    double value;
};
const coef COEFFICIENTS[] = {
    {PERF_MOD1_BONUS, 1.5},  {PERF_MOD3_BONUS, 2.5},    {PERF_MOD2_BONUS, 2.0},
    {PERF_CLASS_MUL, 3.0},   {PERF_CLASS_DIV, 2.0},     {PERF_PART_MUL, 4.0},
    {PERF_SCALE_DIV, 8.0},   {PERF_ENGINE_MUL, 6.0},    {PERF_TUNE_DIV, 4.0},
    {PERF_TUNE_BASE, 1.0},   {PERF_TUNE_MUL, 2.0},      {PERF_WEAR_SCALE, 10000.0},
    {PERF_AUTO_FACTOR, 0.9}, {PERF_GAIN, 1.0 / 120.0},  {PERF_OFFSET, 0.2},
    {PERF_CAP, 140.0},       {PERF_RATIO_ZERO, 0.0},    {PERF_SPEED_NUM, 12000.0},
    // the opponent's pace: near the player and far from him; the police
    {PACE_NEAR_COEF, 0.9},   {PACE_FAR_COEF, 1.05},     {POLICE_NEAR_COEF, 0.85},
    // a race's time in seconds: physics steps at 72.8 / 12 a second
    {RACE_TIME_DIV, 72.8 / 12.0},
    // the player's distance as a percentage of the opponent's
    {DISTANCE_SCALE, 100.0},
    // a wreck sells for a quarter of its value
    {WRECK_PRICE, 0.25},
};

// --- courses -------------------------------------------------------------------------
// Operation codes: 1 left bend, 2 right bend, 3/4 short hill/dip, 5/6 long
// hill/dip, 7/8 narrowed right/left, 9 narrowed both sides, 10/11 S-bends.
constexpr int SCRIPT_WORDS_RUN = 12;
const int16_t SCRIPTS[COURSE_VARIANTS][COURSE_SCRIPT_WORDS] = {
    {3, 1, 7, 5, 2, 9, 10, 4, 8, 1, 6, 2},
    {5, 2, 3, 11, 8, 1, 4, 7, 2, 9, 6, 1},
    {1, 3, 2, 4, 10, 9, 5, 8, 6, 7, 2, 3},
    {9, 5, 1, 6, 2, 11, 3, 7, 4, 8, 1, 5},
    {2, 4, 1, 3, 7, 10, 6, 9, 5, 2, 8, 4},
    {10, 3, 8, 2, 5, 1, 9, 6, 7, 11, 4, 0},
    {4, 1, 6, 2, 3, 9, 8, 5, 10, 7, 1, 3},
    {11, 6, 1, 7, 4, 2, 5, 8, 3, 9, 2, 6},
    {3, 3, 2, 1, 9, 4, 11, 5, 7, 6, 8, 2},
    {6, 2, 10, 1, 5, 7, 3, 8, 4, 9, 11, 0},
};

// Height profiles: a crest rises and falls back to level.
const int16_t HILL_SHORT_WORDS[HILL_SHORT_LEN] = {20,  60,  110, 170, 230, 290, 340, 380, 410, 430, 440,
                                                  440, 430, 410, 380, 340, 290, 230, 170, 110, 60,  20};
const int16_t HILL_LONG_WORDS[HILL_LONG_LEN] = {
    10,  30,  60,  100, 150, 210, 270, 330, 390, 450, 500, 550, 590, 620, 640, 655, 665, 670, 670,
    670, 665, 655, 640, 620, 590, 550, 500, 450, 390, 330, 270, 210, 150, 100, 60,  30,  10,  0};
// the drag strip's hump, and the word after it
const int16_t DRAG_BUMP_WORDS[DRAG_BUMP_LEN] = {8,   24,  48,  80,  110, 140, 160, 170,
                                                170, 160, 140, 110, 80,  48,  24,  8};
constexpr int16_t DRAG_BUMP_LAST = 0;

}  // namespace

int course_op_length(int code) {
    static const int LEN[12] = {0, 51, 51, 50, 50, 50, 50, 23, 23, 30, 90, 90};
    return code >= 0 && code < 12 ? LEN[code] : 0;
}

int course_script_length(int variant) {
    int n = 0;
    for (int k = 0; k < SCRIPT_WORDS_RUN; k++) n += course_op_length(SCRIPTS[variant][k]);
    return n;
}

const char* demo_part_name(int k) { return k >= 0 && k < CATALOGUE_ENTRIES ? CATALOGUE[k].name : ""; }
int16_t demo_part_price(int k) { return k >= 0 && k < CATALOGUE_ENTRIES ? CATALOGUE[k].price : 0; }
uint8_t demo_part_fit(int k) { return k >= 0 && k < CATALOGUE_ENTRIES ? CATALOGUE[k].fit : 0; }

std::string check_race_tables() {
    for (int v = 0; v < COURSE_VARIANTS; v++)
        if (390 + course_script_length(v) > COURSE_FEATURE_LIMIT + 1)
            return "course script " + std::to_string(v) + " runs past the feature limit";
    for (int g = 0; g < GEARS; g++)
        if (TOWN_GEAR_WORDS[g] == 0) return "a town gear has no revs per speed unit";
    for (int t = 0; t < TRANS_GRADES; t++)
        for (int g = 1; g <= TOP_GEAR[t]; g++)
            if (GEAR_SPEED[t][g] == 0) return "a gear below the top has no speed factor";
    for (const coef& c : COEFFICIENTS)
        if ((c.off == PERF_SCALE_DIV || c.off == PERF_CLASS_DIV || c.off == PERF_TUNE_DIV ||
             c.off == PERF_WEAR_SCALE || c.off == RACE_TIME_DIV || c.off == PERF_TUNE_MUL) &&
            c.value == 0.0)
            return "a divisor is zero";
    // the class power table ends before the next table the race reads
    if (CLASS_POWER_TABLE + 2 * CLASSES > 0x5600) return "class table too long";
    return "";
}

void put_race_tables(load_image& img) {
    // nothing saved of the colours a racer's paint lends for a race: the
    // race keeps registers 12 and 3 there and puts them back after it (a 0
    // here was taken for a saved black, and the drive-in's sign went dark)
    put_byte(img, PAINT_SAVED, 255);
    put_byte(img, uint16_t(PAINT_SAVED + 1), 255);
    for (int k = 0; k < CATALOGUE_ENTRIES; k++) {
        const part_row& p = CATALOGUE[k];
        const uint16_t e = uint16_t(PART_CATALOGUE + CAT_BYTES * k);
        put_word(img, uint16_t(e + CAT_PRICE), uint16_t(p.price));
        put_byte(img, uint16_t(e + CAT_GRADE), uint8_t(p.grade));
        put_byte(img, uint16_t(e + CAT_FIT), p.fit);
        put_byte(img, uint16_t(e + CAT_CATEGORY), uint8_t(p.category));
        // the name heads the part's ad in the classifieds
        const uint16_t name = demo_part_ad(k);
        put_word(img, uint16_t(e + CAT_NAME), name);
        put_text(img, uint16_t(MSG_TEXTS + name), p.name);
    }
    for (int i = 0; i < 5; i++) put_word(img, uint16_t(CARB_COUNT_TABLE + 2 * i), uint16_t(CARB_COUNTS[i]));

    for (int t = 0; t < TRANS_GRADES; t++) {
        for (int g = 0; g < GEARS; g++)
            put_word(img, uint16_t(GEAR_SPEED_TABLE + 10 * t + 2 * g), uint16_t(GEAR_SPEED[t][g]));
        put_word(img, uint16_t(TRANS_POWER_TABLE + 2 * t), uint16_t(TRANS_POWER[t]));
        put_word(img, uint16_t(TOP_GEAR_TABLE + 2 * t), uint16_t(TOP_GEAR[t]));
    }
    for (int g = 0; g < GEARS; g++) {
        put_word(img, uint16_t(TOWN_GEAR_TABLE + 2 * g), uint16_t(TOWN_GEAR_WORDS[g]));
        put_word(img, uint16_t(TOWN_ACCEL_TABLE + 2 * g), uint16_t(TOWN_ACCEL_WORDS[g]));
    }
    for (int e = 0; e < ENGINE_GRADES; e++) {
        for (int g = 0; g < GEARS; g++)
            put_word(img, uint16_t(ENGINE_RATE_TABLE + 10 * e + 2 * g), uint16_t(ENGINE_RATE[e][g]));
        put_word(img, uint16_t(ENGINE_BAND_TABLE + 4 * e), uint16_t(ENGINE_BANDS[e][0]));
        put_word(img, uint16_t(ENGINE_BAND_TABLE + 4 * e + 2), uint16_t(ENGINE_BANDS[e][1]));
        put_word(img, uint16_t(ENGINE_POWER_TABLE + 2 * e), uint16_t(ENGINE_POWER[e]));
        put_word(img, uint16_t(AUTO_SPLIT_TABLE + 2 * e), uint16_t(AUTO_SPLIT[e]));
    }
    for (int c = 0; c < CARB_GRADES; c++)
        for (int i = 0; i < INTAKE_GRADES; i++)
            put_word(img, uint16_t(INTAKE_POWER_TABLE + 10 * c + 2 * i), uint16_t(intake_power(c, i)));
    for (int k = 0; k < CLASSES; k++) put_word(img, uint16_t(CLASS_POWER_TABLE + 2 * k), uint16_t(CLASS_POWER[k]));
    for (int y = 0; y < TYRE_GRADES; y++)
        for (int f = 0; f < 5; f++)
            put_word(img, uint16_t(TIRE_GRIP_TABLE + 10 * y + 2 * f), uint16_t(TYRE_GRIP[y][f]));

    for (const coef& c : COEFFICIENTS) {
        uint8_t b[8];
        memcpy(b, &c.value, 8);
        put_bytes(img, c.off, b, 8);
    }

    put_word(img, COURSE_SCRIPT_LEN, uint16_t(SCRIPT_WORDS_RUN));
    for (int v = 0; v < COURSE_VARIANTS; v++)
        for (int k = 0; k < COURSE_SCRIPT_WORDS; k++)
            put_word(img, uint16_t(COURSE_SCRIPTS + 2 * (COURSE_SCRIPT_WORDS * v + k)), uint16_t(SCRIPTS[v][k]));
    for (int k = 0; k < HILL_SHORT_LEN; k++) put_word(img, uint16_t(HILL_SHORT + 2 * k), uint16_t(HILL_SHORT_WORDS[k]));
    for (int k = 0; k < HILL_LONG_LEN; k++) put_word(img, uint16_t(HILL_LONG + 2 * k), uint16_t(HILL_LONG_WORDS[k]));
    for (int k = 0; k < DRAG_BUMP_LEN; k++) put_word(img, uint16_t(DRAG_BUMP + 2 * k), uint16_t(DRAG_BUMP_WORDS[k]));
    put_word(img, DRAG_BUMP_END, uint16_t(DRAG_BUMP_LAST));
}

}  // namespace demo
