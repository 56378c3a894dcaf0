// The dialog engine, messages, list boxes and text entry on test dialogs
// written into the demo image: drawing and restoring, hotspot codes from
// clicks and keys, the scrolling list, the line entry, and damaged records
// that must end safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/garage_shop.h"
#include "modules/ui_list.h"
#include "modules/flow_end.h"
#include "modules/garage_main.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"

namespace {

constexpr uint16_t VIEW = PAGE_OFFSET[0];

// Test dialogs and where their data goes: records from 300 on, texts from
// the text pool's offset 0x600, messages and list texts from message
// offset 0x0A00, arrays and key lists after them.
constexpr int16_t DLG_BUTTONS = 41, DLG_LIST = 40, DLG_FIELD = 39, DLG_NO_HOTSPOTS = 38;
constexpr uint16_t TEXTS = 0x600, MSGS = 0x0A00;
constexpr uint16_t LABELS = 0x4000, PERCENTS = 0x4040, KEY_LISTS = 0x4080, BUFFER = 0x40C0;

// Key classes that give menu codes: class c gives int8(c) + 50.
constexpr uint8_t code_class(int16_t code) { return uint8_t(code - 50); }

uint16_t text_at = TEXTS;
uint16_t text(const char* s) {
    const uint16_t off = text_at;
    mem_write(DGROUP_SEG, uint16_t(UI_TEXT_POOL + off), s, strlen(s) + 1);
    text_at = uint16_t(text_at + strlen(s) + 1);
    return off;
}

void rec(uint16_t i, int16_t kind, int16_t scheme, uint16_t txt, int16_t code, int16_t x0, int16_t y0, int16_t x1,
         int16_t y1, uint16_t next) {
    const uint16_t r = ui_record(i);
    const int16_t v[9] = {kind, scheme, int16_t(txt), code, x0, y0, x1, y1, int16_t(next)};
    for (uint16_t k = 0; k < 9; k++) dg_ww(uint16_t(r + 2 * k), uint16_t(v[k]));
}

void root(int16_t d, uint16_t index) { dg_ww(uint16_t(UI_ROOTS + 2 * d), index); }

void scheme(int16_t s, uint8_t fg, uint8_t bg, uint8_t fill, uint8_t line, uint8_t style) {
    const uint8_t b[5] = {fg, bg, fill, line, style};
    mem_write(DGROUP_SEG, ui_scheme_at(s), b, 5);
}

// Key make codes remapped to classes while dialog d is on top.
uint16_t key_list_at = KEY_LISTS;
void keys(int16_t d, std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
    dg_ww(uint16_t(REMAP_LISTS + 2 * d), key_list_at);
    for (auto [make, cls] : pairs) {
        dg_wb(key_list_at++, make);
        dg_wb(key_list_at++, cls);
    }
    dg_wb(key_list_at++, 0);
}

// Message m: its style and lines.
void message(uint16_t m, int8_t style, std::initializer_list<const char*> lines) {
    dg_wb(uint16_t(MSG_POOL + m), uint8_t(style));
    uint16_t at = uint16_t(MSG_POOL + 1 + m);
    for (const char* l : lines) {
        mem_write(DGROUP_SEG, at, l, strlen(l) + 1);
        at = uint16_t(at + strlen(l) + 1);
    }
}

void style(int16_t k, int16_t pic, int16_t lines, int16_t x, int16_t y, int16_t w, int16_t h, int16_t tx, int16_t ty) {
    const int16_t v[8] = {pic, lines, x, y, w, h, tx, ty};
    for (uint16_t i = 0; i < 8; i++) dg_ww(uint16_t(MSG_STYLES + MSG_STYLE_BYTES * k + 2 * i), uint16_t(v[i]));
}

// The buttons dialog: OK (code 5) and an invisible hotspot (6) on a box
// titled "Test", a group holding a button (7) and a small one above it (8)
// that reaches out of the group's box.
void buttons_dialog() {
    rec(300, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 305);
    rec(301, UK_BUTTON, 3, text("OK"), 5, 40, 60, 100, 80, 304);
    rec(302, UK_HOTSPOT, 0, text("Hidden"), 6, 110, 60, 150, 80, 0);
    rec(303, UK_GROUP, 2, 0, 306, 160, 50, 260, 100, 301);
    rec(304, UK_BUTTON, 3, text("Group"), 7, 170, 60, 250, 80, 0);
    rec(305, UK_BOX, 2, text("Test"), 0, 20, 30, 280, 120, 303);
    rec(306, UK_NOTHING, 0, 0, 0, 180, 20, 190, 45, 0);
    root(DLG_BUTTONS, 300);
    keys(DLG_BUTTONS, {{0x01, code_class(-1)}, {0x1C, code_class(5)}, {0x10, code_class(-20)}});
}

// The list dialog: five rows of 10 pixels, Next (-9), Back (-8), Done (-1).
void list_dialog(int16_t kind = UK_LIST_ROOT, int16_t d = DLG_LIST) {
    rec(310, kind, 0, 0, 0, 0, 0, 0, 0, 319);
    for (uint16_t r = 0; r < 5; r++)
        rec(uint16_t(311 + r), UK_ROW, 4, 0, int16_t(r + 1), 40, int16_t(50 + 10 * r), 180, int16_t(60 + 10 * r),
            r < 4 ? uint16_t(312 + r) : 316);
    rec(316, UK_BUTTON, 3, text("Next"), -9, 200, 50, 260, 64, 317);
    rec(317, UK_BUTTON, 3, text("Back"), -8, 200, 74, 260, 88, 318);
    rec(318, UK_BUTTON, 3, text("Done"), -1, 200, 98, 260, 112, 0);
    rec(319, UK_BOX, 2, text("Pick one"), 0, 30, 36, 270, 120, 311);
    root(d, 310);
    keys(d, {{0x01, code_class(-1)}});
}

// Entries "Entry 1" ... in the message pool, labelled in LABELS.
void entries(int16_t m) {
    dg_ww(LABELS, uint16_t(m));
    uint16_t at = MSGS;
    for (int16_t k = 1; k <= m; k++) {
        char s[16];
        snprintf(s, sizeof s, "Entry %d", k);
        mem_write(DGROUP_SEG, uint16_t(MSG_POOL + 1 + at), s, strlen(s) + 1);
        dg_ww(uint16_t(LABELS + 2 * k), at);
        at = uint16_t(at + strlen(s) + 1);
    }
}

// The field dialog: a kind-7 field on a box, a hotspot far from it; Esc
// gives -1.
void field_dialog() {
    rec(320, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 322);
    rec(321, UK_HOTSPOT, 0, 0, 99, 200, 170, 210, 175, 0);
    rec(322, UK_BOX, 2, text("Your name"), 0, 40, 80, 200, 120, 323);
    rec(323, UK_FIELD, 4, 0x7F0, 0, 60, 100, 180, 108, 0);
    root(DLG_FIELD, 320);
    keys(DLG_FIELD, {{0x01, code_class(-1)}});
}

struct Ui : ::testing::Test {
    void SetUp() override {
        host_script_reset();
        host_input_reset();
        test::graphics_start();
        text_at = TEXTS;
        key_list_at = KEY_LISTS;
        scheme(2, 0, 7, 7, 0, 1);    // a light grey box, black text
        scheme(3, 15, 1, 1, 14, 2);  // blue buttons, white text
        scheme(4, 0, 15, 15, 12, 0); // white rows, black text, red highlight
        scheme(MSG_SCHEME, 0, 15, 15, 0, 0);
        buttons_dialog();
        pointer_hidden();
        input_reset();
    }
    void TearDown() override {
        host_set_script(nullptr);
        host_script_reset();
        host_input_reset();
        test::graphics_stop();
    }
    static void pointer_hidden() {
        while (int8_t(dg_rb(CURSOR_KEYS_ON)) > 0) cursor_ctl(CURSOR_HIDE_KEEP);
    }
    static void pointer_shown() {
        while (int8_t(dg_rb(CURSOR_KEYS_ON)) <= 0) cursor_ctl(CURSOR_SHOW);
    }
    // Lets a click of the last script end (a button the script still
    // holds would swallow the next press).
    static void settle() { test::settle_input(); }
    // A script whose times count from now.
    static void script(std::initializer_list<std::pair<double, const char*>> items) {
        settle();
        test::script_from_now(items);
    }
    static std::vector<uint32_t> frame() { return test::page_frame(VIEW); }
    static std::string buffer_text() {
        char b[64];
        dg_text(BUFFER, b, sizeof b);
        return b;
    }
};

// --- drawing, the stack and the background --------------------------------------------

TEST_F(Ui, DialogDrawnThenPoppedRestoresTheScreen) {
    test::video_pattern(PAGE_OFFSET[0], 3);
    test::video_pattern(PAGE_OFFSET[1], 3);
    const std::vector<uint32_t> before = frame();

    ui_push(DLG_BUTTONS);
    EXPECT_GOLDEN("ui_dialog", frame().data(), 320, 200);
    // what was drawn: the box with its frame, as the bounds say
    EXPECT_EQ(dg_rsw(UI_DRAWN_BOX), 20);
    EXPECT_EQ(dg_rsw(UI_DRAWN_BOX + 2), 30);
    EXPECT_EQ(dg_rsw(UI_DRAWN_BOX + 4), 280);
    EXPECT_EQ(dg_rsw(UI_DRAWN_BOX + 6), 120);
    ui_pop(0);

    // the modal dialog saves and restores what was under it exactly
    test::video_pattern(PAGE_OFFSET[0], 3);
    test::video_pattern(PAGE_OFFSET[1], 3);
    script({{0.3, "c70.70"}});
    EXPECT_EQ(ui_dialog(DLG_BUTTONS), 5);
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
    EXPECT_EQ(dg_rsw(HOT_CODE), -1);
}

TEST_F(Ui, BoundsAndTheStack) {
    int16_t x, y, w, h;
    ui_bounds(DLG_BUTTONS, &x, &y, &w, &h);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 27);
    EXPECT_EQ(w, 283 - 17);
    EXPECT_EQ(h, 123 - 27);
    // an empty chain
    rec(330, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 0);
    root(30, 330);
    ui_bounds(30, &x, &y, &w, &h);
    EXPECT_EQ(x, 997);
    EXPECT_EQ(y, 997);

