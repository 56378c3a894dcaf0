// The course and the road state; see race_track.h.
#include "modules/race_track.h"

#include <initializer_list>

#include "host/mem.h"
#include "host/modules.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"  // the swap pages
#include "platform/ega.h"
#include "platform/lib.h"
#include "platform/timer.h"

namespace {

// Stands in as the drawing until another function is put in road_draw_frame, so road_race_init and
// road_step can call it without a null test.
void no_frame() {}

// Adds bits to the word and leaves the rest as they are. The write goes through course_put, so a
// segment outside the course is left untouched.
void course_or(uint16_t array, int seg, uint16_t bits) {
    course_put(array, seg, int16_t(uint16_t(course_word(array, seg)) | bits));
}
// Here bits is the mask of what stays, so a caller that wants to remove flags passes their
// complement.
void course_and(uint16_t array, int seg, uint16_t bits) {
    course_put(array, seg, int16_t(uint16_t(course_word(array, seg)) & bits));
}
// Keeps just the SC_KEEP bits on both sides. Callers that place a sign or banner here clear first
// and set their own scenery bits afterwards.
void clear_sides(int seg) {
    course_and(SCENERY_LEFT, seg, SC_KEEP);
    course_and(SCENERY_RIGHT, seg, SC_KEEP);
}
bool chance(int16_t n) { return rnd(n) == 0; }

// The banners route_sign hung over the racing part at start-up. A course's
// narrowings take the banners off their stretch; a rebuild hangs these
// back, so each course shows the banners its own builder leaves.
struct hung_banner {
    int seg;
    uint16_t bit;
};
constexpr int HUNG_BANNERS_MAX = 8;
hung_banner hung_banners[HUNG_BANNERS_MAX];
int hung_banner_count = 0;

// --- town road ------------------------------------------------------------------

// A block of buildings on one side ending at segment s, `len` segments long,
// its front on `front`; tall with the given chance.
void town_block(uint16_t side, int s, int len, int16_t tall_chance, int front) {
    // One draw decides for the whole block, so its segments are all tall or all low.
    bool tall = chance(tall_chance);
    // With s = 8 and len = 3 this marks segments 6, 7 and 8. The bits are added to whatever those
    // segments got on their own turn.
    for (int k = s - len + 1; k <= s; k++) course_or(side, k, uint16_t(SC_BLOCK | (tall ? SC_TALL : 0)));
    course_or(side, front, SC_FRONT);
}

void build_town() {
    // The whole town is reset before anything is placed, because the second loop also writes to
    // segments before and after s. Clearing inside that loop would wipe what an earlier turn had
    // put ahead.
    for (int s = 0; s < TOWN_END; s++) {
        for (uint16_t a : {SCENERY_LEFT, SCENERY_RIGHT, ROAD_HEADING, ROAD_HEIGHT}) course_put(a, s, 0);
        course_put(ROAD_FLAGS, s, (s + 1) % 4 == 0 ? RF_TOWN | RF_STRIPE : RF_TOWN);
    }
    for (int s = 0; s < TOWN_END; s++) {
        int m = s % 16;
        // At s = 14 the street takes segments 14 to 17, with RF_CROSS on 14 to 16 and corner
        // objects on the right at 13 and on the left at 17. The loop then goes on at 18, so a
        // block end must not be put on remainders 15, 0 or 1.
        if (m == 14) {
            // a cross street over s..s+3: nothing else on these segments
            for (int k = s; k <= s + 2; k++) course_or(ROAD_FLAGS, k, RF_CROSS);
            for (int k = s + 1; k <= s + 3; k++) {
                course_or(ROAD_FLAGS, k, RF_TOWN);
                course_put(ROAD_HEADING, k, 0);
                course_put(ROAD_HEIGHT, k, 0);
            }
            course_or(SCENERY_RIGHT, s - 1, SC_OBJ_B);
            course_or(SCENERY_LEFT, s + 3, SC_OBJ_B);
            s += 3;
            continue;
        }
        // Left blocks end at remainders 4, 8 and 12 and are at most three long, so they cover
        // 2..4, 6..8 and 10..12 at the widest and never overlap. A three-long block has its front
        // on the middle segment, a two-long one on its last.
        if (m == 4 || m == 8 || m == 12) {
            if (rnd(2) != 0)
                town_block(SCENERY_LEFT, s, 3, 3, s - 1);
            else
                town_block(SCENERY_LEFT, s, 2, 3, s);
        } else {
            course_or(SCENERY_LEFT, s, SC_OBJ_C);
        }
        // The right side ends its blocks at 4, 7 and 11, so the first two can touch (2..4 and
        // 5..7) but not overlap. Two draws in three give the short block.
        if (m == 4 || m == 7 || m == 11) {
            if (rnd(3) != 0)
                town_block(SCENERY_RIGHT, s, 2, 2, s);
            else
                town_block(SCENERY_RIGHT, s, 3, 4, s - 1);
        } else {
            course_or(SCENERY_RIGHT, s, SC_OBJ_C);
        }
        // The draw comes before the front test, so a random number is used up even when the object
        // is then left out.
        auto maybe = [s](uint16_t side, int16_t n, uint16_t bit) {
            if (chance(n) && !(course_word(side, s) & SC_FRONT)) course_or(side, s, bit);
        };
        maybe(SCENERY_LEFT, 6, SC_OBJ_A);
        maybe(SCENERY_RIGHT, 7, SC_OBJ_A);
        maybe(SCENERY_LEFT, 3, SC_OBJ_D);
        maybe(SCENERY_RIGHT, 4, SC_OBJ_D);
    }
}

// --- racing part ------------------------------------------------------------------

void racing_scenery() {
    // Each segment is cleared on its own turn and later turns only reach back, never ahead, so
    // objects put on s - 1 and s - 2 survive.
    for (int s = TOWN_END; s < COURSE_LEN; s++) {
        for (uint16_t a : {SCENERY_LEFT, SCENERY_RIGHT, ROAD_HEADING, ROAD_FLAGS, ROAD_HEIGHT})
            course_put(a, s, 0);
        uint16_t flags = 0;
        // The three patterns are offset against each other: from segment 400 the posts stand at
        // 400, the stripe is at 403 and the right object at 406.
        if ((s + 1) % 4 == 0) flags |= RF_STRIPE;
        if ((s + 2) % 8 == 0) flags |= RF_RIGHT_OBJECT;
        course_put(ROAD_FLAGS, s, int16_t(flags));
        if (s % 4 == 0) {
            course_put(SCENERY_LEFT, s, SC_POST);
            course_put(SCENERY_RIGHT, s, SC_POST);
        }
        // Object B replaces object A. As A is drawn before B on each turn and B only reaches back,
        // the two do not end up together on a side out here.
        auto object_b = [](uint16_t side, int k) {
            course_put(side, k, int16_t((uint16_t(course_word(side, k)) & ~SC_OBJ_A) | SC_OBJ_B));
        };
        if (chance(7)) course_or(SCENERY_LEFT, s, SC_OBJ_A);
        if (chance(9)) course_or(SCENERY_RIGHT, s, SC_OBJ_A);
        if (chance(35))
            for (int k = s - 2; k <= s; k++) object_b(SCENERY_LEFT, k);
        if (chance(25)) {
            object_b(SCENERY_RIGHT, s);
            object_b(SCENERY_RIGHT, s - 2);
        }
        if (chance(7)) course_or(SCENERY_LEFT, s, SC_OBJ_C);
        if (chance(9)) course_or(SCENERY_RIGHT, s, SC_OBJ_C);
        if (chance(21)) course_or(SCENERY_LEFT, s, SC_BLOCK);
        if (chance(25)) course_or(SCENERY_RIGHT, s, SC_BLOCK);
        // Out here SC_TALL is set only where there is no SC_BLOCK, while in the town it goes with
        // a block to make it tall.
        if (chance(23) && !(course_word(SCENERY_LEFT, s) & SC_BLOCK)) course_or(SCENERY_LEFT, s, SC_TALL);
        if (chance(30) && !(course_word(SCENERY_RIGHT, s) & SC_BLOCK)) course_or(SCENERY_RIGHT, s, SC_TALL);
        for (uint16_t side : {SCENERY_LEFT, SCENERY_RIGHT}) {
            if (chance(4)) {
                course_or(side, s, SC_OBJ_D);
                if (chance(2)) course_or(side, s, SC_OBJ_D2);
            }
        }
    }
}

void fixed_features() {
    // banners across the town road
    const int ranges[3][2] = {{10, 45}, {65, 55}, {115, 55}};
    for (const auto& r : ranges) {
        course_or(ROAD_FLAGS, r[0] + rnd(int16_t(r[1])), RF_BANNER_A);
        course_or(ROAD_FLAGS, r[0] + rnd(int16_t(r[1])), RF_BANNER_B);
    }
    // the three destinations: sign, solid object and the turn-off mark
    course_or(SCENERY_LEFT, 24, SC_SIGN);
    course_or(SCENERY_LEFT, 29, SC_SOLID);
    course_or(SCENERY_RIGHT, 44, SC_POST);
    course_or(SCENERY_LEFT, 82, SC_SIGN);
    course_or(SCENERY_LEFT, 87, SC_SOLID);
    course_or(SCENERY_LEFT, 108, SC_POST);
    course_or(SCENERY_LEFT, 130, SC_SIGN);
    course_or(SCENERY_LEFT, 135, SC_SOLID);
    course_or(SCENERY_LEFT, 156, SC_POST);
    // finish lines
    clear_sides(DRAG_FINISH - 1);
    course_or(ROAD_FLAGS, DRAG_FINISH - 1, RF_DRAG_BANNER | RF_FINISH);
    clear_sides(ROAD_FINISH - 1);
    course_or(ROAD_FLAGS, ROAD_FINISH - 1, RF_ROAD_BANNER | RF_FINISH);
    hung_banner_count = 0;
    route_sign(140, 220, RF_BANNER_B);
    route_sign(600, 390, RF_BANNER_B);
    route_sign(600, 390, RF_BANNER_A);
    // the bump on the drag strip, and the dip that mirrors it
    for (int k = 0; k < DRAG_BUMP_LEN; k++) {
        int16_t h = dg_rsw(uint16_t(DRAG_BUMP + 2 * k));
        course_put(ROAD_HEIGHT, 220 + k, h);
        course_put(ROAD_HEIGHT, 257 + k, int16_t(-h));
    }
    course_put(ROAD_HEIGHT, 236, dg_rsw(DRAG_BUMP_END));
    course_put(ROAD_HEIGHT, 273, int16_t(-dg_rsw(DRAG_BUMP_END)));
    course_or(ROAD_FLAGS, 385, RF_MARKER);
}

// --- the road-race course -----------------------------------------------------------

bool in_features(int seg) { return seg >= 0 && seg <= COURSE_FEATURE_LIMIT; }

// Feature writers: nothing past the feature limit.
void f_or(uint16_t array, int seg, uint16_t bits) {
    if (in_features(seg)) course_or(array, seg, bits);
}
void f_and(uint16_t array, int seg, uint16_t bits) {
    if (in_features(seg)) course_and(array, seg, bits);
}
void f_clear_sides(int seg) {
    if (in_features(seg)) clear_sides(seg);
}

void straight(int first, int last) {
    // A straight takes the heading the last bend left behind, not zero, so the road goes on in the
    // direction it had.
    int16_t h = dg_rsw(BUILD_HEADING);
    for (int s = first; s <= last && in_features(s); s++) course_put(ROAD_HEADING, s, h);
}

// A bend of n segments from `first`, the heading moving by the build step
// per segment in direction dir (+1 left, -1 right).
void bend(int first, int n, int dir) {
    // The heading is stored back on each segment, so the next piece joins on without a jump. With
    // the step of 3, forty segments to the left add 120. A bend cut at the feature limit leaves
    // the heading it had reached.
    int16_t step = dg_rsw(BUILD_STEP);
    for (int s = first; s < first + n && in_features(s); s++) {
        course_or(ROAD_FLAGS, s, RF_STRIPE);
        int16_t h = int16_t(dg_rsw(BUILD_HEADING) + dir * step);
        dg_ww(BUILD_HEADING, uint16_t(h));
        course_put(ROAD_HEADING, s, h);
    }
}

// ramp has this fixed length, so a left bend is never shorter, whatever n says.
constexpr int RAMP_LEN = 40;

// The first left bend of an operation starts with the ramp at the cursor;
// a longer bend goes on from where the ramp ends.
void left_bend(int first, int n) {
    // ramp takes its start from BUILD_CURSOR, so this must be set first. track_build_course sets
    // the cursor again after each operation. A bend of 48 is the ramp and 8 more segments with the
    // same step.
    dg_ww(BUILD_CURSOR, uint16_t(first));
    ramp();
    if (n > RAMP_LEN) bend(first + RAMP_LEN, n - RAMP_LEN, 1);
}

void profile(int first, uint16_t table, int len, int sign) {
    // A sign of -1 turns a hill table into a dip. Segments outside the table keep the zero height
    // set at the start of the build.
    for (int k = 0; k < len && in_features(first + k); k++)
        course_put(ROAD_HEIGHT, first + k, int16_t(sign * dg_rsw(uint16_t(table + 2 * k))));
}

// A narrow stretch on one side: sign, solid object, narrowing, and no stripe
// or banner on it.
void narrowing(uint16_t side, int c, int off, uint16_t narrow) {
    // With c = 400 and off = 3 the sign is at 403, the solid object at 408 and the narrow road
    // from 409 to 418. Banners are also taken off 419, because road_edge_collision looks for them
    // one segment ahead of the car.
    f_or(side, c + off, SC_SIGN);
    f_or(side, c + off + 5, SC_SOLID);
    for (int s = c + off + 6; s <= c + off + 15; s++) f_or(ROAD_FLAGS, s, narrow);
    f_and(ROAD_FLAGS, c + off + 4, uint16_t(~(RF_STRIPE | RF_BANNERS)));
    for (int s = c + off + 6; s <= c + off + 16; s++) f_and(ROAD_FLAGS, s, uint16_t(~(RF_STRIPE | RF_BANNERS)));
}

// The 90-segment straight of an S-bend and its two warning signs; the
// bends are laid over it.
void s_bend_signs(int c, uint16_t sign) {
    // The straight has to come first, since it would overwrite the headings of the bends. After
    // them it remains only on the first seven segments.
    straight(c, c + 89);
    f_clear_sides(c + 1);
    f_or(SCENERY_RIGHT, c + 1, sign);
    f_or(SCENERY_RIGHT, c + 7, sign);
}

// One operation of a course script at cursor c; returns its length, 0 for
// codes that do nothing.
int course_op(int16_t code, int c) {
    // The returned length must reach the end of what was laid, or the next operation overwrites
    // it. In case 1 the straight fills c to c + 49, then the bend takes c + 11 to c + 50, which
    // makes 51.
    switch (code) {
    case 1:
        straight(c, c + 49);
        f_or(ROAD_FLAGS, c, RF_SIGN_LEFT_BEND);
        f_or(ROAD_FLAGS, c + 5, RF_SIGN_LEFT_BEND);
        f_clear_sides(c + 5);
        left_bend(c + 11, 40);
        return 51;
    case 2:
        straight(c, c + 49);
        f_clear_sides(c);
        f_or(ROAD_FLAGS, c, RF_SIGN_RIGHT_BEND);
        f_or(ROAD_FLAGS, c + 3, RF_SIGN_RIGHT_BEND);
        bend(c + 6, 45, -1);
        return 51;
    case 3: straight(c, c + 49); profile(c + 20, HILL_SHORT, HILL_SHORT_LEN, 1); return 50;
    case 4: straight(c, c + 49); profile(c + 10, HILL_SHORT, HILL_SHORT_LEN, -1); return 50;
    case 5: straight(c, c + 49); profile(c + 6, HILL_LONG, HILL_LONG_LEN, 1); return 50;
    case 6: straight(c, c + 49); profile(c + 8, HILL_LONG, HILL_LONG_LEN, -1); return 50;
    case 7:
        straight(c, c + 22);
        narrowing(SCENERY_RIGHT, c, 3, RF_NARROW_RIGHT);
        return 23;
    case 8:
        straight(c, c + 22);
        narrowing(SCENERY_LEFT, c, 4, RF_NARROW_LEFT);
        return 23;
    case 9:
        straight(c, c + 29);
        f_or(ROAD_FLAGS, c, RF_SIGN_NARROW);
        f_or(ROAD_FLAGS, c + 4, RF_SIGN_NARROW);
        f_clear_sides(c + 4);
        for (int s = c + 10; s <= c + 29; s++) {
            f_and(ROAD_FLAGS, s, uint16_t(~(RF_STRIPE | RF_BANNERS)));
            f_or(ROAD_FLAGS, s, RF_NARROW_BOTH);
        }
        // This segment already belongs to the next operation. A banner there would count as an
        // obstacle for a car on the shoulder at c + 29.
        f_and(ROAD_FLAGS, c + 30, uint16_t(~RF_BANNERS));
        return 30;
    case 10:
        s_bend_signs(c, SC_SBEND_SIGN_1);
        // The forty left segments add 120 and the 43 right ones take off 129, so the road leaves
        // the S-bend with a heading 9 lower than before.
        left_bend(c + 7, 40);
        bend(c + 47, 43, -1);
        return 90;
    case 11:
        s_bend_signs(c, SC_SBEND_SIGN_2);
        // Here 35 right segments take off 105 and 48 left ones add 144, a net change of +39.
        bend(c + 7, 35, -1);
        left_bend(c + 42, 48);
        return 90;
    default:
        return 0;
    }
}

// --- road state helpers --------------------------------------------------------------

// The words at the player's entry of a course array and its neighbours,
// through the course pointer as the drive keeps it.
int16_t at_ptr(uint16_t ptr, int delta) { return int16_t(far_rw(far_add(dg_rfar(ptr), 2 * delta))); }

// One narrowing applies at a time, RF_NARROW_BOTH before the single sides. A side that is not
// narrowed gets the full edge, so both variables are written on each call.
void edges_of(uint16_t flags, uint16_t left_var, uint16_t right_var) {
    int16_t l = ROAD_EDGE_LEFT, r = ROAD_EDGE_RIGHT;
    if (flags & RF_NARROW_BOTH) {
        l = NARROW_EDGE_LEFT;
        r = NARROW_EDGE_RIGHT;
    } else if (flags & RF_NARROW_LEFT) {
        l = NARROW_EDGE_LEFT;
    } else if (flags & RF_NARROW_RIGHT) {
        r = NARROW_EDGE_RIGHT;
    }
    dg_ww(left_var, uint16_t(l));
    dg_ww(right_var, uint16_t(r));
}

// With two display pages the first frame, like every later one, is drawn
// on the page the screen does not show.
void select_display_page() {
    if (dg_rsw(VIDEO_MODE) != -2) return;
    const uint32_t race = dg_rfar(RACE_PAGE);
    if (far_seg(race) != DGROUP_SEG) return;
    const uint32_t data = far_rdw(far_add(race, BM_DATA));
    const uint16_t seg = uint16_t(far_seg(data) + (far_off(data) >> 4));
    if (seg != SWAP_SEG_A && seg != SWAP_SEG_B) return;
    if (ega_get_start() != uint16_t((seg - 0xA000) * 16)) return;
    far_wdw(far_add(race, BM_DATA), far_ptr(seg == SWAP_SEG_A ? SWAP_SEG_B : SWAP_SEG_A, 0));
}

bool program_drives() { return dg_rsw(DEMO_RUNNING) != 0 || dg_rsw(AUTO_DRIVE) != 0; }
bool in_race() { return dg_rb(RACING) != 0; }
int16_t rc(uint16_t field) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + field)); }

}  // namespace

