// The drive-in: every answer of the scene against the state it leaves
// (where the player is, the clock, the racer on show, the books after a
// race for a table of outcomes, the king's cases), the car's hotspots, the
// dancing girl's steps and timing, and golden frames of the scene. The demo
// game's data are loaded and started; the screens the scene calls are
// replaced by recorders where the test plays the player.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "test_support.h"
#include "host/host.h"
#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/flow_util.h"
#include "modules/flow_main.h"
#include "modules/flow_end.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/garage_main.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/race_track.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timer.h"

namespace {

constexpr uint16_t RND_STATE = 0x6C62;  // the generator's three words
constexpr uint16_t ACCEPT_TABLE = 0x8DD8;
constexpr int16_t PLAYER_MODEL = 3;

void seed(uint16_t a, uint16_t b, uint16_t c) {
    dg_ww(RND_STATE, a);
    dg_ww(uint16_t(RND_STATE + 2), b);
    dg_ww(uint16_t(RND_STATE + 4), c);
}
// The next random number below n, without drawing it.
int16_t peek_rnd(int16_t n) {
    uint16_t s[3] = {dg_rw(RND_STATE), dg_rw(uint16_t(RND_STATE + 2)), dg_rw(uint16_t(RND_STATE + 4))};
    const int16_t r = rnd(n);
    seed(s[0], s[1], s[2]);
    return r;
}

// --- what the scene asked for -------------------------------------------------------------------
struct record {
    std::vector<int16_t> answers;      // the player's answers to the scene, in order
    std::vector<int32_t> waits;        // deadline - tick_count at each wait
    std::vector<int16_t> messages, pushed;
    std::vector<std::string> events;
    int pops = 0;
    int16_t list_answer = -3, list_pick = 1;
    int16_t result = RESULT_STAY;      // what the race's settling returns
    bool won = false;                  // and whether the player won it
    int16_t kind_answer = ASK_DRAG, stake_button = 2;
    int16_t hood_model = -1;
    int16_t dance_answer_at = -1, dance_answer = 0;  // the dance's step and answer
    std::vector<int16_t> dance_waits, frames;
    int carhop_called = 0;
} R;

int16_t scripted_wait() {
    R.waits.push_back(int32_t(dg_rdw(INPUT_DEADLINE) - dg_rdw(TICK_COUNT)));
    if (R.answers.empty()) return DI_LEAVE;  // a script that runs out leaves
    const int16_t a = R.answers.front();
    R.answers.erase(R.answers.begin());
    return a;
}

void install_recorders() {
    drivein_ui_defaults();
    bob_ui_defaults();
    drivein_ui.scene_draw = [] { R.events.push_back("scene"); };
    drivein_ui.wait = scripted_wait;
    drivein_ui.push = [](int16_t d) { R.pushed.push_back(d); };
    drivein_ui.pop = [] { R.pops++; };
    drivein_ui.message = [](int16_t m) { R.messages.push_back(m); };
    drivein_ui.met_list = [] { return R.list_answer; };
    drivein_ui.list_selected = [] { return R.list_pick; };
    drivein_ui.hood_view = [](uint16_t car) {
        R.hood_model = dg_rsw(uint16_t(car + CAR_MODEL));
        R.events.push_back("hood");
    };
    drivein_ui.race_results = [] {
        dg_ww(PLAYER_WON, R.won ? 1 : 0);
        return R.result;
    };
    drivein_ui.drive_home = [] { R.events.push_back("drive home"); };
    drivein_ui.jail = [] { R.events.push_back("jail"); };
    drivein_ui.king_ending = [] { R.events.push_back("king's ending"); };
    drivein_ui.status_clear = [] { R.events.push_back("status cleared"); };
    drivein_ui.dance_wait = [](int16_t ticks) -> int16_t {
        R.dance_waits.push_back(ticks);
        if (int(R.frames.size()) - 1 == R.dance_answer_at) {
            R.dance_answer_at = -1;
            return R.dance_answer;
        }
        return 0;
    };
    drivein_ui.girl_draw = [](int16_t frame, bool both) { R.frames.push_back(int16_t(both ? 100 + frame : frame)); };
    bob_ui.car_draw = [](int16_t pose, uint8_t, uint8_t) { R.events.push_back("car " + std::to_string(pose)); };
    bob_ui.ask_race_kind = [] { return R.kind_answer; };
    bob_ui.ask_stake = [] { return R.stake_button; };
    bob_ui.race = [] { R.events.push_back("race"); };
}

int16_t opp_byte(int n, uint16_t field) { return dg_rb(uint16_t(opp_record(n) + field)); }

// The demo game started, a new town of racers, the player with a car and
// money, every racer keen to race.
struct DriveIn : ::testing::Test {
    void SetUp() override {
        test::graphics_start();
        R = record{};
        install_recorders();
        seed(11, 22, 33);
        opponents_init();
        ASSERT_NE(car_new(PLAYER_MODEL, 500, 0), 0);
        dg_ww(uint16_t(dg_rw(GARAGE_CAR) + CAR_FUEL), 100);
        dg_wdw(MONEY, 1000);
        dg_ww(LOCATION, 1);
        for (int i = 0; i < 12; i++) dg_ww(uint16_t(ACCEPT_TABLE + 2 * i), 1000);
    }
    void TearDown() override {
        drivein_ui_defaults();
        bob_ui_defaults();
        test::graphics_stop();
    }
    // the dance left out: the first draw of the visit is above the chance
    static void no_dance() {
        for (uint16_t s = 1; peek_rnd(100) < DANCE_CHANCE; s++) seed(s, 7, 9);
    }
    // A player the king races (six drag and six road wins in ten races
    // for a stake), the game going on, nobody met yet; the recorders in
    // place and no dance.
    static void a_player_the_king_races() {
        install_recorders();
        no_dance();
        dg_ww(DRAG_WINS, 6);
        dg_ww(ROAD_WINS, 6);
        dg_ww(STAKE_RACES, 10);
        dg_ww(GAME_END_FLAGS, 0);
        for (int n = 0; n < OPP_COUNT; n++) dg_wb(uint16_t(opp_record(n) + OPP_STATUS), OPP_NOT_MET);
    }
};

TEST_F(DriveIn, ArrivalSetsThePlaceAndTheCarhopAndWaitsForTheFirstCar) {
    no_dance();
    dg_ww(CARHOP_STATE, 1);
    dg_ww(CARHOP_CALLED, 1);
    R.answers = {DI_CARHOP};
    bob_drive_in();
    ASSERT_GE(R.waits.size(), 2u);
    EXPECT_EQ(R.waits[0], WAIT_FIRST_CAR);
    EXPECT_EQ(R.waits[1], WAIT_FIRST_CAR) << "no car has come yet";
    EXPECT_EQ(dg_rsw(CARHOP_STATE), CARHOP_RESET);
    EXPECT_EQ(dg_rw(CARHOP_CALLED), 1) << "called while she was away";
    EXPECT_EQ(dg_rw(PICK_DEMO_ONLY), 1);
    EXPECT_EQ(R.pushed, std::vector<int16_t>{DIALOG_DRIVEIN});
    EXPECT_EQ(R.pops, 1);
    EXPECT_TRUE(R.frames.empty());
}

TEST_F(DriveIn, TheDanceComesWithItsChanceOnArrival) {
    int danced = 0, visits = 0;
    for (uint16_t s = 1; s <= 40; s++) {
        seed(s, uint16_t(3 * s), uint16_t(5 * s + 1));
        R.frames.clear();
        const bool expect = peek_rnd(100) < DANCE_CHANCE;
        R.answers = {DI_LEAVE};
        bob_drive_in();
        EXPECT_EQ(!R.frames.empty(), expect) << "seed " << s;
        danced += expect;
        visits++;
    }
    EXPECT_GT(danced, 0);
    EXPECT_LT(danced, visits);
}

// Each answer with nothing on show, and what it leaves.
TEST_F(DriveIn, AnswersWithoutACarOnShow) {
    const struct {
        const char* name;
        std::vector<int16_t> answers;
        int16_t location;
        std::vector<int16_t> messages;
        const char* last_event;
    } cases[] = {
        {"leave", {DI_LEAVE}, 1, {}, "drive home"},
        {"challenge nobody, then leave", {DI_CHALLENGE, DI_LEAVE}, 1, {}, "drive home"},
        {"hood of nobody", {DI_HOOD, DI_LEAVE}, 1, {MSG_NO_LOOK}, "drive home"},
        {"nobody met", {DI_MET, DI_LEAVE}, 1, {MSG_NO_MET_LIST}, "drive home"},
        {"an answer the scene does not know", {77}, 1, {}, "drive home"},
        {"a negative one", {-5}, 1, {}, "drive home"},
    };
    for (const auto& c : cases) {
        no_dance();
        R.answers = c.answers;
        R.messages.clear();
        R.events.clear();
        R.pops = 0;
        dg_ww(LOCATION, 2);
        bob_drive_in();
        EXPECT_EQ(dg_rsw(LOCATION), c.location) << c.name;
        EXPECT_EQ(R.messages, c.messages) << c.name;
        ASSERT_FALSE(R.events.empty()) << c.name;
        EXPECT_EQ(R.events.back(), c.last_event) << c.name;
        EXPECT_EQ(R.pops, 1) << c.name;
        for (const std::string& e : R.events) EXPECT_NE(e, "race") << c.name;
    }
}

TEST_F(DriveIn, TheTimeOutBringsTheNextCarAndTheNextWaitIsLonger) {
    no_dance();
    R.answers = {UI_DEADLINE, UI_DEADLINE, DI_LEAVE};
    bob_drive_in();
    ASSERT_EQ(R.waits.size(), 3u);
    EXPECT_EQ(R.waits[0], WAIT_FIRST_CAR);
    EXPECT_EQ(R.waits[1], WAIT_NEXT_CAR);
    EXPECT_EQ(R.waits[2], WAIT_NEXT_CAR);
    const int16_t n = dg_rsw(OPP_INDEX);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, OPP_COUNT);
    EXPECT_EQ(dg_rsw(LAST_OPPONENT), n);
    if (n != OPP_KING) {
        EXPECT_EQ(opp_byte(n, OPP_STATUS), OPP_MET);
    }
    int cars = 0;
    for (const std::string& e : R.events) cars += e.rfind("car ", 0) == 0;
    EXPECT_EQ(cars, 2);
}