    // four levels at most; pop(0) at depth 2 leaves no active hotspots
    for (int i = 0; i < 5; i++) ui_push(DLG_BUTTONS);
    EXPECT_EQ(dg_rw(UI_DEPTH), 4);
    ui_pop(1);
    EXPECT_EQ(dg_rw(UI_DEPTH), 3);
    EXPECT_EQ(dg_rw(UI_HOT_LIST), ui_record(301));
    ui_pop(1);
    ui_pop(0);
    EXPECT_EQ(dg_rw(UI_DEPTH), 1);
    EXPECT_EQ(dg_rw(UI_HOT_LIST), 0);
    EXPECT_EQ(hotspot_at(70, 70), 0);
    ui_pop(0);
    ui_pop(0);  // nothing to pop
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
}

// --- hotspots and codes -------------------------------------------------------------------

TEST_F(Ui, HotspotSearch) {
    ui_push(DLG_BUTTONS);
    const struct {
        int16_t x, y;
        uint16_t code;
    } cases[] = {
        {70, 70, 5},   {40, 60, 5},    // inside, and on the top-left corner
        {99, 79, 5},   {100, 70, 0},   // x1 is outside
        {70, 80, 0},                   // so is y1
        {70, 57, 5},   {70, 56, 0},    // the top reaches 3 pixels higher
        {130, 70, 6},  {200, 70, 7},   // the invisible hotspot; a button in a group
        {165, 70, 0},  {255, 70, 0},   // inside the group, on no member
        {185, 30, 0},                  // the group's box does not hold it: members unexamined
        {10, 10, 0},   {300, 150, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(hotspot_at(c.x, c.y), c.code) << c.x << "," << c.y;

    // the region around a hit is the hotspot's box
    hotspot_at(70, 70);
    EXPECT_EQ(dg_rsw(HOT_REGION), 40);
    EXPECT_EQ(dg_rsw(HOT_REGION + 2), 100);
    EXPECT_EQ(dg_rw(HOT_RECORD), ui_record(301));
    // a miss left of everything: the region ends at the first hotspot
    hotspot_at(10, 70);
    EXPECT_EQ(dg_rsw(HOT_REGION + 2), 40);
    EXPECT_EQ(dg_rw(HOT_RECORD), 0);

    ui_pop(0);
    EXPECT_EQ(hotspot_at(70, 70), 0);
    EXPECT_EQ(dg_rsw(HOT_REGION), -1);
    EXPECT_EQ(dg_rsw(HOT_REGION + 2), 1000);
    EXPECT_EQ(dg_rsw(HOT_REGION + 4), -1);
    EXPECT_EQ(dg_rsw(HOT_REGION + 6), 1000);
}

TEST_F(Ui, ClicksAndKeysGiveTheirCodes) {
    const struct {
        const char* action;
        int16_t code;
    } cases[] = {
        {"c70.70", 5}, {"c130.70", 6}, {"c200.70", 7},  // a click on each hotspot
        {"01", -1},                                      // Esc
        {"1c", 5},                                       // Enter: as OK
        {"10", -20},                                     // Q: a menu code
    };
    for (const auto& c : cases) {
        script({{0.2, c.action}});
        EXPECT_EQ(ui_menu(DLG_BUTTONS), c.code) << c.action;
        EXPECT_EQ(dg_rw(UI_DEPTH), 0);
    }
    // a click on no hotspot is no answer: the next one is
    script({{0.2, "c10.10"}, {0.6, "c130.70"}});
    EXPECT_EQ(ui_menu(DLG_BUTTONS), 6);
    // the key table is the screen's own again afterwards
    EXPECT_EQ(dg_rb(REMAP_ACTIVE), 0);
}

TEST_F(Ui, ModalDialogOverAMenuRedrawsTheMenu) {
    ui_push(DLG_BUTTONS);
    rec(331, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 332);
    rec(332, UK_BUTTON, 3, text("Yes"), 9, 100, 150, 140, 170, 0);
    root(31, 331);
    script({{0.2, "c120.160"}});
    EXPECT_EQ(ui_dialog(31), 9);
    // the dialog below is active again with its hotspots
    EXPECT_EQ(dg_rw(UI_DEPTH), 1);
    EXPECT_EQ(dg_rw(UI_CURRENT), DLG_BUTTONS);
    EXPECT_EQ(hotspot_at(70, 70), 5);
}

// --- messages --------------------------------------------------------------------------------

TEST_F(Ui, TheShopsMessageThatStaysKeepsNoBackground) {
    // the classifieds leave and reset the arena under a message drawn to
    // stay: a background kept for it would be put back from freed memory
    // by the next message
    style(1, 1011, 2, 40, 60, 240, 64, 0, 20);
    message(MSGS, 1, {"Sold!", "Drive it home!"});
    garage_shop_ui_wire();
    dg_wfar(MSG_SAVED_BG, 0);
    shop_ui_calls.msg_stay(int16_t(MSGS));
    EXPECT_EQ(dg_rw(MSG_SHOWING), 1);
    EXPECT_EQ(dg_rfar(MSG_SAVED_BG), 0u);
}

TEST_F(Ui, MessageShownTimedOutAndErased) {
    style(1, 1011, 2, 40, 60, 240, 64, 0, 20);
    message(MSGS, 1, {"The engine is in.", "Drive it home!"});
    test::video_pattern(PAGE_OFFSET[0], 5);
    test::video_pattern(PAGE_OFFSET[1], 5);
    const std::vector<uint32_t> before = frame();

    EXPECT_EQ(msg_draw(int16_t(MSGS)), 1);
    EXPECT_EQ(dg_rw(MSG_SHOWING), 1);
    EXPECT_NE(dg_rfar(MSG_SAVED_BG), 0u);
    EXPECT_GOLDEN("ui_message", frame().data(), 320, 200);
    msg_erase();
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(dg_rw(MSG_SHOWING), 0);

    // timed: up for msg_wait_ticks, then gone, the deadline as it was
    dg_ww(MSG_WAIT_TICKS, 30);
    dg_wdw(INPUT_DEADLINE, 0);
    const uint32_t start = dg_rdw(TICK_COUNT);
    msg_box(int16_t(MSGS));
    EXPECT_GE(dg_rdw(TICK_COUNT) - start, 30u);
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
    EXPECT_EQ(dg_rdw(INPUT_DEADLINE), 0u);

    // a key ends it sooner
    script({{0.05, "39"}});
    dg_ww(MSG_WAIT_TICKS, 3000);
    const uint32_t start2 = dg_rdw(TICK_COUNT);
    msg_box(int16_t(MSGS));
    EXPECT_LT(dg_rdw(TICK_COUNT) - start2, 100u);
    EXPECT_EQ(frame(), before);
}

TEST_F(Ui, MessageAtAPlaceIsErasedFromThatPlace) {
    style(1, 1012, 1, 40, 60, 128, 32, 0, 12);
    message(MSGS, 1, {"Sold!"});
    test::video_pattern(PAGE_OFFSET[0], 6);
    test::video_pattern(PAGE_OFFSET[1], 6);
    const std::vector<uint32_t> before = frame();
    msg_draw_at(int16_t(MSGS), 160, 140);
    EXPECT_EQ(dg_rw(MSG_SHOWING), 0);
    EXPECT_EQ(dg_rsw(uint16_t(MSG_STYLES + MSG_STYLE_BYTES + MS_X)), 40);  // the style is as it was
    EXPECT_NE(frame(), before);
    msg_erase();
    EXPECT_EQ(frame(), before);

    // a message to stay cannot be erased
    msg_draw(int16_t(-int16_t(MSGS)));
    EXPECT_EQ(dg_rfar(MSG_SAVED_BG), 0u);
    const std::vector<uint32_t> kept = frame();
    msg_erase();
    EXPECT_EQ(frame(), kept);
}

TEST_F(Ui, DialogMessageCutsALongTextToItsLabel) {
    rec(333, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 334);
    rec(334, UK_BUTTON, 3, DLG_MESSAGE_LABEL - UI_TEXT_POOL, 1, 20, 90, 300, 110, 0);
    root(DLG_MESSAGE, 333);
    dg_wb(FATAL_LABEL, 'F');
    script({{0.2, "c150.100"}});
    EXPECT_EQ(dialog_msg_text("This text is far too long for the label it goes to"), 1);
    char got[64];
    dg_text(DLG_MESSAGE_LABEL, got, sizeof got);
    EXPECT_EQ(std::string(got), std::string("This text is far too long for the label it goes to").substr(0, 30));
    EXPECT_EQ(dg_rb(FATAL_LABEL), 'F');
}

// --- list boxes ------------------------------------------------------------------------------

TEST_F(Ui, ListOpensAtItsSelection) {
    list_dialog();
    const struct {
        int16_t m, initial, first_shown;
    } cases[] = {{10, 7, 6}, {10, 3, 3}, {4, 3, 1}, {10, 9, 6}};
    for (const auto& c : cases) {
        entries(c.m);
        // a click on the first row selects the first entry shown
        script({{0.2, "c100.54"}, {0.5, "01"}});
        EXPECT_EQ(list_box(DLG_LIST, c.initial, 0, LABELS, 0, 0), -1);
        EXPECT_EQ(list_selected(), c.first_shown) << c.m << " entries from " << c.initial;
    }
    dg_ww(LABELS, 0);
    EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0), LIST_EMPTY);
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
}