void (*road_draw_frame)() = no_frame;

// There is no range check on reading, unlike course_put, so the caller has to keep seg within the
// course.
int16_t course_word(uint16_t array, int seg) { return mem_rsw(COURSE_SEG, uint16_t(array + 2 * seg)); }

void course_put(uint16_t array, int seg, int16_t v) {
    // Builders that run over an end of the course rely on this to leave the memory around the
    // arrays alone.
    if (seg < 0 || seg >= COURSE_LEN) return;
    mem_ww(COURSE_SEG, uint16_t(array + 2 * seg), uint16_t(v));
}

void route_sign(int16_t range, int16_t first, uint16_t bit) {
    int e = first + rnd(range);
    // DIFFERS: the roadside object on the right (bit 0x02) is a road flag;
    // no builder sets that bit in the scenery, so testing the scenery never
    // moved a banner off the object's segment.
    if (course_word(ROAD_FLAGS, e) & RF_RIGHT_OBJECT) e -= 1;
    clear_sides(e);
    course_or(ROAD_FLAGS, e, bit);
    if (hung_banner_count < HUNG_BANNERS_MAX) hung_banners[hung_banner_count++] = {e, bit};
}

void ramp() { bend(dg_rsw(BUILD_CURSOR), RAMP_LEN, 1); }

