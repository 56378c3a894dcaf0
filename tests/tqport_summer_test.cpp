// A summer replayed as a player would play it: tqport on a copy of the demo
// folder under the virtual clock with a fixed seed, driven by a TQ_KEYS
// script, in three runs carrying the saved game between them. The first: a
// new game signed "ACE", a car (the Dalby, the cheapest in town) and a
// bigger engine bought in the classifieds; in the engine bay the
// carburettor, the intake and the stock engine come off bolt by bolt, the
// new engine goes in and the old intake and carburettor back on it, each
// bolted tight, the wire on, the engine started and timed; the paint shop
// gives the car the next colour; the drive into town, a drag race for $10
// at the drive-in won by the new engine; a drag race for $25 with Lou
// Barnaby ("Ask me later." first), lost, leaving $15; home, the game saved
// in slot 3; back at the drive-in a road race for $10 with Skeeter Voss,
// where the player floors it, the patrol comes out behind him, he lets the
// car roll and the police car passes him: the $20 fine is more than he
// has, and the night is spent in the county jail watching the town's cars
// go by; the morning of the next day ends the game (a game ends with a
// night in jail): the hall of fame, and Quit in the game-over menu. The
// second: Esc on the entry form turns to the saved games, slot 3 (saved
// before the police stop) is loaded with the car and the $15; at the
// drive-in a drag race for pink slips with Lou Barnaby, lost, and home
// without the car; the menu and Quit. The pink-slip race comes after the
// night in jail, in the loaded game, because the jail ends the game and
// the lost car would leave nothing to drive to it. The third: slot 3
// loaded again, the tank filled at the gas station for $5, and at the
// drive-in the climb to the king: five more drag races and six road races
// for $10, and for $50 once the money covers it (the same odds of a "yes"),
// each against one of the cheap third of the town the built car
// outruns, up to six drag wins and six road wins in thirteen races for a
// stake, when the king would race (he drives in right after the last).
// He is let go by: his Ostrand Ridgeback outruns the Pony V8, and the
// Thunder 427 and the Floor Four that would beat him cost $1120
// against the $400 won. More drag races for $100 against the cheap third
// (most of them refused, the racers less keen with each race lost, and
// those whose race would blow a tyre too soon let go by): four won, the
// last on a tyre the climb had worn bald, which blows; the new
// pair costs $50 and the car is driven home with $750. There the worn Pony
// V8 comes out bolt by bolt, the dealer buys it and the spare Pony Six, the
// Thunder 427 is bought from the paper and bolted in with the stock intake
// and carburettor, the wire on, started and timed; at the drive-in the
// Thunder, still with the automatic, wins a drag race for $100 from a car of
// the top third (the second to drive in; the first is let go by); home, the
// Floor Four bought, the automatic unbolted and the four-speed bolted in on
// the gearbox screen, the automatic sold; the tank filled; at the drive-in
// the king drives in: his drag race, without a stake, won; his road race for
// the cars, won; the king's ending in the garage with his car, the hall of
// fame, where the entry "ACE" is made "ACE KING" (470 game hours), and Quit
// in the game-over menu. Each step's frame is a golden frame, and the data
// segments the second and the third run leave (dgroup.bin) are too, byte for
// byte (256 by 256 grey pictures, so a difference shows where it lies).
//
// Clicks aim at the game's own hotspots, read from the demo image's
// records (dialog and result code), except the classifieds' ads, whose
// hotspots the page lays out as it draws (the first ad of a page from row
// 11, under the heading), and the garage's, which the garage lays out
// around the car: those are read from the data segment of a run stopped
// in the garage. The races are driven by the program's own driver (the
// "auto" switch), as a player's hands would make the replay depend on the
// frame rate. That driver only gives gas when it is behind, so it never
// draws the patrol out; in the road race the script holds the gas key down
// for half a minute (the driver still shifts) and lets it go once the
// police car is out. The climb's road races are all floored from the
// start and come without a patrol (one in four has one). The automatic's
// top gear has the driver lift long before the Thunder's top speed, so
// the Thunder's drag race is floored too; a four-speed floored at the
// limit blows its engine, so in the king's road race the gas is let go now
// and then (the king's races never have a patrol).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "golden.h"
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/flow_clock.h"
#include "modules/flow_end.h"
#include "modules/garage_main.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "test_support.h"
#include "tqport_dgroup.h"
#include "tqport_script.h"