TEST_F(Ui, ListScrolls) {
    list_dialog();
    entries(8);
    const struct {
        const char* clicks;  // Next (-9), Back (-8) by their buttons
        int16_t first_shown;
    } cases[] = {
        {"c230.57", 6},                 // a page further
        {"c230.57,c230.57", 8},         // then the last entry alone
        {"c230.57,c230.81", 1},         // and back
        {"c230.81", 1},                 // back at the top does nothing
    };
    for (const auto& c : cases) {
        std::string s = c.clicks;
        std::vector<std::pair<double, const char*>> items;
        std::vector<std::string> parts;
        for (size_t p = 0; p <= s.size();) {
            size_t e = s.find(',', p);
            if (e == std::string::npos) e = s.size();
            parts.push_back(s.substr(p, e - p));
            p = e + 1;
        }
        test::video_pattern(PAGE_OFFSET[0], 1);
        settle();
        std::string sc;
        const double now = double(host_now_ns() - host_time().clock_start_ns) / 1e9;
        double t = now + 0.2;
        char b[64];
        for (auto& p : parts) {
            snprintf(b, sizeof b, "%.3f:%s,", t, p.c_str());
            sc += b;
            t += 0.3;
        }
        snprintf(b, sizeof b, "%.3f:c100.54,%.3f:01", t, t + 0.3);
        sc += b;
        settle();
        host_set_script(sc.c_str());
        EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0), -1);
        EXPECT_EQ(list_selected(), c.first_shown) << c.clicks;
    }
}

