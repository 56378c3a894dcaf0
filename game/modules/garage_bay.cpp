// The engine bay; see garage_bay.h.
//
// Bolt numbers, stage counts, grades and layout positions all come from the
// image or from a saved car, so each is kept to the tables it indexes: a
// grade outside a fit table does not fit, a bolt count beyond the nine
// bolts stops at the ninth, a fastening state beyond tight reads as tight.
#include "modules/garage_bay.h"

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "modules/ui_menu.h"
#include "platform/lib.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"
#include "platform/timer.h"

// The state shared by the bay and transmission functions. bay_begin or trans_begin fills it from
// the car's saved bytes and must run before a click or a fitting, since those take the car from
// bay.car. Parts go on in the order of STAGE_SLOT and come off in reverse: bay.stage counts the
// fitted ones and so is also the index of the next slot, while bay.limit is the number of stages
// the fitted intake allows. Clicks and fittings write the car's records and the picture words
// together, and the drawing functions read only the picture words.
bay_state bay;

namespace {

int16_t no_wait() { return BAY_CODE_LEAVE; }
void no_push(int16_t) {}
void no_pop() {}
void no_msg(int16_t) {}
// pick_spare takes -4 as nothing chosen.
int16_t no_list(int16_t, int16_t, const int8_t*) { return -4; }
int16_t first_line() { return 1; }
void no_anim(int16_t) {}
void no_car(uint16_t) {}

// The part slots in stage order.
constexpr uint16_t STAGE_SLOT[BAY_STAGES] = {CAR_ENGINE, CAR_INTAKE, CAR_CARB1, CAR_CARB2, CAR_CARB3};

// Cars and parts are data-segment offsets; a slot holding 0 is empty.
uint16_t slot_part(uint16_t car, uint16_t slot) { return dg_rw(uint16_t(car + slot)); }
int16_t part_catalogue(uint16_t part) { return dg_rsw(uint16_t(part + PART_CATALOGUE_NO)); }
int16_t part_grade_of(uint16_t part) { return catalogue_grade(part_catalogue(part)); }
// Turns any grade outside 0 to count - 1 into -1: with a count of 5, grade 4 stays 4 and grade 5
// becomes -1.
int16_t grade_index(int16_t grade, int count) { return grade < 0 || grade >= count ? -1 : grade; }

// Bolt b's fastening byte: bolt 1 the engine's (+22), 2 and 3 the intake's,
// 4 to 9 two per carburettor slot; the transmission's two are +20 and +21.
uint16_t bolt_byte(uint16_t car, int b) { return uint16_t(car + CAR_FASTEN_ENGINE - 1 + b); }
uint16_t trans_bolt_byte(uint16_t car, int b) { return uint16_t(car + CAR_FASTEN_DRIVE - 1 + b); }
// Only the value read is capped; a byte beyond tight stays in the car's record until a click
// writes it.
uint8_t bolt_state(uint16_t byte) {
    uint8_t s = dg_rb(byte);
    return s > FASTENED ? FASTENED : s;
}

// State 1 takes the first word of the table, so 0 has to be caught before the subtraction. The
// state must already be capped by bolt_state.
int16_t bolt_pic(uint8_t state) {
    return state == 0 ? 0 : dg_rsw(uint16_t(BOLT_PICS + 2 * (state - 1)));
}
void set_bolt_pic(int b, uint8_t state) { dg_ww(uint16_t(BAY_BOLT_PICS + 2 * (b - 1)), uint16_t(bolt_pic(state))); }

// The saved byte does not tell which way a bolt was being turned, so a state above 1 counts as
// tight. A bolt saved at 2 is loosened to 1 by its next click, while one saved at 1 is tightened.
uint8_t mode_of(uint8_t state) { return state == 0 ? BOLT_ABSENT : state == 1 ? BOLT_TIGHTENING : BOLT_TIGHT; }

// A negative count reads as no bolts, which keeps the running sums of bolt_owner and
// stage_first_bolt from going backwards.
int16_t stage_bolts(int s) {
    int16_t n = dg_rsw(uint16_t(STAGE_BOLTS + 2 * s));
    return n < 0 ? 0 : n > BAY_BOLTS ? BAY_BOLTS : n;
}

// The stage whose part bolt b holds, and the first bolt of a stage.
int bolt_owner(int b) {
    // With counts of 1, 2, 2, 2 and 2 the stages begin at bolts 1, 2, 4, 6 and 8, so bolt 5
    // belongs to stage 2, the first carburettor.
    int first = 1;
    for (int s = 0; s < BAY_STAGES; s++) {
        int n = stage_bolts(s);
        if (b >= first && b < first + n) return s;
        first += n;
    }
    // Reached when the counts add up to less than b; bay_bolt_click then ignores the bolt.
    return -1;
}
// Sums the same counts as bolt_owner, so the bolts bay_fit drives in are the ones that later
// release the part.
int stage_first_bolt(int s) {
    int first = 1;
    for (int k = 0; k < s; k++) first += stage_bolts(k);
    return first;
}

// The picture of a part at a stage from its grade's word.
int16_t part_pic(int stage, int16_t grade) {
    // Picture 0 means no picture, and show_pic skips it.
    if (grade_index(grade, BAY_GRADES) < 0) return 0;
    // Each carburettor stage has its own row of 10 bytes, five words: stage 3 with grade 1 reads
    // CARB_PICS + 12.
    uint16_t table = stage == 0 ? ENGINE_PICS : stage == 1 ? INTAKE_PICS
                                                            : uint16_t(CARB_PICS + 10 * (stage - 2));
    return dg_rsw(uint16_t(table + 2 * grade));
}
void set_part_pic(int stage, int16_t pic) { dg_ww(uint16_t(BAY_PART_PICS + 2 * stage), uint16_t(pic)); }

void time_add(int32_t ticks) { shop_time_add(ticks); }

// Fitting or removing a part upsets the ignition timing: rnd(13) gives 0 to 12, so the new value
// lies between -8 and 4.
void new_tune(uint16_t car) { dg_wb(uint16_t(car + CAR_TUNE), uint8_t(rnd(13) - 8)); }

// The sign carries the meaning: positive is connected, negative is disconnected, and 0 means there
// is no wire to click.
int8_t wire(uint16_t car) { return int8_t(dg_rb(uint16_t(car + CAR_IGNITION))); }
// The byte and its picture are written together so that the next bay_draw_bolts shows the true
// state.
void set_wire(uint16_t car, int8_t v) {
    dg_wb(uint16_t(car + CAR_IGNITION), uint8_t(v));
    dg_ww(BAY_WIRE_PIC, uint16_t(v > 0 ? PIC_WIRE_ON : v < 0 ? PIC_WIRE_OFF : 0));
}

void intake_layout_take(int16_t intake_grade) {
    int g = grade_index(intake_grade, BAY_INTAKE_GRADES);
    // An unknown grade leaves the previous layout and limit in force.
    if (g < 0) return;
    for (int k = 0; k < LAYOUT_BYTES; k++)
        dg_wb(uint16_t(ACTIVE_LAYOUT + k), dg_rb(uint16_t(INTAKE_LAYOUTS + LAYOUT_BYTES * g + k)));
    // The 2 stands for the engine and the intake: an intake for two carburettors gives a limit of
    // 4 stages.
    bay.limit = int16_t(carb_count(intake_grade) + 2);
}

// One click on a bolt in its working mode.
bay_event bolt_turn(uint16_t byte, uint8_t* mode) {
    uint8_t state = bolt_state(byte);
    // The direction comes from the mode, because a half-turned state looks the same on the way in
    // and on the way out.
    switch (*mode) {
    case BOLT_ABSENT:
        dg_wb(byte, 1);
        *mode = BOLT_TIGHTENING;
        return bay_event::driven_in;
    case BOLT_TIGHTENING:
        // A click on a bolt that is already tight only changes the direction; the byte stays, and
        // the click after it starts to loosen.
        if (state >= FASTENED) {
            *mode = BOLT_TIGHT;
            return bay_event::now_tight;
        }
        dg_wb(byte, uint8_t(state + 1));
        return bay_event::turned;
    default:
        // Loosening stops at 1, the last state with the bolt still in its hole; one more click
        // takes it out and writes 0.
        if (state > 1) {
            dg_wb(byte, uint8_t(state - 1));
            return bay_event::turned;
        }
        dg_wb(byte, 0);
        *mode = BOLT_ABSENT;
        return bay_event::out;
    }
}

// A part comes off at the top stage.
void stage_off(int s) {
    // s has to be the top stage, since bay.stage simply drops by one. part_uninstall gets the
    // address of the slot, not the part.
    const uint16_t car = bay.car;
    part_uninstall(uint16_t(car + STAGE_SLOT[s]));
    bay.stage--;
    set_part_pic(s, 0);
    new_tune(car);
}

bool engine_off() {
    const uint16_t car = bay.car;
    // The engine leaves only when nothing sits on it, its wire is disconnected and its bolt is
    // out. The wire and the bolt may be undone in either order, as both clicks end up here.
    if (bay.stage != 1 || wire(car) >= 0 || bolt_state(bolt_byte(car, 1)) != 0) return false;
    // With no engine there is no wire, and 0 makes bay_wire_click ignore clicks until the next
    // engine goes in.
    set_wire(car, 0);
    time_add(TICKS_ENGINE);
    stage_off(0);
    bay.limit = BAY_STAGES;
    return true;
}

bool intake_off() {
    const uint16_t car = bay.car;
    if (bay.stage != 2 || bolt_state(bolt_byte(car, 2)) != 0 || bolt_state(bolt_byte(car, 3)) != 0)
        return false;
    time_add(TICKS_INTAKE);
    stage_off(1);
    // Without an intake no layout restricts the carburettors; the next intake sets the limit
    // again.
    bay.limit = BAY_STAGES;
    // If the engine was already unbolted and disconnected, it comes off with the same click. The
    // result stays true either way, because the intake is gone.
    engine_off();
    return true;
}

// The last bolt click took out both bolts of a carburettor that is not
// the one fitted last.
bool carb_held_on;

bool carb_off(int b) {
    const uint16_t car = bay.car;
    const int first = dg_rsw(uint16_t(BOLT_IN_PART + 2 * b)) == 1 ? b - 1 : b;
    if (first < 4 || first + 1 > BAY_BOLTS) return false;
    if (bolt_state(bolt_byte(car, first)) != 0 || bolt_state(bolt_byte(car, first + 1)) != 0) return false;
    const int v = (first - 4) / 2;
    // DIFFERS: only the carburettor fitted last comes off, as every other
    // part does. The DOS program took out the first of two or three and
    // left a gap that no later fitting could fill. One that stays says why
    // (the bolt's click reports it, the bay's screen says it).
    if (slot_part(car, uint16_t(CAR_CARB1 + 2 * v)) == 0) return false;
    if (v != bay.stage - 3) {
        carb_held_on = true;
        return false;
    }
    const int16_t stage_was = bay.stage;
    time_add(TICKS_CARB);
    stage_off(2 + v);
    if (stage_was == 3) intake_off();
    return true;
}

// The part position's removal check after a bolt came out.
bool removal_check(int b) {
    // The table names the part the bolt holds: 0 the engine, 1 the intake, anything else a
    // carburettor, which carb_off works out from the bolt number.
    const int16_t pos = dg_rsw(uint16_t(BOLT_PART + 2 * b));
    dg_ww(BAY_PART_POS, uint16_t(pos));
    if (pos == 0) return engine_off();
    if (pos == 1) return intake_off();
    return carb_off(b);
}

}  // namespace

