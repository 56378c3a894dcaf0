// The game's keyboard handler: keys from the TQ_KEYS script through the
// pump into key_read, chords with extended keys, typematic repeats, the
// pointer's direction keys and button keys, focus loss, the demo's and the
// race's own keys, screen remapping and typing mode. Demo image, virtual
// clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "input_fixture.h"
#include "platform/input.h"
#include "platform/sfx.h"

namespace {

using test::MS;
using test::S;

struct Kbd : test::InputPlatform {
    static int8_t dx() { return int8_t(dg_rb(CURSOR_KEY_DX)); }
    static int8_t dy() { return int8_t(dg_rb(CURSOR_KEY_DY)); }
    static void bytes(std::initializer_list<uint8_t> bs) {
        for (uint8_t b : bs) kbd_isr(b);
    }
};

TEST_F(Kbd, ScriptedKeysReachKeyReadInOrderAtTheirTimes) {
    host_set_script("0.1:1e,0.1:30,0.3:1c,0.3:02,0.5:39");
    std::vector<std::pair<uint8_t, double>> got;
    const uint64_t end = test::vclock_ns + 1 * S;
    while (test::vclock_ns < end) {
        host_pump();
        if (uint8_t k = key_read()) got.emplace_back(k, script_time());
    }
    // A, B, Enter, 1 through the demo's class table; Space is the first
    // pointer button, not a key
    ASSERT_EQ(got.size(), 4u);
    const uint8_t want[] = {'A', 'B', 13, '1'};
    const double at[] = {0.1, 0.1, 0.3, 0.3};
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].first, want[i]) << i;
        EXPECT_GE(got[i].second, at[i]) << i;
        EXPECT_LT(got[i].second, at[i] + 0.05) << i;  // within a few ticks
    }
    EXPECT_EQ(dg_rb(CLICK_FLAG), 1);
    EXPECT_EQ(dg_rb(BUTTON_STATE) & 1, 0);  // pressed and released
}

std::vector<uint8_t> recorded;
void record(uint8_t b) { recorded.push_back(b); }

TEST_F(Kbd, ChordsPressInOrderAndReleaseInReverse) {
    host_set_kbd_handler(record);
    struct chord {
        const char* item;
        std::vector<uint8_t> bytes;
    };
    const chord cases[] = {
        {"e048+1d+11c", {0xE0, 0x48, 0x1D, 0xE0, 0x1C, 0xE0, 0x9C, 0x9D, 0xE0, 0xC8}},
        {"e048+1dp", {0xE0, 0x48, 0x1D}},  // press only
        {"e048r+1dr", {0x9D, 0xE0, 0xC8}},  // the last letter applies to all
        {"148", {0xE0, 0x48, 0xE0, 0xC8}},  // the extended-key code of --keys
        {"1+2+3+4+5+6+7+8+9", {1, 2, 3, 4, 5, 6, 7, 8, 0x88, 0x87, 0x86, 0x85, 0x84, 0x83, 0x82, 0x81}},
        {"12345", {}},  // no key sends that: dropped
        {"1c2", {}},    // nor that
    };
    for (const auto& c : cases) {
        recorded.clear();
        host_set_script((std::string("0:") + c.item).c_str());
        testing::internal::CaptureStderr();
        pump_for(50 * MS);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(recorded, c.bytes) << c.item;
        if (c.bytes.empty()) {
            EXPECT_NE(err.find("TQ_KEYS: no such key code"), std::string::npos) << c.item;
        }
    }
}

TEST_F(Kbd, ExtendedKeysActAsTheirTwins) {
    // the arrow's E0 prefix is ignored: E0 48 moves the pointer up like 48
    host_set_script("0:e048+1dp,0.1:e048+1dr");
    uint8_t sound = dg_rb(SOUND_ON);
    pump_for(50 * MS);
    EXPECT_EQ(dy(), -1);
    EXPECT_EQ(dx(), 0);
    EXPECT_EQ(dg_rb(SOUND_ON), sound ^ 1);  // Ctrl is the sound key
    EXPECT_EQ(dg_rw(CURSOR_KEY_LAST), 0xFF00);  // (0, -1)
    pump_for(100 * MS);
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(dg_rb(SOUND_ON), sound ^ 1);  // its release does nothing
}

TEST_F(Kbd, HeldKeysRepeat) {
    bytes({0x48, 0x48, 0x48, 0x4D});  // up held (repeats), then right
    EXPECT_EQ(dy(), -1);
    EXPECT_EQ(dx(), 1);
    bytes({0xC8});
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(dx(), 1);
    bytes({0xC8, 0xCD});  // a second release changes nothing
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(dx(), 0);
    // a held letter gives its key again with every repeat
    for (int i = 0; i < 3; i++) {
        kbd_isr(0x1E);
        EXPECT_EQ(key_read(), 'A') << i;
    }
    kbd_isr(0x9E);
    EXPECT_EQ(key_read(), 0);
    // two keys before a read: only the second is left
    bytes({0x1E, 0x30});
    EXPECT_EQ(key_read(), 'B');
    EXPECT_EQ(key_read(), 0);
}