TEST_F(Ui, ListOnItsSecondPage) {
    list_dialog();
    entries(8);
    dg_wb(PERCENTS + 1, uint8_t(-5));
    dg_wb(PERCENTS + 6, 100);
    dg_wb(PERCENTS + 7, uint8_t(LIST_NO_SUFFIX));
    dg_wb(PERCENTS + 8, 0);
    mem_write(DGROUP_SEG, LIST_ZERO_TEXT, "new", 4);
    for (int16_t k : {2, 3, 4, 5}) dg_wb(uint16_t(PERCENTS + k), uint8_t(10 * k));
    test::video_pattern(PAGE_OFFSET[0], 2);
    test::video_pattern(PAGE_OFFSET[1], 2);
    script({{0.2, "c230.57"}, {0.5, "01"}});
    EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, PERCENTS, 0), -1);
    EXPECT_GOLDEN("ui_list_page2", frame().data(), 320, 200);
    // the suffixes were built for the entries shown: the last, entry 6's
    char got[8];
    dg_text(uint16_t(LIST_SFX_TEXT + 1), got, sizeof got);
    EXPECT_STREQ(got, "100%");
}

TEST_F(Ui, SuffixTexts) {
    // through the field of a read-out list: the entry's text and suffix
    list_dialog();
    rec(319, UK_BOX, 2, text("Parts"), 0, 30, 36, 270, 140, 311);
    rec(318, UK_BUTTON, 3, text("Done"), -1, 200, 98, 260, 112, 339);
    rec(339, UK_FIELD_CENTRED, 4, 0x7F0, 0, 40, 120, 190, 128, 0);
    // the suffix brings its blank (the byte before the digits)
    mem_write(DGROUP_SEG, LIST_SFX_GAP, "", 1);
    dg_wb(LIST_SFX_TEXT, ' ');
    mem_write(DGROUP_SEG, LIST_ZERO_TEXT, " new", 5);
    entries(4);
    const struct {
        int8_t p;
        const char* want;
    } cases[] = {{-5, "Entry 1 -5%"}, {100, "Entry 1 100%"}, {LIST_NO_SUFFIX, "Entry 1"}, {0, "Entry 1 new"}, {7, "Entry 1 7%"}};
    for (const auto& c : cases) {
        dg_wb(PERCENTS + 1, uint8_t(c.p));
        script({{0.2, "01"}});
        list_box_run(DLG_LIST, 1, 0, LABELS, PERCENTS, 0);
        char got[32];
        dg_text(uint16_t(UI_TEXT_POOL + 0x7F0), got, sizeof got);
        EXPECT_STREQ(got, c.want);
    }
}

