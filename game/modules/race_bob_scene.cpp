// The drive-in: the scene where the town's racers drive in one at a time,
// and the dancing girl who now and then dances on the snack bar's roof.
// Part of the racers' module (race_bob.h): it picks, shows and challenges
// them through race_bob.cpp and keeps the books after each race.
#include <algorithm>

#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/flow_clock.h"
#include "modules/flow_end.h"
#include "modules/race_gas.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/race_track.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"

namespace {

constexpr int16_t ARENA_HIGH_STACK = 2;
constexpr int16_t MODEL_RECORDS = MODEL_COUNT + 1;  // model 25 is the king's
constexpr int16_t WAIT_LONG = 32000;  // a wait that only an answer or the deadline ends
constexpr int16_t LIST_CHOSEN = -3;    // the list box's "show him" answer
// A step of the dance waits out its delay whatever the player does; a
// generator of answers that never stops still lets the dance go on.
constexpr int DANCE_IGNORED_MAX = 16;
// The hotspots after a dialog's root that the car's hotspot is looked for in.
constexpr int DIALOG_HOTSPOTS_MAX = 32;

// --- the call places' defaults ------------------------------------------------------------

void scene_draw() {
    cursor_ctl(CURSOR_HIDE);
    show_picture(DRIVEIN_PIC, 0);
    drv_copy_page(draw_page(), view_page());
    // the next car shown takes the place of the one before on this scene
    car_free_scene_keep(LOCATION_DRIVE_IN);
    status_label(far_ptr(DGROUP_SEG, dg_rw(TEXT_AFTER_RACE)));
    cursor_ctl(CURSOR_SHOW);
}
int16_t scene_wait() { return ui_wait(WAIT_LONG); }
void pop_redraw() { ui_pop(1); }
void message(int16_t m) { msg_box(m); }
int16_t met_list() { return list_box(DIALOG_MET_LIST, 1, 0, LIST_LINES, 0, 0); }
void hood_view(uint16_t car) {
    engine_bay(car);  // a car not the garage's: the bay drawn, nothing to work on
    wait_ticks_or_input(WAIT_LONG);
}
void status_clear() {
    const uint32_t empty = arena_alloc(2, ARENA_HIGH_STACK);
    if (!empty) return;
    far_wb(empty, 0);
    dg_ww(STATUS_CLEAR, 1);
    status_print(dg_rsw(MONEY_END_X), empty, 0);
    arena_pop(1);
}
int16_t dance_wait(int16_t ticks) { return ui_wait(ticks); }
void pointer(bool shown) { cursor_ctl(shown ? CURSOR_SHOW : CURSOR_HIDE); }

// The dance's strip and the scene under the girl, for the time of a dance.
struct dance_art {
    uint32_t strip = 0, under = 0;
} dance;

// DIFFERS: before every frame the whole area under the girl, saved when
// the dance began, is put back, in the jail (place 6) as at the drive-in;
// so girl_frame is never handed the background page for its place-6
// patch (16 by 50 at x + 24), which lies inside that area. Putting back
// only the patch left the rest of the last frame where the next one's
// mask is clear.
void girl_draw(int16_t frame, bool both_pages) {
    if (!dance.strip) return;
    cursor_ctl(CURSOR_HIDE);
    if (dance.under) screen_put_bitmap(dance.under, GIRL_X, GIRL_Y);
    girl_frame(dance.strip, frame, draw_page(), GIRL_X, GIRL_Y, 0);
    if (draw_page() != view_page()) {
        if (both_pages) {
            if (dance.under) {
                blit_rect r = {int16_t(far_rw(far_add(dance.under, BM_WIDTH))),
                               int16_t(far_rw(far_add(dance.under, BM_HEIGHT))), 0, 0, int16_t(GIRL_X & ~7), GIRL_Y};
                drv_blit(dance.under, view_page(), &r, 1);
            }
            girl_frame(dance.strip, frame, view_page(), GIRL_X, GIRL_Y, 0);
        } else {
            page_copy_rect(draw_page(), view_page(), GIRL_X, GIRL_Y, int16_t(GIRL_X + GIRL_W - 1),
                           int16_t(GIRL_Y + GIRL_H - 1));
        }
    }
    cursor_ctl(CURSOR_SHOW);
}

}  // namespace