const bay_ui bay_ui_inert = {no_wait, no_push, no_pop, no_msg, no_list, first_line, no_anim, no_pop, no_car};
bay_ui bay_ui_calls = bay_ui_inert;

// The part fits when its fit byte and the model's configuration share one of the low four bits:
// 0x06 and 0x02 match, while a bit such as 0x10 never counts.
bool part_fits_model(int16_t catalogue, int16_t model) {
    uint8_t fit = dg_rb(uint16_t(catalogue_entry(catalogue) + CAT_FIT));
    return (fit & uint8_t(model_config(model)) & 0x0F) != 0;
}

void bay_begin(uint16_t car) {
    bay.car = car;
    // Bolts count from 1, so entry 0 of bay.mode is not used here.
    for (int b = 1; b <= BAY_BOLTS; b++) {
        uint8_t s = bolt_state(bolt_byte(car, b));
        bay.mode[b] = mode_of(s);
        set_bolt_pic(b, s);
    }
    // Writes the wire's own value back just to set its picture.
    set_wire(car, wire(car));

    const uint16_t engine = slot_part(car, CAR_ENGINE);
    const int16_t engine_pic = engine ? part_pic(0, part_grade_of(engine)) : 0;
    // the plain intake's picture and the first carburettor's places follow
    // the engine block it sits on
    dg_ww(INTAKE_PICS, engine && part_grade_of(engine) != 0 ? PIC_INTAKE0_TUNED : PIC_INTAKE0);
    // Both numbers lie in the range bay_fit treats as a single carburettor. They must be in the
    // table before intake_layout_take copies a row of it at the end of this function.
    const uint16_t places = engine_pic != PIC_ENGINE_PLAIN ? 5 : 4;
    dg_ww(INTAKE_LAYOUTS, places);
    dg_ww(uint16_t(INTAKE_LAYOUTS + 2), places);

    bay.stage = 0;
    bay.limit = BAY_STAGES;
    for (int s = 0; s < BAY_STAGES; s++) {
        uint16_t part = slot_part(car, STAGE_SLOT[s]);
        set_part_pic(s, part ? part_pic(s, part_grade_of(part)) : 0);
        // The count serves as the index of the next slot, which relies on the slots being filled
        // from the engine upwards without a gap.
        if (part) bay.stage++;
    }
    const uint16_t intake = slot_part(car, CAR_INTAKE);
    // Has to follow the default set above, because it narrows bay.limit to what this intake
    // carries.
    if (intake) intake_layout_take(part_grade_of(intake));
}