TEST_F(Ui, ListHighlightFollowsThePointerAndTheKeys) {
    list_dialog();
    entries(5);
    pointer_shown();
    script({{0.2, "m100.64"}, {0.6, "01"}});
    EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0), -1);
    EXPECT_GOLDEN("ui_list_pointer", frame().data(), 320, 200);
    // the highlight colour (12) is in the second row's strip only
    auto reds = [](int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 8; y++)
            for (int x = 40; x < 100; x++) n += test::video_pixel(VIEW, x, y) == 12;
        return n;
    };
    EXPECT_GT(reds(60), 0);
    EXPECT_EQ(reds(50), 0);
    EXPECT_EQ(reds(70), 0);

    // the arrow keys steer the pointer down the rows
    script({{0.2, "m60.54"}, {0.5, "e050p"}, {0.62, "e050r"}, {1.2, "01"}});
    EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0), -1);
    EXPECT_GT(dg_rsw(CURSOR_Y), 60);
    EXPECT_GOLDEN("ui_list_keys", frame().data(), 320, 200);
    EXPECT_EQ(reds(50), 0);
}

// --- text entry ------------------------------------------------------------------------------

// The help of a hotspot on the status line: shown while the pointer is
// over it, taken off when the pointer leaves for a place without help;
// a text the screen printed on the line after the help stays.
TEST_F(Ui, TheHelpGoesWhenThePointerLeavesItsHotspot) {
    buttons_dialog();
    status_init(190);
    ui_push(DLG_BUTTONS);
    const int16_t row = dg_rsw(STATUS_ROW);
    const uint8_t fill = dg_rb(uint16_t(ui_scheme_at(11) + 2));  // the status line's colours are scheme 11's
    auto text_pixels = [&] {
        int n = 0;
        for (int y = row; y < row + 8; y++)
            for (int x = dg_rsw(STATUS_LABEL_W); x < 320; x++) n += test::video_pixel(VIEW, x, y) != fill;
        return n;
    };
    const int empty = text_pixels();
    ui_pointer_help(70, 70);  // on OK
    const int ok = text_pixels();
    EXPECT_GT(ok, empty) << "no help for OK";
    ui_pointer_help(130, 70);  // on the hidden hotspot: its own help
    EXPECT_GT(text_pixels(), empty);
    EXPECT_NE(text_pixels(), ok);
    ui_pointer_help(30, 150);  // nowhere: the line is empty again
    EXPECT_EQ(text_pixels(), empty);

    ui_pointer_help(70, 70);
    dg_ww(STATUS_CLEAR, 1);
    status_print(-1, far_ptr(DGROUP_SEG, uint16_t(UI_TEXT_POOL + text("The screen's own"))), 0);
    const int own = text_pixels();
    ui_pointer_help(30, 150);
    EXPECT_EQ(text_pixels(), own) << "the screen's text was taken for the help";
    ui_pop(0);
}

// The line the screen showed under a hotspot's help: back when the pointer
// leaves for a place without help, and when the help's dialog goes while
// the pointer is still on its button; a dialog without hotspots (a
// message's) shows no help of the button hit before it.
TEST_F(Ui, TheScreensOwnLineIsBackWhenTheHelpGoes) {
    buttons_dialog();
    status_init(190);
    const int16_t row = dg_rsw(STATUS_ROW);
    auto line = [&] {
        std::vector<uint8_t> px;
        for (int y = row; y < row + 8; y++)
            for (int x = dg_rsw(STATUS_LABEL_W) - 1; x < 320; x++) px.push_back(test::video_pixel(VIEW, x, y));
        return px;
    };
    dg_ww(STATUS_CLEAR, 1);
    status_print(-1, far_ptr(DGROUP_SEG, uint16_t(UI_TEXT_POOL + text("Ann Lee - Comet"))), 0);
    const std::vector<uint8_t> own = line();

    ui_push(DLG_BUTTONS);
    ui_pointer_help(70, 70);  // on OK
    const std::vector<uint8_t> help = line();
    EXPECT_NE(help, own) << "no help for OK";
    ui_pointer_help(30, 150);  // nowhere
    EXPECT_EQ(line(), own) << "the screen's line is not back";

    ui_pointer_help(70, 70);
    EXPECT_EQ(line(), help);
    ui_pop(0);  // the dialog goes, the pointer still on OK
    EXPECT_EQ(line(), own) << "the help stayed after its dialog";

    ui_push(DLG_BUTTONS);
    ui_pointer_help(70, 70);
    ui_pop(0);
    rec(310, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 0);  // a dialog with nothing to click
    rec(311, UK_NOTHING, 0, 0, 0, 0, 0, 0, 0, 0);
    root(DLG_NO_HOTSPOTS, 310);
    ui_push(DLG_NO_HOTSPOTS);
    ui_pointer_help(70, 70);  // over the place of OK, under a dialog without hotspots
    EXPECT_EQ(line(), own) << "the help of a button not on the screen";
    ui_pop(0);
}

