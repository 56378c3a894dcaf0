// The animation engine: slots, step programs and their bursts; see ui_anim.h.
#include "modules/ui_anim.h"

#include "host/mem.h"
#include "host/modules.h"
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
#include "platform/timer.h"

namespace {

bool anim_known(int16_t a) { return a >= 0 && a < ANIM_COUNT; }
bool step_known(int n) { return n >= 0 && n < ANIM_STEP_COUNT; }

// The header step of an animation, or -1 when the directory points outside
// the step table (a damaged image): such an animation never starts.
int anim_header(int16_t a) {
    if (!anim_known(a)) return -1;
    int h = dg_rsw(uint16_t(ANIM_INDEX + 2 * a));
    return step_known(h) ? h : -1;
}

// The slot running the animation, -1 when none.
int anim_slot_of(int16_t a) {
    int h = anim_header(a);
    if (h < 0) return -1;
    int s = dg_rsw(uint16_t(anim_step(h) + STEP_ARG1));
    // DIFFERS: a header's slot of 5 or more (from the image; the engine
    // writes only 0 to 4 and -1) counts as idle, as -1 does; the DOS program
    // took any slot that was not negative as running and used it.
    return s >= 0 && s < ANIM_SLOT_COUNT ? s : -1;
}

blit_rect slot_rect(uint16_t slot) { return blit_rect_at(far_ptr(DGROUP_SEG, uint16_t(slot + SLOT_RECT))); }

void rect_word(uint16_t slot, int i, int16_t v) { dg_ww(uint16_t(slot + SLOT_RECT + 2 * i), uint16_t(v)); }

// The step's position mode: 1 the source corner, 2 the destination
// corner, 3 both, from the step's two arguments.
void anim_set_params(uint16_t slot, uint16_t step) {
    uint8_t mode = dg_rb(uint16_t(step + STEP_POS_MODE));
    int16_t x = dg_rsw(uint16_t(step + STEP_ARG1)), y = dg_rsw(uint16_t(step + STEP_ARG2));
    if (mode == POS_SOURCE || mode == POS_BOTH) {
        rect_word(slot, 2, x);
        rect_word(slot, 3, y);
    }
    if (mode == POS_DEST || mode == POS_BOTH) {
        rect_word(slot, 4, x);
        rect_word(slot, 5, y);
    }
}

// The rectangle's destination area from the draw page to the page shown.
void copy_dest_to_view(uint16_t slot) {
    if (!dg_rw(DOUBLE_BUFFERED)) return;
    blit_rect r = slot_rect(slot);
    page_copy_rect(draw_page(), view_page(), r.dx, r.dy, int16_t(r.dx + r.w - 1), int16_t(r.dy + r.h - 1));
}

// The pump display's line segments: two pixels at (x, 111).
void pump_mark(int16_t x, uint8_t colour) { screen_fill_rect(x, 111, 2, 1, colour); }

// Opcode 5 of the pump display; true when the program goes on.
bool pump_step(int16_t arg) {
    if (arg != 0) {
        dg_ww(PUMP_COUNT, uint16_t(arg));
        loop_tick(1);
        return true;
    }
    int16_t count = dg_rsw(PUMP_COUNT);
    if (count == 0) {
        dg_ww(PUMP_COUNT, 0xFFFF);
        loop_tick(0);
        return false;
    }
    int16_t now = int16_t(count - 1);
    dg_ww(PUMP_COUNT, uint16_t(now));
    pump_mark(51, (now & 1) ? 4 : 0);
    if ((now & 3) == 0) pump_mark(48, uint8_t(now & 4));
    return true;
}

// Opcode 13: the part of the view behind the destination area, laid behind
// every frame cell of the slot's picture, so the frames carry the scene
// they will be drawn over.
void anim_capture(uint16_t slot) {
    blit_rect r = slot_rect(slot);
    uint32_t pic = dg_rfar(uint16_t(slot + SLOT_PICTURE));
    rect4 vis;
    // DIFFERS: an empty cell (width or height 0 or less) would tile the
    // picture without end; nothing is captured.
    if (!pic || r.w <= 0 || r.h <= 0 || !rect_clip_to_view(r.dx, r.dy, r.w, r.h, &vis)) return;
    const int16_t pw = int16_t(far_rw(far_add(pic, BM_WIDTH))), ph = int16_t(far_rw(far_add(pic, BM_HEIGHT)));
    // the clipped right edge is rounded up to a whole byte: it ends the part
    blit_rect part{int16_t(vis.x1 - vis.x0), int16_t(vis.y1 - vis.y0 + 1), int16_t(vis.x0 - dg_rsw(VIEW_LEFT)),
                   int16_t(vis.y0 - dg_rsw(VIEW_TOP)), 0, 0};
    uint32_t piece = bitmap_extract(dg_rfar(VIEW_BITMAP), &part, 2);
    if (!piece) return;
    for (int cy = 0; cy < ph; cy += r.h)
        for (int cx = 0; cx < pw; cx += r.w)
            bitmap_composite_behind(piece, pic, int16_t(cx + vis.x0 - r.dx), int16_t(cy + vis.y0 - r.dy));
    arena_pop(1);
}

}  // namespace