// Every direction class, 226 to 255, moves the pointer once per press and
// back on release; the classes below 240, whose flags would lie over the
// variables after the held table (demo_key to old_kbd_vector), leave them
// alone, and none of them begins held (the vector's bytes are not flags).
TEST_F(Kbd, EveryDirectionClassMovesOnceAndTouchesNoOtherVariable) {
    constexpr uint16_t AFTER_FLAGS = 0x47CA, AFTER_END = 0x47D8;  // demo_key .. old_kbd_vector
    constexpr uint8_t UP = 0x48;
    const uint8_t up_class = dg_rb(uint16_t(KBD_MAP + UP));
    for (int c = KEY_CLASS_DIR_FIRST; c < 256; c++) {
        SCOPED_TRACE(c);
        dg_wb(uint16_t(KBD_MAP + UP), uint8_t(c));
        dg_wb(uint16_t(KEY_DIR_PAIRS + c), 3);
        if (c < 255) dg_wb(uint16_t(KEY_DIR_PAIRS + c + 1), uint8_t(-2));
        const int8_t want_dy = c < 255 ? -2 : int8_t(dg_rb(uint16_t(KEY_DIR_PAIRS + c + 1)));
        std::vector<uint8_t> others;
        for (uint16_t a = AFTER_FLAGS; a < AFTER_END; a++) others.push_back(dg_rb(a));
        bytes({UP, UP, UP});
        EXPECT_EQ(dx(), 3);
        EXPECT_EQ(dy(), want_dy);
        for (uint16_t a = AFTER_FLAGS; a < AFTER_END; a++) EXPECT_EQ(dg_rb(a), others[a - AFTER_FLAGS]) << a;
        bytes({uint8_t(UP | 0x80), uint8_t(UP | 0x80)});
        EXPECT_EQ(dx(), 0);
        EXPECT_EQ(dy(), 0);
    }
    EXPECT_EQ(dg_rfar(OLD_KBD_VECTOR), 0xF000E987u);
    dg_wb(uint16_t(KBD_MAP + UP), up_class);
}

TEST_F(Kbd, ButtonKeys) {
    dg_wdw(CURSOR_POS, 0x00320064);  // (100, 50)
    kbd_isr(0x39);  // Space: first button
    EXPECT_EQ(dg_rb(BUTTON1_CODE), KEY_CLASS_BUTTON1);
    EXPECT_EQ(dg_rdw(BUTTON1_AT), 0x00320064u);
    dg_wb(CLICK_FLAG, 0);
    dg_wdw(CURSOR_POS, 0x00400080);
    kbd_isr(0x39);  // held: not recorded again, but a click again
    EXPECT_EQ(dg_rdw(BUTTON1_AT), 0x00320064u);
    EXPECT_EQ(dg_rb(CLICK_FLAG), 1);
    EXPECT_EQ(dg_rw(QUIT_REQUEST), 1);
    EXPECT_EQ(dg_rb(BUTTON_STATE), 1);
    kbd_isr(0xB9);
    EXPECT_EQ(dg_rb(BUTTON_STATE), 0);
    kbd_isr(0x52);  // Insert: second button, press only
    EXPECT_EQ(dg_rb(BUTTON2_CODE), KEY_CLASS_BUTTON2);
    EXPECT_EQ(dg_rdw(BUTTON2_AT), 0x00400080u);
}

TEST_F(Kbd, CodesAboveTheTableShareItsLastClassAsPresses) {
    dg_wb(KBD_MAP + KBD_MAP_LAST, 'Q');
    kbd_isr(0x57);  // F11 make
    EXPECT_EQ(key_read(), 'Q');
    kbd_isr(0xD8);  // F12 break: still a press
    EXPECT_EQ(key_read(), 'Q');
    kbd_isr(0xE1);  // prefixes are ignored
    kbd_isr(0xFF);
    EXPECT_EQ(key_read(), 0);
}

TEST_F(Kbd, FocusLossLeavesNoKeyStuck) {
    bytes({0x48, 0x4B, 0x39});  // up, left, Space held
    ASSERT_EQ(dx(), -1);
    ASSERT_EQ(dy(), -1);
    ASSERT_EQ(dg_rb(BUTTON_STATE) & 1, 1);
    kbd_focus_lost();
    EXPECT_EQ(dx(), 0);
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(dg_rb(BUTTON_STATE) & 1, 0);
    for (int c = 240; c < 256; c++) EXPECT_EQ(dg_rb(uint16_t(KEY_HELD + c)), 0) << c;
    // pressed again after the loss, the keys count again
    bytes({0x48});
    EXPECT_EQ(dy(), -1);
}

TEST_F(Kbd, TheDemoListensToEscCtrlAndOneKeyOnly) {
    dg_ww(DEMO_RUNNING, 1);
    dg_wb(KBD_MAP + 0x32, 'M');
    uint8_t sound = dg_rb(SOUND_ON);
    bytes({0x1E, 0x48, 0x39, 0x1C});  // ignored
    EXPECT_EQ(key_read(), 0);
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(dg_rb(BUTTON_STATE), 0);
    bytes({0x32});
    EXPECT_EQ(key_read(), 'M');
    bytes({0x1D, 0x9D});
    EXPECT_EQ(dg_rb(SOUND_ON), sound ^ 1);
    bytes({0x01});
    EXPECT_EQ(dg_rsw(DEMO_RUNNING), DEMO_ABORTED);
}