TEST_F(DriveIn, TheHoodOfTheCarOnShowOnceThenNotAgainNorTheKings) {
    no_dance();
    const uint32_t clock = dg_rdw(TIME_OFFSET);
    const uint16_t parts = dg_rw(PARTS_USED);
    R.answers = {UI_DEADLINE, DI_HOOD, DI_HOOD, DI_LEAVE};
    bob_drive_in();
    const int16_t n = dg_rsw(OPP_INDEX);
    ASSERT_NE(n, OPP_KING) << "no king before the first car";
    EXPECT_EQ(R.hood_model, dg_rsw(uint16_t(opp_record(n) + OPP_MODEL)));
    EXPECT_EQ(dg_rdw(TIME_OFFSET) - clock, uint32_t(TIME_HOOD_LOOK));
    EXPECT_EQ(R.messages, std::vector<int16_t>{MSG_NO_LOOK}) << "the second look is refused";
    EXPECT_EQ(dg_rw(PARTS_USED), parts) << "the look's parts are given back";
    EXPECT_EQ(dg_rsw(uint16_t(HOOD_CAR + CAR_MODEL)), -1);

    // the king's hood stays shut
    no_dance();
    R = record{};
    install_recorders();
    for (int k = 0; k < OPP_COUNT; k++) dg_wb(uint16_t(opp_record(k) + OPP_STATUS), OPP_NOT_MET);
    dg_wb(uint16_t(opp_record(OPP_KING) + OPP_STATUS), OPP_MET);
    R.answers = {DI_MET, DI_HOOD, DI_LEAVE};
    bob_drive_in();
    EXPECT_EQ(dg_rsw(OPP_INDEX), OPP_KING);
    EXPECT_EQ(R.hood_model, -1);
    EXPECT_EQ(R.messages, std::vector<int16_t>{MSG_NO_LOOK});
}

