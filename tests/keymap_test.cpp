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
    std::string fits = list.substr(list.size() - 1023);
    fits = fits.substr(fits.find(',') + 1);
    EXPECT_TRUE(keymap_parse(fits.c_str()));
    EXPECT_EQ(binding_of("brake"), 0x1F);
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