void track_build_all() {
    if (dg_rsw(VIDEO_MODE) == -2) {
        dg_wfar(RACE_PAGE, far_ptr(DGROUP_SEG, 0x5DAC));
        dg_wfar(RACE_BACK_PAGE, far_ptr(DGROUP_SEG, 0x5DDC));
        dg_wfar(DASH_PAGE, far_ptr(0x3FA3, 0x0000));
    } else {
        dg_wfar(RACE_PAGE, dg_rfar(DRAW_PAGE));
        dg_wfar(DASH_PAGE, dg_rfar(VIEW_PAGE));
        dg_wfar(RACE_BACK_PAGE, far_ptr(0x3E3E, 0x0060));
    }
    // The order matters: racing_scenery wipes everything from TOWN_END on, fixed_features adds to
    // what both have laid, and the course build then rewrites headings, heights and some flags
    // from DRAG_FINISH on.
    build_town();
    racing_scenery();
    fixed_features();
    track_build_course(COURSE_NEW_VARIANT);
}

void track_build_course(int16_t variant) {
    dg_ww(BUILD_HEADING, 0);
    dg_ww(BUILD_CURSOR, 390);
    dg_ww(BUILD_STEP, 3);
    for (int s = DRAG_FINISH; s < COURSE_LEN; s++) {
        course_put(ROAD_HEADING, s, 0);
        course_put(ROAD_HEIGHT, s, 0);
        // DIFFERS: the right side loses the S-bend signs (0x2000, 0x4000)
        // as well: with 0xE7FF an earlier course's signs stayed before a
        // straight.
        course_and(SCENERY_LEFT, s, 0x87FF);
        course_and(SCENERY_RIGHT, s, 0x87FF);
        uint16_t f = uint16_t(course_word(ROAD_FLAGS, s)) & 0xF117;
        if ((s + 1) % 4 == 0) f |= RF_STRIPE;
        course_put(ROAD_FLAGS, s, int16_t(f));
    }
    // DIFFERS: the banners an earlier course's narrowing took down are hung
    // again, the road finish's among them; the written rebuild lost them
    // for good.
    course_or(ROAD_FLAGS, ROAD_FINISH - 1, RF_ROAD_BANNER);
    for (int i = 0; i < hung_banner_count; i++)
        if (hung_banners[i].seg >= DRAG_FINISH) course_or(ROAD_FLAGS, hung_banners[i].seg, hung_banners[i].bit);
    if (variant == COURSE_NEW_VARIANT) dg_ww(COURSE_VARIANT, uint16_t(rnd(COURSE_VARIANTS)));
    // DIFFERS: the variant comes from a saved game and the script length
    // from the image; both are kept to the ten scripts of twelve words
    // instead of reading operation codes from beyond them.
    int16_t v = dg_rsw(COURSE_VARIANT);
    if (v < 0 || v >= COURSE_VARIANTS) {
        v = 0;
        dg_ww(COURSE_VARIANT, 0);
    }
    int16_t n = dg_rsw(COURSE_SCRIPT_LEN);
    if (n > COURSE_SCRIPT_WORDS) n = COURSE_SCRIPT_WORDS;
    int c = 390;
    for (int k = 0; k < n; k++) {
        int16_t code = dg_rsw(uint16_t(COURSE_SCRIPTS + 2 * (COURSE_SCRIPT_WORDS * v + k)));
        c += course_op(code, c);
        dg_ww(BUILD_CURSOR, uint16_t(c));
    }
    // The rest is straight and level; an operation cut short at the feature
    // limit leaves the rest from there.
    int16_t h = dg_rsw(BUILD_HEADING);
    for (int s = c < COURSE_FEATURE_LIMIT + 1 ? c : COURSE_FEATURE_LIMIT + 1; s < COURSE_LEN; s++)
        course_put(ROAD_HEADING, s, h);
}