TEST_F(DriveIn, TheListOfRacersMetShowsTheChosenOne) {
    no_dance();
    const int met[] = {4, 9, 17};
    for (int n : met) dg_wb(uint16_t(opp_record(n) + OPP_STATUS), OPP_MET);
    R.list_pick = 2;
    R.answers = {DI_MET, DI_LEAVE};
    bob_drive_in();
    ASSERT_EQ(dg_rsw(LIST_LINES), 3);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(dg_rw(uint16_t(LIST_LINES + 2 * (k + 1))), dg_rw(uint16_t(opp_record(met[k]) + OPP_NAME)));
    EXPECT_EQ(dg_rsw(OPP_INDEX), 9);
    EXPECT_TRUE(R.messages.empty());

    // backing out shows nobody; an empty list says so
    const struct {
        int16_t answer, pick;
        std::vector<int16_t> messages;
    } others[] = {{-4, 1, {}}, {-3, 7, {}}, {LIST_EMPTY, 1, {MSG_NO_MET_LIST}}};
    for (const auto& o : others) {
        R = record{};
        install_recorders();
        no_dance();
        dg_ww(OPP_INDEX, 0);
        R.list_answer = o.answer;
        R.list_pick = o.pick;
        R.answers = {DI_MET, DI_LEAVE};
        bob_drive_in();
        EXPECT_EQ(dg_rsw(OPP_INDEX), 0) << o.answer;
        EXPECT_EQ(R.messages, o.messages) << o.answer;
    }
}

TEST_F(DriveIn, CallingTheCarhopOnlyWhenSheIsAway) {
    no_dance();
    R.answers = {DI_CARHOP, DI_LEAVE};
    bob_drive_in();
    EXPECT_EQ(dg_rw(CARHOP_CALLED), 1);
}

// --- the books after a race -------------------------------------------------------------------

struct race_case {
    const char* name;
    bool king;
    int16_t kind;       // ASK_DRAG or ASK_ROAD (the king's is by king_road_ok)
    int16_t button;     // the stake dialog's button
    bool won;
    int16_t result;
    // expected
    int16_t stake_races, drag_wins, road_wins, races, wins;
    int16_t king_status, king_road_ok, location;
    const char* last_event;
    uint16_t end_flags;
};
// Before each: 6 drag wins, 6 road wins, 10 stake races (the king races);
// the racer on show has 3 races and 1 win against the player.
const race_case RACES[] = {
    {"drag for nothing, won, stay", false, ASK_DRAG, 1, true, RESULT_STAY, 10, 6, 6, 3, 1, 0, 0, 2, "drive home", 0},
    {"drag for 10, won, stay", false, ASK_DRAG, 2, true, RESULT_STAY, 11, 7, 6, 4, 1, 0, 0, 2, "drive home", 0},
    {"road for 50, won, drive home", false, ASK_ROAD, 3, true, RESULT_DRIVE_HOME, 11, 6, 7, 4, 1, 0, 0, 1,
     "drive home", 0},
    {"road for the cars, lost, home without the car", false, ASK_ROAD, 9, false, RESULT_GO_HOME, 11, 6, 6, 4, 2, 0,
     0, 1, "status cleared", 0},
    {"drag for 25, lost, stay", false, ASK_DRAG, 7, false, RESULT_STAY, 11, 6, 6, 4, 2, 0, 0, 2, "drive home", 0},
    {"police, jail", false, ASK_ROAD, 8, false, RESULT_JAIL, 11, 6, 6, 4, 2, 0, 0, 2, "jail", END_JAIL},
    {"a repair left open: home without driving", false, ASK_DRAG, 2, false, 0, 11, 6, 6, 4, 2, 0, 0, 1,
     "status cleared", 0},
    {"king, drag, won: it counts, he races on the road next", true, 0, 0, true, RESULT_STAY, 10, 7, 6, 0, 0, 1, 1, 2,
     "drive home", 0},
    {"king, drag, lost", true, 0, 0, false, RESULT_STAY, 10, 3, 4, 0, 0, 0, 0, 2, "drive home", 0},
    {"king, road for the cars, won: the ending", true, 1, 0, true, RESULT_STAY, 11, 6, 6, 0, 0, 1, 1, 2,
     "king's ending", END_KING},
    {"king, road for the cars, lost", true, 1, 0, false, RESULT_GO_HOME, 11, 3, 4, 1, 1, 0, 0, 1, "status cleared",
     0},
};

