// The garage's jobs on the car; see garage_main.h.
#include "modules/garage_main.h"

#include <algorithm>

#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/anim_rect.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"

namespace {

// The background under a dialog pushed with dialog_save_push, put back
// when it is popped (the jobs keep one such dialog up at a time).
uint32_t saved_bg = 0;
// ui_save_bg fills these with the saved background's place, and dialog_pop_restore puts it back
// there. They mean something only while saved_bg is not 0.
int16_t saved_x = 0, saved_y = 0;

// The background has to be taken before ui_push puts the dialog over it.
void dialog_save_push(int16_t d) {
    saved_bg = ui_save_bg(d, 2, &saved_x, &saved_y);
    ui_push(d);
}
// As the list box does it: popped with redraw, the background back on both
// pages, and the arena's level it took popped.
void dialog_pop_restore() {
    // A saved_bg of 0 means no background was kept, so the arena is not popped either; popping it
    // anyway would release a level that belongs to someone else.
    ui_pop(1);
    if (saved_bg == 0) return;
    screen_put_bitmap_mirror(saved_bg, saved_x, saved_y);
    arena_pop(1);
    saved_bg = 0;
}
// Leaves the background to the caller: stickers saves and restores its own rectangle around the
// dialog.
void dialog_pop() { ui_pop(1); }
// The garage names the records it sorts by the first and the last.
void sort_records(int16_t first, int16_t last) {
    // Both ends count, so records 3 to 7 are passed on as start 3 and count 5. A last record below
    // the first sorts nothing.
    if (last >= first) ui_sort_records(uint16_t(first), int16_t(last - first + 1));
}
int16_t tyre_list(int16_t dialog, int16_t first, const int8_t* percents) {
    return list_box(dialog, first, 0, LIST_LINES, list_suffixes_put(percents), 0);
}

constexpr int16_t ARENA_HIGH = 2;
constexpr int16_t MODEL_RECORDS = 26;

// The car is a data-segment offset, 0 when the garage is empty. The field helpers below add to it
// unchecked, so the jobs test it for 0 before they use them.
uint16_t garage_car() { return dg_rw(GARAGE_CAR); }
uint16_t car_word(uint16_t field) { return dg_rw(uint16_t(garage_car() + field)); }
void set_car_word(uint16_t field, uint16_t v) { dg_ww(uint16_t(garage_car() + field), v); }
int16_t garage_model() { return int16_t(car_word(CAR_MODEL)); }
// The sticker number lives in bits 8 to 12 of the flags word: 0x0300 gives sticker 3, and 0 means
// none.
int16_t car_sticker() { return int16_t(car_word(CAR_FLAGS) >> 8 & 0x1F); }
bool palette_display() {
    const int16_t mode = dg_rsw(VIDEO_MODE);
    return mode == VIDEO_MODE_VGA || mode == VIDEO_MODE_EGA;
}
uint16_t record(int16_t i) { return uint16_t(UI_RECORD_TABLE + UI_RECORD_SIZE * i); }

// The sticker area put back on a page: through its mask, the body's own,
// so that only the body's pixels are written (a plain copy would paint the
// see-through parts black); a copy without a mask goes in whole.
void sticker_area_put(uint32_t image, uint32_t page, const blit_rect* r) {
    if (bm_read(image).mask)
        drv_blit_masked(image, page, r, 0);
    else
        drv_blit(image, page, r, 1);
}
void sticker_area_back(uint32_t image, int16_t x, int16_t y) {
    cursor_ctl(CURSOR_HIDE);
    blit_rect r = {int16_t(far_rw(far_add(image, BM_WIDTH))), int16_t(far_rw(far_add(image, BM_HEIGHT))), 0, 0,
                   int16_t(x & ~7), y};
    sticker_area_put(image, draw_page(), &r);
    if (view_page() != draw_page()) sticker_area_put(image, view_page(), &r);
    cursor_ctl(CURSOR_SHOW);
}

// The garage car's picture put back over what a dialog left, on both pages.
void car_image_back() {
    const uint32_t image = dg_rfar(CAR_IMAGE);
    if (image) sticker_area_back(image, dg_rsw(CAR_IMAGE_X), dg_rsw(CAR_IMAGE_Y));
}

// The same readings for a car given by its offset, which need not be the one in GARAGE_CAR.
uint16_t car_w(uint16_t car, uint16_t field) { return dg_rw(uint16_t(car + field)); }
int16_t car_model(uint16_t car) { return int16_t(car_w(car, CAR_MODEL)); }
int16_t sticker_of(uint16_t car) { return int16_t(car_w(car, CAR_FLAGS) >> 8 & 0x1F); }
uint16_t car_tyres(uint16_t car) { return tyre_record_of(car_w(car, CAR_TYRES)); }

}  // namespace