bay_event bay_bolt_click(int b) {
    if (b < 1 || b > BAY_BOLTS) return bay_event::nothing;
    const int owner = bolt_owner(b);
    if (owner < 0 || slot_part(bay.car, STAGE_SLOT[owner]) == 0) return bay_event::nothing;
    dg_ww(BAY_BOLT_NO, uint16_t(b));
    time_add(TICKS_BOLT);
    const uint16_t byte = bolt_byte(bay.car, b);
    bay_event ev = bolt_turn(byte, &bay.mode[b]);
    set_bolt_pic(b, bolt_state(byte));
    carb_held_on = false;
    if (ev == bay_event::out && removal_check(b)) ev = bay_event::parts_off;
    else if (ev == bay_event::out && carb_held_on) ev = bay_event::held_on;
    return ev;
}

bay_event bay_wire_click() {
    const int8_t w = wire(bay.car);
    if (w == 0) return bay_event::nothing;
    // Charged only when there is a wire; a click with no engine in the bay is free.
    time_add(TICKS_WIRE);
    // DIFFERS: -128 has no positive; it is taken as connected.
    set_wire(bay.car, w == -128 ? int8_t(1) : int8_t(-w));
    if (w < 0) return bay_event::wire_on;
    // Disconnecting may be the last thing that held a bare, unbolted engine. The caller gets
    // wire_off even when the engine comes out with it.
    engine_off();
    return bay_event::wire_off;
}

