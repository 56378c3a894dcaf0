// The game's top level; see flow_main.h.
#include "modules/flow_main.h"

#include <cstdio>

#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/flow_state.h"
#include "modules/flow_util.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace {

constexpr int16_t TITLE_TUNE_SKIP = 2, TITLE_TUNE_WAIT = 10, TITLE_WAIT = 400;
constexpr int16_t TITLE_BADGE = 3, TITLE_FIRST = 1, TITLE_SECOND = 4, TITLE_BADGE_X = 40, TITLE_BADGE_Y = 40;
constexpr uint16_t PAL_TITLE = 0x02D4;
constexpr int16_t ARENA_HIGH_STACK = 2;
constexpr int16_t COUNT_LINE_MAX = 64;  // how far a message line is searched for the count's place

// The title blacks out the palette and later loads PAL_TITLE in these two video modes; in other
// modes title_sequence skips both steps.
bool palette_mode() {
    int16_t m = dg_rsw(VIDEO_MODE);
    return m == VIDEO_MODE_VGA || m == VIDEO_MODE_EGA;
}

// Moves the calendar forward without waiting: elapsed time is counted as clock plus TIME_OFFSET
// minus the start ticks, so raising the offset ages the game by that many ticks. The offset is
// part of a saved game.
void time_add(int32_t ticks) { dg_wdw(TIME_OFFSET, uint32_t(int32_t(dg_rdw(TIME_OFFSET)) + ticks)); }

uint16_t garage_car() { return dg_rw(GARAGE_CAR); }
// The head of a chain linked through CAR_LINK, 0 when no car is stored. The garage car is held
// apart from this chain.
uint16_t stored_cars() { return dg_rw(STORED_CARS); }

void reveal_with_blinds() { drv_blinds(view_page(), draw_page()); }

void status_label_set() { status_label(far_ptr(DGROUP_SEG, dg_rw(STATUS_LABEL_AT))); }

// The classifieds (or the other section the newspaper names).
void newspaper_then_classifieds() {
    int16_t n = newspaper_front();
    if (n == NEWS_CARS || n == NEWS_PARTS) flow_ui.classifieds(n);
}

// After a trip to the classifieds: the garage is drawn again, and the car
// there drives in when it is new.
int16_t mode_after_classifieds(bool had_car) {
    // GARAGE_DRAW plays the drive-in and GARAGE_DRAW_FILL shows a car already in the garage
    // standing. So a garage that was empty before the trip and now holds a car gets the drive-in;
    // one that was occupied does not.
    if (garage_car() != 0) return had_car ? GARAGE_DRAW_FILL : GARAGE_DRAW;
    // The garage is empty here. GARAGE_DRAW leaves the stored cars where they are, while
    // GARAGE_DRAW_FILL would pull the first of them in; with none stored, the fill mode just draws
    // the empty garage.
    return stored_cars() != 0 ? GARAGE_DRAW : GARAGE_DRAW_FILL;
}

// The drive-in (2) and the gas station (15): a car that runs, fuel, money.
int16_t drive_to_town(int16_t code) {
    // Each refusal below returns before LOCATION is written or an hour is added, so a refused trip
    // costs no added game time, and GARAGE_MENU_ONLY keeps the garage picture as it is.
    if (garage_full_check()) return GARAGE_MENU_ONLY;
    const uint16_t car = garage_car();
    if (car == 0) {
        flow_ui.msg_box(stored_cars() != 0 ? MSG_CARS_STORED_NOT_HERE : MSG_NO_CAR);
        return GARAGE_MENU_ONLY;
    }
    if (!car_runnable(car, true)) {
        flow_ui.msg_box(MSG_CAR_WONT_RUN);
        return GARAGE_MENU_ONLY;
    }
    flow_ui.car_setup(car, PLAYER_RACE_CAR);
    const int16_t fuel = dg_rsw(uint16_t(car + CAR_FUEL));
    if (code == GC_DRIVE_IN) {
        // A fuel value of 8 is refused and 9 may go. The gas station branch tests no such minimum,
        // so a nearly empty car is not turned away from it here.
        if (fuel < FUEL_DRIVE_IN_MIN) {
            flow_ui.msg_box(MSG_NO_FUEL_TO_TOWN);
            return GARAGE_MENU_ONLY;
        }
        dg_ww(LOCATION, 2);
        flow_ui.drive_to();
        time_add(GAME_HOUR);
        flow_ui.bob_drive_in();
    } else {
        if (fuel >= FUEL_FULL) {
            flow_ui.msg_box(MSG_TANK_FULL);
            return GARAGE_MENU_ONLY;
        }
        if (money_get() == 0) {
            flow_ui.msg_box(MSG_NO_CASH_FOR_GAS);
            return GARAGE_MENU_ONLY;
        }
        dg_ww(LOCATION, 3);
        flow_ui.drive_to();
        time_add(GAME_HOUR);
        flow_ui.gas_station();
    }
    // The way back. Together with the hour added on the way there, a trip costs two game hours,
    // whichever place was visited.
    time_add(GAME_HOUR);
    return GARAGE_DRAW;
}