namespace {

// --- the script --------------------------------------------------------------------

using step = test::key_item;
std::string script(const std::vector<step>& steps) { return test::keys_env(steps); }

// A click in the middle of the hotspot of dialog d that answers code.
std::string click(int16_t d, int16_t code) {
    test::load_demo_image();
    const uint16_t root = ui_root(d);
    for (uint16_t i = uint16_t(root + 1);; i++) {
        const uint16_t r = ui_record(i);
        if (ui_field(r, R_KIND) <= UK_NOTHING) break;
        if (ui_field(r, R_CODE) != code) continue;
        const int x = (ui_field(r, R_X0) + ui_field(r, R_X1)) / 2, y = (ui_field(r, R_Y0) + ui_field(r, R_Y1)) / 2;
        return "c" + std::to_string(x) + "." + std::to_string(y);
    }
    ADD_FAILURE() << "dialog " << d << " has no hotspot answering " << code;
    return "l";
}

// Where to click for a code among a dialog's records as a run left them
// (the root's followers up to the first that only draws): the point of its
// box nearest the middle that no record before it takes (the first record
// that holds a point answers, and a record reaches a few rows above its
// top).
std::string click_in(const std::vector<uint8_t>& dg, int16_t d, int16_t code) {
    auto w = [&](uint16_t at) { return int16_t(dg[at] | dg[uint16_t(at + 1)] << 8); };
    struct box {
        int x0, y0, x1, y1;
    };
    std::vector<box> before;
    const uint16_t root = uint16_t(w(uint16_t(UI_ROOTS + 2 * d)));
    for (uint16_t i = uint16_t(root + 1); i < root + 48 && i < UI_RECORD_COUNT; i++) {
        const uint16_t r = ui_record(i);
        const int16_t kind = w(uint16_t(r + R_KIND));
        if (kind <= UK_NOTHING) break;
        if (kind == UK_SKIPPED) continue;
        const box b = {w(uint16_t(r + R_X0)), w(uint16_t(r + R_Y0)), w(uint16_t(r + R_X1)), w(uint16_t(r + R_Y1))};
        if (w(uint16_t(r + R_CODE)) != code) {
            before.push_back({b.x0, b.y0 - UI_MARGIN, b.x1, b.y1});
            continue;
        }
        const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
        int bx = -1, by = -1, best = 1 << 30;
        for (int y = b.y0 + 1; y < b.y1; y++)
            for (int x = b.x0 + 1; x < b.x1; x++) {
                bool taken = false;
                for (const box& o : before) taken = taken || (x >= o.x0 && x <= o.x1 && y >= o.y0 && y <= o.y1);
                const int dd = (x - mx) * (x - mx) + (y - my) * (y - my);
                if (!taken && dd < best) bx = x, by = y, best = dd;
            }
        if (bx < 0) break;
        return "c" + std::to_string(bx) + "." + std::to_string(by);
    }
    ADD_FAILURE() << "dialog " << d << " has no free hotspot answering " << code;
    return "l";
}

// The first ad of a classifieds page (under the page's heading).
const std::string FIRST_AD = "c160.18", FIRST_PART_AD = "c160.8";

// Keys (set-1 make codes).
const std::string ENTER = "1c", ESC = "01", KEY_A = "1e", KEY_C = "2e", KEY_E = "12", KEY_D = "20",
                  KEY_S = "1f", KEY_Q = "10", KEY_P = "19", KEY_1 = "02", KEY_R = "13", KEY_G = "22", KEY_K = "25",
                  KEY_I = "17", KEY_N = "31", SPACE = "39";
// the race's gas key (up arrow), held down and let go
const std::string GAS_DOWN = "48p", GAS_UP = "48r";

// Dialogs and answers the clicks aim at.
constexpr int16_t NEWSPAPER = 7, GARAGE = 10, SAVE_SCREEN = 5, LOAD_SCREEN = 3, SPARES = 4, BAY = 21,
                  TIMING = 28, PAINT = 14, STAKE = DLG_STAKE, ADS = 8, DEALER = 16, GEARBOX = 20;
constexpr int16_t CARS_FOR_SALE = 1, PARTS_FOR_SALE = 2, THE_PAPER = 1, ENGINE_BAY = 10, PAINT_SHOP = 7, SLOT_3 = 3,
                  FIRST_SAVE = 1, LIST_PICK = -3, NEXT_COLOUR = 2, BUY_PAINT = 3, SELL_PARTS = 5,
                  CHANGE_GEARBOX = 9, LIST_DONE = -4, PAGE_NEXT = -2, SELL = -20;
// the stake dialog's buttons
constexpr int16_t BET_10 = 2, BET_50 = 3, BET_25 = 7, BET_100 = 8, PINK_SLIPS = 9;
// the gearbox screen's two bolts
constexpr int16_t GEARBOX_BOLTS[] = {1, 2};
// the engine bay's bolts: 1 holds the block, 2 and 3 the intake, 4 and 5
// the carburettor
constexpr int16_t ENGINE_BOLT = 1, INTAKE_BOLTS[] = {2, 3}, CARB_BOLTS[] = {4, 5};
// the catalogue numbers of the Dalby's stock engine and of the one bought;
// of the big-block and the four-speed the third run buys
constexpr int16_t STOCK_ENGINE = 0, PONY_V8 = 3, THUNDER_427 = 6, FLOOR_FOUR = 15;

// The title's three waits, each ended with Enter.
std::vector<step> title() { return {{3, ENTER}, {6, ENTER}, {9, ENTER}}; }

// Up to the garage with the car and the engine bought.
std::vector<step> to_the_garage() {
    std::vector<step> s = title();
    const std::vector<step> rest = {
        // the entry form: "ACE" and Enter; the newspaper's cars
        {13, KEY_A}, {13.5, KEY_C}, {14, KEY_E}, {16, ENTER}, {20, click(NEWSPAPER, CARS_FOR_SALE)},
        // the first ad (the Dalby, $350); Enter buys it, and the car drives in
        {24, FIRST_AD}, {27, ENTER},
        // the paper again, the parts, the first ad (the Pony V8, $350) bought
        {31, click(GARAGE, THE_PAPER)}, {34, click(NEWSPAPER, PARTS_FOR_SALE)}, {37, FIRST_PART_AD}, {39, ENTER},
        // out of the classifieds
        {42, ESC}};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}
constexpr double IN_THE_GARAGE = 44, AFTER_THE_WIN = 245.1;
// the racers met: Dusty Malone, Lou Barnaby and Skeeter Voss
constexpr uint16_t DUSTY = OPP_TABLE, LOU = OPP_TABLE + OPP_BYTES, SKEETER = OPP_TABLE + 3 * OPP_BYTES;
// stops of the first run: in the cell, and the morning after (the hall of
// fame is up)
constexpr double IN_JAIL = 605.55, THE_MORNING = 617.55;

// The n-th ad (from 0) of a page of parts: the ads are two lines each, 21
// rows, the first from row 1.
std::string part_ad(int n) { return "c160." + std::to_string(21 * n + 11); }

// The garage's jobs, one after another, each a gap after the last.
struct jobs {
    std::vector<step>& s;
    double t;
    void then(double gap, const std::string& action) { s.push_back({t += gap, action}); }
    // each tight bolt out in three turns
    void bolts_out(int16_t dialog, std::initializer_list<int16_t> bolts, double first_gap) {
        double gap = first_gap;
        for (int16_t b : bolts)
            for (int k = 0; k < 3; k++, gap = 1) then(gap, click(dialog, b));
    }
    // the part on a line of the spares' list fitted, its bolts in tight in
    // two turns each
    void fit(int16_t dialog, double gap, int16_t line, std::initializer_list<int16_t> bolts) {
        then(gap, click(dialog, BAY_CODE_FIT));
        then(3, click(SPARES, line));
        then(1, click(SPARES, LIST_PICK));
        for (int16_t b : bolts) then(2, click(dialog, b)), then(1, click(dialog, b));
    }
    // the dealer buys the spare on each line in turn; an emptied list
    // closes by itself
    void sell(const std::vector<uint8_t>& garage, double gap, std::initializer_list<int16_t> lines, bool emptied) {
        then(gap, click_in(garage, GARAGE, SELL_PARTS));
        for (int16_t line : lines) {
            then(3, click(SPARES, line));
            then(1, click(SPARES, LIST_PICK));
            then(3, click(DEALER, SELL));
        }
        if (!emptied) then(3, click(SPARES, LIST_DONE));
    }
    // the paper's parts, pages turned on: an ad answered, Enter buys
    void buy(const std::vector<uint8_t>& garage, double gap, int pages, int ad) {
        then(gap, click_in(garage, GARAGE, THE_PAPER));
        then(3, click(NEWSPAPER, PARTS_FOR_SALE));
        for (int p = 0; p < pages; p++) then(3, click(ADS, PAGE_NEXT));
        then(3, part_ad(ad));
        then(2, ENTER);
        then(3, ESC);
    }
};

// The rest of the first run, with the garage's hotspots as the garage
// left them.
std::vector<step> first_run(const std::vector<uint8_t>& garage) {
    std::vector<step> s = to_the_garage();
    jobs j{s, 45};
    // the engine bay: each tight bolt out in three turns, the carburettor's
    // and the intake's first (each part comes off when its last bolt is
    // out), then the wire off and the block's bolt
    j.then(0, click_in(garage, GARAGE, ENGINE_BAY));
    j.bolts_out(BAY, {CARB_BOLTS[0], CARB_BOLTS[1], INTAKE_BOLTS[0], INTAKE_BOLTS[1]}, 3);
    j.then(2, click(BAY, BAY_CODE_WIRE));
    j.bolts_out(BAY, {ENGINE_BOLT}, 1);
    // the engines' list: the stock one came off to the head of the spares,
    // the Pony V8 is the second line; then the stock intake and
    // carburettor back on, the only line of each list
    j.fit(BAY, 2, 2, {ENGINE_BOLT});
    j.fit(BAY, 2, 1, {INTAKE_BOLTS[0], INTAKE_BOLTS[1]});
    j.fit(BAY, 2, 1, {CARB_BOLTS[0], CARB_BOLTS[1]});
    // the wire on, the engine started and timed, back to the garage
    j.then(2, click(BAY, BAY_CODE_WIRE));
    j.then(2, click(BAY, BAY_CODE_START));
    j.then(3, click(TIMING, TUNE_DONE));
    j.then(2, click(BAY, BAY_CODE_LEAVE));
    // the paint shop: the next colour, bought for $20
    j.then(4, click_in(garage, GARAGE, PAINT_SHOP));
    j.then(3, click(PAINT, NEXT_COLOUR));
    j.then(2, click(PAINT, BUY_PAINT));
    // D drives to the drive-in
    j.then(4, KEY_D);
    const std::vector<step> rest = {
        // the fifth car to drive in (Dusty Malone's Pell Prairie) is
        // challenged: a drag race for $10
        {153.6, KEY_C}, {155.6, KEY_D}, {157.6, KEY_1},
        // the race box after the race and the winner's message
        {241.1, ENTER}, {244.1, ENTER},
        // Lou Barnaby's Comet Deluxe, the fastest car in the cheap third
        // of the town: a drag race for $25, "Ask me later." the first
        // time (Enter ends the message), taken the second
        {297.55, KEY_C}, {299.55, KEY_D}, {302.55, click(STAKE, BET_25)}, {304.55, ENTER},
        {306.55, click(STAKE, BET_25)},
        // the race box and "You lost!"; G drives home
        {390.55, ENTER}, {393.55, ENTER}, {396.55, KEY_G},
        // the menu, Save: slot 3 under the player's name as the field
        // offers it, Enter saves; D drives to the drive-in again
        {413.55, ESC}, {415.55, KEY_S}, {417.55, click(SAVE_SCREEN, SLOT_3)}, {423.55, ENTER}, {429.55, KEY_D},
        // Skeeter Voss's Dalby Tumbleweed, the slowest car in town: a road
        // race for $10, taken at once; half a minute of gas pulls the
        // player well clear of him before the patrol's place, the police
        // car comes out behind and catches the rolling car
        {443.55, KEY_C}, {445.55, KEY_R}, {448.55, click(STAKE, BET_10)}, {535.55, GAS_DOWN}, {567.55, GAS_UP},
        // a night in the cell; G ends it; the hall of fame, and Quit in
        // the game-over menu
        {615.55, KEY_G}, {625.55, click(DLG_GAME_OVER, GAME_OVER_QUIT)}};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

std::vector<step> second_run() {
    std::vector<step> s = title();
    // Esc on the entry form turns to the saved games; the one saved game
    // is clicked and loaded with Enter; the garage; D drives to the
    // drive-in, where Lou Barnaby, when he drives in again, takes a drag
    // race for pink slips at once; the race box and "Lost your car!":
    // home without a car; the menu and Quit
    const std::vector<step> rest = {{13, ESC},   {16, click(LOAD_SCREEN, FIRST_SAVE)}, {18, ENTER}, {24, KEY_D},
                                    {180.83, KEY_C}, {182.83, KEY_D}, {185.83, click(STAKE, PINK_SLIPS)},
                                    {264.83, ENTER}, {267.83, ENTER}, {278.83, ESC}, {280.83, KEY_Q}};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

// The climb of the third run: each race's challenge and its end (the time
// the result box comes up).
struct race_at {
    double at;
    bool road;
    bool asked_twice;  // "Ask me later." first, the same stake again
    double end;
};
const race_at CLIMB[] = {
    // drag races: Skeeter Voss twice, Buck Farrow, Jolene Trask twice
    {71.5, false, false, 127},
    {151.57, false, false, 207.07},
    {216.6, false, false, 269.1},
    {315.26, false, false, 368.26},
    {387.82, false, false, 441.32},
    // road races: Buck, Dusty Malone, Jolene, Buck, Skeeter, Dusty
    {450.86, true, false, 607.36},
    {660.85, true, false, 817.35},
    {856.22, true, false, 1012.72},
    {1022.34, true, false, 1177.74},
    {1192.22, true, false, 1348.62},
    {1392.36, true, false, 1548.86},
};
// a stop at the drive-in after the last road race, before the king
constexpr double AT_THE_TOP = 1563;

// After the climb the king is let go by (he drives in at 1556.8 s, the
// first car after the last road race, and again and again): the Thunder 427 and the Floor Four cost $1120, the
// player has $400. The climb has worn the Pony V8 down to two thirds of
// its power, which the program works out only as a car leaves the garage,
// so at the drive-in the car still races as it did when it left. The stake
// races go on there: drag races for $100 against the cheap third, each
// racer less keen with each race lost; three of them are won on the bald
// tyres of the climb, and in the fourth a tyre blows (a racer whose race
// would blow it earlier, at 1984, 2210 and 2461 s, is let go by): the race
// is won, the new pair costs $50 and the car is driven home with $750. Each
// challenge:
// C, D, $100; a "no" is answered with Enter and $100 once more, a second
// "no" with Enter.
struct challenge_at {
    double at;
    int yes;     // the answer that takes the race: 1 or 2; 0 none, two refusals
    double end;  // the race box comes up
};
const challenge_at MORE_RACES[] = {
    {1563.43, 0, 0},        // Jolene Trask
    {1583.88, 0, 0},        // Buck Farrow
    {1619.11, 0, 0},        // Skeeter Voss
    {1634.63, 0, 0},        // Jolene
    {1680.1, 0, 0},         // Skeeter
    {1700.58, 0, 0},        // Skeeter
    {1716.1, 0, 0},         // Dusty Malone
    {1731.63, 0, 0},        // Hank Oberlin
    {1759.53, 0, 0},        // Skeeter
    {1787.29, 0, 0},        // Dusty
    {1812.79, 0, 0},        // Skeeter
    {1828.32, 0, 0},        // Dusty
    {1843.85, 0, 0},        // Hank
    {1869.36, 2, 1929.76},  // Dusty, at the second asking: won
    {1944.35, 0, 0},        // Skeeter
    {1969.69, 0, 0},        // Skeeter
    {1990.08, 0, 0},        // Dusty
    {2005.6, 0, 0},         // Skeeter
    {2021.14, 0, 0},        // Hank
    {2036.68, 0, 0},        // Buck
    {2081.75, 0, 0},        // Skeeter
    {2102.09, 1, 2154.99},  // Buck: won
    {2174.62, 0, 0},        // Dusty
    {2244.64, 0, 0},        // Dusty
    {2265.11, 0, 0},        // Skeeter
    {2293.06, 0, 0},        // Buck
    {2313.52, 0, 0},        // Dusty
    {2339.03, 0, 0},        // Buck
    {2364.55, 0, 0},        // Skeeter
    {2380.09, 0, 0},        // Jolene
    {2395.62, 0, 0},        // Buck
    {2431.11, 0, 0},        // Skeeter
    {2446.65, 0, 0},        // Hank
    {2474.48, 0, 0},        // Hank
    {2490.01, 0, 0},        // Dusty
    {2527.76, 0, 0},        // Buck
    {2553.28, 0, 0},        // Jolene
    {2578.79, 1, 2631.79},  // Hank: won
    {2641.32, 0, 0},        // Skeeter
    {2671.62, 0, 0},        // Jolene
    {2687.14, 0, 0},        // Dusty
    {2702.67, 0, 0},        // Skeeter
    {2738.16, 2, 2796.36},  // Jolene, at the second asking: won
};
// At home the worn engine could not beat them any more. The engine bay:
// the Pony V8 out as in the first run (the carburettor's and the intake's
// bolts, the wire, the block's bolt); the dealer buys the Pony V8 and the
// spare Pony Six ($1025); the paper's parts: the Thunder 427 bought ($125
// left); the Thunder in with the stock intake and carburettor, each bolted
// tight, the wire on, the engine started and the timing retarded to the
// mark; D to the drive-in.
constexpr double HOME = 2815.06, THUNDER_OUT = 2925.06;
// With the Thunder (and still the automatic) the pick brings the top third
// of the town. Flash Ferreira drives in first and is let go by; Birdie
// Sloane takes a drag race for $100 at once, and the Thunder beats her
// Comet Nightjar by far: the gas is held from the green to the finish, as
// the program's driver lifts in the automatic's top gear long before the
// car's top speed. $225, and G home.
constexpr double THUNDER_RACE = 2948.89, THUNDER_END = 2976.39;
// The paper's next page of parts: the Floor Four bought ($5 left); the
// gearbox screen: the automatic out (three turns of each bolt) and the
// Floor Four in (two turns each); the dealer buys the automatic ($40); G to
// the gas station, P fills the tank, Esc home, D to the drive-in.
constexpr double HOME_AGAIN = 2997.59;
// The king drives in and is challenged: his drag race, which the
// program's driver wins with the four-speed; he stays on show and C again
// gives his road race for the cars. A four-speed held at the limit blows
// its engine, so the gas is held there and let go for a second every six;
// no patrol comes out for the king. Enter on the race box; the winner's
// message goes by itself and the king's ending follows.
constexpr double KING_DRAG = 3116.36, KING_DRAG_END = 3140.96, KING_ROAD = 3147.96, KING_ROAD_END = 3212.46;
// The hall of fame: the entry "ACE" made "ACE KING", Enter three seconds
// after the last letter (the game-over menu that follows is then a new
// picture a second after the hall's last one, and is taken); Quit in the
// game-over menu.
constexpr double HALL = 3239.01, HALL_ENTER = 3244.21, GAME_OVER = 3248.01;

// C on the car on show, D, $100; Enter and $100 again after a "no", Enter
// after a second "no".
void challenge_100(std::vector<step>& s, double at, int yes) {
    s.push_back({at, KEY_C});
    s.push_back({at + 2, KEY_D});
    s.push_back({at + 4, click(STAKE, BET_100)});
    if (yes == 1) return;
    s.push_back({at + 6, ENTER});
    s.push_back({at + 8, click(STAKE, BET_100)});
    if (yes == 0) s.push_back({at + 10, ENTER});
}

std::vector<step> third_run(const std::vector<uint8_t>& garage) {
    std::vector<step> s = title();
    // slot 3 loaded; G drives to the gas station, P fills the tank, Esc
    // drives home, D to the drive-in
    const std::vector<step> load = {{13, ESC}, {16, click(LOAD_SCREEN, FIRST_SAVE)}, {18, ENTER}, {22, KEY_G},
                                    {34, KEY_P},  {44, ESC},                          {58, KEY_D}};
    s.insert(s.end(), load.begin(), load.end());
    // each race: C, the kind (D or R), $10 or, from $50 on, $50 (once
    // more after Enter when asked later); the gas held in a road race from the start to the
    // finish; Enter on the race box and on the message after it
    int money = 10;
    for (const race_at& r : CLIMB) {
        const int16_t bet = money >= 50 ? BET_50 : BET_10;
        money += money >= 50 ? 50 : 10;
        s.push_back({r.at, KEY_C});
        s.push_back({r.at + 2, r.road ? KEY_R : KEY_D});
        s.push_back({r.at + 4, click(STAKE, bet)});
        if (r.asked_twice) {
            s.push_back({r.at + 6, ENTER});
            s.push_back({r.at + 8, click(STAKE, bet)});
        }
        if (r.road) {
            s.push_back({r.at + (r.asked_twice ? 18 : 14), GAS_DOWN});
            s.push_back({r.end + 1, GAS_UP});
        }
        s.push_back({r.end + 2, ENTER});
        s.push_back({r.end + 5, ENTER});
    }
    // the drag races for $100 after the climb, and home
    for (const challenge_at& r : MORE_RACES) {
        challenge_100(s, r.at, r.yes);
        if (r.yes == 0) continue;
        s.push_back({r.end + 2, ENTER});
        s.push_back({r.end + 5, ENTER});
    }
    // the Pony V8 out, sold with the Pony Six (the spares: the Pony V8, the
    // stock intake and carburettor, the Pony Six); the Thunder bought (the
    // fourth ad of the first page), fitted and timed
    jobs j{s, HOME};
    j.then(0, click_in(garage, GARAGE, ENGINE_BAY));
    j.bolts_out(BAY, {CARB_BOLTS[0], CARB_BOLTS[1], INTAKE_BOLTS[0], INTAKE_BOLTS[1]}, 3);
    j.then(2, click(BAY, BAY_CODE_WIRE));
    j.bolts_out(BAY, {ENGINE_BOLT}, 1);
    j.then(2, click(BAY, BAY_CODE_LEAVE));
    j.sell(garage, 3, {1, 3}, false);
    j.buy(garage, 3, 0, 3);
    j.then(4, click_in(garage, GARAGE, ENGINE_BAY));
    j.fit(BAY, 3, 1, {ENGINE_BOLT});
    j.fit(BAY, 2, 1, {INTAKE_BOLTS[0], INTAKE_BOLTS[1]});
    j.fit(BAY, 2, 1, {CARB_BOLTS[0], CARB_BOLTS[1]});
    j.then(2, click(BAY, BAY_CODE_WIRE));
    j.then(2, click(BAY, BAY_CODE_START));
    j.then(3, click(TIMING, TUNE_RETARD));
    j.then(3, click(TIMING, TUNE_RETARD));
    j.then(1, click(TIMING, TUNE_DONE));
    j.then(2, click(BAY, BAY_CODE_LEAVE));
    s.push_back({THUNDER_OUT, KEY_D});
    // the Thunder's race, the gas held from the green; G home
    challenge_100(s, THUNDER_RACE, 1);
    s.push_back({THUNDER_RACE + 9.5, GAS_DOWN});
    s.push_back({THUNDER_END + 1, GAS_UP});
    s.push_back({THUNDER_END + 2, ENTER});
    s.push_back({THUNDER_END + 5, ENTER});
    s.push_back({THUNDER_END + 6.5, KEY_G});
    // the Floor Four bought (the fourth ad of the next page); the automatic
    // out, the Floor Four in (the second line of the gearboxes, after the
    // automatic just taken out), the automatic sold; gas; D
    jobs k{s, HOME_AGAIN};
    k.buy(garage, 0, 1, 3);
    k.then(4, click_in(garage, GARAGE, CHANGE_GEARBOX));
    k.bolts_out(GEARBOX, {GEARBOX_BOLTS[0], GEARBOX_BOLTS[1]}, 3);
    k.fit(GEARBOX, 2, 2, {GEARBOX_BOLTS[0], GEARBOX_BOLTS[1]});
    k.then(2, click(GEARBOX, BAY_CODE_LEAVE));
    k.sell(garage, 4, {1}, true);
    k.then(3, KEY_G);
    k.then(12, KEY_P);
    k.then(10, ESC);
    k.then(14, KEY_D);
    // the king: his drag race, and his road race with the gas let go now
    // and then; Enter on each race box and the drag race's message
    s.push_back({KING_DRAG, KEY_C});
    s.push_back({KING_DRAG_END + 2, ENTER});
    s.push_back({KING_DRAG_END + 5, ENTER});
    s.push_back({KING_ROAD, KEY_C});
    s.push_back({KING_ROAD + 4.9, GAS_DOWN});
    for (double up = KING_ROAD + 13.1; up + 1 < KING_ROAD_END; up += 6) {
        s.push_back({up, GAS_UP});
        s.push_back({up + 1, GAS_DOWN});
    }
    s.push_back({KING_ROAD_END + 1, GAS_UP});
    s.push_back({KING_ROAD_END + 2, ENTER});
    // " KING" after the name, Enter; Quit
    jobs h{s, HALL};
    h.then(0, SPACE);
    for (const std::string& key : {KEY_K, KEY_I, KEY_N, KEY_G}) h.then(0.5, key);
    s.push_back({HALL_ENTER, ENTER});
    s.push_back({GAME_OVER, click(DLG_GAME_OVER, GAME_OVER_QUIT)});
    return s;
}

// --- the frames ------------------------------------------------------------------

struct stop {
    size_t snapshot;  // snapshots are taken at most once a second, when the picture changed
    const char* golden;
};

// The offers of the classifieds stand still for less than a second and
// are not seen; the ad pages are.
const stop FIRST_STOPS[] = {
    {8, "summer_01_name"},          {9, "summer_02_newspaper"},     {10, "summer_03_cars_page"},
    {12, "summer_04_car_home"},     {16, "summer_05_parts_page"},   {19, "summer_06_bay_stock"},
    {33, "summer_07_bay_bare"},     {34, "summer_08_bay_engines"},  {56, "summer_09_bay_built"},
    {59, "summer_10_paint_shop"},   {60, "summer_11_painted"},      {83, "summer_12_drivein_taken"},
    {85, "summer_13_grid"},         {129, "summer_14_won"},         {157, "summer_15_ask_later"},
    {159, "summer_16_lets_go"},     {199, "summer_17_lost_25"},     {215, "summer_18_save"},
    {230, "summer_19_road_race"},   {232, "summer_20_stake_ten"},     {366, "summer_21_police"},
    {367, "summer_22_jail"},        {369, "summer_23_jail_night"},  {371, "summer_24_hall_of_fame"},
    {372, "summer_25_game_over"},
};
const stop SECOND_STOPS[] = {{7, "summer_26_load"},        {9, "summer_27_loaded"},
                             {87, "summer_28_pinks_bet"},  {128, "summer_29_car_lost"},
                             {129, "summer_30_home_no_car"}};

// how long the third run plays on the virtual clock, its stops and the
// hand's replay of it alike
constexpr double THIRD_RUN_SECONDS = 3400;

const stop THIRD_STOPS[] = {
    {27, "summer_32_gas_filled"},          {1216, "summer_33_sixth_road_win"},  {1856, "summer_35_won_100"},
    {1887, "summer_36_dealer_pony_v8"},    {1895, "summer_37_thunder_bought"},  {1925, "summer_38_bay_thunder"},
    {1966, "summer_39_thunder_wins"},      {1982, "summer_40_floor_four_bought"}, {1997, "summer_41_gearbox_four"},
    {2051, "summer_34_king_races"},        {2072, "summer_42_king_drag_won"},   {2075, "summer_43_king_road_bet"},
    {2085, "summer_44_king_road"},         {2132, "summer_45_king_road_won"},   {2133, "summer_46_ending_card"},
    {2137, "summer_47_ending_garage"},     {2145, "summer_48_hall_of_fame"},    {2147, "summer_49_game_over"},
};

void expect_stops(const test::tqport_run& r, const stop* stops, size_t n) {
    for (size_t i = 0; i < n; i++) {
        ASSERT_LT(stops[i].snapshot, r.snapshots.size()) << stops[i].golden;
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots[stops[i].snapshot], &w, &h);
        ASSERT_FALSE(frame.empty()) << stops[i].golden;
        EXPECT_GOLDEN(stops[i].golden, frame.data(), w, h);
    }
}

// The data segment as a 256 by 256 picture, a grey level per byte.
void expect_dgroup(const std::vector<uint8_t>& dg, const char* golden) {
    ASSERT_EQ(dg.size(), 0x10000u);
    std::vector<uint32_t> px(dg.size());
    for (size_t i = 0; i < dg.size(); i++) px[i] = uint32_t(dg[i]) * 0x010101u;
    EXPECT_GOLDEN(golden, px.data(), 256, 256);
}

using test::dg_dword;
// words read unsigned: record offsets and counts
int word(const std::vector<uint8_t>& dg, uint16_t at) { return uint16_t(test::dg_word(dg, at)); }

// The data segment a run left, as the game's own functions read it.
void load_dgroup(const std::vector<uint8_t>& dg) { std::copy(dg.begin(), dg.end(), mem + DGROUP_LINEAR); }

// Whether the car can start and drive, by the game's own rule over the data
// segment a run left.
bool runnable(const std::vector<uint8_t>& dg, uint16_t car) {
    load_dgroup(dg);
    return car_runnable(car, true);
}

// The script played on the summer's folder with the "auto" switch up to
// `seconds` on the virtual clock, taking a snapshot each second the picture
// changed, or (a stop) none: only the data segment the run leaves.
enum class shots { each_second, none };
test::tqport_run play(const std::string& keys, double seconds, int seed, const test::temp_dir& folder,
                      shots taken) {
    return test::run_tqport({"TQ_VIRTUAL_CLOCK=" + std::to_string(int(seconds)), "TQ_SEED=" + std::to_string(seed),
                             taken == shots::none ? "TQ_SNAPSHOT_MS=1000000" : "TQ_SNAPSHOT_MS=1000", keys},
                            {"auto"}, folder.path);
}

// --- a hand on the mouse ------------------------------------------------------------------

// The script is played by a hand that keeps moving the mouse: after each
// item, while the screen it brought up is drawn, the pointer goes across
// the screen along a path of raw mickeys (one motion every 20 ms, a few
// pixels each, as a mouse moved by hand gives them) and back to where the
// script left it, where a pointer check makes sure it stands. Nothing of
// that may show in the frames the script stops at: every screen must look
// as if the pointer had only jumped from click to click. Where the script
// leaves the pointer is known after each click and pointer check; the
// direction keys (the gas of a race) move it, so after them the hand waits
// for the next click. After a key that sends the car into town, home, to
// a challenge or a race (where the mouse steers), the hand is off the
// mouse until the next screen it clicks on; a bet clicked starts a race,
// and the hand waits as well.
constexpr int16_t POINTER_START_X = 158, POINTER_START_Y = 128;
constexpr double HAND_STEP = 0.02, HAND_LEAD = 0.05, HAND_CLEAR = 0.5;
// after the pointer check at a path's end, the time the pointer takes to
// come to rest there (the check waits for the game to take the motion)
constexpr double HAND_SETTLE = 0.3;
constexpr int HAND_PIXELS = 5;  // the most a hand moves the pointer in one step

bool pointer_item(const std::string& a, int* x, int* y) {
    if (a.empty() || (a[0] != 'c' && a[0] != 'C' && a[0] != 'm')) return false;
    return std::sscanf(a.c_str() + 1, "%d.%d", x, y) == 2;
}
bool direction_key(const std::string& a) {
    std::string k = a.rfind("e0", 0) == 0 ? a.substr(2) : a;
    if (!k.empty() && (k.back() == 'p' || k.back() == 'r')) k.pop_back();
    return k == "48" || k == "4b" || k == "4d" || k == "50";
}

// A path from (x, y) through a few points and back, in the window [from,
// to]; nothing when the window is too short for one point.
std::vector<step> hand_path(int x, int y, double from, double to, unsigned* seed) {
    std::vector<step> out;
    auto next = [&](int lo, int hi) {
        *seed = *seed * 1103515245u + 12345u;
        return lo + int((*seed >> 16) % unsigned(hi - lo + 1));
    };
    double t = from;
    int px = x, py = y;
    auto segment = [&](int qx, int qy, std::vector<step>* steps) {
        const int n = std::max(1, (std::max(std::abs(qx - px), std::abs(qy - py)) + HAND_PIXELS - 1) / HAND_PIXELS);
        int cx = px, cy = py;
        for (int i = 1; i <= n; i++) {
            const int nx = px + (qx - px) * i / n, ny = py + (qy - py) * i / n;
            steps->push_back({t, "M" + std::to_string(2 * (nx - cx)) + "." + std::to_string(2 * (ny - cy))});
            t += HAND_STEP;
            cx = nx, cy = ny;
        }
        px = qx, py = qy;
    };
    auto time_for = [&](int ax, int ay, int bx, int by) {
        return HAND_STEP * (std::max(std::abs(bx - ax), std::abs(by - ay)) / HAND_PIXELS + 2);
    };
    for (int k = 0; k < 4; k++) {
        const int qx = next(8, 306), qy = next(8, 186);
        if (t + time_for(px, py, qx, qy) + time_for(qx, qy, x, y) + HAND_STEP > to) break;
        segment(qx, qy, &out);
    }
    if (out.empty()) return out;
    segment(x, y, &out);
    out.push_back({t, "m" + std::to_string(x) + "." + std::to_string(y)});
    return out;
}

// The script with the hand's paths between its items, each ending half a
// second before the next item and before any stop.
struct window {
    double from, to;
};
std::vector<step> with_a_hand(std::vector<step> s, const std::vector<double>& stops, unsigned seed,
                              std::vector<window>* moving) {
    std::stable_sort(s.begin(), s.end(), [](const step& a, const step& b) { return a.at < b.at; });
    std::vector<step> out;
    // a bet taken starts the race
    std::set<std::string> stake_clicks;
    for (int16_t bet : {BET_10, BET_50, BET_25, BET_100, PINK_SLIPS}) stake_clicks.insert(click(STAKE, bet));
    int x = POINTER_START_X, y = POINTER_START_Y;
    bool known = true, away = false;
    for (size_t i = 0; i < s.size(); i++) {
        out.push_back(s[i]);
        const std::string& a = s[i].action;
        int px, py;
        if (pointer_item(a, &px, &py)) x = px, y = py, known = true;
        else if (direction_key(a)) known = false;
        // a trip into town, a race, the pumps: the game drives, and reads
        // no pointer until the next screen that is clicked
        if (a == KEY_C || a == KEY_D || a == KEY_G || a == KEY_R || a == KEY_P || a == ESC || stake_clicks.count(a))
            away = true;
        else if (pointer_item(a, &px, &py)) away = false;
        if (!known || away || i + 1 == s.size()) continue;
        double end = s[i + 1].at;
        for (double st : stops)
            if (st > s[i].at) end = std::min(end, st);
        const std::vector<step> path = hand_path(x, y, s[i].at + HAND_LEAD, end - HAND_CLEAR, &seed);
        if (path.empty()) continue;
        out.insert(out.end(), path.begin(), path.end());
        moving->push_back({path.front().at, path.back().at + HAND_SETTLE});
    }
    return out;
}

// The stops' times in a run, in seconds.
std::vector<double> stop_times(const test::tqport_run& r, const stop* stops, size_t n) {
    std::vector<double> t;
    for (size_t i = 0; i < n; i++)
        if (stops[i].snapshot < r.snapshot_times.size()) t.push_back(double(r.snapshot_times[stops[i].snapshot]) / 1e9);
    return t;
}

// The script with a hand, played to `seconds`, with a snapshot at each of
// the times (ns).
test::tqport_run play_at(const std::string& keys, double seconds, int seed, const test::temp_dir& folder,
                         const std::vector<long long>& times) {
    std::string at;
    for (long long t : times) at += (at.empty() ? "" : ",") + std::to_string(t);
    // the hand's script and the times are longer than the environment
    // takes: the script from a file
    test::temp_dir dir;
    std::ofstream(dir.file("keys.txt")) << keys.substr(sizeof "TQ_KEYS=" - 1);
    return test::run_tqport({"TQ_VIRTUAL_CLOCK=" + std::to_string(int(seconds)), "TQ_SEED=" + std::to_string(seed),
                             "TQ_SNAPSHOT_AT=" + at, "TQ_KEYS=@" + dir.file("keys.txt")},
                            {"auto"}, folder.path);
}

// The golden frame's pixels differing from a frame; -1 when it is missing.
long golden_differs(const char* name, const std::vector<uint32_t>& frame, int w, int h) {
    std::vector<uint32_t> golden;
    std::string err;
    int gw = 0, gh = 0;
    if (!test::read_png(std::string(TQ_GOLDEN_DIR) + "/" + name + ".png", &golden, &gw, &gh, &err)) return -1;
    if (gw != w || gh != h) return long(frame.size());
    long differ = 0;
    for (size_t k = 0; k < frame.size(); k++) differ += (frame[k] & 0xFFFFFF) != (golden[k] & 0xFFFFFF);
    return differ;
}

TEST(TqportSummer, AHandOnTheMouseBetweenTheItemsChangesNoFrame) {
    test::temp_dir plain_folder, hand_folder;
    test::copy_demo_folder(plain_folder);
    test::copy_demo_folder(hand_folder);
    const test::tqport_run garage = play(script(to_the_garage()), IN_THE_GARAGE, 23, plain_folder, shots::none);
    ASSERT_EQ(garage.status, 0) << garage.err;
    ASSERT_EQ(garage.dgroup.size(), 0x10000u);

    struct run_of {
        std::vector<step> steps;
        double seconds;
        int seed;
        const stop* stops;
        size_t n;
        const char* name;
    } const runs[] = {
        {first_run(garage.dgroup), 900, 23, FIRST_STOPS, std::size(FIRST_STOPS), "first run"},
        {second_run(), 400, 24, SECOND_STOPS, std::size(SECOND_STOPS), "second run"},
        {third_run(garage.dgroup), THIRD_RUN_SECONDS, 24, THIRD_STOPS, std::size(THIRD_STOPS), "third run"},
    };
    unsigned seed = 1989;
    for (const run_of& run : runs) {
        const test::tqport_run plain = play(script(run.steps), run.seconds, run.seed, plain_folder, shots::each_second);
        ASSERT_EQ(plain.status, 0) << run.name << ": " << plain.err;
        ASSERT_EQ(plain.snapshot_times.size(), plain.snapshots.size()) << run.name;
        std::vector<window> moving;
        const std::vector<step> hand = with_a_hand(run.steps, stop_times(plain, run.stops, run.n), seed++, &moving);
        size_t moves = 0;
        for (const step& h : hand) moves += h.action[0] == 'M';
        EXPECT_GT(moves, 200u) << run.name << ": the hand hardly moved";
        // every snapshot of the run without the hand that falls where the
        // hand's pointer is at rest where the script left it
        std::vector<size_t> compared;
        std::vector<long long> times;
        for (size_t i = 0; i < plain.snapshot_times.size(); i++) {
            const double t = double(plain.snapshot_times[i]) / 1e9;
            bool at_rest = true;
            for (const window& m : moving) at_rest = at_rest && (t < m.from || t > m.to);
            if (!at_rest) continue;
            compared.push_back(i);
            times.push_back(plain.snapshot_times[i]);
        }
        for (size_t k = 0; k < run.n; k++)
            EXPECT_TRUE(std::find(compared.begin(), compared.end(), run.stops[k].snapshot) != compared.end())
                << run.name << ": " << run.stops[k].golden << " is not compared";
        const test::tqport_run handled = play_at(script(hand), run.seconds, run.seed, hand_folder, times);
        ASSERT_EQ(handled.status, 0) << run.name << ": " << handled.err;
        EXPECT_EQ(handled.err, "") << run.name;
        ASSERT_EQ(handled.snapshots.size(), compared.size()) << run.name;
        int shown = 0;
        for (size_t k = 0; k < compared.size(); k++) {
            int w = 0, h = 0, pw = 0, ph = 0;
            const std::vector<uint32_t> frame = test::snapshot_pixels(handled.snapshots[k], &w, &h);
            const std::vector<uint32_t> want = test::snapshot_pixels(plain.snapshots[compared[k]], &pw, &ph);
            const bool same = !frame.empty() && frame == want;
            EXPECT_TRUE(same) << run.name << ": snapshot " << compared[k] << " at " << double(times[k]) / 1e9
                              << " s differs with the hand on the mouse";
            if (!same && shown++ < 4) {  // beside the test, to look at
                const std::string base = std::string("hand_") + std::to_string(&run - runs) + "_" + std::to_string(compared[k]);
                test::write_png(base + ".png", frame.data(), w, h);
                test::write_png(base + ".plain.png", want.data(), pw, ph);
            }
            for (size_t j = 0; j < run.n; j++)
                if (run.stops[j].snapshot == compared[k])
                    EXPECT_EQ(golden_differs(run.stops[j].golden, frame, w, h), 0) << run.name << ": " << run.stops[j].golden;
        }
        if (!handled.err.empty() || shown) {  // the script beside the test, to replay by hand
            std::ofstream keys(std::string("hand_") + std::to_string(&run - runs) + ".keys");
            keys << script(hand).substr(sizeof "TQ_KEYS=" - 1);
        }
    }
}

TEST(TqportSummer, ASummerReplayedAndCarriedOverASavedGame) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);