// The jobs reach their dialogs through this table, so another set can be put in its place. The
// entries go by position, and garage_ui_defaults must list them in the same order.
garage_ui_calls garage_ui = {msg_box, dialog_save_push, dialog_pop_restore, ui_push, dialog_pop,
                             ui_wait, sort_records, tyre_list, list_selected};

void garage_ui_defaults() {
    garage_ui = {msg_box, dialog_save_push, dialog_pop_restore, ui_push, dialog_pop,
                 ui_wait, sort_records, tyre_list, list_selected};
}

void add_game_time(int32_t ticks) { dg_wdw(TIME_OFFSET, uint32_t(int32_t(dg_rdw(TIME_OFFSET)) + ticks)); }

// The paint's pair into registers 6 and 7 (while the palette is on) and
// into the palette's own bytes for them.
static void paint_regs_write(int16_t colour) {
    const uint16_t entry = uint16_t(PAINT_PALETTE + 2 * colour);
    const uint8_t r6 = dg_rb(entry), r7 = dg_rb(uint16_t(entry + 1));
    if (dg_rb(PALETTE_ON)) {
        ega_set_palreg(6, r6);
        ega_set_palreg(7, r7);
    }
    dg_wb(PAINT_REGS, r6);
    dg_wb(uint16_t(PAINT_REGS + 1), r7);
}

void set_paint_palette(int16_t colour) {
    if (palette_display()) paint_regs_write(colour);
}

void garage_hotspots_car(int16_t model, int16_t x, int16_t y) {
    // DIFFERS: a model beyond the box table takes model 0's boxes instead
    // of reading past it.
    if (model < 0 || model >= MODEL_RECORDS) model = 0;
    // Each box is four bytes: the corner's offset from the car, then the width and height. With
    // the car at x 40 and a box starting 10 with width 30, the record gets x0 = 50 and x1 = 80.
    for (int k = 0; k < 5; k++) {
        const int16_t code = CAR_HOTSPOT_CODES[k];
        // the record with the code, or else the record whose index is the
        // code (the DOS program's fallback)
        int16_t rec = code;
        // Sorting can move the records, so their places cannot be relied on between calls and each
        // code is looked up afresh. The first match wins.
        for (int16_t i = GARAGE_FIRST_RECORD; i <= GARAGE_LAST_RECORD; i++)
            if (dg_rsw(uint16_t(record(i) + REC_CODE)) == code) {
                rec = i;
                break;
            }
        const uint16_t box = uint16_t(CAR_HOTSPOT_BOXES + CAR_HOTSPOT_BOX_BYTES * model + 4 * k);
        const int16_t x0 = int16_t(x + dg_rb(box)), y0 = int16_t(y + dg_rb(uint16_t(box + 1)));
        const uint16_t r = record(rec);
        dg_ww(uint16_t(r + REC_X0), uint16_t(x0));
        dg_ww(uint16_t(r + REC_Y0), uint16_t(y0));
        dg_ww(uint16_t(r + REC_X1), uint16_t(x0 + dg_rb(uint16_t(box + 2))));
        dg_ww(uint16_t(r + REC_Y1), uint16_t(y0 + dg_rb(uint16_t(box + 3))));
        dg_ww(uint16_t(r + REC_KIND), uint16_t(KIND_INVISIBLE_HOTSPOT));
    }
    // Sorted once, after all five boxes have moved, so that the lookups above do not run over a
    // half-updated order.
    garage_ui.sort_records(GARAGE_FIRST_RECORD, GARAGE_LAST_RECORD);
}

// --- the paint shop ----------------------------------------------------------------------

int16_t paint_refusal() {
    // Money is not tested here: the colours may be looked at without it, and paint_job tests the
    // price only when the player buys.
    if (!garage_car()) return MSG_NO_CAR;
    if (!palette_display()) return MSG_NO_PALETTE;
    return 0;
}