flow_step stay(int16_t mode) { return {NEXT_GARAGE, mode}; }

flow_step quit_menu_choice() {
    const int16_t q = quit_menu();
    switch (q) {
    case QC_QUIT:
        return {NEXT_LEAVE, q};
    case QC_BACK_TOO:
    case QC_BACK:
        return stay(GARAGE_MENU_ONLY);
    case QC_SAVE:
        if (garage_full_check()) return stay(GARAGE_MENU_ONLY);
        flow_ui.save_game_screen();
        // After the save screen the garage must be drawn again without moving cars: the fill mode
        // shows a present car standing, but with an empty garage and cars in store it would bring
        // one in, so that case takes GARAGE_DRAW.
        if (garage_car() != 0 || stored_cars() == 0) return stay(GARAGE_DRAW_FILL);
        return stay(GARAGE_DRAW);
    default:
        // Other codes choose a game: game_loop takes -1 as the new-game prompt and anything else
        // as the load screen.
        return {NEXT_CHOOSE, q};
    }
}

void music_switch() {
    if (dg_rw(MUSIC_ON) != 0) {
        music_stop();
        dg_ww(MUSIC_ON, 0);
    } else {
        dg_ww(MUSIC_ON, 1);
        music_resume();
    }
}

// Without a garage car the garage's car hotspots are switched off: each
// code's record among the garage's (or, when none has it, the record of
// that number) becomes a record the hotspot search skips.
// The garage records the empty garage turned off, with the kinds they had,
// to be turned on again once a car stands there.
struct {
    int16_t index, kind;
} turned_off[NO_CAR_CODE_COUNT];
int turned_off_count;

// DIFFERS: the hotspots that need a car are turned on again when a car
// stands in the garage. The DOS program only turned them off, so a car
// bought into an empty garage had its paint, tyre and other jobs dead.
void garage_hotspots_back_on() {
    for (int k = 0; k < turned_off_count; k++) {
        const uint16_t rec = ui_record(uint16_t(turned_off[k].index));
        if (dg_rsw(uint16_t(rec + R_KIND)) == UI_KIND_SKIPPED) dg_ww(uint16_t(rec + R_KIND), uint16_t(turned_off[k].kind));
    }
    turned_off_count = 0;
}

void garage_hotspots_no_car() {
    for (int k = 0; k < NO_CAR_CODE_COUNT; k++) {
        const int16_t code = dg_rsw(uint16_t(NO_CAR_CODES + 2 * k));
        int16_t index = code;
        for (int16_t i = GARAGE_HOT_FIRST; i < GARAGE_HOT_FIRST + GARAGE_HOT_COUNT; i++) {
            if (dg_rsw(uint16_t(ui_record(uint16_t(i)) + R_CODE)) == code) {
                index = i;
                break;
            }
        }
        // DIFFERS: a code matching no garage record names a record by its
        // number only within the garage's own; the DOS program wrote to any
        // record number the data held, even outside the record table.
        if (index < GARAGE_HOT_FIRST || index >= GARAGE_HOT_FIRST + GARAGE_HOT_COUNT) continue;
        const uint16_t rec = ui_record(uint16_t(index));
        const int16_t kind = dg_rsw(uint16_t(rec + R_KIND));
        if (kind != UI_KIND_SKIPPED && turned_off_count < NO_CAR_CODE_COUNT)
            turned_off[turned_off_count++] = {index, kind};
        dg_ww(uint16_t(rec + R_KIND), UI_KIND_SKIPPED);
    }
}