TEST_F(Ui, TextFieldWhileEditing) {
    field_dialog();
    mem_write(DGROUP_SEG, BUFFER, "AB", 3);
    static std::vector<uint32_t> during;
    during.clear();
    // the frame while the entry runs: taken when the pointer moves
    input_set_pointer_help([](int16_t x, int16_t y) {
        if (during.empty() && x == 250) during = test::page_frame(VIEW);
        ui_pointer_help(x, y);
    });
    pointer_shown();
    ui_push(DLG_FIELD);
    ui_load_scheme(4);
    script({{0.2, "14"}, {0.3, "1e"}, {0.4, "0e"}, {0.5, "1f"}, {0.6, "m250.180"}, {0.9, "1c"}});
    EXPECT_EQ(text_input(60, 100, BUFFER, 10), TEXT_CONFIRMED);
    ui_pop(0);
    input_set_pointer_help(ui_pointer_help);
    EXPECT_EQ(buffer_text(), "ABTS");
    ASSERT_FALSE(during.empty());
    EXPECT_GOLDEN("ui_text_editing", during.data(), 320, 200);
    // the keys and colours are as before
    EXPECT_EQ(dg_rw(KEY_WAIT_MODE), 0);
    EXPECT_EQ(dg_rb(KBD_MAP + 14), 0);
}

TEST_F(Ui, TextEntryLimits) {
    field_dialog();
    ui_push(DLG_FIELD);
    // typing past the capacity clicks; nothing past the terminator changes
    for (uint16_t i = 0; i < 16; i++) dg_wb(uint16_t(BUFFER + i), '#');
    dg_wb(BUFFER, 0);
    script({{0.2, "10"}, {0.25, "11"}, {0.3, "12"}, {0.35, "13"}, {0.4, "14"}, {0.45, "15"}, {0.5, "16"}, {0.8, "1c"}});
    EXPECT_EQ(text_input(60, 100, BUFFER, 4), TEXT_CONFIRMED);
    EXPECT_EQ(buffer_text(), "QWER");
    EXPECT_EQ(dg_rb(BUFFER + 5), '#');

    // at x 300 of a 320-wide page a capacity of 10 is 3 and the text is cut
    mem_write(DGROUP_SEG, BUFFER, "ABCDEFG", 8);
    script({{0.2, "1c"}});
    EXPECT_EQ(text_input(300, 100, BUFFER, 10), TEXT_CONFIRMED);
    EXPECT_EQ(buffer_text(), "ABC");
    // at x 0 a capacity of 60 is the row's 53 and a longer text is cut to it
    const std::string sixty(60, 'K');
    mem_write(DGROUP_SEG, BUFFER, sixty.c_str(), 61);
    script({{0.2, "1c"}});
    EXPECT_EQ(text_input(0, 100, BUFFER, 60), TEXT_CONFIRMED);
    EXPECT_EQ(buffer_text(), std::string(53, 'K'));
    // right of the page nothing fits and nothing is written before the buffer
    dg_wb(BUFFER - 1, '#');
    mem_write(DGROUP_SEG, BUFFER, "XY", 3);
    script({{0.2, "10"}, {0.4, "1c"}});
    EXPECT_EQ(text_input(330, 100, BUFFER, 10), TEXT_CONFIRMED);
    EXPECT_EQ(buffer_text(), "");
    EXPECT_EQ(dg_rb(BUFFER - 1), '#');
    // Esc ends it with the dialog's code
    script({{0.2, "01"}});
    EXPECT_EQ(text_input(60, 100, BUFFER, 10), -1);
    ui_pop(0);
}

TEST_F(Ui, NumberEntry) {
    field_dialog();
    ui_push(DLG_FIELD);
    const uint16_t out = 0x4100;
    const struct {
        std::vector<const char*> keys;
        int16_t value;
    } runs[] = {
        {{"08", "0b", "0b", "0b", "0b", "1c"}, 4464},  // 70000 wraps at 16 bits
        {{"1c", "04", "1c"}, 3},                       // an empty entry cannot be confirmed
        {{"1e", "05", "1c"}, 4},                       // a letter is not taken
    };
    for (const auto& r : runs) {
        dg_wb(uint16_t(UI_TEXT_POOL + 0x7F0), 0);
        settle();
        std::string sc;
        const double now = double(host_now_ns() - host_time().clock_start_ns) / 1e9;
        double t = now + 0.2;
        char b[32];
        for (const char* k : r.keys) {
            snprintf(b, sizeof b, "%s%.3f:%s", sc.empty() ? "" : ",", t, k);
            sc += b;
            t += 0.1;
        }
        settle();
        host_set_script(sc.c_str());
        EXPECT_EQ(edit_number(out, uint16_t(UI_TEXT_POOL + 0x7F0)), 0);
        EXPECT_EQ(dg_rsw(out), r.value);
        EXPECT_EQ(dg_rb(TEXT_NUMERIC), 0);
    }
    ui_pop(0);
}

TEST_F(Ui, SortRecordsByLeftEdge) {
    const int16_t xs[5] = {50, 10, 40, 10, 30};
    for (uint16_t i = 0; i < 5; i++) rec(uint16_t(340 + i), UK_BUTTON, 0, 0, int16_t(i), xs[i], 0, 0, 0, 0);
    ui_sort_records(340, 5);
    const int16_t want_x[5] = {10, 10, 30, 40, 50};
    for (uint16_t i = 0; i < 5; i++) EXPECT_EQ(ui_field(ui_record(uint16_t(340 + i)), R_X0), want_x[i]);
    // the whole records move with their edge
    EXPECT_EQ(ui_field(ui_record(344), R_CODE), 0);
    EXPECT_EQ(ui_field(ui_record(342), R_CODE), 4);
}

// --- damaged records -------------------------------------------------------------------------

