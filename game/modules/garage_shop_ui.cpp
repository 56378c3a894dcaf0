// The classifieds' and the engine bay's screens wired to the toolkit's
// dialogs, menus, messages, waits, list boxes and number entry, to the
// car drawing (the look at a car in the classifieds, the car around the
// engine bay) and to the timing light's animation. The screens collect
// their lists into their own arrays; the list box reads its arrays in the
// data segment, so the adapters here copy them there first.
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_car.h"
#include "modules/garage_draw.h"
#include "modules/garage_shop.h"
#include "modules/ui_anim.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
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
// A message drawn to stay keeps no background to put back: the page
// under it is drawn again when it goes.
void message_stays(int16_t m) { msg_draw(int16_t(-m)); }
// The counter-offer's and the dealer's messages stand beside a dialog
// whose buttons answer them: drawn at their style's place, they do not
// wait to be dismissed, or the click on "Deal" or "Keep" would only
// dismiss the message (and a dealer's "Keep" sold the part).
void message_at_style(int16_t m) { msg_draw_at(m, -1, -1); }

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

// --- looking at a car from the classifieds ------------------------------------------------
// A band across the page's middle in the status line's colours with the
// car standing in it, its name below; any key or click ends the look.
constexpr int16_t LOOK_Y = 64, LOOK_H = 82, LOOK_FILL_Y = 65, LOOK_FILL_H = 70;
constexpr int16_t LOOK_FRAME_BOTTOM = 145, LOOK_STRIP_Y = 135, LOOK_STRIP_H = 10;
constexpr int16_t LOOK_BASELINE = 134, LOOK_NAME_Y = 136;
constexpr int16_t SCHEME_STATUS = 11;
constexpr uint16_t LOOK_FILL_PALETTE = 0x02CC, LOOK_FILL_PLAIN = 0x02BE;  // colour words
constexpr uint8_t LOOK_FRAME_COLOUR = 3;
constexpr uint16_t CONFIG_ENGINE_SHIFT = 8, CONFIG_ENGINE_MASK = 7, CONFIG_TYRES_SHIFT = 4,
                   CONFIG_TYRES_MASK = 3;
constexpr uint16_t ENGINE_BIG = 2;

bool palette_modes() {
    const int16_t mode = dg_rsw(VIDEO_MODE);
    return mode == -6 || mode == -2;
}

// The frame of colour 3 around the band, on both pages: the displays
// without a palette have no band colour of their own to tell it apart.
void look_frame() {
    const uint32_t pages[2] = {draw_page(), view_page()};
    for (uint32_t page : pages) {
        dg_wb(uint16_t(UI_COLOURS + COL_LINE), LOOK_FRAME_COLOUR);
        hline(page, 0, LOOK_Y, SCREEN_W);
        hline(page, 0, LOOK_FRAME_BOTTOM, SCREEN_W);
        vline(page, 0, LOOK_Y, LOOK_FRAME_BOTTOM - LOOK_Y + 1);
        vline(page, SCREEN_W - 1, LOOK_Y, LOOK_FRAME_BOTTOM - LOOK_Y + 1);
    }
}

// The band under the look is kept on the far heap, not in the arena.
// DIFFERS: the DOS program saved it on the arena's high stack, which the
// car drawing resets: the timed message's own save then took the band's
// place, and popping the band afterwards popped past the stack's top, so
// that the next saved rectangle (the message after Buy) was written over
// the pointer's shapes; the pointer vanished and left blocks of the old
// screen wherever it went.
uint32_t look_band_save() {
    const uint32_t band = bitmap_alloc(SCREEN_W, LOOK_H, 0, KIND_BITMAP, 0);
    return band ? screen_save_rect(0, LOOK_Y, SCREEN_W, LOOK_H, band) : 0;
}

void look_at_car(int16_t model, int16_t /*colour: its palette is set already*/) {
    const uint32_t band = look_band_save();
    ui_load_scheme(SCHEME_STATUS);
    const uint8_t second = dg_rb(uint16_t(UI_COLOURS + COL_LINE));
    if (palette_modes()) {
        screen_fill_rect(0, LOOK_FILL_Y, SCREEN_W, LOOK_FILL_H, uint8_t(dg_rw(LOOK_FILL_PALETTE)));
    } else {
        screen_fill_rect(0, LOOK_FILL_Y, SCREEN_W, LOOK_FILL_H, uint8_t(dg_rw(LOOK_FILL_PLAIN)));
        look_frame();
    }
    screen_fill_rect(0, LOOK_STRIP_Y, SCREEN_W, LOOK_STRIP_H, second);
    const uint16_t config = model_config(model);
    const uint8_t looks = ((config >> CONFIG_ENGINE_SHIFT) & CONFIG_ENGINE_MASK) == ENGINE_BIG ? LOOKS_BIG_ENGINE : 0;
    const uint16_t tyres =
        uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * ((config >> CONFIG_TYRES_SHIFT) & CONFIG_TYRES_MASK));
    car_draw(CAR_SHOW, model, looks, 0, 0, LOOK_BASELINE, 0, tyres);
    const uint16_t name = uint16_t(AD_TEXTS + dg_rw(uint16_t(MODEL_TABLE + MODEL_BYTES * model + MODEL_NAME)));
    ui_load_scheme(SCHEME_STATUS);
    const uint32_t text = far_ptr(DGROUP_SEG, name);
    screen_text(int16_t((SCREEN_W - font_string_width(text)) / 2), LOOK_NAME_Y, text);
    if (dg_rw(DOUBLE_BUFFERED)) page_copy_rect(draw_page(), view_page(), 0, LOOK_Y, SCREEN_W - 1, LOOK_Y + LOOK_H - 1);
    const uint16_t wait_mode = dg_rw(KEY_WAIT_MODE);
    dg_ww(KEY_WAIT_MODE, 1);
    ui_dialog(DLG_TIMED_MESSAGE);
    dg_ww(KEY_WAIT_MODE, wait_mode);
    if (band) {
        screen_put_bitmap_mirror(band, 0, LOOK_Y);
        far_free(band);
    }
}

// --- the engine bay's car -------------------------------------------------------------------
// The car's front around the bay's opening; its fenders are drawn in the
// palette entries of the car's paint, which the garage has set.
void bay_car(uint16_t /*car*/) { show_picture_at(PIC_BAY_BODY, 0, 0, -1); }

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
    shop_ui_calls.look_at_car = look_at_car;
    bay_ui_calls.draw_car = bay_car;
}