// The model's name over the garage car.
void garage_title_from_model(uint16_t car) {
    const int16_t model = dg_rsw(uint16_t(car + CAR_MODEL));
    // MODEL_NAME holds an offset into the message texts, not an address, hence the base added to
    // it.
    const uint16_t name = uint16_t(MSG_POOL_TEXT + dg_rw(uint16_t(model_record(model) + MODEL_NAME)));
    // the title is one line of at most 31 characters
    uint16_t i = 0;
    for (; i < 31; i++) {
        uint8_t c = dg_rb(uint16_t(name + i));
        dg_wb(uint16_t(GARAGE_TITLE + i), c);
        if (c == 0) break;
    }
    // A shorter name has already brought its own zero through the loop. When 31 characters were
    // copied without one, i is 31 and the zero goes into the 32nd byte, so the title fills at most
    // 32 bytes.
    if (i == 31) dg_wb(uint16_t(GARAGE_TITLE + i), 0);
}

void garage_warnings() {
    const int16_t cars = dg_rsw(CARS_USED), parts = dg_rsw(PARTS_USED);
    // At most one warning is shown, and cars come before parts. With 130 parts there is none, 131
    // gives the message for a single part, and 133 writes the count 3 into the plural message.
    if (cars > MAX_CARS_OK) {
        flow_ui.msg_box(MSG_WARN_CARS);
    } else if (parts > MAX_PARTS_OK) {
        if (parts == MAX_PARTS_OK + 1) {
            flow_ui.msg_box(MSG_WARN_PART);
        } else {
            message_put_count(MSG_WARN_PARTS, int16_t(parts - MAX_PARTS_OK));
            flow_ui.msg_box(MSG_WARN_PARTS);
        }
    }
}

}  // namespace

void message_put_count(uint16_t msg, int16_t count) {
    uint16_t at = uint16_t(MSG_POOL_TEXT + msg);
    // the second line starts after the first's terminator
    int16_t k = 0;
    while (dg_rb(at) != 0 && k++ < COUNT_LINE_MAX) at++;
    at++;
    for (k = 0; k < COUNT_LINE_MAX; k++, at++) {
        const uint8_t c = dg_rb(at);
        if (c == 0) return;  // no place for the count: the line stays as it is
        bool digit_place = false;
        for (uint16_t s = COUNT_DIGITS; dg_rb(s) != 0 && s < COUNT_DIGITS + 32; s++)
            if (dg_rb(s) == c) digit_place = true;
        if (digit_place) break;
    }
    if (k == COUNT_LINE_MAX) return;
    char digits[8];
    int n = snprintf(digits, sizeof digits, "%d", count);
    // DIFFERS: the digits are written only when they lie inside the line,
    // and the blank after them only when it does too, so that the count
    // never runs over the line's end into the next line or text.
    int room = 0;
    while (room <= n && room + k < COUNT_LINE_MAX && dg_rb(uint16_t(at + room)) != 0) room++;
    if (room < n) return;
    for (int i = 0; i < n; i++) dg_wb(uint16_t(at + i), uint8_t(digits[i]));
    if (room > n) dg_wb(uint16_t(at + n), ' ');
}

// The end of the season, the hall of fame and the game-over menu; the
// menu's code, or GAME_OVER_LEAVE.
int16_t game_over() {
    uint16_t g = dg_rw(GAME_END_FLAGS);
    // The season's screen is for a season end with no other flag set. The flags are read again
    // after it, so a change made meanwhile reaches the hall of fame.
    if (g == END_SEASON) {
        summer_over_screen();
        g = dg_rw(GAME_END_FLAGS);
    }
    flow_ui.hall_of_fame(int16_t(g & END_KING));
    cursor_ctl(1);
    // The flags must be zero before the next game, because garage_screen returns GC_GAME_OVER at
    // once while any of them is set.
    dg_ww(GAME_END_FLAGS, 0);
    return flow_ui.game_over_menu();
}

void game_main() {
    flow_ui.race_debug_main();
    game_loop();
    platform_exit();
}

void title_sequence() {
    // The title needs the full screen height for its pictures, so the caller's row count is kept
    // here and put back before the last reveal.
    const uint16_t rows = dg_rw(PICTURE_ROWS);
    dg_ww(PICTURE_ROWS, SCREEN_H);
    // With the palette black the badge is drawn unseen, and appears at once when pal_normal
    // follows.
    if (palette_mode()) pal_black();
    show_picture_at(TITLE_BADGE, TITLE_BADGE_X, TITLE_BADGE_Y, -1);
    pic_free(TITLE_BADGE);
    pal_normal();
    // Drawn on the hidden page, and revealed by the blinds.
    dg_ww(DOUBLE_BUFFERED, 0);
    show_picture(TITLE_FIRST, -1);
    pic_free(TITLE_FIRST);
    // The badge stays in view during this wait, since the first title picture is still on the
    // hidden page. The second picture is likewise drawn ahead while the first is being shown.
    wait_click_or_key(TITLE_WAIT);
    pal_normal();
    reveal_with_blinds();
    show_picture(TITLE_SECOND, -1);
    pic_free(TITLE_SECOND);
    wait_click_or_key(TITLE_WAIT);
    if (palette_mode()) ega_set_palette(PAL_TITLE);
    reveal_with_blinds();
    wait_click_or_key(TITLE_WAIT);
    dg_ww(PICTURE_ROWS, rows);
    screen_fill_rect(0, 0, SCREEN_W, SCREEN_H, 0);
    reveal_with_blinds();
}