drivein_calls drivein_ui;

void drivein_ui_defaults() {
    drivein_ui = {
        .scene_draw = scene_draw,
        .wait = scene_wait,
        .push = ui_push,
        .pop = pop_redraw,
        .message = message,
        .met_list = met_list,
        .list_selected = list_selected,
        .hood_view = hood_view,
        .race_results = race_results,
        .drive_home = drive_to,  // LOCATION is the garage by then
        .jail = jail,
        .king_ending = ending_king,
        .status_clear = status_clear,
        .dance_wait = dance_wait,
        .girl_draw = girl_draw,
        .pointer = pointer,
    };
}

namespace {
const bool drivein_ui_ready = (drivein_ui_defaults(), true);
}  // namespace

// --- the dancing girl ----------------------------------------------------------------------

void girl_frame(uint32_t src, int16_t frame, uint32_t dst, int16_t x, int16_t y, uint32_t bg) {
    if (frame < 0 || frame > GIRL_LAST_FRAME) frame = 0;
    if (bg) {
        blit_rect patch = {GIRL_PATCH_W, GIRL_H, int16_t(x + GIRL_PATCH_X), y, int16_t(x + GIRL_PATCH_X), y};
        drv_blit(bg, dst, &patch, 1);
    }
    blit_rect r = {GIRL_W, GIRL_H, int16_t(frame % GIRL_COLUMNS * GIRL_W), int16_t(frame / GIRL_COLUMNS * GIRL_H),
                   x, y};
    drv_blit_masked(src, dst, &r, 0);
}

void dancing_girl() {
    drivein_ui.push(DIALOG_DANCE);
    cursor_ctl(CURSOR_HIDE);
    dance.under = screen_save_rect(GIRL_X, GIRL_Y, GIRL_W, GIRL_H, 0);
    dance.strip = pic_get(GIRL_PIC, ARENA_HIGH_STACK);
    cursor_ctl(CURSOR_SHOW);

    for (int k = 0; k < GIRL_STEP_COUNT; k++) {
        const uint8_t index = dg_rb(uint16_t(GIRL_STEPS + 2 * k));
        const int16_t frame = dg_rb(uint16_t(GIRL_FRAMES + index));
        const int16_t delay = dg_rb(uint16_t(GIRL_DELAYS + 2 * k));
        drivein_ui.girl_draw(frame, false);
        // Her step lasts its delay: an answer other than the one that stops
        // her only costs the rest of the wait.
        const uint32_t end = dg_rdw(TICK_COUNT) + uint32_t(delay);
        int16_t left = delay;
        bool stop = false;
        for (int ignored = 0; ignored <= DANCE_IGNORED_MAX && !stop; ignored++) {
            const int16_t r = drivein_ui.dance_wait(left);
            if (r == DANCE_STOP) stop = true;
            if (r == 0) break;
            const int32_t rest = int32_t(end - dg_rdw(TICK_COUNT));
            if (rest <= 0) break;
            left = int16_t(std::min<int32_t>(rest, delay));
        }
        if (stop) break;
    }
    drivein_ui.girl_draw(dg_rb(uint16_t(GIRL_FRAMES + 1)), true);

    // both came from the high stack: the strip last
    if (dance.strip) arena_pop(1);
    if (dance.under) arena_pop(1);
    dance = {};
    drivein_ui.pop();
}

// --- the books after a race ----------------------------------------------------------------

namespace {

void add_word(uint16_t at, int16_t d) { dg_ww(at, uint16_t(dg_rsw(at) + d)); }
void add_byte(uint16_t at, int d) { dg_wb(at, uint8_t(dg_rb(at) + d)); }

}  // namespace