// The five pointers must always move together and after each change of TRACK_POS, since at_ptr
// reads the road under the car through them.
void road_set_seg_ptrs(int16_t seg) {
    const uint16_t ptrs[5] = {PTR_SCENERY_LEFT, PTR_SCENERY_RIGHT, PTR_HEADING, PTR_FLAGS, PTR_HEIGHT};
    const uint16_t arrays[5] = {SCENERY_LEFT, SCENERY_RIGHT, ROAD_HEADING, ROAD_FLAGS, ROAD_HEIGHT};
    for (int i = 0; i < 5; i++) dg_wfar(ptrs[i], far_ptr(COURSE_SEG, uint16_t(arrays[i] + 2 * seg)));
}

void road_advance_segment() {
    int16_t frac = dg_rsw(TRACK_FRAC);
    // TRACK_FRAC counts eighths of a segment. At position 100 with 19 eighths the car moves to 102
    // and keeps 3.
    int16_t pos = int16_t(dg_rsw(TRACK_POS) + frac / 8);
    dg_ww(TRACK_POS, uint16_t(pos));
    dg_ww(TRACK_FRAC, uint16_t(frac & 7));
    road_set_seg_ptrs(pos);
    edges_of(uint16_t(at_ptr(PTR_FLAGS, 0)), ROAD_LEFT, ROAD_RIGHT);
    // The same edges four segments further on.
    edges_of(uint16_t(at_ptr(PTR_FLAGS, 4)), AHEAD_LEFT, AHEAD_RIGHT);
    dg_ww(CUR_HEIGHT, uint16_t(at_ptr(PTR_HEIGHT, 0)));

    bool past_finish = in_race() && pos >= dg_rsw(FINISH_POS);
    if (program_drives() || past_finish) {
        // The car is steered to the lane away from the opponent, by at most 100 per call: from
        // 2300 towards 2560 it goes 2400, 2500, then 2560.
        int16_t lane = dg_rsw(OPP_X) > 2400 ? 2080 : 2560;
        int16_t x = dg_rsw(PLAYER_X);
        if (x < lane - 100)
            x = int16_t(x + 100);
        else if (x > lane + 100)
            x = int16_t(x - 100);
        else
            x = lane;
        dg_ww(PLAYER_X, uint16_t(x));
        int16_t road = at_ptr(PTR_HEADING, 0), car = dg_rsw(CAR_HEADING);
        if (road != car) {
            // The wheel shows twice the heading difference, held to 24 either way: 5 gives 10, 40
            // gives 24. It must be worked out before the car takes over the road's heading below,
            // which makes the difference zero.
            int steer = 2 * (car - road);
            if (steer > 22) steer = 24;
            if (steer < -22) steer = -24;
            dg_ww(PLAYER_RACE_CAR + RC_STEER, uint16_t(steer));
        }
        dg_ww(CAR_HEADING, uint16_t(road));
    }
}