void title_and_setup() {
    gfx_screen_mode(0);
    tune_start(TITLE_TUNE_SKIP, TITLE_TUNE_WAIT);
    title_sequence();
    pal_black();
    gfx_screen_mode(1);
    rnd(-1);
    pal_black();
    const bool preloaded = dg_rw(DATA_PRELOADED) != 0;
    // When the data was loaded beforehand the directory is not needed: load_game_data makes the
    // same test and returns without loading.
    if (!preloaded) lib_read_dir(2);
    if (dg_rw(DEMO_SWITCH) == 0) {
        cursor_ctl(CURSOR_SHOW);
        cursor_ctl(CURSOR_HIDE_KEEP);
    }
    track_build_all();
    dg_wb(PLAYER_NAME, 0);
    dg_ww(DEMO_RUNNING, dg_rw(DEMO_SWITCH));
    load_game_data();
    cursor_ctl(CURSOR_SHOW);
}

void load_game_data() {
    if (dg_rw(DATA_PRELOADED) != 0) return;
    hot_data_load();
    if (dg_rsw(VIDEO_MODE) == VIDEO_MODE_EGA) pic_park_list(PARK_LIST);
    pic_load_list(PARK_LIST, 1);
}

// Used as a gate before the classifieds, the trips to town and saving: on 1 the caller gives up
// the action. Cars are tested first, so one call shows one message. 15 cars and 130 parts still
// pass.
int16_t garage_full_check() {
    if (dg_rsw(CARS_USED) > MAX_CARS_OK) {
        flow_ui.msg_box(MSG_TOO_MANY_CARS);
        return 1;
    }
    if (dg_rsw(PARTS_USED) > MAX_PARTS_OK) {
        flow_ui.msg_box(MSG_TOO_MANY_PARTS);
        return 1;
    }
    return 0;
}

int16_t broke_check() {
    // All four conditions must hold. A single car or spare part keeps the game going even with no
    // money, and so does a balance of 400.
    return garage_car() == 0 && stored_cars() == 0 && dg_rw(SPARE_PARTS) == 0 && money_get() <= BROKE_MONEY;
}

int16_t quit_menu() {
    int16_t x = 0, y = 0;
    // The position is filled in by the save and needed for putting the background back. A result
    // of 0 means there is no saved bitmap, so nothing may be drawn or popped afterwards.
    const uint32_t bg = flow_ui.ui_save_bg(QUIT_DIALOG, ARENA_HIGH_STACK, &x, &y);
    const int16_t code = flow_ui.ui_menu(QUIT_DIALOG);
    if (bg != 0) {
        screen_put_bitmap_mirror(bg, x, y);
        arena_pop(1);
    }
    return code;
}