TEST_F(Kbd, RacingAAndZShiftGearsAndNeverReachTheTable) {
    dg_wb(RACING, 1);
    bytes({0x1E});
    EXPECT_EQ(kbd_take_shift_dir(), 1);
    EXPECT_EQ(kbd_take_shift_dir(), 0);
    bytes({0x9E, 0x2C, 0xAC});
    EXPECT_EQ(kbd_take_shift_dir(), 0xFF);
    EXPECT_EQ(key_read(), 0);
    dg_wb(RACING, 0);
    bytes({0x1E});
    EXPECT_EQ(key_read(), 'A');
    EXPECT_EQ(kbd_take_shift_dir(), 0);
}

TEST_F(Kbd, ScreenRemappingAndItsUndoing) {
    const uint8_t space = dg_rb(KBD_MAP + 0x39), n = dg_rb(KBD_MAP + 0x31), tab = dg_rb(KBD_MAP + 0x0F),
                  enter = dg_rb(KBD_MAP + 0x1C);
    bytes({0x48});  // a direction held across the switch is forgotten
    kbd_remap_screen(1);
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x39), KEY_CLASS_BUTTON2);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x31), 0xCE);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x0F), 0xB4);  // the extra pair, with every list
    EXPECT_EQ(dg_rw(SCREEN_KEYS), 1);
    kbd_remap_screen(22);  // the first remapping is undone before the next
    EXPECT_EQ(dg_rb(KBD_MAP + 0x39), space);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x31), n);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x1C), KEY_CLASS_BUTTON1);
    // keep_text puts back only classes 32-127 (Enter's 13 is not one)
    EXPECT_EQ(kbd_remap_restore(1), 22);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x1C), KEY_CLASS_BUTTON1);
    EXPECT_EQ(dg_rb(REMAP_ACTIVE), 22);
    EXPECT_EQ(kbd_remap_restore(0), 22);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x1C), enter);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x0F), tab);
    EXPECT_EQ(dg_rb(REMAP_ACTIVE), 0);
    EXPECT_EQ(kbd_remap_restore(0), 0);
}

TEST_F(Kbd, RemapListsAreCutAfter29PairsAndKeepToTheTable) {
    // a list of 30 pairs for screen 5, and one pair naming a make code
    // beyond the class table
    const uint16_t list = 0x9000;
    for (int i = 0; i < 30; i++) {
        dg_wb(uint16_t(list + 2 * i), uint8_t(0x10 + i));
        dg_wb(uint16_t(list + 2 * i + 1), uint8_t(100 + i));
    }
    dg_wb(uint16_t(list + 2 * 3), 0xC0);  // pair 3: make code 0xC0
    dg_wb(uint16_t(list + 60), 0);
    dg_ww(uint16_t(REMAP_LISTS + 2 * 5), list);
    const uint8_t after_table = dg_rb(uint16_t(KBD_MAP + 0xC0));
    const uint8_t before_30th = dg_rb(KBD_MAP + 0x10 + 29);
    kbd_remap_screen(5);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x10), 100);
    EXPECT_EQ(dg_rb(KBD_MAP + 0x10 + 28), 128);       // the 29th pair
    EXPECT_EQ(dg_rb(KBD_MAP + 0x10 + 29), before_30th);  // the 30th is not applied
    EXPECT_EQ(dg_rb(uint16_t(KBD_MAP + 0xC0)), after_table);
    kbd_remap_restore(0);
    EXPECT_NE(dg_rb(KBD_MAP + 0x10), 100);
}

TEST_F(Kbd, TypingMode) {
    kbd_text_mode_on(0);
    const std::pair<uint8_t, uint8_t> typed[] = {{0x0E, 8}, {0x33, ','}, {0x34, '.'}, {0x39, ' '}};
    for (auto [make, key] : typed) {
        kbd_isr(make);
        EXPECT_EQ(key_read(), key) << int(make);
    }
    kbd_text_mode_off();
    kbd_isr(0x39);
    EXPECT_EQ(key_read(), 0);
    EXPECT_EQ(dg_rb(BUTTON1_CODE), KEY_CLASS_BUTTON1);  // Space clicks again
    kbd_isr(0xB9);
    kbd_text_mode_on(1);  // keep_space: Space still clicks
    EXPECT_EQ(dg_rb(KBD_MAP + 0x39), KEY_CLASS_BUTTON1);
}

TEST_F(Kbd, TheMessageWaitEndsWithAKey) {
    modules.fatal_message = fatal_message_stub;
    host_set_script("0.25:1c");
    testing::internal::CaptureStderr();
    uint16_t key = modules.fatal_message(0x0614);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(key, 13);
    EXPECT_GE(script_time(), 0.25);
    EXPECT_LT(script_time(), 0.3);
    EXPECT_EQ(err, "message: The demo is over.\n");
}

}  // namespace