int16_t road_edge_collision() {
    dg_ww(OFF_ROAD, 0);
    int x = dg_rsw(PLAYER_X);
    int left = dg_rsw(ROAD_LEFT), right = dg_rsw(ROAD_RIGHT);
    // Returns 1 for a crash and 0 otherwise. Past the shoulder is a crash whatever stands there,
    // and with both sides inside the edges there is nothing more to test. What is left is a car
    // partly on the shoulder.
    if (x - CAR_LEFT <= left - SHOULDER || x + CAR_RIGHT >= right + SHOULDER) return 1;
    if (x - CAR_LEFT >= left && x + CAR_RIGHT <= right) return 0;
    uint16_t next = uint16_t(at_ptr(PTR_FLAGS, 1));
    if (x + CAR_RIGHT > right) {
        // Solid objects count on the car's segment and the one behind it, banners and right
        // objects on the one ahead. OFF_ROAD stays 0 on a crash and becomes 1 only when the
        // shoulder is clear.
        if ((at_ptr(PTR_SCENERY_RIGHT, 0) | at_ptr(PTR_SCENERY_RIGHT, -1)) & SC_SOLID) return 1;
        if (next & (RF_RIGHT_OBJECT | RF_BANNERS)) return 1;
    } else {
        if ((at_ptr(PTR_SCENERY_LEFT, 0) | at_ptr(PTR_SCENERY_LEFT, -1)) & SC_SOLID) return 1;
        if (next & RF_BANNERS) return 1;
    }
    dg_ww(OFF_ROAD, 1);
    return 0;
}