// The preview changes palette register 12 alone; the car's record stays as it was until the
// purchase. Both ways out call pal_reg12_5 to end the preview.
void paint_job() {
    if (int16_t m = paint_refusal()) return garage_ui.msg_box(m);
    garage_ui.dialog_save_push(DIALOG_PAINT);
    int16_t b = dg_rb(uint16_t(garage_car() + CAR_COLOUR));
    // DIFFERS: a colour beyond the six (a damaged saved game) starts the
    // preview at colour 0; stepping from it would never reach the six.
    if (b >= PAINT_COLOURS) b = 0;
    for (;;) {
        ega_set_palreg(12, dg_rb(uint16_t(PAINT_PALETTE + 2 * b)));
        const int16_t code = garage_ui.wait(3000);
        if (code == 0) continue;
        if (code == CODE_PREV) {
            // The choice wraps round at both ends: with six colours, stepping back from 0 gives 5
            // and stepping on from 5 gives 0.
            b = b == 0 ? PAINT_COLOURS - 1 : b - 1;
            continue;
        }
        if (code == CODE_NEXT) {
            b = b == PAINT_COLOURS - 1 ? 0 : b + 1;
            continue;
        }
        // Exactly the price is enough. With less, the message is shown, the next test fails too,
        // and control falls through to the plain exit, so the dialog closes with nothing charged.
        if (code == CODE_BUY && money_get() <= PAINT_PRICE - 1) garage_ui.msg_box(MSG_PAINT_MONEY);
        if (code == CODE_BUY && money_get() > PAINT_PRICE - 1) {
            dg_ww(DOUBLE_BUFFERED, 1);
            garage_ui.dialog_pop_restore();
            // A new coat takes the sticker off: the clean area covers it on the screen and the
            // next line clears its bits in the flags. The two must stay together, or picture and
            // record would disagree.
            car_image_back();
            set_car_word(CAR_FLAGS, uint16_t(car_word(CAR_FLAGS) & ~0x1F00));
            dg_wb(uint16_t(garage_car() + CAR_COLOUR), uint8_t(b));
            set_paint_palette(b);
            pal_reg12_5();
            add_game_time(PAINT_TICKS);
            money_add(int16_t(-PAINT_PRICE));
            return;
        }
        garage_ui.dialog_pop_restore();
        pal_reg12_5();
        return;
    }
}

// --- body modifications ---------------------------------------------------------------------

const body_mod* body_mod_of(int16_t which) {
    // The result points into BODY_MODS itself; an unknown number gives a null pointer, which
    // customize treats as nothing to do.
    for (const body_mod& m : BODY_MODS)
        if (m.which == which) return &m;
    return nullptr;
}

uint16_t tyre_record_of(uint16_t part) {
    // No part gives record 0, which the car drawing takes as no wheels. Otherwise grade 2 gives
    // 0x5030 + 16 = 0x5040.
    if (!part) return 0;
    int16_t grade = catalogue_grade(int16_t(dg_rw(uint16_t(part + PART_CATALOGUE_NO))));
    // DIFFERS: a grade beyond the tyre picture table (a damaged catalogue)
    // takes the first record.
    if (grade < 0 || grade >= TYRE_PICTURE_GRADES) grade = 0;
    return uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * grade);
}

int16_t customize_refusal(const body_mod& mod) {
    if (!garage_car()) return MSG_NO_CAR;
    const int16_t m = garage_model();
    // The range tests come first so that a bad model never indexes the table. A picture word of 0
    // means this model has no such piece, and that refusal comes before the one about money.
    if (m < 0 || m >= MODEL_RECORDS || dg_rw(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * m + mod.table_word)) == 0)
        return mod.refusal;
    if (money_get() < mod.price) return MSG_MOD_MONEY;
    return 0;
}

void customize(int16_t which) {
    const body_mod* mod = body_mod_of(which);
    if (!mod) return;
    if (int16_t m = customize_refusal(*mod)) return garage_ui.msg_box(m);
    // Whether the piece is already on picks the question's text, which must be in the record
    // before the dialog goes up.
    const bool done = car_word(CAR_FLAGS) & mod->flag;
    dg_ww(uint16_t(record(CUSTOMIZE_QUESTION_RECORD) + REC_TEXT), done ? mod->text_done : mod->text_not_done);
    garage_ui.dialog_save_push(DIALOG_CUSTOMIZE);
    int16_t code;
    while ((code = garage_ui.wait(3000)) == 0) {
    }
    if (code != CODE_YES) return garage_ui.dialog_pop_restore();
    // a second purchase takes the modification off again, at the same price
    set_car_word(CAR_FLAGS, uint16_t(car_word(CAR_FLAGS) ^ mod->flag));
    // The cursor stays hidden until the redraw is finished, so that it is not caught in the
    // picture.
    cursor_ctl(CURSOR_HIDE);
    garage_ui.dialog_pop_restore();
    // The flags were changed above, so this redraw already shows the piece added or gone.
    car_draw(CAR_REDRAW, garage_model(), car_flags(garage_car()), car_sticker(), 0, GARAGE_BASELINE, 0,
             tyre_record_of(car_word(CAR_TYRES)));
    fx_clank();
    cursor_ctl(CURSOR_SHOW);
    add_game_time(mod->ticks);
    money_add(int16_t(-mod->price));
}