    // the garage with the car and the engine bought, where its hotspots lie
    const test::tqport_run garage = play(script(to_the_garage()), IN_THE_GARAGE, 23, folder, shots::none);
    ASSERT_EQ(garage.status, 0) << garage.err;
    ASSERT_EQ(garage.dgroup.size(), 0x10000u);
    const uint16_t car = uint16_t(word(garage.dgroup, GARAGE_CAR));
    ASSERT_NE(car, 0) << "no car bought";
    const int colour_bought = garage.dgroup[uint16_t(car + CAR_COLOUR)];
    ASSERT_FALSE(std::filesystem::exists(folder.file("DURIRO3.SAV")));

    // the same script stopped at the drive-in after the race won: the
    // built car
    const std::string first_script = script(first_run(garage.dgroup));
    const test::tqport_run won = play(first_script, AFTER_THE_WIN, 23, folder, shots::none);
    ASSERT_EQ(won.status, 0) << won.err;
    ASSERT_EQ(won.dgroup.size(), 0x10000u);
    // $750 - $350 for the car - $350 for the engine - $20 for the paint +
    // the $10 won
    EXPECT_EQ(dg_dword(won.dgroup, MONEY), 40);
    ASSERT_EQ(word(won.dgroup, GARAGE_CAR), car);
    // the Pony V8 in the car, the stock engine the only spare, the car fit
    // to drive, in the next colour
    const uint16_t engine = uint16_t(word(won.dgroup, uint16_t(car + CAR_ENGINE)));
    ASSERT_NE(engine, 0);
    EXPECT_EQ(word(won.dgroup, uint16_t(engine + PART_CATALOGUE_NO)), PONY_V8);
    const uint16_t spare = uint16_t(word(won.dgroup, SPARE_PARTS));
    ASSERT_NE(spare, 0) << "the stock engine is not among the spares";
    EXPECT_EQ(word(won.dgroup, uint16_t(spare + PART_CATALOGUE_NO)), STOCK_ENGINE);
    EXPECT_EQ(word(won.dgroup, uint16_t(spare + PART_LINK)), 0) << "the only spare";
    EXPECT_TRUE(runnable(won.dgroup, car));
    EXPECT_EQ(won.dgroup[uint16_t(car + CAR_COLOUR)], (colour_bought + 1) % PAINT_COLOURS);
    // one race for a stake, a drag race, won against Dusty Malone
    EXPECT_EQ(word(won.dgroup, STAKE_RACES), 1);
    EXPECT_EQ(word(won.dgroup, DRAG_WINS), 1);
    EXPECT_EQ(word(won.dgroup, ROAD_WINS), 0);
    EXPECT_EQ(won.dgroup[uint16_t(DUSTY + OPP_RACES)], 1);
    EXPECT_EQ(won.dgroup[uint16_t(DUSTY + OPP_WINS)], 0);