int16_t anim_active(int16_t a) { return anim_slot_of(a) >= 0 ? 1 : 0; }

int16_t anim_start(int16_t a) {
    // Until garage_register_hooks takes the slot over at start-up, the
    // first animation puts its hook in place itself.
    anim_register_hook();
    int h = anim_header(a);
    // DIFFERS: an animation the directory cannot hold, or whose header lies
    // outside the step table, is refused like a start with no free slot.
    if (h < 0) return ANIM_SLOT_COUNT;
    int s = 0;
    while (s < ANIM_SLOT_COUNT && dg_rsw(anim_slot(s)) != -1) s++;
    if (s == ANIM_SLOT_COUNT) return ANIM_SLOT_COUNT;
    const uint16_t slot = anim_slot(s);
    dg_ww(uint16_t(anim_step(h) + STEP_ARG1), uint16_t(s));
    dg_ww(uint16_t(slot + SLOT_ANIM), uint16_t(a));
    dg_ww(uint16_t(slot + SLOT_NEXT), uint16_t(h + 1));
    dg_ww(uint16_t(slot + SLOT_PENDING), 0);
    anim_run(int16_t(s));
    return int16_t(s);
}

void anim_stop(int16_t a) {
    int s = anim_slot_of(a);
    if (s < 0) return;
    const uint16_t slot = anim_slot(s);
    dg_wdw(uint16_t(slot + SLOT_PICTURE), 0);
    dg_wdw(uint16_t(slot + SLOT_PICTURE2), 0);
    dg_ww(uint16_t(anim_step(anim_header(a)) + STEP_ARG1), 0xFFFF);
    dg_ww(uint16_t(slot + SLOT_ANIM), 0xFFFF);
    if (dg_rsw(uint16_t(slot + SLOT_PENDING)) != 0) tq_cancel_call(a);
}

void anim_tick(int16_t a) {
    int s = anim_slot_of(a);
    if (s < 0) return;
    const uint16_t slot = anim_slot(s);
    dg_ww(uint16_t(slot + SLOT_PENDING), uint16_t(dg_rsw(uint16_t(slot + SLOT_PENDING)) - 1));
    anim_run(int16_t(s));
}