bool drivein_books(const race_outcome& race) {
    const bool staked = race.stake != STAKE_NONE;
    if (staked) add_word(STAKE_RACES, 1);
    if (race.king) {
        if (race.won && race.kind == 1) return true;
        if (race.won) {
            dg_ww(KING_ROAD_OK, 1);
            // the king's drag race has no stake, and its win counts too
            if (!staked) add_word(DRAG_WINS, 1);
        } else {
            dg_wb(uint16_t(opp_record(OPP_KING) + OPP_STATUS), OPP_NOT_MET);
            dg_ww(KING_ROAD_OK, 0);
            add_word(DRAG_WINS, -3);
            add_word(ROAD_WINS, -2);
        }
    }
    if (staked) {
        if (race.won) add_word(race.kind == 1 ? ROAD_WINS : DRAG_WINS, 1);
        int16_t n = dg_rsw(OPP_INDEX);
        // DIFFERS: the loaded racer's number comes from the data segment (a
        // saved game); one outside the table keeps no record instead of
        // counting into whatever lies beyond it.
        if (n >= 0 && n < OPP_COUNT) {
            add_byte(uint16_t(opp_record(n) + OPP_RACES), 1);
            if (!race.won) add_byte(uint16_t(opp_record(n) + OPP_WINS), 1);
        }
    }
    return false;
}

// --- the car's hotspot ------------------------------------------------------------------------

namespace {

// A hotspot record over the car: (dx, dy, width, height) bytes at box from
// the car's top left corner (x, top); off when there is no car.
void car_box(uint16_t rec, uint16_t box, bool on, int16_t x, int16_t top) {
    if (rec == 0) return;
    if (!on) {
        dg_ww(uint16_t(rec + R_KIND), uint16_t(UK_SKIPPED));
        return;
    }
    const int16_t x0 = int16_t(x + dg_rb(box)), y0 = int16_t(top + dg_rb(uint16_t(box + 1)));
    dg_ww(uint16_t(rec + R_X0), uint16_t(x0));
    dg_ww(uint16_t(rec + R_Y0), uint16_t(y0));
    dg_ww(uint16_t(rec + R_X1), uint16_t(x0 + dg_rb(uint16_t(box + 2))));
    dg_ww(uint16_t(rec + R_Y1), uint16_t(y0 + dg_rb(uint16_t(box + 3))));
    dg_ww(uint16_t(rec + R_KIND), uint16_t(UK_HOTSPOT));
}

}  // namespace

void drivein_car_hotspot(int16_t model) {
    const uint16_t root = ui_root(DIALOG_DRIVEIN);
    if (root == 0) return;
    // The hotspots follow the root, sorted by their left edge; the car's
    // are found by their answers.
    const uint16_t first = uint16_t(root + 1);
    uint16_t driver = 0, hood = 0;
    int count = 0;
    for (; count < DIALOG_HOTSPOTS_MAX; count++) {
        const uint16_t r = ui_record(uint16_t(first + count));
        if (ui_field(r, R_KIND) <= UK_NOTHING) break;
        if (ui_field(r, R_CODE) == DI_CHALLENGE) driver = r;
        if (ui_field(r, R_CODE) == DI_HOOD) hood = r;
    }

    int16_t w = 0, h = 0, mask = 0;
    // DIFFERS: a model outside the tables has no hotspots rather than ones
    // read from beyond them.
    if (model >= 0 && model < MODEL_RECORDS)
        pic_info(dg_rsw(uint16_t(model_record(model) + MODEL_PICTURE)), &w, &h, &mask);
    const bool on = w > 0 && h > 0;
    // the car stands as the car drawing places it: centred on a byte column
    const int16_t x = int16_t(((SCREEN_W - w) / 2 + 4) & ~7), top = int16_t(DRIVEIN_BASELINE - h + 1);
    const uint16_t g = uint16_t(DRIVEIN_GEOMETRY + DRIVEIN_GEOMETRY_BYTES * (on ? model : 0));
    car_box(driver, g, on, x, top);
    car_box(hood, uint16_t(g + DRIVEIN_HOOD_BOX), on, x, top);
    ui_sort_records(first, int16_t(count));
    // DIFFERS: the lookup's cached region is dropped with the car's
    // hotspots moved. A pointer that had moved over the empty place before
    // the car drove in left that place cached as no hotspot, and the click
    // on the car answered nothing.
    ui_hotspots_moved();
}