int16_t garage_screen(int16_t mode) {
    if (int8_t(dg_rb(CURSOR_KEYS_ON)) > 0) cursor_ctl(CURSOR_HIDE_KEEP);
    summer_over_check();
    if (dg_rw(GAME_END_FLAGS) != 0) {
        if (dg_rw(GAME_END_FLAGS) & END_SEASON) cursor_ctl(CURSOR_SHOW);
        return GC_GAME_OVER;
    }
    cursor_ctl(0);
    status_print(-1, far_ptr(DGROUP_SEG, GARAGE_STATUS_TEXT), 0);
    dg_ww(LOCATION, 1);

    int16_t anim = ANIM_DRIVES_IN;
    if (mode == GARAGE_SWAP) {
        if (dg_rw(SWAP_ARRIVING) == 0) {
            cursor_ctl(CURSOR_SHOW);
            flow_ui.msg_box(MSG_SAME_CAR);
            cursor_ctl(CURSOR_HIDE_KEEP);
            mode = GARAGE_MENU_ONLY;
        } else {
            if (dg_rw(SWAP_LEAVING) != 0) {
                for (uint16_t i = 0; i < 32; i++) {
                    uint8_t c = dg_rb(uint16_t(GARAGE_LEAVING_TITLE + i));
                    dg_wb(uint16_t(GARAGE_TITLE + i), c);
                    if (c == 0) break;
                }
                flow_ui.garage_car_leave(dg_rw(SWAP_LEAVING));
                // the garage's frame with the emptied title, while the
                // other car is still to come
                flow_ui.ui_push(GARAGE_DIALOG);
                flow_ui.ui_pop(0);
            }
            mode = GARAGE_DRAW;
        }
    } else if (mode == GARAGE_DRAW) {
        show_picture(GARAGE_PICTURE, -1);
        pal_reg12_5();
    } else if (mode == GARAGE_DRAW_FILL) {
        dg_ww(DOUBLE_BUFFERED, 0);
        show_picture(GARAGE_PICTURE, -1);
        // DIFFERS: the pages are apart here, so the picture drawn with
        // double buffering off is copied to the page shown; left on the
        // page drawn, the car came back to the garage over the ad page or
        // the engine bay the player had just left
        flow_to_view(0, 0, SCREEN_W - 1, int16_t(dg_rsw(PICTURE_ROWS) - 1));
        if (garage_car() == 0 && stored_cars() != 0) {
            // the first stored car comes into the empty garage
            const uint16_t car = stored_cars();
            dg_ww(STORED_CARS, dg_rw(uint16_t(car + CAR_LINK)));
            dg_ww(uint16_t(car + CAR_LINK), 0);
            dg_ww(GARAGE_CAR, car);
            mode = GARAGE_DRAW;
        } else {
            anim = ANIM_STANDS;
        }
    }

    if (mode == GARAGE_DRAW || mode == GARAGE_DRAW_FILL) {
        // DIFFERS: the garage drawn afresh covers any message left to stay
        // (the classifieds' "bought" note), so no click is kept waiting to
        // dismiss it; the DOS program left the flag set and the garage's
        // next click came back as 1003, which sent the player to the
        // load screen.
        dg_ww(MSG_SHOWING, 0);
        dg_ww(DOUBLE_BUFFERED, 1);
        pal_normal();
        const uint16_t car = garage_car();
        if (car == 0) {
            flow_to_view(0, 0, SCREEN_W - 1, SCREEN_H - 1);
            dg_wb(GARAGE_TITLE, 0);
        } else {
            garage_title_from_model(car);
            flow_ui.garage_car_draw(car, anim);
        }
    }

    if (garage_car() != 0) {
        garage_hotspots_back_on();
        flow_ui.garage_hotspots_car();
    } else
        garage_hotspots_no_car();
    flow_ui.ui_sort_records(GARAGE_HOT_FIRST, GARAGE_HOT_COUNT);
    status_label_set();
    cursor_ctl(CURSOR_SHOW);

    garage_warnings();

    int16_t result;
    if (broke_check()) {
        flow_ui.msg_box(MSG_BROKE);
        dg_ww(GAME_END_FLAGS, uint16_t(dg_rw(GAME_END_FLAGS) | END_BROKE));
        result = GC_SELL_PARTS;
    } else {
        music_mute(0);
        input_reset();
        result = flow_ui.ui_menu(GARAGE_DIALOG);
    }

    summer_over_check();
    const uint16_t g = dg_rw(GAME_END_FLAGS);
    if (g & END_BROKE) {
        dg_ww(GAME_END_FLAGS, END_BROKE);
        cursor_ctl(CURSOR_HIDE_KEEP);
        return GC_GAME_OVER;
    }
    if (g == 0) return result;
    if (g & END_SEASON) return GC_GAME_OVER;
    cursor_ctl(CURSOR_HIDE_KEEP);
    return GC_GAME_OVER;
}