void anim_run(int16_t s) {
    if (s < 0 || s >= ANIM_SLOT_COUNT) return;
    const uint16_t slot = anim_slot(s);
    const int16_t a = dg_rsw(uint16_t(slot + SLOT_ANIM));
    if (anim_slot_of(a) != s) return;
    cursor_ctl(CURSOR_HIDE);
    bool hidden = true;
    // DIFFERS: the pointer comes back at most once per burst; a stop after
    // a show step showed it a second time and left it a level too high.
    auto finish = [&](bool stop) {
        if (stop) anim_stop(a);
        if (hidden) cursor_ctl(CURSOR_SHOW);
    };
    dg_ww(ANIM_SLOT_PTR, slot);
    dg_ww(ANIM_RECT_PTR, uint16_t(slot + SLOT_RECT));
    int n = dg_rsw(uint16_t(slot + SLOT_NEXT));
    // The step count starts at the next step's index and grows by one per
    // step whatever the jumps do; a wait with no resume step resumes after
    // it, which is the step after the wait only when no jump came first.
    int16_t count = int16_t(n);
    for (int done = 0;; done++) {
        // DIFFERS: a program that leaves the step table, or runs a whole
        // burst's worth of steps without reaching a wait (a loop), is
        // stopped; the DOS program ran on through whatever followed.
        if (!step_known(n) || done >= ANIM_BURST_LIMIT) return finish(true);
        const uint16_t step = anim_step(n);
        dg_ww(ANIM_STEP_PTR, step);
        const int16_t arg1 = dg_rsw(uint16_t(step + STEP_ARG1)), arg2 = dg_rsw(uint16_t(step + STEP_ARG2));
        int next = n + 1;
        switch (dg_rb(uint16_t(step + STEP_OP))) {
        case OP_BLIT:
        case OP_BLIT_MASKED: {
            anim_set_params(slot, step);
            uint32_t pic = dg_rfar(uint16_t(slot + SLOT_PICTURE));
            blit_rect r = slot_rect(slot);
            if (pic && dg_rb(uint16_t(step + STEP_OP)) == OP_BLIT) drv_blit(pic, draw_page(), &r, 1);
            else if (pic) drv_blit_masked(pic, draw_page(), &r, 0);
            break;
        }
        case OP_END:
            if (a == ANIM_PUMP) {
                if (!pump_step(arg1)) return finish(true);
            } else if (a != 0) {
                return finish(true);
            }
            break;
        case OP_STOP: return finish(true);
        case OP_JUMP: next = arg1; break;
        case OP_PICTURE: dg_wdw(uint16_t(slot + SLOT_PICTURE), pic_get(arg1, 2)); break;
        case OP_PLACE: anim_set_params(slot, step); break;
        case OP_SIZE:
            rect_word(slot, 0, arg1);
            rect_word(slot, 1, arg2);
            break;
        case OP_WAIT:
            dg_ww(uint16_t(slot + SLOT_NEXT), uint16_t(arg2 != 0 ? arg2 : int16_t(count + 1)));
            // DIFFERS: only a call the queue took is counted; a full queue
            // (its size is the image's) leaves the animation at this step
            // with nothing pending, which sfx_play_wait sees.
            if (tq_schedule_call(a, arg1))
                dg_ww(uint16_t(slot + SLOT_PENDING), uint16_t(dg_rsw(uint16_t(slot + SLOT_PENDING)) + 1));
            if (hidden) cursor_ctl(CURSOR_SHOW);
            if (dg_rb(uint16_t(step + STEP_POS_MODE)) == POS_COPY_ON_WAIT) copy_dest_to_view(slot);
            return;
        case OP_SHOW:
            if (hidden) cursor_ctl(CURSOR_SHOW);
            hidden = false;
            copy_dest_to_view(slot);
            break;
        case OP_CAPTURE: anim_capture(slot); break;
        default: break;
        }
        n = next;
        count = int16_t(count + 1);
        // the DOS program's own bound: a count run past 32767 ends the
        // burst. DIFFERS: the pointer this burst hid is shown again; the
        // DOS program returned with it hidden.
        if (count < 0) return finish(false);
    }
}

void sfx_play_wait(int16_t a) {
    if (anim_start(a) >= ANIM_SLOT_COUNT) return;
    while (anim_active(a)) {
        // DIFFERS: an animation at a wait step whose call could not be
        // queued would never go on: it is stopped, and the wait ends, where
        // the DOS program waited for it for ever.
        const int16_t s = anim_slot_of(a);
        if (s >= 0 && dg_rsw(uint16_t(anim_slot(s) + SLOT_PENDING)) <= 0) {
            anim_stop(a);
            return;
        }
        ui_wait(10);
    }
}

void anim_register_hook() { modules.anim_step = anim_tick; }