int16_t bay_next_category() {
    // A full bay has stage equal to BAY_STAGES, one past the table, so it answers with the last
    // category.
    int s = bay.stage < 0 ? 0 : bay.stage >= BAY_STAGES ? BAY_STAGES - 1 : bay.stage;
    return dg_rsw(uint16_t(STAGE_CATEGORY + 2 * s));
}

int16_t bay_collect(uint16_t parts[], int8_t percents[]) {
    return spares_collect(int8_t(bay_next_category()), parts, percents, 0);
}

// Tries the part at the next stage. The working time is charged for a misfit too, but the part
// leaves the spares and the slot is written only after every test has passed.
fit_result bay_fit(uint16_t part) {
    const uint16_t car = bay.car;
    const int s = bay.stage;
    // With an intake for one carburettor the limit is 3, so after engine, intake and one
    // carburettor the bay is full although slots remain.
    if (s < 0 || s >= bay.limit || s >= BAY_STAGES) return fit_result::full;
    const int16_t cat_no = part_catalogue(part);
    // the stage takes its own kind of part only (the list offers no other)
    if (catalogue_category(cat_no) != dg_rsw(uint16_t(STAGE_CATEGORY + 2 * s))) return fit_result::misfit;
    const int16_t model = dg_rsw(uint16_t(car + CAR_MODEL));
    bool fits = part_fits_model(cat_no, model);
    const int16_t grade = catalogue_grade(cat_no);
    int carb = -1;
    if (s == 0) {
        // A fitted engine starts with its wire disconnected. On a misfit the wire goes back to 0,
        // and the time covers both the attempt and the extra for taking the engine out again.
        set_wire(car, -1);
        time_add(fits ? TICKS_ENGINE : TICKS_ENGINE + TICKS_ENGINE_MISFIT);
        if (!fits) set_wire(car, 0);
    } else if (s == 1) {
        int e = grade_index(part_grade_of(slot_part(car, CAR_ENGINE)), BAY_ENGINE_GRADES);
        int i = grade_index(grade, BAY_INTAKE_GRADES);
        // One row of five intake grades for each engine grade: engine 2 with intake 3 reads byte
        // 13. The range tests come first, so a -1 never forms an address.
        fits = fits && e >= 0 && i >= 0 && dg_rb(uint16_t(ENGINE_INTAKE_FIT + 5 * e + i)) != 0;
        time_add(fits ? TICKS_INTAKE : TICKS_INTAKE_MISFIT);
    } else {
        int i = grade_index(part_grade_of(slot_part(car, CAR_INTAKE)), BAY_INTAKE_GRADES);
        int c = grade_index(grade, BAY_CARB_GRADES);
        // One row of three carburettor grades for each intake grade: intake 2 with carburettor 1
        // reads byte 7.
        fits = fits && i >= 0 && c >= 0 && dg_rb(uint16_t(INTAKE_CARB_FIT + 3 * i + c)) != 0;
        // where the layout puts this carburettor: a row of three, a pair,
        // or a single one; any other layout takes none
        const int16_t v = dg_rsw(ACTIVE_LAYOUT);
        // Counts the carburettors from 0. With layout 10 there is room for two, so a third (k = 2)
        // leaves carb at -1 and is refused below.
        const int k = s - 2;
        const int room = v == 7 ? 3 : (v == 10 || v == 12) ? 2 : (v >= 4 && v <= 6) ? 1 : 0;
        if (k < room) carb = k;
        time_add(fits ? TICKS_CARB : TICKS_CARB_MISFIT);
        fits = fits && carb >= 0;
    }
    if (!fits) return fit_result::misfit;

    // The part leaves the chain of spares before it goes into the slot, so it is not in both
    // places.
    spare_unlink(part);
    part_install(part, uint16_t(car + STAGE_SLOT[s]));
    set_part_pic(s, part_pic(s, grade));
    // Only an intake changes the layout; this sets how many carburettors may follow.
    if (s == 1) intake_layout_take(grade);
    // its bolts go in, ready to be tightened
    const int first = stage_first_bolt(s);
    // The second test stops at the ninth bolt when the counts add up to more, since the bytes and
    // modes beyond it are not bolts.
    for (int b = first; b < first + stage_bolts(s) && b <= BAY_BOLTS; b++) {
        dg_wb(bolt_byte(car, b), 1);
        bay.mode[b] = BOLT_TIGHTENING;
        set_bolt_pic(b, 1);
    }
    bay.stage++;
    new_tune(car);
    return fit_result::fitted;
}

