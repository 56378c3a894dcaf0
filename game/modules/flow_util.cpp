// The game flow's call places; see flow_util.h.
#include "modules/flow_util.h"

#include "modules/race_phys.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace {

// Until the toolkit lands a menu is a plain wait: it pumps, runs the timer
// and returns what the input wait gives (a key or a click's code).
int16_t wait_as_menu(int16_t) { return ui_wait(INT16_MAX); }
int16_t edit_nothing(int16_t, int16_t, uint16_t) { return 0; }
void no_message(uint16_t) {}
uint32_t no_background(int16_t, int16_t, int16_t* x, int16_t* y) {
    *x = 0;
    *y = 0;
    return 0;
}
void no_sort(int16_t, int16_t) {}
void nothing() {}
int16_t nothing_loaded() { return -1; }
void no_hall(int16_t) {}
int16_t new_game_after_end() { return -1; }
void no_section(int16_t) {}
int16_t garage_redrawn() { return 1; }
void no_car(uint16_t) {}
void no_car_anim(uint16_t, int16_t) {}
void no_customizing(int16_t) {}
void performance_setup(uint16_t car, uint16_t record) { car_setup(car, record); }

flow_calls defaults() {
    return flow_calls{
        .ui_menu = wait_as_menu,
        .ui_dialog = wait_as_menu,
        .ui_edit = edit_nothing,
        .msg_box = no_message,
        .ui_save_bg = no_background,
        .ui_sort_records = no_sort,
        .car_setup = performance_setup,
        .race_debug_main = nothing,
        .load_game_screen = nothing_loaded,
        .save_game_screen = nothing,
        .hall_of_fame = no_hall,
        .game_over_menu = new_game_after_end,
        .classifieds = no_section,
        .sell_spare_parts = nothing,
        .your_cars = garage_redrawn,
        .car_info = nothing,
        .change_transmission = nothing,
        .engine_bay = no_car,
        .garage_car_draw = no_car_anim,
        .garage_car_leave = no_car,
        .garage_hotspots_car = nothing,
        .paint_job = nothing,
        .change_tires = nothing,
        .customize = no_customizing,
        .stickers = nothing,
        .drive_to = nothing,
        .bob_drive_in = nothing,
        .gas_station = nothing,
    };
}

}  // namespace

// Filled before any code runs, so no call place is ever empty.
flow_calls flow_ui = defaults();

void flow_calls_defaults() { flow_ui = defaults(); }

void flow_to_view(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    page_copy_rect(draw_page(), view_page(), x0, y0, x1, y1);
}
