// The drive-in's opponents on the screen: the call places of race_bob
// wired to the dialog toolkit, the status line, the car drawing, the paint
// palette and the race. The two questions of a challenge are dialogs of the
// image: the race kind (DLG_RACE_KIND) and the stake (DLG_STAKE).
#include <cstring>

#include "host/mem.h"
#include "modules/garage_draw.h"
#include "modules/garage_main.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/memory.h"
#include "platform/screen.h"

namespace {

constexpr int16_t ARENA_HIGH_STACK = 2;
// the texts a screen hands over are short: a name line, a status word
constexpr size_t HOST_TEXT_MAX = 255;

// A host text copied into a high-stack arena block for the time of one
// call that reads far texts; nothing is done when the arena has no room.
template <typename F>
void with_far_text(const char* text, F&& use) {
    const size_t n = strnlen(text, HOST_TEXT_MAX);
    const uint32_t buf = arena_alloc(uint16_t(n + 1), ARENA_HIGH_STACK);
    if (buf == 0) return;
    for (size_t i = 0; i < n; i++) far_wb(far_add(buf, uint16_t(i)), uint8_t(text[i]));
    far_wb(far_add(buf, uint16_t(n)), 0);
    use(buf);
    arena_pop(1);
}

void message(uint16_t m) { msg_box(int16_t(m)); }

void status_text(const char* text, int16_t x) {
    if (*text == 0) return;  // nothing to add
    // The name line replaces whatever the line held right of the money: an
    // empty print there with the clear flag set wipes the room first (and
    // leaves the flag at the empty text's 0).
    dg_ww(STATUS_CLEAR, 1);
    with_far_text("", [&](uint32_t t) { status_print(int16_t(dg_rsw(MONEY_END_X) + 1), t, 0); });
    with_far_text(text, [&](uint32_t t) { status_print(x, t, 0); });
}

// The opponent's car at the drive-in, its bottom on row 163, the driver's
// face in it; the pose is the motion type the car is drawn with.
void opponent_car(int16_t pose, uint8_t looks, uint8_t sticker) {
    int16_t grade = dg_rsw(SHOWN_TYRES);
    // the grade comes from the model table: one past the tyre records draws
    // the first grade's wheels
    if (grade < 0 || grade >= TYRE_PICTURE_GRADES) grade = 0;
    // Poses 1 and 4 drive in from the left as car_draw's types 1 and 4 do.
    // The counted show (type 2 at the drive-in) pulls in by the drive-in's
    // own type: car_draw's type 2 is the gas station's drive out.
    const int16_t type = pose == POSE_COUNTED ? int16_t(CAR_PULL_IN) : pose;
    car_draw(type, dg_rsw(OPP_CUR_MODEL), looks, sticker, 1, DRIVE_IN_BASELINE, 0,
             uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * grade));
}

void carhop(int16_t state) { carhop_anim(state == CARHOP_AT_CAR ? 1 : 0, 1); }

void paint(uint8_t colour) { set_paint_palette(colour); }

// The race-kind dialog's answers are the challenge's own: 1 drag, 2 road;
// its cancel code says no race; any other code keeps the last kind.
int16_t ask_race_kind() {
    const int16_t code = ui_dialog(DLG_RACE_KIND);
    return code == RACE_KIND_CANCEL ? int16_t(ASK_CANCEL) : code;
}

// The stake dialog's buttons answer with their numbers (stake_of_button);
// backing out answers a code that names no stake.
int16_t ask_stake() { return ui_dialog(DLG_STAKE); }

int16_t text_width(const char* text) {
    int16_t w = 0;
    with_far_text(text, [&](uint32_t t) { w = font_string_width(t); });
    return w;
}

}  // namespace

void bob_ui_wire() {
    bob_ui.message = message;
    bob_ui.status_print = status_text;
    bob_ui.car_draw = opponent_car;
    bob_ui.carhop = carhop;
    bob_ui.paint = paint;
    bob_ui.ask_race_kind = ask_race_kind;
    bob_ui.ask_stake = ask_stake;
    bob_ui.race = race_start;
    bob_ui.text_width = text_width;
}