TEST_F(Ui, HostileRecordsEndSafely) {
    // a chain that loops back, and one that points at itself
    rec(350, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 351);
    rec(351, UK_BOX, 2, 0, 0, 10, 10, 50, 50, 352);
    rec(352, UK_BOX, 2, 0, 0, 60, 10, 90, 50, 351);
    root(35, 350);
    ui_push(35);
    EXPECT_EQ(dg_rsw(UI_DRAWN_BOX + 4), 90);
    int16_t x, y, w, h;
    ui_bounds(35, &x, &y, &w, &h);
    EXPECT_EQ(w, 93 - 7);
    ui_pop(0);
    rec(351, UK_BOX, 2, 0, 0, 10, 10, 50, 50, 351);
    ui_push(35);
    ui_bounds(35, &x, &y, &w, &h);
    ui_pop(0);

    // a group whose jump goes backwards, and one onto itself
    rec(353, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 0);
    rec(354, UK_GROUP, 0, 0, 353, 10, 10, 20, 20, 0);
    rec(355, UK_BUTTON, 0, 0, 4, 30, 10, 40, 20, 0);
    rec(356, UK_NOTHING, 0, 0, 0, 0, 0, 0, 0, 0);
    root(36, 353);
    ui_push(36);
    EXPECT_EQ(hotspot_at(35, 15), 0);
    rec(354, UK_GROUP, 0, 0, 354, 10, 10, 20, 20, 0);
    EXPECT_EQ(hotspot_at(35, 15), 0);
    // a list of skipped records running off the table
    for (uint16_t i = 354; i < UI_RECORD_COUNT; i++) rec(i, UK_SKIPPED, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(hotspot_at(35, 15), 0);
    ui_pop(0);

    // texts far outside the pool, drawn and shown as help
    const uint16_t wild[4] = {0xFFFF, uint16_t(0x10000 - UI_TEXT_POOL), 0x8000, 0xDC00};
    rec(357, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, 362);
    rec(358, UK_BUTTON, 3, wild[0], 1, 10, 150, 60, 170, 0);
    rec(359, UK_HOTSPOT, 0, wild[1], 2, 70, 150, 100, 170, 0);
    rec(360, UK_NOTHING, 0, 0, 0, 0, 0, 0, 0, 0);
    rec(362, UK_TEXT_CENTRED, 2, wild[2], 0, 10, 10, 300, 30, 363);
    rec(363, UK_FIELD, 2, wild[3], 0, 10, 40, 300, 48, 364);
    rec(364, UK_BOX, 2, wild[1], 0, 5, 5, 310, 190, 358);
    root(37, 357);
    status_init(190);
    ui_push(37);
    ui_pointer_help(20, 160);
    ui_pointer_help(80, 160);
    ui_pop(0);

    // a message of a wild style with a wild line count
    style(2, 1012, 30000, 10, 10, 128, 32, 0, 0);
    message(MSGS, 2, {"x"});
    msg_draw(int16_t(MSGS));
    msg_erase();
    msg_draw(-32768);
    msg_erase();
    // a list of a negative count, and a sort of a wild count
    dg_ww(LABELS, uint16_t(-3));
    EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0), LIST_EMPTY);
    ui_sort_records(0, 32767);
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
}

TEST_F(Ui, HooksAreRegisteredAtStartUp) {
    modules_init();
    EXPECT_EQ(modules.hotspot_query, hotspot_at);
    EXPECT_EQ(modules.fatal_message, fatal_message);
}

}  // namespace