TEST_F(DriveIn, TheBooksAfterEachKindOfRace) {
    for (const race_case& c : RACES) {
        R = record{};
        a_player_the_king_races();
        dg_ww(LOCATION, 1);
        for (int n = 0; n < OPP_COUNT; n++) {
            dg_wb(uint16_t(opp_record(n) + OPP_RACES), n == OPP_KING ? 0 : 3);
            dg_wb(uint16_t(opp_record(n) + OPP_WINS), n == OPP_KING ? 0 : 1);
        }
        int racer = 5;
        if (c.king) {
            racer = OPP_KING;
            dg_ww(KING_ROAD_OK, c.kind == 1 ? 1 : 0);
        } else {
            dg_ww(KING_ROAD_OK, 0);
        }
        dg_wb(uint16_t(opp_record(racer) + OPP_STATUS), OPP_MET);
        R.kind_answer = c.kind;
        R.stake_button = c.button;
        R.won = c.won;
        R.result = c.result;
        R.answers = {DI_MET, DI_CHALLENGE, DI_LEAVE};
        bob_drive_in();

        int races = 0;
        for (const std::string& e : R.events) races += e == "race";
        EXPECT_EQ(races, 1) << c.name;
        EXPECT_EQ(dg_rsw(STAKE_RACES), c.stake_races) << c.name;
        EXPECT_EQ(dg_rsw(DRAG_WINS), c.drag_wins) << c.name;
        EXPECT_EQ(dg_rsw(ROAD_WINS), c.road_wins) << c.name;
        if (!c.king) {
            EXPECT_EQ(opp_byte(racer, OPP_RACES), c.races) << c.name;
            EXPECT_EQ(opp_byte(racer, OPP_WINS), c.wins) << c.name;
        } else {
            EXPECT_EQ(opp_byte(OPP_KING, OPP_RACES), c.races) << c.name;
            EXPECT_EQ(opp_byte(OPP_KING, OPP_WINS), c.wins) << c.name;
            EXPECT_EQ(opp_byte(OPP_KING, OPP_STATUS), c.king_status) << c.name;
        }
        EXPECT_EQ(dg_rsw(KING_ROAD_OK), c.king_road_ok) << c.name;
        EXPECT_EQ(R.events.back(), c.last_event) << c.name;
        EXPECT_EQ(dg_rw(GAME_END_FLAGS), c.end_flags) << c.name;
        EXPECT_EQ(R.pops, 1) << c.name;
        if (c.result != RESULT_JAIL && std::string(c.last_event) != "king's ending") {
            EXPECT_EQ(dg_rsw(LOCATION), 1) << c.name;
        }
    }
}

// The pointer is shown (a level up) while the scene and the dialogs of
// its challenges wait for clicks, and hidden again, a level down, on every
// way out: the drive home, home without the car, the jail and the king's
// ending, whatever the race before it.
namespace pointer_levels {
int level;
std::vector<int> at_waits, at_exits;
void exit_seen(const char* what) {
    at_exits.push_back(level);
    R.events.push_back(what);
}
}  // namespace pointer_levels

TEST_F(DriveIn, ThePointerIsShownWhileTheSceneWaitsAndHiddenOnEveryWayOut) {
    using namespace pointer_levels;
    struct way_out {
        const char* name;
        const race_case* race;  // none: the answers alone
        std::vector<int16_t> answers;
    };
    std::vector<way_out> ways = {{"leave", nullptr, {DI_LEAVE}},
                                 {"an answer the scene does not know", nullptr, {77}},
                                 {"a car comes, then leave", nullptr, {UI_DEADLINE, DI_LEAVE}}};
    for (const race_case& c : RACES) ways.push_back({c.name, &c, {DI_MET, DI_CHALLENGE, DI_LEAVE}});
    for (const way_out& w : ways) {
        R = record{};
        a_player_the_king_races();
        dg_ww(LOCATION, 1);
        if (w.race) {
            const race_case& c = *w.race;
            const int racer = c.king ? int(OPP_KING) : 5;
            dg_ww(KING_ROAD_OK, c.king && c.kind == 1 ? 1 : 0);
            dg_wb(uint16_t(opp_record(racer) + OPP_STATUS), OPP_MET);
            R.kind_answer = c.kind;
            R.stake_button = c.button;
            R.won = c.won;
            R.result = c.result;
        }
        R.answers = w.answers;
        level = 0;
        at_waits.clear();
        at_exits.clear();
        drivein_ui.pointer = [](bool shown) { level += shown ? 1 : -1; };
        drivein_ui.wait = [] {
            at_waits.push_back(level);
            return scripted_wait();
        };
        drivein_ui.drive_home = [] { exit_seen("drive home"); };
        drivein_ui.jail = [] { exit_seen("jail"); };
        drivein_ui.king_ending = [] { exit_seen("king's ending"); };
        bob_drive_in();
        ASSERT_FALSE(at_waits.empty()) << w.name;
        for (int l : at_waits) EXPECT_EQ(l, 1) << w.name << ": the scene waits with the pointer not shown";
        for (int l : at_exits) EXPECT_EQ(l, 0) << w.name << ": the pointer still shown on the way out";
        EXPECT_EQ(level, 0) << w.name << ": the pointer's show level is left changed";
    }
}