// --- the transmission ------------------------------------------------------------------

void trans_begin(uint16_t car) {
    // Changes bay.car but not bay.stage or bay.limit, so the engine functions need a new bay_begin
    // afterwards.
    bay.car = car;
    for (int b = 1; b <= TRANS_BOLTS; b++) bay.trans_mode[b] = mode_of(bolt_state(trans_bolt_byte(car, b)));
}

bay_event trans_bolt_click(int b) {
    const uint16_t car = bay.car;
    // With no transmission in place its bolts do nothing and cost no time.
    if (b < 1 || b > TRANS_BOLTS || slot_part(car, CAR_TRANS) == 0) return bay_event::nothing;
    time_add(TICKS_BOLT);
    bay_event ev = bolt_turn(trans_bolt_byte(car, b), &bay.trans_mode[b]);
    // The bolts may come out in either order: the first reports out, the second finds both at 0
    // and releases the transmission.
    if (ev == bay_event::out && bolt_state(trans_bolt_byte(car, 1)) == 0 &&
        bolt_state(trans_bolt_byte(car, 2)) == 0) {
        time_add(TICKS_TRANS);
        part_uninstall(uint16_t(car + CAR_TRANS));
        ev = bay_event::parts_off;
    }
    return ev;
}

fit_result trans_fit(uint16_t part) {
    const uint16_t car = bay.car;
    // A full slot is refused before any time is charged.
    if (slot_part(car, CAR_TRANS) != 0) return fit_result::full;
    if (!part_fits_model(part_catalogue(part), dg_rsw(uint16_t(car + CAR_MODEL)))) {
        time_add(TICKS_TRANS_MISFIT);
        return fit_result::misfit;
    }
    spare_unlink(part);
    part_install(part, uint16_t(car + CAR_TRANS));
    time_add(TICKS_TRANS);
    // The new bolts are in but loose, and their next click tightens them. Unlike bay_fit, this
    // leaves the ignition timing alone.
    for (int b = 1; b <= TRANS_BOLTS; b++) {
        dg_wb(trans_bolt_byte(car, b), 1);
        bay.trans_mode[b] = BOLT_TIGHTENING;
    }
    return fit_result::fitted;
}

// --- ignition timing ---------------------------------------------------------------------

bool ignition_key(uint16_t car, int16_t code) {
    int8_t tune = int8_t(dg_rb(uint16_t(car + CAR_TUNE)));
    // The only code that returns false, which ends the loop of ignition_tune; an unknown code
    // keeps the value and the loop goes on.
    if (code == TUNE_DONE) return false;
    // Comparing before adding also pulls a value above the maximum back to it.
    if (code == TUNE_ADVANCE) tune = tune >= TUNE_MAX ? TUNE_MAX : int8_t(tune + 1);
    if (code == TUNE_RETARD) tune = tune <= TUNE_MIN ? TUNE_MIN : int8_t(tune - 1);
    dg_wb(uint16_t(car + CAR_TUNE), uint8_t(tune));
    return true;
}

int32_t ignition_cost(int32_t ticks) {
    // No time passed, or a clock that went backwards, costs nothing.
    if (ticks <= 0) return 0;
    // 100 ticks cost 300 unless that reaches the maximum. Dividing the limit instead of
    // multiplying first keeps a very long stay from overflowing.
    return ticks >= TICKS_TIMING_MAX / 3 ? TICKS_TIMING_MAX : 3 * ticks;
}

// --- the screens ---------------------------------------------------------------------------