flow_step garage_dispatch(int16_t code) {
    switch (code) {
    case GC_CLASSIFIEDS: {
        if (garage_full_check()) return stay(GARAGE_MENU_ONLY);
        // Noted before the visit, since buying or selling there may change what stands in the
        // garage.
        const bool had_car = garage_car() != 0;
        newspaper_then_classifieds();
        // The hour is charged even when the player left the newspaper without opening a section.
        time_add(GAME_HOUR);
        return stay(mode_after_classifieds(had_car));
    }
    case GC_DRIVE_IN:
    case GC_GAS_STATION:
        return stay(drive_to_town(code));
    case GC_CALENDAR:
        calendar_show(0);
        return stay(GARAGE_MENU_ONLY);
    case GC_QUIT_MENU:
        return quit_menu_choice();
    case GC_SELL_PARTS:
        flow_ui.sell_spare_parts();
        return stay(GARAGE_MENU_ONLY);
    case GC_YOUR_CARS:
        return stay(flow_ui.your_cars());
    case GC_PAINT:
        flow_ui.paint_job();
        return stay(GARAGE_MENU_ONLY);
    case GC_TIRES:
        flow_ui.change_tires();
        return stay(GARAGE_MENU_ONLY);
    case GC_TRANSMISSION:
        flow_ui.change_transmission();
        return stay(GARAGE_DRAW_FILL);
    case GC_ENGINE_BAY:
        arena_reset_stacks();
        flow_ui.engine_bay(garage_car());
        return stay(GARAGE_DRAW_FILL);
    case GC_CUSTOM_2:
        flow_ui.customize(2);
        return stay(GARAGE_MENU_ONLY);
    case GC_CUSTOM_1:
        flow_ui.customize(1);
        return stay(GARAGE_MENU_ONLY);
    case GC_CUSTOM_4:
        flow_ui.customize(4);
        return stay(GARAGE_MENU_ONLY);
    case GC_STICKERS:
        flow_ui.stickers();
        return stay(GARAGE_MENU_ONLY);
    case GC_CAR_INFO:
        flow_ui.car_info();
        return stay(GARAGE_MENU_ONLY);
    case GC_HELP:
        flow_ui.msg_box(MSG_HELP);
        return stay(GARAGE_MENU_ONLY);
    case GC_MUSIC:
        music_switch();
        return stay(GARAGE_MENU_ONLY);
    case GC_GAME_OVER:
        return {NEXT_GAME_OVER, code};
    default:
        return {NEXT_CHOOSE, code};
    }
}

void game_loop() {
    title_and_setup();
    // r chooses the next screen, -1 for the name prompt and other values for the load screen. p
    // remembers which of them gave the game, so that a new one can be told from a loaded one.
    int16_t r = -1, p = -1, mode = GARAGE_DRAW;
    bool fresh = true;  // the choice comes from the start, not from the garage
    for (;;) {
        // Choose a game: the name prompt and the load screen alternate until
        // one of them gives a game; from the garage, giving up goes back.
        bool to_garage = false;
        for (;;) {
            int16_t res;
            if (r == -1) {
                res = new_game_prompt();
                p = -1;
                // Once the prompt has been shown, giving up leads on to the load screen instead of
                // the garage, even if the quit menu asked for the prompt.
                fresh = true;
            } else {
                res = flow_ui.load_game_screen();
                p = r;
            }
            if (res == 0) break;
            // Tested before the way back to the garage: loading overwrites the running game as it
            // reads, so after a failure that game may not be whole, and a new one has to be
            // started.
            if (res == LOAD_FAILED) {
                r = -1;
                continue;
            }
            if (!fresh) {
                to_garage = true;
                break;
            }
            r = res;
        }
        fresh = true;
        if (!to_garage) {
            status_label_set();
            // A new game begins with the newspaper, provided the car and part counts are within
            // their limits; a loaded game goes straight to the garage.
            if (p == -1 && dg_rsw(CARS_USED) <= MAX_CARS_OK && dg_rsw(PARTS_USED) <= MAX_PARTS_OK)
                newspaper_then_classifieds();
            mode = GARAGE_DRAW;
        } else {
            // back from a prompt or load screen that gave nothing: the
            // garage is drawn again over it
            mode = GARAGE_DRAW;
        }

        // The garage menu until the game changes.
        for (;;) {
            r = garage_screen(mode);
            if (r == GC_LOAD) {
                // The load screen was asked for from a running game, so giving it up returns to
                // that game's garage.
                fresh = false;
                break;
            }
            music_mute(0);
            flow_step s = garage_dispatch(r);
            if (s.next == NEXT_GARAGE) {
                mode = s.value;
                continue;
            }
            if (s.next == NEXT_LEAVE) return;
            if (s.next == NEXT_CHOOSE) {
                r = s.value;
                fresh = false;
                break;
            }
            // the game is over
            const int16_t next = game_over();
            if (next == GAME_OVER_LEAVE) return;
            cursor_ctl(CURSOR_SHOW);
            // The finished game cannot be resumed, so giving up the next screen must not lead back
            // to its garage.
            fresh = true;
            dg_ww(DRIVE_IN_DONE, 0);
            r = next;
            break;
        }
    }
}