TEST_F(DriveIn, AfterAStayTheKingStaysOnShowOnlyOnceHeRacesOnTheRoad) {
    dg_ww(DRAG_WINS, 6);
    dg_ww(ROAD_WINS, 6);
    dg_wb(uint16_t(opp_record(OPP_KING) + OPP_STATUS), OPP_MET);
    no_dance();
    R.won = true;  // a drag win: king_road_ok is set
    R.answers = {DI_MET, DI_CHALLENGE, DI_HOOD, DI_LEAVE};
    bob_drive_in();
    EXPECT_EQ(dg_rsw(KING_ROAD_OK), 1);
    EXPECT_EQ(R.events[R.events.size() - 3], "car 4") << "the king stays on show";
    EXPECT_EQ(R.messages.back(), MSG_NO_LOOK) << "and his hood stays shut";

    // an ordinary racer goes after the race: no car on show to look at
    R = record{};
    install_recorders();
    no_dance();
    dg_wb(uint16_t(opp_record(2) + OPP_STATUS), OPP_MET);
    dg_wb(uint16_t(opp_record(OPP_KING) + OPP_STATUS), OPP_NOT_MET);
    R.answers = {DI_MET, DI_CHALLENGE, DI_HOOD, DI_LEAVE};
    bob_drive_in();
    EXPECT_EQ(R.messages, std::vector<int16_t>{MSG_NO_LOOK});
    EXPECT_EQ(R.hood_model, -1);
}

// After a race the player stays for, the racer goes; the next time-out may
// still bring the king (here at his chance of 50 in 100, not met yet).
TEST_F(DriveIn, AfterARaceTheNextTimeOutMayBringTheKing) {
    int kings = 0;
    for (uint16_t k = 1; k <= 12; k++) {
        R = record{};
        a_player_the_king_races();
        uint16_t s = uint16_t(40 * k);
        for (seed(s, 5, 3); peek_rnd(100) < DANCE_CHANCE;) seed(++s, 5, 3);
        dg_wb(uint16_t(opp_record(2) + OPP_STATUS), OPP_MET);
        dg_wb(uint16_t(opp_record(2) + OPP_RACES), 0);
        R.won = true;
        R.answers = {DI_MET, DI_CHALLENGE, UI_DEADLINE, DI_LEAVE};
        bob_drive_in();
        ASSERT_EQ(std::count(R.events.begin(), R.events.end(), "race"), 1) << k;
        kings += dg_rsw(OPP_INDEX) == OPP_KING;
    }
    EXPECT_GT(kings, 0);
    EXPECT_LT(kings, 12);
}

TEST(DriveInBooks, TheKingsCasesAndTheStakes) {
    const struct {
        race_outcome race;
        bool ending;
        int16_t stake_races, drag, road, road_ok, races, wins;
    } cases[] = {
        {{true, 1, STAKE_CARS, true}, true, 1, 6, 6, 0, 0, 0},
        {{true, 0, STAKE_NONE, true}, false, 0, 7, 6, 1, 0, 0},  // the king's drag win counts
        {{true, 0, STAKE_NONE, false}, false, 0, 3, 4, 0, 0, 0},
        {{true, 1, STAKE_CARS, false}, false, 1, 3, 4, 0, 1, 1},
        {{false, 0, STAKE_NONE, true}, false, 0, 6, 6, 1, 2, 1},
        {{false, 1, STAKE_100, true}, false, 1, 6, 7, 1, 3, 1},
        {{false, 0, STAKE_10, false}, false, 1, 6, 6, 1, 3, 2},
    };
    test::load_demo_image();
    for (const auto& c : cases) {
        const int n = c.race.king ? OPP_KING : 3;
        dg_ww(OPP_INDEX, uint16_t(n));
        dg_ww(STAKE_RACES, 0);
        dg_ww(DRAG_WINS, 6);
        dg_ww(ROAD_WINS, 6);
        dg_ww(KING_ROAD_OK, c.race.king ? 0 : 1);
        dg_wb(uint16_t(opp_record(n) + OPP_STATUS), OPP_MET);
        dg_wb(uint16_t(opp_record(n) + OPP_RACES), c.race.king ? 0 : 2);
        dg_wb(uint16_t(opp_record(n) + OPP_WINS), c.race.king ? 0 : 1);
        EXPECT_EQ(drivein_books(c.race), c.ending);
        EXPECT_EQ(dg_rsw(STAKE_RACES), c.stake_races);
        EXPECT_EQ(dg_rsw(DRAG_WINS), c.drag);
        EXPECT_EQ(dg_rsw(ROAD_WINS), c.road);
        if (!c.ending) {
            EXPECT_EQ(dg_rsw(KING_ROAD_OK), c.road_ok);
        }
        EXPECT_EQ(opp_byte(n, OPP_RACES), c.races);
        EXPECT_EQ(opp_byte(n, OPP_WINS), c.wins);
        if (c.race.king && !c.race.won) {
            EXPECT_EQ(opp_byte(n, OPP_STATUS), OPP_NOT_MET);
        }
    }
    // a racer number from a damaged saved game keeps no record beyond the table
    dg_ww(OPP_INDEX, 0x7FFF);
    const uint8_t after = dg_rb(uint16_t(opp_record(OPP_COUNT) + OPP_RACES));
    drivein_books({false, 0, STAKE_10, false});
    EXPECT_EQ(dg_rb(uint16_t(opp_record(OPP_COUNT) + OPP_RACES)), after);
}

// --- the car's hotspots ---------------------------------------------------------------------------