void road_race_init() {
    dg_ww(TURN_LEFT_LATCH, 0);
    dg_ww(TURN_RIGHT_LATCH, 0);
    if (in_race()) {
        dg_ww(TRACK_POS, uint16_t(START_LINE));
    } else {
        switch (dg_rsw(LOCATION)) {
        case 1: dg_ww(TRACK_POS, 10); break;
        case 2: dg_ww(TRACK_POS, 65); break;
        case 3: dg_ww(TRACK_POS, 115); break;
        default: break;
        }
    }
    road_set_seg_ptrs(dg_rsw(TRACK_POS));
    dg_ww(ROAD_LEFT, uint16_t(ROAD_EDGE_LEFT));
    dg_ww(ROAD_RIGHT, uint16_t(ROAD_EDGE_RIGHT));
    dg_ww(CUR_HEIGHT, 0);
    dg_ww(CAR_HEADING, 0);
    dg_ww(TRACK_FRAC, 0);
    dg_ww(TRACK_STEP, 0);
    dg_ww(PLAYER_X, uint16_t(START_X));
    dg_ww(CAM_HEIGHT, uint16_t(EYE_HEIGHT));
    dg_ww(OPP_LANE_SIDE, 1);
    dg_ww(OPP_PASSING, 0);
    dg_ww(OPP_BUMP_FLAG, 1);
    dg_ww(OPP_LAST_POSE, 0);
    dg_ww(OPP_START_FLAG, chance(2) ? 1 : 0);
    select_display_page();
    road_draw_frame();
}

