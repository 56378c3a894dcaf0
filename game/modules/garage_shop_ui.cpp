// The classifieds' and the engine bay's screens wired to the toolkit's
// dialogs, menus, messages and waits. The list boxes and the number entry
// stay with their call places: the toolkit takes their arrays and the
// entered number in the data segment, where the spare-parts lists are
// still collected into the screens' own arrays.
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_shop.h"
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

}  // namespace

void garage_shop_ui_wire() {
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