// A pointer moved over the empty place before a car drives in leaves that
// place cached as no hotspot; the car's hotspots, once placed, are found
// there: the click on the driver challenges him.
TEST_F(DriveIn, TheCarDrivingInIsFoundWhereThePointerFoundNothing) {
    const uint16_t root = ui_root(DIALOG_DRIVEIN);
    ASSERT_NE(root, 0);
    drivein_car_hotspot(7);
    uint16_t driver = 0;
    for (uint16_t i = uint16_t(root + 1); ui_field(ui_record(i), R_KIND) > UK_NOTHING; i++)
        if (ui_field(ui_record(i), R_CODE) == DI_CHALLENGE) driver = ui_record(i);
    ASSERT_NE(driver, 0);
    const int16_t x = int16_t((ui_field(driver, R_X0) + ui_field(driver, R_X1)) / 2),
                  y = int16_t((ui_field(driver, R_Y0) + ui_field(driver, R_Y1)) / 2);
    auto in_region = [&] {
        return x >= dg_rsw(HOT_REGION) && x <= dg_rsw(HOT_REGION + 2) && y >= dg_rsw(HOT_REGION + 4) &&
               y <= dg_rsw(HOT_REGION + 6);
    };
    drivein_car_hotspot(-1);
    ui_push(DIALOG_DRIVEIN);
    ASSERT_EQ(hotspot_at(x, y), 0) << "a hotspot where no car stands";
    ASSERT_TRUE(in_region()) << "the empty place is not cached";
    drivein_car_hotspot(7);
    EXPECT_FALSE(in_region()) << "the click would be answered from the empty place";
    EXPECT_EQ(hotspot_at(x, y), DI_CHALLENGE);
    ui_pop(0);
}

TEST_F(DriveIn, TheCarsHotspotsFollowTheModelOnShow) {
    const uint16_t root = ui_root(DIALOG_DRIVEIN);
    ASSERT_NE(root, 0);
    auto find = [&](int16_t code) -> uint16_t {
        for (uint16_t i = uint16_t(root + 1); ui_field(ui_record(i), R_KIND) > UK_NOTHING; i++)
            if (ui_field(ui_record(i), R_CODE) == code) return ui_record(i);
        return 0;
    };
    for (int16_t model : {0, 7, 24}) {
        drivein_car_hotspot(model);
        int16_t w, h, mask;
        pic_info(dg_rsw(uint16_t(model_record(model) + MODEL_PICTURE)), &w, &h, &mask);
        ASSERT_GT(w, 0);
        const int16_t x = int16_t(((320 - w) / 2 + 4) & ~7), top = int16_t(DRIVEIN_BASELINE - h + 1);
        const uint16_t cabin = uint16_t(CAR_HOTSPOT_BOXES + CAR_HOTSPOT_BOX_BYTES * model + 4);
        const uint16_t hood_box = uint16_t(CAR_HOTSPOT_BOXES + CAR_HOTSPOT_BOX_BYTES * model);
        const uint16_t driver = find(DI_CHALLENGE), hood = find(DI_HOOD);
        ASSERT_NE(driver, 0);
        ASSERT_NE(hood, 0);
        EXPECT_EQ(ui_field(driver, R_KIND), UK_HOTSPOT);
        EXPECT_EQ(ui_field(driver, R_X0), x + dg_rb(cabin)) << model;
        EXPECT_EQ(ui_field(driver, R_Y1), top + dg_rb(uint16_t(cabin + 1)) + dg_rb(uint16_t(cabin + 3))) << model;
        EXPECT_EQ(ui_field(hood, R_X1), x + dg_rb(hood_box) + dg_rb(uint16_t(hood_box + 2))) << model;
        // still sorted by their left edges for the hotspot search
        int16_t last = -32768;
        for (uint16_t i = uint16_t(root + 1); ui_field(ui_record(i), R_KIND) > UK_NOTHING; i++) {
            EXPECT_GE(ui_field(ui_record(i), R_X0), last);
            last = ui_field(ui_record(i), R_X0);
        }
    }
    drivein_car_hotspot(-1);
    EXPECT_EQ(ui_field(find(DI_CHALLENGE), R_KIND), UK_SKIPPED);
    EXPECT_EQ(ui_field(find(DI_HOOD), R_KIND), UK_SKIPPED);
    drivein_car_hotspot(999);  // beyond the tables: off, nothing read beyond them
    EXPECT_EQ(ui_field(find(DI_CHALLENGE), R_KIND), UK_SKIPPED);
}

// --- the dance -------------------------------------------------------------------------------------

TEST_F(DriveIn, TheDanceStepsThroughItsTableAndEndsAtRest) {
    dancing_girl();
    ASSERT_EQ(R.frames.size(), size_t(GIRL_STEP_COUNT + 1));
    for (int k = 0; k < GIRL_STEP_COUNT; k++) {
        const uint8_t index = dg_rb(uint16_t(GIRL_STEPS + 2 * k));
        EXPECT_EQ(R.frames[size_t(k)], dg_rb(uint16_t(GIRL_FRAMES + index))) << "step " << k;
        EXPECT_EQ(R.dance_waits[size_t(k)], dg_rb(uint16_t(GIRL_DELAYS + 2 * k))) << "step " << k;
    }
    EXPECT_EQ(R.frames.back(), 100 + dg_rb(uint16_t(GIRL_FRAMES + 1))) << "the rest frame, on both pages";
    EXPECT_EQ(R.pushed, std::vector<int16_t>{DIALOG_DANCE});
    EXPECT_EQ(R.pops, 1);
}

TEST_F(DriveIn, TheStopAnswerEndsTheDanceAtOnceOthersDoNot) {
    R.dance_answer_at = 4;
    R.dance_answer = DANCE_STOP;
    dancing_girl();
    EXPECT_EQ(R.frames.size(), 6u) << "five steps and the rest frame";
    EXPECT_GE(R.frames.back(), 100);

    R = record{};
    install_recorders();
    R.dance_answer_at = 4;
    R.dance_answer = UI_KEY_OR_CLICK;
    dancing_girl();
    EXPECT_EQ(R.frames.size(), size_t(GIRL_STEP_COUNT + 1)) << "any other answer is ignored";
}

