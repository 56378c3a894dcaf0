// The classifieds' and the engine bay's screens wired to the toolkit's
// dialogs, menus, messages, waits, list boxes and number entry, to the
// car drawing and to the timing light's animation. The screens collect
// their lists into their own arrays; the list box reads its arrays in the
// data segment, so the adapters here copy them there first.
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_car.h"
#include "modules/garage_shop.h"
#include "modules/ui_anim.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/screen.h"

namespace {

constexpr int16_t SCREEN_WAIT_TICKS = 3000;
constexpr int16_t SAVE_MODE = 2;  // the arena's high stack, as the list boxes save theirs

// The background under the haggle's dialog while it is up.
uint32_t haggle_bg = 0;
int16_t haggle_x = 0, haggle_y = 0;

int16_t screen_wait() { return ui_wait(SCREEN_WAIT_TICKS); }
void pop_redraw() { ui_pop(1); }
void message_stays(int16_t m) { msg_draw(m); }
void message_at_style(int16_t m) { msg_draw(m); }

void push_saved(int16_t dialog) {
    haggle_bg = ui_save_bg(dialog, SAVE_MODE, &haggle_x, &haggle_y);
    ui_push(dialog);
}
void pop_saved() {
    ui_pop(0);
    if (haggle_bg == 0) return;
    screen_put_bitmap(haggle_bg, haggle_x, haggle_y);
    arena_pop(1);
    haggle_bg = 0;
}

// The asking price typed into dialog 12's field.
int16_t price_entry(uint16_t* value) {
    const int16_t code = edit_number(NUMBER_ENTERED, ASKING_FIELD);
    *value = dg_rw(NUMBER_ENTERED);
    return code;
}

// The shop's lists over LIST_LINES. The car sheet's per-line label words
// are its indents (the list box's only other word array); its four
// special lines take their texts from the sheet's own table.
int16_t shop_list(int16_t dialog, int16_t initial, const int8_t* percents, const int16_t* labels) {
    return list_box(dialog, initial, list_indents_put(labels), LIST_LINES, list_suffixes_put(percents),
                    labels ? INFO_EXTRAS : uint16_t(0));
}
int16_t bay_list(int16_t dialog, int16_t initial, const int8_t* percents) {
    return list_box(dialog, initial, 0, LIST_LINES, list_suffixes_put(percents), 0);
}

// The bay's one animation is the timing light (animation 8).
int16_t timing_light = 0;
void light_start(int16_t anim) {
    timing_light = anim;
    anim_start(anim);
}
void light_stop() { anim_stop(timing_light); }

}  // namespace

void garage_shop_ui_wire() {
    shop_ui_calls.edit_number = price_entry;
    shop_ui_calls.list_box = shop_list;
    shop_ui_calls.list_selected = list_selected;
    shop_ui_calls.car_leaves = garage_car_sold;
    shop_ui_calls.paint_palette = set_paint_palette;
    bay_ui_calls.list_box = bay_list;
    bay_ui_calls.list_selected = list_selected;
    bay_ui_calls.anim_start = light_start;
    bay_ui_calls.anim_stop = light_stop;

    shop_ui_calls.menu = ui_menu;
    shop_ui_calls.dialog = ui_dialog;
    shop_ui_calls.msg_box = msg_box;
    shop_ui_calls.msg_stay = message_stays;
    shop_ui_calls.msg_at = message_at_style;
    shop_ui_calls.msg_erase = msg_erase;
    shop_ui_calls.push_saved = push_saved;
    shop_ui_calls.pop_saved = pop_saved;
    shop_ui_calls.wait = screen_wait;
    shop_ui_calls.push = ui_push;
    shop_ui_calls.pop = pop_redraw;
    shop_ui_calls.hotspots_reset = hotspots_reset;
    shop_ui_calls.load_scheme = ui_load_scheme;

    bay_ui_calls.wait = screen_wait;
    bay_ui_calls.push = ui_push;
    bay_ui_calls.pop = pop_redraw;
    bay_ui_calls.msg_box = msg_box;
}