namespace {

// The bay's own word on the status line, for a refusal the game's texts
// have none for: copied where the status line can print it from.
const char* const CARB_HELD_ON_TEXT = "The carburettor fitted last comes off first";
constexpr uint16_t SAY_BYTES = 64;
constexpr int16_t SAY_ARENA = 2;  // the arena's high stack

void status_say(const char* text) {
    const uint32_t buf = arena_alloc(SAY_BYTES, SAY_ARENA);
    if (!buf) return;
    uint16_t n = 0;
    for (; text[n] && n < SAY_BYTES - 1; n++) far_wb(far_add(buf, n), uint8_t(text[n]));
    far_wb(far_add(buf, n), 0);
    dg_ww(STATUS_CLEAR, 1);
    status_print(-1, buf, 0);
    arena_pop(1);
}

// the dialog records, as the toolkit lays them out
constexpr uint16_t UI_KIND = R_KIND, UI_CODE = R_CODE, UI_X0 = R_X0, UI_Y0 = R_Y0;
constexpr int HOTSPOTS_MAX = 64;
constexpr int16_t BAY_X = 96, BAY_Y = 9;
constexpr int16_t DIALOG_BAY = 21, DIALOG_TRANS = 20, DIALOG_TIMING = 28, DIALOG_PICK = 4;
constexpr int16_t TRANS_BOLT_X = 184, TIMING_MARK_X = 152, TIMING_MARK_ROW = 75;
constexpr int16_t BOLT_FLOOR = 147;  // where a bolt that came out lands
constexpr int16_t PICTURE_ROWS_MAX = 190;
constexpr int16_t PIC_DISCIPLINE_HIGH = 2;  // the arena's high stack, given back at once

// Where the dialog's hotspot with the code lies; false when it has none.
bool hotspot_of(int16_t dialog, int16_t code, int16_t* x, int16_t* y) {
    // A dialog's root is a record number and its hotspots are the records right after it: root 40
    // with k = 3 gives record 43, at 0x09F4 + 774.
    const uint16_t root = dg_rw(uint16_t(UI_ROOTS + 2 * dialog));
    for (int k = 1; k <= HOTSPOTS_MAX; k++) {
        const uint16_t r = uint16_t(UI_RECORDS + UI_RECORD_BYTES * (root + k));
        // A kind of 9 or less marks the end of this dialog's hotspots; HOTSPOTS_MAX bounds the
        // walk if no such record turns up.
        if (dg_rsw(uint16_t(r + UI_KIND)) <= 9) return false;
        if (dg_rsw(uint16_t(r + UI_CODE)) == code) {
            *x = dg_rsw(uint16_t(r + UI_X0));
            *y = dg_rsw(uint16_t(r + UI_Y0));
            return true;
        }
    }
    // x and y are left unset here, so callers must test the result before using them.
    return false;
}

void show_pic(int16_t pic, int16_t x, int16_t y) {
    if (pic > 0) pic_draw_masked(draw_page(), pic, x, y, 0);
}

void to_view() {
    // When the game draws straight to the visible page there is nothing to copy.
    if (dg_rw(DOUBLE_BUFFERED)) page_copy_rect(draw_page(), view_page(), 0, 0, 319, 189);
}

void bolt_sound(bay_event ev) {
    if (ev == bay_event::driven_in) fx_chirp_hi();
    if (ev == bay_event::turned || ev == bay_event::out || ev == bay_event::held_on) fx_thud();
}

// The list of spare parts of a category; the chosen part, or 0.
uint16_t pick_spare(int8_t category, int16_t empty_msg) {
    // These lists are overwritten by the next call; the caller keeps only the chosen part's
    // offset.
    static uint16_t parts[SPARES_LIST_SIZE];
    static int8_t percents[SPARES_LIST_SIZE];
    const int16_t n = spares_collect(category, parts, percents, 0);
    if (n == 0) {
        bay_ui_calls.msg_box(empty_msg);
        return 0;
    }
    const int16_t code = bay_ui_calls.list_box(DIALOG_PICK, 1, percents);
    if (code == -4 || code == 0 || code == 1002) return 0;
    // Code -3 asks the list for its selection; any other code left at this point takes the first
    // entry.
    int16_t k = code == -3 ? bay_ui_calls.list_selected() : 1;
    // Entries count from 1 to n, so a selection outside them falls back to the first instead of
    // reading a stale part.
    if (k < 1 || k > n) k = 1;
    return parts[k];
}

int16_t empty_message(int16_t category) {
    return category == CAT_ENGINE ? MSG_NO_ENGINES : category == CAT_INTAKE ? MSG_NO_INTAKES : MSG_NO_CARBS;
}

// The picture a part shows at a stage (an engine, an intake, a carburettor
// at the stage's place).
int16_t stage_part_pic(int stage, uint16_t part) { return part_pic(stage, part_grade_of(part)); }

void bay_fit_next() {
    const int16_t category = bay_next_category();
    for (;;) {
        const uint16_t part = pick_spare(int8_t(category), empty_message(category));
        if (part == 0) return;
        const int stage = bay.stage;
        const fit_result r = bay_fit(part);
        if (r == fit_result::full) {
            bay_ui_calls.msg_box(MSG_BAY_FULL);
            return;
        }
        if (r == fit_result::fitted) {
            // the wrench sounds while the part slides in, as the crank does
            // while the jack turns
            loop_wrench(1);
            bay_part_in_anim(stage_part_pic(stage, part), false);
            loop_wrench(0);
            bay_draw(bay.car);
            bay_draw_bolts();
            return;
        }
        bay_part_in_anim(stage_part_pic(stage, part), true);
        bay_ui_calls.msg_box(MSG_DOES_NOT_FIT);
    }
}

// The bolt that came out falls from its place to the floor of the bay.
void bolt_drop(int b) {
    int16_t x, y;
    if (!hotspot_of(DIALOG_BAY, int16_t(b), &x, &y) || y >= BOLT_FLOOR) return;
    const uint32_t bolt = pic_get(PIC_BOLT_DROP, PIC_DISCIPLINE_HIGH);
    if (!bolt) return;
    const int16_t h = int16_t(far_rw(far_add(bolt, BM_HEIGHT)));
    if (h > 0 && BOLT_FLOOR + h <= PICTURE_ROWS_MAX) {
        cursor_ctl(CURSOR_HIDE);
        drv_slide_sprite(y, int16_t(BOLT_FLOOR + h - 1), x, y, BOLT_FLOOR, bolt);
        cursor_ctl(CURSOR_SHOW);
    }
    arena_pop(1);
}


}  // namespace