// Under the emulated clock the dance lasts its delays: the sum of the 31
// steps' ticks, give or take the tick each wait may end on.
TEST_F(DriveIn, TheDanceLastsItsDelaysInTicks) {
    drivein_ui_defaults();
    drivein_ui.push = [](int16_t) {};
    drivein_ui.pop = [] {};
    int32_t sum = 0;
    for (int k = 0; k < GIRL_STEP_COUNT; k++) sum += dg_rb(uint16_t(GIRL_DELAYS + 2 * k));
    ASSERT_GT(sum, 100);
    const uint32_t t0 = dg_rdw(TICK_COUNT);
    dancing_girl();
    const int32_t took = int32_t(dg_rdw(TICK_COUNT) - t0);
    EXPECT_GE(took, sum);
    EXPECT_LE(took, sum + 2 * GIRL_STEP_COUNT);
}

// --- golden frames ----------------------------------------------------------------------------------

uint16_t view_base() { return video_off(far_rdw(far_add(view_page(), BM_DATA))); }

void draw_opponent_car(int16_t, uint8_t looks, uint8_t sticker) {
    car_draw(CAR_IN_PLACE, dg_rsw(OPP_CUR_MODEL), looks, sticker, 1, DRIVEIN_BASELINE, 0,
             uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * dg_rw(SHOWN_TYRES)));
}

TEST_F(DriveIn, GoldenSceneWithACarOnShow) {
    drivein_ui_defaults();
    bob_ui.car_draw = draw_opponent_car;
    status_init(190);
    no_dance();
    std::vector<uint32_t> frame;
    static std::vector<uint32_t>* shot;
    shot = &frame;
    static int calls;
    calls = 0;
    drivein_ui.wait = [] {
        if (calls++ == 0) return int16_t(DI_MET);
        *shot = test::page_frame(view_base());
        return int16_t(DI_LEAVE);
    };
    drivein_ui.drive_home = [] {};
    drivein_ui.met_list = [] { return int16_t(-3); };
    drivein_ui.list_selected = [] { return int16_t(1); };
    bob_ui.status_print = [](const char* t, int16_t x) { status_print(x, test::far_text(t), 0); };
    bob_ui.paint = [](uint8_t paint) { set_paint_palette(paint); };
    dg_wb(uint16_t(opp_record(7) + OPP_STICKER), 3);
    dg_wb(uint16_t(opp_record(7) + OPP_LOOKS), OPP_LOOKS_MOD2);
    dg_wb(uint16_t(opp_record(7) + OPP_STATUS), OPP_MET);
    bob_drive_in();
    ASSERT_EQ(frame.size(), size_t(320 * 200));
    EXPECT_EQ(dg_rsw(OPP_INDEX), 7);
    EXPECT_GOLDEN("drivein_car", frame.data(), 320, 200);
}

TEST_F(DriveIn, GoldenDanceFrame) {
    drivein_ui_defaults();
    drivein_ui.push = [](int16_t) {};
    drivein_ui.pop = [] {};
    status_init(190);
    drivein_ui.scene_draw();
    static std::vector<uint32_t>* shot;
    std::vector<uint32_t> frame;
    shot = &frame;
    static int steps;
    steps = 0;
    drivein_ui.dance_wait = [](int16_t) -> int16_t {
        if (++steps == 6) *shot = test::page_frame(view_base());
        return 0;
    };
    dancing_girl();
    ASSERT_EQ(frame.size(), size_t(320 * 200));
    EXPECT_GOLDEN("drivein_dance", frame.data(), 320, 200);
}

// --- from the king's defeat to the next game ------------------------------------------------

std::vector<std::string> end_events;