    // the same script stopped in the cell: the $25 lost to Lou, the game
    // saved before the road race, the $20 fine more than the $15 left
    const test::tqport_run jailed = play(first_script, IN_JAIL, 23, folder, shots::none);
    ASSERT_EQ(jailed.status, 0) << jailed.err;
    ASSERT_EQ(jailed.dgroup.size(), 0x10000u);
    EXPECT_EQ(int16_t(word(jailed.dgroup, LOCATION)), LOCATION_JAIL);
    EXPECT_EQ(word(jailed.dgroup, GAME_END_FLAGS), END_JAIL);
    EXPECT_EQ(dg_dword(jailed.dgroup, MONEY), 0) << "the fine was paid";
    EXPECT_EQ(word(jailed.dgroup, GARAGE_CAR), car) << "the car is kept";
    // the road race was planned with a patrol, and the police car is the
    // one that passed the player
    EXPECT_EQ(int16_t(word(jailed.dgroup, POLICE_STATE)), POLICE_CHASING);
    EXPECT_GT(int16_t(word(jailed.dgroup, OPP_POS)), int16_t(word(jailed.dgroup, TRACK_POS)));
    // three races for a stake: the drag race won, the one lost to Lou, and
    // the road race the police ended, booked as lost to Skeeter
    EXPECT_EQ(word(jailed.dgroup, STAKE_RACES), 3);
    EXPECT_EQ(word(jailed.dgroup, DRAG_WINS), 1);
    EXPECT_EQ(word(jailed.dgroup, ROAD_WINS), 0);
    EXPECT_EQ(jailed.dgroup[uint16_t(LOU + OPP_RACES)], 1);
    EXPECT_EQ(jailed.dgroup[uint16_t(LOU + OPP_WINS)], 1);
    EXPECT_EQ(jailed.dgroup[uint16_t(SKEETER + OPP_RACES)], 1);
    EXPECT_EQ(jailed.dgroup[uint16_t(SKEETER + OPP_WINS)], 1);
    load_dgroup(jailed.dgroup);
    const int16_t night = day_index();
    ASSERT_TRUE(std::filesystem::exists(folder.file("DURIRO3.SAV"))) << "saved before the road race";