int16_t road_step() {
    bool moving = rc(RC_SPEED) > 0;
    int16_t target = rc(RC_STEER_TARGET);
    if (target != 0 && moving) {
        int16_t car = dg_rsw(CAR_HEADING), road = at_ptr(PTR_HEADING, 0);
        int d = car - target - road;
        if (d < 0) d = -d;
        if (d < 200) dg_ww(CAR_HEADING, uint16_t(car - ((target >> 1) + 1)));
    }
    bool race = in_race();
    if (!race) dg_ww(TRACK_STEP, 4);
    int16_t lights = dg_rsw(START_LIGHT_OFS);
    if (lights > 0 && (!race || dg_rsw(TRACK_STEP) > 0)) dg_ww(START_LIGHT_OFS, uint16_t(lights - 4));

    road_draw_frame();

    if (!program_drives()) {
        int16_t x = dg_rsw(PLAYER_X);
        // the frame's wait ran the physics: the car may have started or stopped
        moving = rc(RC_SPEED) > 0;
        if (dg_rb(TIRE_BLOWN)) {
            x = int16_t(x + 25);
        } else if (moving) {
            int16_t turn = int16_t(dg_rsw(CAR_HEADING) - at_ptr(PTR_HEADING, 0));
            int16_t grip = int16_t(rc(RC_GRIP) + dg_rsw(TRACK_STEP));
            x = int16_t(x - (int16_t(turn * grip) >> 2));
        }
        dg_ww(PLAYER_X, uint16_t(x));
    }

    if (race) return 0;
    int16_t frac = int16_t(dg_rsw(TRACK_FRAC) + dg_rsw(TRACK_STEP));
    dg_ww(TRACK_FRAC, uint16_t(frac));
    if (frac > 7) road_advance_segment();
    int16_t pos = dg_rsw(TRACK_POS);
    if (dg_rsw(TURN_LEFT_LATCH) || (course_word(SCENERY_LEFT, pos + 7) & SC_POST)) {
        dg_ww(CAR_HEADING, uint16_t(dg_rsw(CAR_HEADING) + 3));
        dg_ww(TURN_LEFT_LATCH, 1);
    }
    if ((course_word(SCENERY_RIGHT, pos + 6) & SC_POST) || dg_rsw(TURN_RIGHT_LATCH)) {
        dg_ww(CAR_HEADING, uint16_t(dg_rsw(CAR_HEADING) - 3));
        dg_ww(TURN_RIGHT_LATCH, 1);
        return 1;
    }
    return 0;
}
