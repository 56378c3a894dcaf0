// The game flow's places that call other areas' screens: the dialogs and
// messages of the toolkit, the saved games and the endings, the
// classifieds and the engine bay, the garage's car drawing and
// customizing, the town, and the race-debugging entry. Each is wired to
// its area's function; tests replace them to answer for the player.
#pragma once

#include <cstdint>

struct flow_calls {
    // --- the toolkit's dialogs, menus and messages --------------------------------
    int16_t (*ui_menu)(int16_t dialog);    // wired to ui_menu
    int16_t (*ui_dialog)(int16_t dialog);  // wired to ui_dialog
    // wired to ui_edit: edits the text at a data-segment offset in the
    // dialog's field, at most max characters; 0 when confirmed
    int16_t (*ui_edit)(int16_t dialog, int16_t max, uint16_t buffer);
    void (*msg_box)(uint16_t msg);  // wired to msg_box: a timed message (dialog 24)
    // wired to ui_save_bg: the screen under a dialog saved (arena mode),
    // its place in *x, *y; 0 when there was no room
    uint32_t (*ui_save_bg)(int16_t dialog, int16_t mode, int16_t* x, int16_t* y);
    void (*ui_sort_records)(int16_t first, int16_t count);  // wired to ui_sort_records
    void (*ui_push)(int16_t dialog);                         // wired to ui_push: drawn, on top
    void (*ui_pop)(int16_t redraw);                          // wired to ui_pop

    // --- racing ---------------------------------------------------------------------
    // The performance model of the car about to drive (car_setup); a seam
    // for the tests, whose images carry no performance tables.
    void (*car_setup)(uint16_t car, uint16_t record);
    void (*race_debug_main)();  // wired to race_debug_main: returns at once unless asked for

    // --- saved games and endings ------------------------------------------------------
    int16_t (*load_game_screen)();  // 0 loaded, -1 nothing chosen, -666 failed
    void (*save_game_screen)();
    void (*hall_of_fame)(int16_t king_beaten);
    int16_t (*game_over_menu)();  // 4 leaves the game, else the code a new start takes

    // --- classifieds and engine bay ----------------------------------------------------
    void (*classifieds)(int16_t section);  // 1 cars, 2 parts
    void (*sell_spare_parts)();
    int16_t (*your_cars)();  // the garage mode to come back with
    void (*car_info)();
    void (*change_transmission)();
    void (*engine_bay)(uint16_t car);

    // --- garage drawing and customizing -------------------------------------------------
    // Notes the garage car's drawing parameters, sets its paint palette and
    // draws it at y 152 with the animation (3 standing, 4 driving in).
    void (*garage_car_draw)(uint16_t car, int16_t anim);
    // The car leaving in a swap drives out (animation 6 at y 152).
    void (*garage_car_leave)(uint16_t car);
    void (*garage_hotspots_car)();
    void (*paint_job)();
    void (*change_tires)();
    void (*customize)(int16_t what);  // 2, 1, 4
    void (*stickers)();

    // --- the town --------------------------------------------------------------------------
    void (*drive_to)();  // to LOCATION and back home is the caller's
    void (*bob_drive_in)();
    void (*gas_station)();
};
extern flow_calls flow_ui;
// Puts every call place back to its default.
void flow_calls_defaults();

// Copies the draw page's rectangle (x0, y0)..(x1, y1) to the page shown.
void flow_to_view(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