void bay_draw_parts() {
    cursor_ctl(CURSOR_HIDE);
    for (int s = 0; s < BAY_STAGES; s++) show_pic(dg_rsw(uint16_t(BAY_PART_PICS + 2 * s)), BAY_X, BAY_Y);
    cursor_ctl(CURSOR_SHOW);
}

void bay_draw_bolts() {
    cursor_ctl(CURSOR_HIDE);
    int16_t x, y;
    for (int b = 1; b <= BAY_BOLTS; b++)
        if (hotspot_of(DIALOG_BAY, int16_t(b), &x, &y)) show_pic(dg_rsw(uint16_t(BAY_BOLT_PICS + 2 * (b - 1))), x, y);
    bay_connector_draw();
    to_view();
    cursor_ctl(CURSOR_SHOW);
}

// The ignition wire at the engine picture's distributor: the picture is
// placed by the engine picture shown, right-aligned to it with its top at
// the engine picture's middle row. The place the DOS program took from the
// engine picture is not in its data as we know it; this one puts the wire
// over its hotspot in the bay's dialog for every engine picture of our
// demo folder, and follows an engine picture of another size.
void bay_connector_draw() {
    const int16_t wire = dg_rsw(BAY_WIRE_PIC), engine = dg_rsw(BAY_PART_PICS);
    if (wire <= 0 || engine <= 0) return;
    int16_t ew, eh, ww, wh, mode;
    pic_info(engine, &ew, &eh, &mode);
    pic_info(wire, &ww, &wh, &mode);
    if (ew <= 0 || eh <= 0 || ww <= 0) return;
    show_pic(wire, int16_t(BAY_X + ew - ww), int16_t(BAY_Y + eh / 2));
}

// The bay draws straight onto the page, so each drawing hides the pointer
// while it works: a pointer shown there would keep what lay under it
// before and put that back when it moved, a black hole in the intake where
// a bolt had just come out.
void bay_draw(uint16_t car) {
    cursor_ctl(CURSOR_HIDE);
    bay_ui_calls.draw_car(car);
    bay_draw_parts();
    to_view();
    cursor_ctl(CURSOR_SHOW);
}

namespace {

// A picture sliding down into the bay's opening from above it (and back
// up when back_out), through the driver's sliding sprite: only the rows
// of the opening are drawn, so it comes out of the hood's shadow.
void slide_in(int16_t pic, bool back_out, int16_t top_row) {
    if (pic <= 0) return;
    const uint32_t sprite = pic_get(pic, PIC_DISCIPLINE_HIGH);
    if (!sprite) return;
    // a picture taller than the page's rows is not slid
    const int16_t h = int16_t(far_rw(far_add(sprite, BM_HEIGHT)));
    if (h > 0 && BAY_Y + h <= PICTURE_ROWS_MAX) {
        const int16_t bottom = int16_t(BAY_Y + h - 1), start = int16_t(BAY_Y - h);
        cursor_ctl(CURSOR_HIDE);
        drv_slide_sprite(top_row, bottom, BAY_X, start, BAY_Y, sprite);
        if (back_out) drv_slide_sprite(top_row, bottom, BAY_X, BAY_Y, start, sprite);
        cursor_ctl(CURSOR_SHOW);
    }
    arena_pop(1);
}

}  // namespace

void bay_part_in_anim(int16_t pic, bool back_out) { slide_in(pic, back_out, BAY_Y); }
void trans_slide_anim(int16_t pic, bool back_out) { slide_in(pic, back_out, BAY_Y); }

