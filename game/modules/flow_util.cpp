// The game flow's call places; see flow_util.h.
#include "modules/flow_util.h"

#include "modules/flow_end.h"
#include "modules/flow_save.h"
#include "modules/garage_bay.h"
#include "modules/garage_draw.h"
#include "modules/garage_main.h"
#include "modules/garage_shop_entry.h"
#include "modules/hooks_race.h"
#include "modules/race_gas.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/screen.h"

namespace {

// The slot in flow_calls takes an unsigned message number, and function pointers do not convert
// between signatures, so this wrapper and the ones below adapt the arguments.
void message_box(uint16_t m) { msg_box(int16_t(m)); }
// The cast keeps the 16 bits: an offset of 0x9000 comes in as -28672 and goes on as 0x9000.
void sort_records(int16_t first, int16_t count) { ui_sort_records(uint16_t(first), count); }
// Any nonzero value counts as beaten, -1 included.
void hall_of_fame(int16_t king_beaten) { hall_of_fame_screen(king_beaten != 0); }
void performance_setup(uint16_t car, uint16_t record) { car_setup(car, record); }
void debug_drive() { race_debug_main(); }

// The initializers must keep the order of the members in flow_calls; a member left out would be a
// null pointer and fail only when called.
flow_calls defaults() {
    return flow_calls{
        .ui_menu = ui_menu,
        .ui_dialog = ui_dialog,
        .ui_edit = ui_edit,
        .msg_box = message_box,
        .ui_save_bg = ui_save_bg,
        .ui_sort_records = sort_records,
        .ui_push = ui_push,
        .ui_pop = ui_pop,
        .car_setup = performance_setup,
        .race_debug_main = debug_drive,
        .load_game_screen = load_game_screen,
        .save_game_screen = save_game_screen,
        .hall_of_fame = hall_of_fame,
        .game_over_menu = game_over_menu,
        .classifieds = classifieds,
        .sell_spare_parts = sell_spare_parts,
        .your_cars = your_cars,
        .car_info = car_info,
        .change_transmission = change_transmission,
        .engine_bay = engine_bay,
        .garage_car_draw = garage_car_show,
        .garage_car_leave = garage_car_leave,
        .garage_hotspots_car = garage_hotspots_here,
        .paint_job = paint_job,
        .change_tires = change_tires,
        .customize = customize,
        .stickers = stickers,
        .drive_to = drive_to,
        .bob_drive_in = bob_drive_in,
        .gas_station = gas_station,
    };
}

}  // namespace

// Filled before any code runs, so no call place is ever empty.
flow_calls flow_ui = defaults();

// Overwrites the whole table, so all replacements are dropped together.
void flow_calls_defaults() { flow_ui = defaults(); }

// Corners are inclusive: callers pass rows 0 to 189, which leaves the status line from row 190
// alone. DOUBLE_BUFFERED is not tested here; newspaper_front checks it before calling.
void flow_to_view(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    page_copy_rect(draw_page(), view_page(), x0, y0, x1, y1);
}