// --- the scene ----------------------------------------------------------------------------------

namespace {

struct scene {
    int16_t shown = -1;   // the racer on show, -1 none
    bool looked = false;  // his hood looked under
    bool any = false;     // a car has driven in on this visit
};

int16_t model_of(int16_t n) { return dg_rsw(uint16_t(opp_record(n) + OPP_MODEL)); }

void show(scene& s, int16_t n, int16_t pose) {
    opponent_select(n, pose, 2);
    s.shown = n;
    s.looked = false;
    s.any = true;
    drivein_car_hotspot(model_of(n));
}

// The car on show drawn again where it stands (after a screen that covered
// the scene), without the carhop's answer to a new show.
void redraw(const scene& s) {
    drivein_ui.scene_draw();
    if (s.shown < 0) return;
    const uint16_t rec = opp_record(s.shown);
    bob_ui.car_draw(POSE_STAYS, dg_rb(uint16_t(rec + OPP_LOOKS)), dg_rb(uint16_t(rec + OPP_STICKER)));
}

// Leaves for home: with the drive, or (the car unfit) without it; the
// pointer hidden again as the scene found it.
void leave(bool drive) {
    drivein_ui.pop();
    drivein_ui.status_clear();
    drivein_ui.pointer(false);
    dg_ww(LOCATION, LOCATION_GARAGE);
    if (drive) drivein_ui.drive_home();
}

void time_add_ticks(int32_t ticks) {
    dg_wdw(TIME_OFFSET, uint32_t(int32_t(dg_rdw(TIME_OFFSET)) + ticks));
}

// A look under the hood of the car on show: a car of his model made for
// the look, shown in the engine bay, and its parts given back.
void hood_look(scene& s) {
    if (s.shown < 0 || s.shown == OPP_KING || s.looked) {
        drivein_ui.message(MSG_NO_LOOK);
        return;
    }
    for (uint16_t b = 0; b < CAR_BYTES; b++) dg_wb(uint16_t(HOOD_CAR + b), 0);
    // DIFFERS: with the part records all in use there is nothing to build
    // the look from; it is refused instead of showing records that are not
    // the car's.
    if (car_new(model_of(s.shown), 0, HOOD_CAR) == 0) {
        drivein_ui.message(MSG_NO_LOOK);
        return;
    }
    s.looked = true;
    drivein_ui.hood_view(HOOD_CAR);
    for (uint16_t slot = CAR_TRANS; slot <= CAR_TYRES; slot = uint16_t(slot + 2))
        part_free(dg_rw(uint16_t(HOOD_CAR + slot)));
    for (uint16_t b = 0; b < CAR_BYTES; b++) dg_wb(uint16_t(HOOD_CAR + b), 0);
    dg_ww(uint16_t(HOOD_CAR + CAR_MODEL), 0xFFFF);
    time_add_ticks(TIME_HOOD_LOOK);
    redraw(s);
}

// The racers met so far, by name; the chosen one drives in.
void met_list(scene& s) {
    int16_t who[OPP_COUNT + 1];
    int16_t count = 0;
    for (int16_t n = 0; n < OPP_COUNT; n++)
        if (dg_rb(uint16_t(opp_record(n) + OPP_STATUS)) == OPP_MET) {
            who[++count] = n;
            dg_ww(uint16_t(LIST_LINES + 2 * count), dg_rw(uint16_t(opp_record(n) + OPP_NAME)));
        }
    dg_ww(LIST_LINES, uint16_t(count));
    if (count == 0) {
        drivein_ui.message(MSG_NO_MET_LIST);
        return;
    }
    const int16_t r = drivein_ui.met_list();
    if (r == LIST_EMPTY) {
        drivein_ui.message(MSG_NO_MET_LIST);
        return;
    }
    if (r != LIST_CHOSEN) return;
    const int16_t k = drivein_ui.list_selected();
    if (k < 1 || k > count) return;
    show(s, who[k], POSE_COUNTED);
}

enum class after { stay, home, done };

// A race with the car on show, settled and booked.
after challenge_shown(scene& s) {
    const bool king = s.shown == OPP_KING;
    if (challenge(king) != 2) return after::stay;
    const int16_t result = drivein_ui.race_results();
    const race_outcome race = {king, dg_rsw(RACE_KIND), dg_rsw(STAKE_KIND), dg_rw(PLAYER_WON) != 0};
    if (drivein_books(race)) {
        drivein_ui.pop();
        drivein_ui.pointer(false);
        dg_ww(GAME_END_FLAGS, uint16_t(dg_rw(GAME_END_FLAGS) | END_KING));
        drivein_ui.king_ending();
        return after::done;
    }
    switch (result) {
    case RESULT_JAIL:
        drivein_ui.pop();
        drivein_ui.pointer(false);
        dg_ww(GAME_END_FLAGS, uint16_t(dg_rw(GAME_END_FLAGS) | END_JAIL));
        drivein_ui.jail();
        return after::done;
    case RESULT_DRIVE_HOME:
        leave(true);
        return after::done;
    case RESULT_GO_HOME:
        leave(false);
        return after::done;
    case RESULT_STAY:
        break;
    default:
        // DIFFERS: a repair dialog left without paying or selling gives
        // its own answer; the DOS program went on with it as a result. The
        // car's state is unsettled: the player goes home without driving.
        leave(false);
        return after::done;
    }
    if (king && dg_rw(KING_ROAD_OK) != 0) {
        drivein_ui.scene_draw();
        show(s, OPP_KING, POSE_STAYS);
    } else {
        s.shown = -1;
        drivein_ui.scene_draw();
        drivein_car_hotspot(-1);
    }
    return after::stay;
}

}  // namespace