// --- stickers -----------------------------------------------------------------------------------

int16_t sticker_refusal() {
    if (!garage_car()) return MSG_NO_CAR;
    if (money_get() < STICKER_PRICE) return MSG_STICKER_MONEY;
    return 0;
}

void stickers() {
    if (int16_t m = sticker_refusal()) return garage_ui.msg_box(m);
    dg_ww(DOUBLE_BUFFERED, 1);
    // Taken before the paint shop picture covers the area. If it is 0, nothing is put back and the
    // arena is not popped below.
    const uint32_t saved = screen_save_rect(24, 11, 264, 69, 0);
    show_picture_at(PAINT_SHOP_PIC, 24, 11, -1);
    garage_ui.dialog_push(DIALOG_STICKERS);
    int16_t code;
    while ((code = garage_ui.wait(3000)) == 0) {
    }
    // The codes are negative and run downwards, so the first sticker has the highest one. The
    // number is -code - 30: code -33 is sticker 3.
    const bool chosen = code <= CODE_STICKER_FIRST && code >= CODE_STICKER_LAST;
    if (chosen) cursor_ctl(CURSOR_HIDE);
    // The screen is restored before the choice is acted on, so leaving without a sticker takes the
    // same path.
    garage_ui.dialog_pop();
    if (saved) {
        screen_put_bitmap_mirror(saved, 24, 11);
        arena_pop(1);
    }
    if (!chosen) return;
    const int16_t n = int16_t(-code - 30);
    // 0xE0FF clears only bits 8 to 12, so a new sticker replaces the old one and the other flags
    // survive.
    set_car_word(CAR_FLAGS, uint16_t((car_word(CAR_FLAGS) & 0xE0FF) | (n << 8)));
    sticker_spray(n);
    add_game_time(STICKER_TICKS);
    money_add(int16_t(-STICKER_PRICE));
    cursor_ctl(CURSOR_SHOW);
}

void sticker_spray(int16_t n) {
    const uint32_t image = dg_rfar(CAR_IMAGE);
    if (!image || n < 1 || n > 8) return;
    const uint32_t spray = pic_get(SPRAY_PIC, ARENA_HIGH);
    const int16_t w = int16_t(far_rw(far_add(image, BM_WIDTH))), h = int16_t(far_rw(far_add(image, BM_HEIGHT)));
    blit_rect whole = {w, h, 0, 0, 0, 0};
    const uint32_t a = bitmap_extract(image, &whole, ARENA_HIGH);
    const uint16_t rec = uint16_t(STICKER_SPRITES + STICKER_BYTES * n);
    const int16_t pic = dg_rsw(uint16_t(rec + STICKER_PIC));
    if (a && pic > 0)
        pic_draw_masked(a, pic, int16_t((dg_rw(CAR_IMAGE_DX) + dg_rb(uint16_t(rec + STICKER_X))) & 0xFF),
                        dg_rb(uint16_t(rec + STICKER_Y)), 0);
    const uint32_t b = a ? bitmap_extract(a, &whole, ARENA_HIGH) : 0;
    const int16_t x = dg_rsw(CAR_IMAGE_X), y = dg_rsw(CAR_IMAGE_Y);
    loop_spray(1);
    for (int16_t o = 0; b && o < w; o = int16_t(o + 8)) {
        blit_rect col = {8, h, o, 0, o, 0};
        drv_blit(a, b, &col, 1);
        if (spray && o < w - 8) {
            blit_rect cloud = {int16_t(far_rw(far_add(spray, BM_WIDTH))), int16_t(far_rw(far_add(spray, BM_HEIGHT))),
                               0, 0, int16_t(o + 8), 0};
            bitmap_blit_masked_shift(spray, b, &cloud, 0);
        }
        wait_vretraces(2);
        // the strip the cloud has passed, and the cloud ahead of it
        blit_rect strip = {int16_t(std::min<int>(40, w - o)), h, o, 0, int16_t(x + o), y};
        sticker_area_put(b, view_page(), &strip);
    }
    if (a) sticker_area_back(a, x, y);
    // A, B and the spray picture
    arena_pop(int16_t((a ? 1 : 0) + (b ? 1 : 0) + (spray ? 1 : 0)));
    loop_spray(0);
}

// --- the tyre change ------------------------------------------------------------------------------