namespace {

// The fatal message shows dialog 32 moved down, returns on the player's
// answer and puts everything back.
TEST_F(Ui, FatalMessageInItsDialog) {
    mem_write(DGROUP_SEG, 0x4100, "Disk trouble", 13);
    const int16_t y0 = ui_field(ui_record(FATAL_FIRST_RECORD), R_Y0);
    const uint32_t draw = dg_rfar(DRAW_PAGE);
    const uint16_t buffered = dg_rw(DOUBLE_BUFFERED);
    script({{0.3, "1c"}});
    EXPECT_EQ(fatal_message(0x4100), 1);
    char got[48];
    dg_text(FATAL_LABEL, got, sizeof got);
    EXPECT_STREQ(got, "Disk trouble");
    dg_text(FATAL_LINE2, got, sizeof got);
    EXPECT_STREQ(got, "Press Enter to go on.");
    EXPECT_EQ(ui_field(ui_record(FATAL_FIRST_RECORD), R_Y0), y0);
    EXPECT_EQ(dg_rfar(DRAW_PAGE), draw);
    EXPECT_EQ(dg_rw(DOUBLE_BUFFERED), buffered);
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
}

TEST_F(Ui, HotspotsResetPopsAndForgetsTheClassifieds) {
    ui_push(DLG_BUTTONS);
    for (uint16_t i = 0; i < CLASSIFIEDS_STATE_BYTES; i++) dg_wb(uint16_t(CLASSIFIEDS_STATE + i), 0x55);
    arena_alloc(100, 2);
    hotspots_reset();
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
    EXPECT_EQ(dg_rw(UI_HOT_LIST), 0);
    for (uint16_t i = 0; i < CLASSIFIEDS_STATE_BYTES; i++) EXPECT_EQ(dg_rb(uint16_t(CLASSIFIEDS_STATE + i)), 0);
}

// The demo image's own dialogs: chains that end, hotspot lists in order,
// texts and key lists clear of the labels the toolkit writes, messages that
// fit their boxes.
TEST(DemoDialogs, AreWellFormed) {
    test::graphics_start();
    for (int16_t d = 0; d < (MSG_POOL - UI_ROOTS) / 2; d++) {
        const uint16_t root = ui_root(d);
        if (root == 0) continue;
        std::vector<bool> seen(0x10000);
        int n = 0;
        for (uint16_t i = uint16_t(ui_field(ui_record(root), R_NEXT)); i != 0; i = uint16_t(ui_field(ui_record(i), R_NEXT))) {
            ASSERT_FALSE(seen[i]) << "dialog " << d << " chain loops at " << i;
            seen[i] = true;
            ASSERT_LT(++n, UI_RECORD_COUNT);
            const uint16_t r = ui_record(i);
            const uint16_t t = uint16_t(ui_field(r, R_TEXT));
            // the body shop's questions lie where the game names them,
            // past the key lists and before the game's words at 0x290C
            const uint16_t questions = uint16_t(UI_TEXT_POOL + BODY_MODS[0].text_not_done);
            const uint32_t end = UI_TEXT_POOL + t + mem_strlen(DGROUP_SEG, uint16_t(UI_TEXT_POOL + t));
            if (t != 0 && t < DLG_MESSAGE_LABEL - UI_TEXT_POOL && UI_TEXT_POOL + t >= questions)
                EXPECT_LT(end, 0x290Cu) << "dialog " << d << " record " << i;
            else if (t != 0 && t < DLG_MESSAGE_LABEL - UI_TEXT_POOL)
                EXPECT_LT(end, 0x2800u) << "dialog " << d << " record " << i;
        }
        int16_t last_x = -32768;
        for (uint16_t r = ui_record(uint16_t(root + 1)); ui_field(r, R_KIND) > UK_NOTHING; r = uint16_t(r + UI_RECORD_BYTES)) {
            EXPECT_GE(ui_field(r, R_X0), last_x) << "dialog " << d;
            last_x = ui_field(r, R_X0);
        }
        const uint16_t keys = dg_rw(uint16_t(REMAP_LISTS + 2 * d));
        if (keys >= 0x2800 && keys < DLG_MESSAGE_LABEL) {
            uint16_t k = keys;
            while (dg_rb(k) != 0) k = uint16_t(k + 2);
            EXPECT_LT(k, DLG_MESSAGE_LABEL);
        }
    }
    for (int16_t k = 1; k <= 3; k++) {
        const uint16_t s = uint16_t(MSG_STYLES + MSG_STYLE_BYTES * k);
        EXPECT_GT(dg_rsw(uint16_t(s + MS_WIDTH)), 0) << "style " << k;
    }
    test::graphics_stop();
}

// Every answer a screen of the game acts on has its hotspot in the demo's
// dialog: a dialog without one leaves the player waiting for ever (the
// paint shop, the body shop, the sticker board and the game-over menu had
// no records at all).
TEST(DemoDialogs, EachScreenOffersTheAnswersItActsOn) {
    test::graphics_start();
    const struct {
        int16_t dialog;
        std::vector<int16_t> codes;
    } screens[] = {
        {DIALOG_PAINT, {CODE_PREV, CODE_NEXT, CODE_BUY}},
        {DIALOG_CUSTOMIZE, {CODE_YES, CODE_NO}},
        {DIALOG_STICKERS, {-31, -32, -33, -34, -35, -36, -37, -38, CODE_NO}},
        {DLG_GAME_OVER, {-1, -2, GAME_OVER_QUIT}},
    };
    for (const auto& s : screens) {
        const uint16_t root = ui_root(s.dialog);
        ASSERT_NE(root, 0) << "dialog " << s.dialog;
        for (int16_t code : s.codes) {
            bool found = false;
            for (uint16_t r = ui_record(uint16_t(root + 1)); ui_field(r, R_KIND) > UK_NOTHING;
                 r = uint16_t(r + UI_RECORD_BYTES))
                found = found || (ui_field(r, R_CODE) == code && ui_field(r, R_KIND) != UK_SKIPPED);
            EXPECT_TRUE(found) << "dialog " << s.dialog << " has no hotspot answering " << code;
        }
    }
    // the body shop's question is the record the game writes its text into
    EXPECT_EQ(ui_field(ui_record(CUSTOMIZE_QUESTION_RECORD), R_KIND), UK_TEXT_CENTRED);
    test::graphics_stop();
}

}  // namespace

namespace {

// A list whose root is not of kind 3 frames the selected row in the rows'
// line colour and moves the frame with a click.
TEST_F(Ui, FramedListMovesItsFrame) {
    list_dialog(UK_ROOT);
    entries(5);
    auto framed_at = [](int row) {  // the frame's left edge beside a row
        return test::video_pixel(VIEW, 39, 50 + 10 * row + 4);
    };
    script({{0.2, "c100.64"}, {0.5, "01"}});
    EXPECT_EQ(list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0), -1);
    EXPECT_EQ(list_selected(), 2);
    EXPECT_EQ(framed_at(1), 12);
    EXPECT_NE(framed_at(0), 12);
}

// In a list with an editable field the first click selects an entry, a
// second click on it copies its text into the field.
TEST_F(Ui, EditableListCopiesOnTheSecondClick) {
    list_dialog();
    rec(318, UK_BUTTON, 3, text("Done"), -1, 200, 98, 260, 112, 339);
    rec(339, UK_FIELD, 4, 0x7F0, 0, 40, 122, 190, 130, 0);
    entries(5);
    const uint16_t field = uint16_t(UI_TEXT_POOL + 0x7F0);
    mem_write(DGROUP_SEG, field, "typed", 6);
    char got[32];
    script({{0.2, "c100.74"}, {0.5, "01"}});
    list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0);
    dg_text(field, got, sizeof got);
    EXPECT_STREQ(got, "typed");
    EXPECT_EQ(list_selected(), 3);
    script({{0.2, "c100.74"}, {0.6, "c100.74"}, {1.0, "01"}});
    list_box_run(DLG_LIST, 1, 0, LABELS, 0, 0);
    dg_text(field, got, sizeof got);
    EXPECT_STREQ(got, "Entry 3");
}

}  // namespace