void bob_drive_in() {
    drivein_ui.scene_draw();
    // DIFFERS: the pointer is shown while the scene and its dialogs (the
    // race kind, the bet, the result box and the body shop's bill after a
    // race) wait for clicks, and hidden again on every way out. The drive
    // into town left it hidden (its end clears the show level with the
    // button word), and nothing here showed it: the player clicked with a
    // pointer nobody could see.
    drivein_ui.pointer(true);
    if (rnd(100) < DANCE_CHANCE) dancing_girl();
    dg_ww(LOCATION, LOCATION_DRIVE_IN);
    dg_ww(PICK_DEMO_ONLY, 1);
    dg_ww(CARHOP_STATE, uint16_t(CARHOP_RESET));
    dg_ww(CARHOP_CALLED, 0);

    scene s;
    drivein_car_hotspot(-1);  // no car on show yet
    drivein_ui.push(DIALOG_DRIVEIN);
    for (;;) {
        // the chance that the king drives in next: 0 before the first car
        // of the visit (a car gone after a race leaves it as it was), and
        // king_chance is 0 itself while the car on show is the model no car
        // drives in as
        const int16_t king_percent = s.any ? king_chance() : 0;
        dg_wdw(INPUT_DEADLINE, dg_rdw(TICK_COUNT) + uint32_t(s.any ? WAIT_NEXT_CAR : WAIT_FIRST_CAR));
        const int16_t answer = drivein_ui.wait();
        dg_wdw(INPUT_DEADLINE, 0);
        switch (answer) {
        case 0:  // the wait ran out without the deadline: the same as reaching it
        case UI_DEADLINE:
            show(s, pick_opponent(king_percent, false), POSE_COUNTED);
            break;
        case DI_LEAVE:
            leave(true);
            return;
        case DI_CHALLENGE:
            if (s.shown < 0) break;
            if (challenge_shown(s) == after::done) return;
            break;
        case DI_HOOD:
            hood_look(s);
            break;
        case DI_MET:
            met_list(s);
            break;
        case DI_CARHOP:
            if (dg_rsw(CARHOP_STATE) != CARHOP_AT_CAR) dg_ww(CARHOP_CALLED, 1);
            break;
        default:
            // DIFFERS: the DOS program indexed its table of answers with
            // whatever came back; an answer the scene does not know (a key
            // of another dialog, a damaged record's code) leaves it.
            leave(true);
            return;
        }
    }
}