void engine_bay(uint16_t car) {
    if (car == 0) {
        bay_ui_calls.msg_box(MSG_NO_CAR);
        return;
    }
    bay_begin(car);
    bay_draw(car);
    if (car != dg_rw(GARAGE_CAR)) return;
    bay_draw_bolts();
    bay_ui_calls.push(DIALOG_BAY);
    for (;;) {
        const int16_t code = bay_ui_calls.wait();
        if (code == BAY_CODE_LEAVE) break;
        if (code >= 1 && code <= BAY_BOLTS) {
            const bay_event ev = bay_bolt_click(code);
            bolt_sound(ev);
            // DIFFERS: the bolt falls after the removal check has run (in
            // bay_bolt_click), not between the bolt's coming out and the
            // check: only the click's result tells that it came out. The
            // player sees the same order, as the screen keeps the part until
            // the bay is drawn again below, after the fall.
            if (ev == bay_event::out || ev == bay_event::parts_off || ev == bay_event::held_on) bolt_drop(code);
            // the whole bay again: a bolt that came out leaves no picture
            if (ev != bay_event::nothing) {
                bay_draw(car);
                bay_draw_bolts();
            }
            if (ev == bay_event::held_on) status_say(CARB_HELD_ON_TEXT);
        } else if (code == BAY_CODE_WIRE) {
            if (bay_wire_click() != bay_event::nothing) {
                bay_draw(car);
                bay_draw_bolts();
            }
        } else if (code == BAY_CODE_START) {
            if (car_runnable(car, false)) {
                ignition_tune(car);
                bay_draw(car);
                bay_draw_bolts();
            } else {
                bay_ui_calls.msg_box(MSG_WONT_START);
            }
        } else if (code == BAY_CODE_FIT) {
            bay_fit_next();
        }
    }
    bay_ui_calls.pop();
    dg_wdw(BAY_BACKGROUND, 0);
    arena_reset_stacks();
}

namespace {

// The gearbox's bolts are seen from the side, not from above as the
// engine's are: one picture of their own for a bolt that is in, loose or
// tight alike (the turns are heard, not seen).
int16_t trans_bolt_pic(uint8_t /*state*/) { return PIC_TRANS_BOLT; }

}  // namespace

void change_transmission() {
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car == 0) {
        bay_ui_calls.msg_box(MSG_NO_CAR);
        return;
    }
    trans_begin(car);
    auto draw = [car]() {
        cursor_ctl(CURSOR_HIDE);
        bay_ui_calls.draw_car(car);
        const uint16_t trans = dg_rw(uint16_t(car + CAR_TRANS));
        if (trans) {
            const int16_t g = part_grade_of(trans);
            if (g >= 0 && g < BAY_GRADES) show_pic(dg_rsw(uint16_t(TRANS_PICS + 2 * g)), BAY_X, BAY_Y);
        }
        for (int b = 1; b <= TRANS_BOLTS; b++) {
            const uint8_t st = bolt_state(trans_bolt_byte(car, b));
            if (st) show_pic(trans_bolt_pic(st), TRANS_BOLT_X, dg_rsw(uint16_t(TRANS_BOLT_ROWS + 2 * (b - 1))));
        }
        to_view();
        cursor_ctl(CURSOR_SHOW);
    };
    draw();
    bay_ui_calls.push(DIALOG_TRANS);
    for (;;) {
        const int16_t code = bay_ui_calls.wait();
        if (code == BAY_CODE_LEAVE) break;
        if (code >= 1 && code <= TRANS_BOLTS) {
            bolt_sound(trans_bolt_click(code));
            draw();
        } else if (code == BAY_CODE_FIT) {
            if (dg_rw(uint16_t(car + CAR_TRANS)) != 0) {
                bay_ui_calls.msg_box(MSG_BAY_FULL);
                continue;
            }
            const uint16_t part = pick_spare(CAT_TRANSMISSION, MSG_NO_TRANSMISSIONS);
            if (part == 0) continue;
            const int16_t g = part_grade_of(part);
            const int16_t pic = g >= 0 && g < BAY_GRADES ? dg_rsw(uint16_t(TRANS_PICS + 2 * g)) : 0;
            if (trans_fit(part) == fit_result::misfit) {
                trans_slide_anim(pic, true);
                bay_ui_calls.msg_box(MSG_DOES_NOT_FIT);
            } else {
                trans_slide_anim(pic, false);
            }
            draw();
        }
    }
    bay_ui_calls.pop();
}

void ignition_tune(uint16_t car) {
    bay_ui_calls.push(DIALOG_TIMING);
    bay_ui_calls.anim_start(8);
    ignition_tune_begin();
    // Taken before the first mark, so the cost covers the whole time the player spends adjusting.
    const int32_t start = int32_t(dg_rdw(CLOCK_TICKS));
    auto mark = [car]() {
        const int8_t tune = int8_t(dg_rb(uint16_t(car + CAR_TUNE)));
        show_picture_at(PIC_TIMING, BAY_X, BAY_Y, -1);  // the old mark goes
        ignition_tune_tone(tune);
        // Each step of the timing moves the mark two rows: 0 lies at row 75, 4 at row 83 and -8 at
        // row 59.
        screen_hline(TIMING_MARK_X, int16_t(2 * tune + TIMING_MARK_ROW), 16);
    };
    mark();
    while (ignition_key(car, bay_ui_calls.wait())) mark();
    // Turns the clock ticks spent here into game time, three for one up to the maximum.
    shop_time_add(ignition_cost(int32_t(dg_rdw(CLOCK_TICKS)) - start));
    // The tone, the animation and the dialog end in the reverse of the order in which they began.
    ignition_tune_end();
    bay_ui_calls.anim_stop();
    bay_ui_calls.pop();
}