void change_tires() {
    if (!garage_car()) return garage_ui.msg_box(MSG_NO_CAR);
    static uint16_t parts[SPARES_LIST_SIZE];
    static int8_t percents[SPARES_LIST_SIZE];
    const int16_t count = spares_collect(CAT_TYRES, parts, percents, 0);
    const int16_t code = garage_ui.list_run(DIALOG_TYRES, 1, percents);
    if (code == CODE_LIST_LEAVE) return;
    if (code == CODE_LIST_EMPTY || count < 1) return garage_ui.msg_box(MSG_NO_TYRES);
    // Entries count from 1, as do the parts used here. A code other than a choice also takes the
    // first entry.
    int16_t entry = code == CODE_LIST_CHOSEN ? garage_ui.list_selected() : 1;
    // DIFFERS: an entry outside the list takes the first one instead of a
    // record from beyond it.
    if (entry < 1 || entry > count) entry = 1;
    // The old tyres are read before part_install is given the car's tyre field, since the
    // animation needs both pictures.
    const uint16_t fresh = parts[entry], old = car_word(CAR_TYRES);
    const uint16_t old_rec = tyre_record_of(old), new_rec = tyre_record_of(fresh);
    // The set leaves the spares list before it goes on the car, so it is not held in both places.
    spare_unlink(fresh);
    part_install(fresh, uint16_t(garage_car() + CAR_TYRES));
    tire_change_anim(old_rec, new_rec);
    // Fitting tyres the player already owns costs time but no money.
    add_game_time(TYRE_TICKS);
}

void garage_name_clear() {
    // the empty title; the copy stops at the title's room
    for (int16_t i = 0; i < GARAGE_TITLE_BYTES; i++) {
        // The last byte is forced to 0, so the title ends inside its room even if the source has
        // no end mark.
        const uint8_t c = i == GARAGE_TITLE_BYTES - 1 ? 0 : dg_rb(uint16_t(GARAGE_NAME_EMPTY + i));
        dg_wb(uint16_t(GARAGE_TITLE + i), c);
        if (!c) break;
    }
}

// --- the garage car on the garage screen ---------------------------------------------------
namespace {

// The catalogue numbers of the engine, the intake and the carburettors,
// noted in the five words the engine bay later fills with their pictures;
// an empty slot notes 0.
void note_engine_parts(uint16_t car) {
    for (uint16_t k = 0; k < 5; k++) {
        const uint16_t part = car_w(car, uint16_t(CAR_ENGINE + 2 * k));
        dg_ww(uint16_t(BAY_PART_PICS + 2 * k), part ? dg_rw(uint16_t(part + PART_CATALOGUE_NO)) : 0);
    }
}

// The garage sets the paint's registers in the palette modes and also in
// mode 1, where the other screens' set_paint_palette does nothing.
constexpr int16_t VIDEO_MODE_GARAGE_PAINT = 1;
void garage_paint_regs(uint8_t colour) {
    if (palette_display() || dg_rsw(VIDEO_MODE) == VIDEO_MODE_GARAGE_PAINT) paint_regs_write(colour);
}

}  // namespace

void garage_car_show(uint16_t car, int16_t anim) {
    const int16_t model = car_model(car);
    const uint8_t colour = dg_rb(uint16_t(car + CAR_COLOUR));
    // a model outside the table (a damaged save) notes no picture
    const bool known = model >= 0 && model < int16_t(MODEL_COUNT);
    dg_ww(DRAWN_PICTURE, known ? dg_rw(uint16_t(model_record(model) + MODEL_PICTURE)) : 0);
    dg_ww(DRAWN_COLOUR, colour);
    const uint16_t tyres = car_w(car, CAR_TYRES);
    dg_ww(DRAWN_TYRE_GRADE, tyres ? uint16_t(catalogue_grade(int16_t(dg_rw(uint16_t(tyres + PART_CATALOGUE_NO))))) : 0);
    dg_ww(DRIVER_PIC, 0);
    dg_ww(DRAWN_MODEL, uint16_t(model));
    dg_wb(DRAWN_FLAGS_HI, uint8_t(car_w(car, CAR_FLAGS) >> 8));
    note_engine_parts(car);
    garage_paint_regs(colour);
    car_draw(anim, model, car_flags(car), sticker_of(car), 1, GARAGE_BASELINE, 0, car_tyres(car));
}
void garage_car_leave(uint16_t car) {
    garage_car_drive_out(car_model(car), car_flags(car), sticker_of(car), car_tyres(car));
}
void garage_hotspots_here() {
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car) garage_hotspots_car(car_model(car), dg_rsw(VIEW_LEFT), dg_rsw(VIEW_TOP));
}
void garage_car_sold(uint16_t car) {
    garage_car_leave(car);
    garage_name_clear();
}