    // stopped again the morning after, the hall of fame up: the next day
    // has begun and the hour of the way home has gone by; nothing to pay
    // with (each replay of the first run starts without the saved game, as
    // the save would ask to replace it)
    std::filesystem::remove(folder.file("DURIRO3.SAV"));
    const test::tqport_run morning = play(first_script, THE_MORNING, 23, folder, shots::none);
    ASSERT_EQ(morning.status, 0) << morning.err;
    ASSERT_EQ(morning.dgroup.size(), 0x10000u);
    EXPECT_EQ(int16_t(word(morning.dgroup, LOCATION)), LOCATION_GARAGE);
    EXPECT_EQ(word(morning.dgroup, GAME_END_FLAGS), END_JAIL);
    EXPECT_EQ(dg_dword(morning.dgroup, MONEY), 0);
    load_dgroup(morning.dgroup);
    EXPECT_EQ(day_index(), night + 1);
    int16_t hours = -1, minutes = -1;
    clock_hm(&hours, &minutes);
    EXPECT_EQ(hours, 1);

    std::filesystem::remove(folder.file("DURIRO3.SAV"));
    const test::tqport_run first = play(first_script, 900, 23, folder, shots::each_second);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // Quit ended the run long before the clock would have
    EXPECT_LT(first.snapshots.size(), 450u);
    ASSERT_EQ(first.dgroup.size(), 0x10000u);
    // the game over: a car, no money
    EXPECT_EQ(word(first.dgroup, GARAGE_CAR), car);
    EXPECT_EQ(dg_dword(first.dgroup, MONEY), 0);
    ASSERT_TRUE(std::filesystem::exists(folder.file("DURIRO3.SAV")));
    expect_stops(first, FIRST_STOPS, std::size(FIRST_STOPS));

