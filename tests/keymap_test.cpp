// Race key bindings: the --keys list and the press/release decisions.
#include <gtest/gtest.h>

#include "host/keymap.h"

namespace {

uint16_t binding_of(const char* name) {
    for (auto& a : keymap_actions)
        if (std::string(a.name) == name) return a.binding;
    ADD_FAILURE() << "no action " << name;
    return 0;
}

struct parse_case {
    const char* list;
    bool ok;
    const char* action;  // checked when set
    uint16_t binding;
};

TEST(KeymapParse, ListsThatPassAndFail) {
    const parse_case cases[] = {
        {"", true, "gas", 0x48},
        {",,", true, "gas", 0x48},
        {"gas=0x11", true, "gas", 0x11},
        {"gas=72", true, "gas", 0x48},
        {"gas=0110", true, "gas", 0x48},  // octal
        {"gear_up=0x30,sound=0x11D", true, "sound", 0x11D},
        {"brake=0x17F", true, "brake", 0x17F},
        {"gas=0x200", false, nullptr, 0},
        {"gas=0x80", false, nullptr, 0},
        {"gas=72x", false, nullptr, 0},
        {"GAS=0x11", false, nullptr, 0},
        {"gas", false, nullptr, 0},
        {"turbo=0x11", false, nullptr, 0},
        {"gas=", false, nullptr, 0},   // no digits at all
        {"=0x11", false, nullptr, 0},
        {"gas=-1", false, nullptr, 0},
        {"gas=99999999999999999999999", false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        keymap_reset();
        EXPECT_EQ(keymap_parse(c.list), c.ok);
        if (c.action) {
            EXPECT_EQ(binding_of(c.action), c.binding);
        }
    }
}

TEST(KeymapParse, EarlierPiecesStayAndListsAccumulate) {
    keymap_reset();
    EXPECT_FALSE(keymap_parse("gas=0x11,brake=bad,shift=0x12"));
    EXPECT_EQ(binding_of("gas"), 0x11);
    EXPECT_EQ(binding_of("brake"), 0x50);
    EXPECT_EQ(binding_of("shift"), 0x39);
    EXPECT_TRUE(keymap_parse("brake=0x1F"));
    EXPECT_EQ(binding_of("gas"), 0x11);  // a second list changes only what it names
    EXPECT_EQ(binding_of("brake"), 0x1F);
}

TEST(KeymapParse, ListLongerThanTheCopyIsRefusedNotCut) {
    keymap_reset();
    std::string list;
    while (list.size() < 1010) list += "gas=0x48,";
    list += "brake=0x1F";  // would be cut in half by a 1023-character copy
    ASSERT_GT(list.size(), 1023u);
    EXPECT_FALSE(keymap_parse(list.c_str()));
    EXPECT_EQ(binding_of("brake"), 0x50);
    // exactly 1023 characters is the longest list taken
    std::string fits = "brake=0x1F";
    while (fits.size() + 9 <= 1023) fits = "gas=0x48," + fits;
    fits = std::string(1023 - fits.size(), ',') + fits;
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_TRUE(keymap_parse(fits.c_str()));
    EXPECT_EQ(binding_of("brake"), 0x1F);
    keymap_reset();
    EXPECT_FALSE(keymap_parse(("," + fits).c_str()));
    EXPECT_EQ(binding_of("brake"), 0x50);
}

TEST(KeymapMap, DefaultBindingsPassEverythingThrough) {
    keymap_reset();
    keymap_set_active(true);
    // what the game receives for a press and a release of each key
    auto delivered = [](uint16_t code, bool down) {
        uint16_t out = 0;
        int r = keymap_map(code, down, &out);
        EXPECT_NE(r, 0) << std::hex << code;
        return r == 1 ? out : uint16_t(down ? code : code | 0x80);
    };
    for (uint16_t code : {0x48, 0x50, 0x4B, 0x4D, 0x39, 0x1E, 0x2C, 0x1D, 0x11, 0x148}) {
        EXPECT_EQ(delivered(code, true), code) << std::hex << code;
        EXPECT_EQ(delivered(code, false), code | 0x80) << std::hex << code;
    }
}

TEST(KeymapMap, GasOnWDuringARace) {
    keymap_reset();
    ASSERT_TRUE(keymap_parse("gas=0x11"));
    keymap_set_active(true);
    uint16_t out = 0;
    EXPECT_EQ(keymap_map(0x11, true, &out), 1);
    EXPECT_EQ(out, 0x48);
    EXPECT_EQ(keymap_map(0x11, true, &out), 1);  // typematic repeat
    EXPECT_EQ(out, 0x48);
    EXPECT_EQ(keymap_map(0x11, false, &out), 1);
    EXPECT_EQ(out, 0xC8);
    // keypad 8 is the control's own key, dead while gas is bound elsewhere
    EXPECT_EQ(keymap_map(0x48, true, &out), 0);
    EXPECT_EQ(keymap_map(0x48, false, &out), 0);
    // the Up arrow is a different key and still passes
    EXPECT_EQ(keymap_map(0x148, true, &out), -1);
    EXPECT_EQ(keymap_map(0x148, false, &out), -1);
}

TEST(KeymapMap, ReleaseFollowsItsPressAcrossTheEndOfARace) {
    keymap_reset();
    ASSERT_TRUE(keymap_parse("gas=0x11"));
    keymap_set_active(true);
    uint16_t out = 0;
    EXPECT_EQ(keymap_map(0x11, true, &out), 1);
    keymap_set_active(false);
    EXPECT_EQ(keymap_map(0x11, false, &out), 1);
    EXPECT_EQ(out, 0xC8);
    // outside a race W is W again
    EXPECT_EQ(keymap_map(0x11, true, &out), -1);
    keymap_set_active(true);
    EXPECT_EQ(keymap_map(0x11, true, &out), -1);  // still the press made outside
    EXPECT_EQ(keymap_map(0x11, false, &out), -1);
}

TEST(KeymapMap, FocusLossForgetsHeldKeys) {
    keymap_reset();
    ASSERT_TRUE(keymap_parse("gas=0x11"));
    keymap_set_active(true);
    uint16_t out = 0;
    EXPECT_EQ(keymap_map(0x11, true, &out), 1);
    keymap_focus_lost();
    EXPECT_EQ(keymap_map(0x11, false, &out), -1);
}

TEST(KeymapMap, KeyBoundToAnotherControlsOwnKeyIsThatControl) {
    keymap_reset();
    // brake on the Up key's code: pressing keypad 8 is now the brake
    ASSERT_TRUE(keymap_parse("gas=0x11,brake=0x48"));
    keymap_set_active(true);
    uint16_t out = 0;
    EXPECT_EQ(keymap_map(0x48, true, &out), 1);
    EXPECT_EQ(out, 0x50);
    EXPECT_EQ(keymap_map(0x50, true, &out), 0);  // the brake's own key is dead
}

}  // namespace

// The window's key events as keyboard controller bytes. Scan codes are
// SDL's, which are the USB HID usage numbers.
namespace {
constexpr int SC_A = 4, SC_W = 26, SC_RETURN = 40, SC_F11 = 68, SC_PRINTSCREEN = 70, SC_PAUSE = 72, SC_RIGHT = 79,
              SC_UP = 82, SC_KP_ENTER = 88, SC_KP_8 = 96, SC_LCTRL = 224, SC_LGUI = 227, SC_RALT = 230,
              SC_NONUSHASH = 50;

std::vector<int> bytes_of(int sc, bool down) {
    uint8_t out[KEY_EVENT_MAX_BYTES];
    int n = key_event(sc, down, out);
    return std::vector<int>(out, out + n);
}
}  // namespace

TEST(KeyEvent, TranslatesToScanCodeSetOne) {
    keymap_reset();
    struct kcase {
        int sc;
        bool down;
        std::vector<int> want;
    };
    const kcase cases[] = {
        {SC_A, true, {0x1E}},
        {SC_A, false, {0x9E}},
        {SC_RETURN, true, {0x1C}},
        {SC_F11, true, {0x57}},
        {SC_LCTRL, true, {0x1D}},
        {SC_RALT, true, {0xE0, 0x38}},
        {SC_RALT, false, {0xE0, 0xB8}},
        {SC_UP, true, {0xE0, 0x48}},
        {SC_RIGHT, false, {0xE0, 0xCD}},
        {SC_KP_ENTER, true, {0xE0, 0x1C}},
        {SC_KP_8, true, {0x48}},
        {SC_PAUSE, true, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {SC_PAUSE, false, {}},
        {SC_PRINTSCREEN, true, {0xE0, 0x2A, 0xE0, 0x37}},
        {SC_PRINTSCREEN, false, {0xE0, 0xB7, 0xE0, 0xAA}},
        {SC_LGUI, true, {}},
        {SC_NONUSHASH, true, {}},
        {-1, true, {}},
        {100000, true, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_of(c.sc, c.down), c.want) << "scan code " << c.sc;
}

// The whole translation table as data: every SDL scan code (the USB HID
// usage number) and the set-1 make code the PC keyboard sends for it, 0x100
// marking the 0xE0 prefix. Every scan code not listed gives nothing, except
// Pause and Print Screen with their fixed sequences.
TEST(KeyEvent, EveryKeyOfTheTable) {
    struct key { int sc; uint16_t code; };
    const key table[] = {
        // letters A to Z
        {4, 0x1E}, {5, 0x30}, {6, 0x2E}, {7, 0x20}, {8, 0x12}, {9, 0x21}, {10, 0x22}, {11, 0x23},
        {12, 0x17}, {13, 0x24}, {14, 0x25}, {15, 0x26}, {16, 0x32}, {17, 0x31}, {18, 0x18}, {19, 0x19},
        {20, 0x10}, {21, 0x13}, {22, 0x1F}, {23, 0x14}, {24, 0x16}, {25, 0x2F}, {26, 0x11}, {27, 0x2D},
        {28, 0x15}, {29, 0x2C},
        // digits 1 to 9 and 0
        {30, 0x02}, {31, 0x03}, {32, 0x04}, {33, 0x05}, {34, 0x06}, {35, 0x07}, {36, 0x08}, {37, 0x09},
        {38, 0x0A}, {39, 0x0B},
        // Return, Escape, Backspace, Tab, Space, - = [ ] backslash
        {40, 0x1C}, {41, 0x01}, {42, 0x0E}, {43, 0x0F}, {44, 0x39}, {45, 0x0C}, {46, 0x0D}, {47, 0x1A},
        {48, 0x1B}, {49, 0x2B},
        // ; ' ` , . / and Caps Lock
        {51, 0x27}, {52, 0x28}, {53, 0x29}, {54, 0x33}, {55, 0x34}, {56, 0x35}, {57, 0x3A},
        // F1 to F12
        {58, 0x3B}, {59, 0x3C}, {60, 0x3D}, {61, 0x3E}, {62, 0x3F}, {63, 0x40}, {64, 0x41}, {65, 0x42},
        {66, 0x43}, {67, 0x44}, {68, 0x57}, {69, 0x58},
        // Scroll Lock; Insert, Home, Page Up, Delete, End, Page Down; arrows right, left, down, up
        {71, 0x46}, {73, 0x152}, {74, 0x147}, {75, 0x149}, {76, 0x153}, {77, 0x14F}, {78, 0x151},
        {79, 0x14D}, {80, 0x14B}, {81, 0x150}, {82, 0x148},
        // Num Lock; keypad / * - + Enter, 1 to 9, 0 and .
        {83, 0x45}, {84, 0x135}, {85, 0x37}, {86, 0x4A}, {87, 0x4E}, {88, 0x11C},
        {89, 0x4F}, {90, 0x50}, {91, 0x51}, {92, 0x4B}, {93, 0x4C}, {94, 0x4D}, {95, 0x47}, {96, 0x48},
        {97, 0x49}, {98, 0x52}, {99, 0x53},
        // left Ctrl, Shift, Alt; right Ctrl, Shift, Alt
        {224, 0x1D}, {225, 0x2A}, {226, 0x38}, {228, 0x11D}, {229, 0x36}, {230, 0x138},
    };
    keymap_reset();
    std::vector<int> want_down[512], want_up[512];
    for (const key& k : table) {
        if (k.code & 0x100) {
            want_down[k.sc] = {0xE0, k.code & 0x7F};
            want_up[k.sc] = {0xE0, (k.code & 0x7F) | 0x80};
        } else {
            want_down[k.sc] = {k.code};
            want_up[k.sc] = {k.code | 0x80};
        }
    }
    for (int sc = 0; sc < 512; sc++) {
        if (sc == SC_PAUSE || sc == SC_PRINTSCREEN) continue;
        EXPECT_EQ(bytes_of(sc, true), want_down[sc]) << "scan code " << sc;
        EXPECT_EQ(bytes_of(sc, false), want_up[sc]) << "scan code " << sc << " released";
    }
}

TEST(KeyEvent, RaceBindingsApply) {
    keymap_reset();
    ASSERT_TRUE(keymap_parse("gas=0x11"));  // gas on W
    keymap_set_active(true);
    EXPECT_EQ(bytes_of(SC_W, true), (std::vector<int>{0x48}));
    EXPECT_EQ(bytes_of(SC_KP_8, true), std::vector<int>{});  // the control's own key is dead
    EXPECT_EQ(bytes_of(SC_UP, true), (std::vector<int>{0xE0, 0x48}));
    keymap_set_active(false);
    // released after the race: still translated the way it was pressed
    EXPECT_EQ(bytes_of(SC_W, false), (std::vector<int>{0xC8}));
    EXPECT_EQ(bytes_of(SC_KP_8, false), std::vector<int>{});
    EXPECT_EQ(bytes_of(SC_W, true), (std::vector<int>{0x11}));
    keymap_reset();
}

namespace {

struct name_case {
    const char* list;    // bindings set before the names are asked
    const char* action;
    const char* name;    // as the keyboard labels the bound key
};

TEST(KeymapKeyName, NamesTheBoundKey) {
    const name_case cases[] = {
        {"", "gear_up", "A"},
        {"", "gear_down", "Z"},
        {"", "shift", "Space"},
        {"gear_up=0x11", "gear_up", "W"},
        {"gear_down=0x150", "gear_down", "Down"},  // an extended key is not its keypad twin
        {"gear_down=0x50", "gear_down", "Keypad 2"},
        {"", "gas", "Up"},                       // its own key: the arrow passes as its twin
        {"", "sound", "Left Ctrl"},              // not a keypad key: Right Ctrl is no twin to name
        {"steer_left=0x148", "gas", "Keypad 8"},  // the arrow steers now
        {"gear_up=0x7F", "gear_up", "key 0x7f"},   // no key sends that code
        {"", "turbo", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.action);
        keymap_reset();
        ASSERT_TRUE(keymap_parse(c.list));
        EXPECT_STREQ(keymap_key_name(c.action), c.name);
    }
}

}  // namespace