// The player drives to the drive-in from the garage and beats the king in
// the road race for the cars; the ending plays, the garage sees the game
// over, and the main loop's end of a game enters the player in a full hall
// of fame by the game hours played (the slowest is dropped), then shows the
// game-over menu, which parks the pictures the ending released again.
TEST_F(DriveIn, BeatingTheKingEndsTheGameInTheHallOfFameThenTheMenu) {
    // the hall of fame is written: to a folder of the test's own
    test::temp_dir dir;
    host_set_game_dir(dir.path.c_str());
    // the start parked the garage in video memory, which the test start
    // cleared: forgotten, it is read from its archive again
    pic_free(GARAGE_PIC);

    a_player_the_king_races();
    dg_ww(KING_ROAD_OK, 1);
    dg_wb(uint16_t(opp_record(OPP_KING) + OPP_STATUS), OPP_MET);
    R.won = true;
    R.answers = {DI_MET, DI_CHALLENGE, DI_LEAVE};
    drivein_ui.king_ending = ending_king;

    end_events.clear();
    flow_calls_defaults();
    flow_ui.car_setup = [](uint16_t, uint16_t) {};
    flow_ui.drive_to = [] { end_events.push_back("drive to " + std::to_string(dg_rsw(LOCATION))); };
    end_ui_defaults();
    ending_observer = [](int16_t k) {
        if (k == ENDING_LAST) end_events.push_back("ending");
    };
    end_ui.msg_box = [](int16_t m) { end_events.push_back("message " + std::to_string(m)); };
    static std::string hours;  // the score as the hall of fame has it
    end_ui.text_input = [](int16_t, int16_t y, uint16_t buffer, int16_t) {
        int row = -1;
        for (int i = 0; i < HALL_MAX; i++)
            if (dg_rsw(uint16_t(HALL_ROW_Y + 2 * i)) == y) row = i;
        char name[16], score[8];
        dg_text(buffer, name, sizeof name);
        dg_text(uint16_t(HALL_ENTRIES + HALL_ENTRY * row + HALL_SCORE_FIELD), score, sizeof score);
        hours = score;
        end_events.push_back(std::string(name) + " in place " + std::to_string(row));
    };
    end_ui.ui_menu = [](int16_t dialog) -> int16_t {
        end_events.push_back("menu " + std::to_string(dialog));
        return -1;  // a new game
    };

    // a full hall: five players faster than the player's 500-odd hours
    const int before[HALL_MAX] = {100, 200, 300, 400, 480, 900, 1200, 1500, 1800, 2100};
    for (int i = 0; i < HALL_MAX; i++) {
        const uint16_t e = uint16_t(HALL_ENTRIES + HALL_ENTRY * i);
        mem_fill(DGROUP_SEG, e, 0, HALL_ENTRY);
        const std::string name = "Racer " + std::to_string(i), score = std::to_string(before[i]);
        mem_write(DGROUP_SEG, e, name.c_str(), name.size());
        mem_write(DGROUP_SEG, uint16_t(e + HALL_SCORE_FIELD), score.c_str(), score.size());
    }
    dg_ww(HALL_COUNT, HALL_MAX);
    mem_fill(DGROUP_SEG, PLAYER_NAME, 0, PLAYER_NAME_BYTES);
    mem_write(DGROUP_SEG, PLAYER_NAME, "Rusty Dee", 9);
    dg_wdw(GAME_START_TICKS, 0);
    dg_wdw(TIME_OFFSET, 0);
    dg_wdw(CLOCK_TICKS, 20 * 6552 + 3 * 546);  // day 20, 3 o'clock: 495 hours

    const flow_step trip = garage_dispatch(GC_DRIVE_IN);
    EXPECT_EQ(dg_rw(GAME_END_FLAGS), END_KING);
    EXPECT_EQ(dg_rw(PICTURES_UNPARKED), 1);
    ASSERT_EQ(trip.next, NEXT_GARAGE);
    const int16_t code = garage_screen(trip.value);
    ASSERT_EQ(code, GC_GAME_OVER);
    ASSERT_EQ(garage_dispatch(code).next, NEXT_GAME_OVER);
    EXPECT_EQ(game_over(), -1);

    EXPECT_EQ(end_events, (std::vector<std::string>{"drive to 2", "ending", "message " + std::to_string(MSG_KING_BEATEN),
                                                    "Rusty Dee in place 5", "menu 41"}));
    // the hours of the trip: the drive there, the race and the ending
    EXPECT_GE(std::stoi(hours), 496);
    EXPECT_LT(std::stoi(hours), 520);
    std::vector<std::string> want;
    for (int i = 0; i < 5; i++) want.push_back(std::to_string(before[i]));
    want.push_back(hours);
    for (int i = 5; i < HALL_MAX - 1; i++) want.push_back(std::to_string(before[i]));
    auto hall = [] {
        std::vector<std::string> v;
        for (int i = 0; i < dg_rsw(HALL_COUNT); i++) {
            char score[8];
            dg_text(uint16_t(HALL_ENTRIES + HALL_ENTRY * i + HALL_SCORE_FIELD), score, sizeof score);
            v.push_back(score);
        }
        return v;
    };
    EXPECT_EQ(hall(), want);
    // written to the file at once: read back, the same ten
    mem_fill(DGROUP_SEG, HALL_ENTRIES, 0, HALL_BYTES);
    hall_load();
    EXPECT_EQ(hall(), want);
    EXPECT_EQ(dg_rw(GAME_END_FLAGS), 0);
    EXPECT_EQ(dg_rw(PICTURES_UNPARKED), 0);

    ending_observer = nullptr;
    end_ui_defaults();
    flow_calls_defaults();
}

}  // namespace

namespace {

// The rows of the drive-in's cars on the page shown.
std::vector<int> car_rows() {
    std::vector<int> v;
    const uint16_t base = video_off(far_rdw(far_add(view_page(), BM_DATA)));
    for (int y = DRIVEIN_BASELINE - CAR_ROWS_MAX + 1; y <= DRIVEIN_BASELINE; y++)
        for (int x = 0; x < 320; x++) v.push_back(test::video_pixel(base, x, y));
    return v;
}

}  // namespace

// The next car at the drive-in takes the place of the one before: the
// scene shows it as if it had been the first, nothing of the car before
// it (its ends, its driver through the new car's windows) left around it.
TEST_F(DriveIn, TheNextCarTakesThePlaceOfTheOneBefore) {
    drivein_ui_defaults();
    bob_ui_wire();
    bob_ui.carhop = [](int16_t) {};
    bob_ui.status_print = [](const char*, int16_t) {};
    status_init(190);
    no_dance();
    static std::vector<int> second;
    static std::vector<int16_t> shown;
    second.clear();
    shown.clear();
    static int calls;
    calls = 0;
    drivein_ui.wait = [] {
        shown.push_back(dg_rsw(OPP_INDEX));
        if (calls++ < 2) return int16_t(UI_DEADLINE);
        second = car_rows();
        return int16_t(DI_LEAVE);
    };
    drivein_ui.drive_home = [] {};
    bob_drive_in();
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_NE(shown[1], shown[2]) << "two different racers came";
    ASSERT_FALSE(second.empty());
    // the same racer shown alone on a fresh scene
    const int16_t last = shown[2];
    drivein_ui.scene_draw();
    opponent_load(last);
    bob_ui.car_draw(POSE_COUNTED, opp_byte(last, OPP_LOOKS), opp_byte(last, OPP_STICKER));
    const std::vector<int> alone = car_rows();
    ASSERT_EQ(second.size(), alone.size());
    int differ = 0, first = -1;
    for (size_t i = 0; i < alone.size(); i++)
        if (second[i] != alone[i]) {
            differ++;
            if (first < 0) first = int(i);
        }
    EXPECT_EQ(differ, 0) << "first at (" << first % 320 << ", " << DRIVEIN_BASELINE - CAR_ROWS_MAX + 1 + first / 320
                         << ")";
}