    const test::tqport_run second = play(script(second_run()), 400, 24, folder, shots::each_second);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_LT(second.snapshots.size(), 200u) << "Quit did not end the run";
    ASSERT_EQ(second.dgroup.size(), 0x10000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&second.dgroup[PLAYER_NAME]), "ACE") << "the game was not loaded";
    // the saved game's money and race books, the pink slips lost on top:
    // the car went with Lou, its record is free; the stock engine still a
    // spare
    EXPECT_EQ(dg_dword(second.dgroup, MONEY), 15);
    EXPECT_EQ(word(second.dgroup, GARAGE_CAR), 0) << "the car was not lost";
    EXPECT_EQ(word(second.dgroup, CARS_USED), 0);
    EXPECT_EQ(int16_t(word(second.dgroup, uint16_t(car + CAR_MODEL))), -1);
    const uint16_t spare_loaded = uint16_t(word(second.dgroup, SPARE_PARTS));
    ASSERT_NE(spare_loaded, 0);
    EXPECT_EQ(word(second.dgroup, uint16_t(spare_loaded + PART_CATALOGUE_NO)), STOCK_ENGINE);
    EXPECT_EQ(word(second.dgroup, STAKE_RACES), 3);
    EXPECT_EQ(word(second.dgroup, DRAG_WINS), 1);
    EXPECT_EQ(second.dgroup[uint16_t(LOU + OPP_RACES)], 2);
    EXPECT_EQ(second.dgroup[uint16_t(LOU + OPP_WINS)], 2);
    EXPECT_EQ(second.dgroup[uint16_t(LOU + OPP_STATUS)], 1) << "met, and still in the game";
    // the saved game is from before the road race: Skeeter not yet raced
    EXPECT_EQ(second.dgroup[uint16_t(SKEETER + OPP_RACES)], 0);
    expect_stops(second, SECOND_STOPS, std::size(SECOND_STOPS));
    expect_dgroup(second.dgroup, "summer_31_dgroup");

    // the third run stopped at the drive-in after the climb's last race:
    // six drag wins and six road wins in thirteen races for a stake, and
    // the king races
    const std::string third_script = script(third_run(garage.dgroup));
    const test::tqport_run top = play(third_script, AT_THE_TOP, 24, folder, shots::none);
    ASSERT_EQ(top.status, 0) << top.err;
    ASSERT_EQ(top.dgroup.size(), 0x10000u);
    EXPECT_EQ(int16_t(word(top.dgroup, LOCATION)), LOCATION_DRIVE_IN);
    // the $15 saved, $5 of gas, four races won for $10 and seven for $50
    EXPECT_EQ(dg_dword(top.dgroup, MONEY), 400);
    EXPECT_EQ(word(top.dgroup, STAKE_RACES), 13);
    EXPECT_EQ(word(top.dgroup, DRAG_WINS), 6);
    EXPECT_EQ(word(top.dgroup, ROAD_WINS), 6);
    EXPECT_EQ(word(top.dgroup, KING_ROAD_OK), 0);
    load_dgroup(top.dgroup);
    EXPECT_EQ(king_status(), KING_RACES);
    EXPECT_EQ(king_chance(), 50) << "the king not met yet";
    // the climb has worn the Pony V8: the car as a drive from the garage
    // would set it up now is slower than every stock car of the cheap
    // third, and the one it races with, set up as it left the garage, is
    // quicker in top gear than that (its top gear turns fewer revs a mph)
    ASSERT_EQ(word(top.dgroup, GARAGE_CAR), car);
    const uint16_t pony = uint16_t(word(top.dgroup, uint16_t(car + CAR_ENGINE)));
    ASSERT_NE(pony, 0);
    EXPECT_EQ(word(top.dgroup, uint16_t(pony + PART_CATALOGUE_NO)), PONY_V8);
    EXPECT_GT(word(top.dgroup, uint16_t(pony + PART_WEAR)), 6000);
    const int16_t worn = car_max_speed(-1);
    for (int racer : {0, 2, 3, 4, 6})
        EXPECT_LT(worn, car_max_speed(int16_t(word(top.dgroup, uint16_t(opp_record(racer) + OPP_MODEL)))))
            << "racer " << racer;
    const uint16_t top_gear = uint16_t(PLAYER_RACE_CAR + RC_GEAR_FACTOR + 2 * word(top.dgroup, PLAYER_RACE_CAR + RC_TOP_GEAR));
    const int16_t racing_factor = int16_t(word(top.dgroup, top_gear));
    car_setup(car, PLAYER_RACE_CAR);
    EXPECT_LT(racing_factor, dg_rsw(top_gear));

    const test::tqport_run third = play(third_script, THIRD_RUN_SECONDS, 24, folder, shots::each_second);
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(third.err, "");
    ASSERT_EQ(third.dgroup.size(), 0x10000u);
    EXPECT_TRUE(test::dg_ended_by_the_game(third.dgroup)) << "Quit did not end the run";
    EXPECT_EQ(int16_t(word(third.dgroup, LOCATION)), LOCATION_GARAGE);
    // the game is over (the game-over menu clears its flags) and the king
    // out of it
    EXPECT_EQ(word(third.dgroup, GAME_END_FLAGS), 0);
    EXPECT_EQ(third.dgroup[opp_record(OPP_KING) + OPP_STATUS], OPP_OUT);
    // $400 + four $100 wins - $50 of tyres + $180 and $95 from the dealer
    // - $900 + $100 - $220 + $35 for the automatic - $5 of gas
    EXPECT_EQ(dg_dword(third.dgroup, MONEY), 35);
    // the books: the four races after the climb, the Thunder's and the
    // king's road race for a stake, all won; the king's drag race for none,
    // which counts among the drag wins; the road race against him, which
    // ends the game, is booked as a stake race only
    EXPECT_EQ(word(third.dgroup, STAKE_RACES), 19);
    EXPECT_EQ(word(third.dgroup, DRAG_WINS), 12);
    EXPECT_EQ(word(third.dgroup, ROAD_WINS), 6);
    EXPECT_EQ(word(third.dgroup, KING_ROAD_OK), 1) << "the drag race against the king was won";
    EXPECT_EQ(third.dgroup[opp_record(OPP_KING) + OPP_RACES], 0);
    EXPECT_EQ(int16_t(word(third.dgroup, POLICE_STATE)), POLICE_NONE) << "no patrol for the king";
    load_dgroup(third.dgroup);
    EXPECT_EQ(king_status(), KING_RACES);
    // the racers' books: none lost by the player but Lou's (from the first
    // run); Birdie Sloane (20) raced the Thunder
    const struct {
        int racer, races, wins;
    } books[] = {{0, 4, 0}, {1, 1, 1}, {2, 4, 0}, {3, 3, 0}, {4, 1, 0}, {5, 0, 0}, {6, 4, 0}, {20, 1, 0}};
    for (const auto& b : books) {
        EXPECT_EQ(third.dgroup[opp_record(b.racer) + OPP_RACES], b.races) << "racer " << b.racer;
        EXPECT_EQ(third.dgroup[opp_record(b.racer) + OPP_WINS], b.wins) << "racer " << b.racer;
    }
    // the king's car won for the Dalby: a better car, it is the garage
    // car; the Dalby, with the Thunder and the Floor Four bolted in, is the
    // one other car; every spare sold
    const uint16_t kings = uint16_t(word(third.dgroup, GARAGE_CAR));
    ASSERT_NE(kings, 0);
    EXPECT_NE(kings, car);
    EXPECT_EQ(word(third.dgroup, uint16_t(kings + CAR_MODEL)), word(third.dgroup, uint16_t(opp_record(OPP_KING) + OPP_MODEL)));
    EXPECT_EQ(word(third.dgroup, STORED_CARS), car);
    EXPECT_EQ(word(third.dgroup, uint16_t(car + CAR_LINK)), 0);
    const uint16_t thunder = uint16_t(word(third.dgroup, uint16_t(car + CAR_ENGINE))),
                   four = uint16_t(word(third.dgroup, uint16_t(car + CAR_TRANS)));
    ASSERT_NE(thunder, 0);
    ASSERT_NE(four, 0);
    EXPECT_EQ(word(third.dgroup, uint16_t(thunder + PART_CATALOGUE_NO)), THUNDER_427);
    EXPECT_EQ(word(third.dgroup, uint16_t(four + PART_CATALOGUE_NO)), FLOOR_FOUR);
    EXPECT_TRUE(runnable(third.dgroup, car));
    EXPECT_EQ(word(third.dgroup, SPARE_PARTS), 0);
    // the hall of fame, in the data segment and in its file: the one
    // entry, the name as edited, the game hours (24 a day for nineteen
    // days, and 14)
    const int16_t game_hours = int16_t(word(third.dgroup, HALL_SCORE));
    EXPECT_EQ(game_hours, 24 * 19 + 14);
    EXPECT_EQ(word(third.dgroup, HALL_COUNT), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&third.dgroup[HALL_ENTRIES]), "ACE KING");
    EXPECT_STREQ(reinterpret_cast<const char*>(&third.dgroup[HALL_ENTRIES + HALL_SCORE_FIELD]),
                 std::to_string(game_hours).c_str());
    // the file: the count, then the entries with the mask over every byte
    std::ifstream hall_file(folder.file("TQHALL"), std::ios::binary);
    std::vector<uint8_t> hall((std::istreambuf_iterator<char>(hall_file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(hall.size(), size_t(2 + HALL_ENTRY)) << "one entry";
    EXPECT_EQ(hall[0] | hall[1] << 8, 1);
    for (size_t i = 2; i < hall.size(); i++) hall[i] ^= HALL_MASK;
    EXPECT_STREQ(reinterpret_cast<const char*>(&hall[2]), "ACE KING");
    EXPECT_STREQ(reinterpret_cast<const char*>(&hall[2 + HALL_SCORE_FIELD]), std::to_string(game_hours).c_str());
    expect_stops(third, THIRD_STOPS, std::size(THIRD_STOPS));
    // the whole summer's end: the data segment after Quit, byte for byte
    expect_dgroup(third.dgroup, "summer_50_dgroup_end");
}

}  // namespace
