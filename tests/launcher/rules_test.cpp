// Tests of the launcher's rules: key names and read-back, what the key
// capture accepts, the conflict question, the folder check and its texts,
// the game's argument list, paths and window placement.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "about.h"
#include "demo_folder.h"
#include "folder.h"
#include "keys.h"
#include "launch.h"
#include "paths.h"
#include "placement.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------- keys

namespace {

// Every key the game can be given, written out independently of the code.
std::map<int, std::string> ExpectedNames() {
    // Position in this array is the key code: the first string is code 1, so "A", the 30th, stands
    // for 0x1E and "Space", the 57th, for 0x39. Inserting or dropping a string shifts the code of
    // every name after it.
    const char* plain[] = {
        "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace",
        "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter",
        "Left Ctrl", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`",
        "Left Shift", "\\", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/",
        "Right Shift", "Keypad *", "Left Alt", "Space", "Caps Lock", "F1", "F2", "F3",
        "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll Lock",
        "Keypad 7", "Keypad 8", "Keypad 9", "Keypad -", "Keypad 4", "Keypad 5",
        "Keypad 6", "Keypad +", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 0",
        "Keypad ."};
    std::map<int, std::string> names;
    // Starts at 1 because code 0 means "no key" and must stay absent from the map.
    int code = 1;
    for (const char* n : plain) names[code++] = n;
    // 83 strings leave the counter one past the last code, "Keypad ." at 83. A wrong count here
    // explains a flood of mismatches in the test that uses the map.
    EXPECT_EQ(code, 84);
    // Codes 84 to 86 have no name, so F11 and F12 are set by number instead of continuing the
    // array.
    names[87] = "F11";
    names[88] = "F12";
    // From here on the 0x100 bit marks the extended key that shares its low byte with a plain one:
    // Enter is 0x1C and Keypad Enter 0x11C, Keypad 8 is 0x48 and Up 0x148.
    names[0x11C] = "Keypad Enter";
    names[0x11D] = "Right Ctrl";
    names[0x135] = "Keypad /";
    names[0x138] = "Right Alt";
    names[0x147] = "Home";
    names[0x148] = "Up";
    names[0x149] = "Page Up";
    names[0x14B] = "Left";
    names[0x14D] = "Right";
    names[0x14F] = "End";
    names[0x150] = "Down";
    names[0x151] = "Page Down";
    names[0x152] = "Insert";
    names[0x153] = "Delete";
    return names;
}

}  // namespace

TEST(KeyNames, EveryCodeHasExactlyItsName) {
    const auto expected = ExpectedNames();
    // The range goes below zero and well past the highest named code, 0x153. A lookup that masked
    // off high bits, or indexed a table without checking its bounds, would show up as an
    // unexpected name.
    for (int code = -2; code < 0x400; ++code) {
        auto it = expected.find(code);
        SCOPED_TRACE(code);
        // For a code without a name the three functions must agree: null from NameOf, false from
        // IsValid and a readable placeholder from DisplayName.
        if (it == expected.end()) {
            EXPECT_EQ(keys::NameOf(code), nullptr);
            EXPECT_FALSE(keys::IsValid(code));
            EXPECT_EQ(keys::DisplayName(code), "(none)");
        } else {
            // An ASSERT, because the next comparison would read through a null pointer. It ends
            // the whole loop, not just this code.
            ASSERT_NE(keys::NameOf(code), nullptr);
            // The expected side is a std::string, so this compares the text and not two pointers.
            EXPECT_EQ(keys::NameOf(code), it->second);
            EXPECT_TRUE(keys::IsValid(code));
        }
    }
}

TEST(KeyNames, DefaultsAreTheGamesKeys) {
    const keys::Codes d = keys::DefaultCodes();
    // In action order, the same order that indexes keys::Codes: entry 0 is gas, 1 brake, 4 shift,
    // 5 gear up and 7 sound. The loop below indexes this list up to kActionCount, so a new action
    // needs a new entry here.
    const std::vector<std::string> want = {"Up", "Down", "Left", "Right",
                                           "Space", "A", "Z", "Left Ctrl"};
    for (int i = 0; i < keys::kActionCount; ++i) EXPECT_EQ(keys::DisplayName(d[i]), want[i]);
}

TEST(KeyNames, ButtonTextsAndTooltips) {
    EXPECT_EQ(keys::ButtonLabel(0x148), "Up");
    EXPECT_EQ(keys::ButtonLabel(0), "(none)");
    // The action index comes first and the key code second. Both are plain ints, so swapped
    // arguments would still compile.
    EXPECT_EQ(keys::ButtonTooltip(0, 0x148), "Gas: Up. Click to change it.");
    EXPECT_EQ(keys::ButtonTooltip(7, 0), "Sound on / off: (none). Click to change it.");
}

TEST(KeyReadBack, Table) {
    struct Case {
        // A long, wider than a key code needs, so that values such as LONG_MIN can be fed in as a
        // settings file might hold them.
        long stored;
        int want;  // -1: the action's default
    };
    // A stored code is kept when it is 0 or names a usable key, and otherwise gives way to the
    // default. Bits are not trimmed to make a value fit: 0x21E is rejected although its low byte
    // is the valid 0x1E.
    const Case cases[] = {
        {0, 0},          // no key stays no key
        {9, 9},          // "8"
        {0x1E, 0x1E},    {0x11D, 0x11D}, {88, 88},
        {0x13A, -1},     // extended Caps Lock: a lock key by position
        {0x3A, -1},      {0x45, -1},      {0x46, -1},  // the lock keys
        {0x01, -1},      // Esc keeps its job
        {0x101, -1},     {0x146, -1},     // unnamed, and lock keys by their low bits
        {84, -1},        {85, -1},        {86, -1},     {89, -1},  // unnamed plain codes
        {0x80, -1},      {0x200, -1},     {0x21E, -1},  // bits outside 0x17F
        {-1, -1},        {-0x148, -1},    {LONG_MAX, -1}, {LONG_MIN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The default passed in, 0x2C, is not among the values the table expects to be kept, so a
        // fallback can't be mistaken for a code that passed through.
        EXPECT_EQ(keys::ReadBack(c.stored, 0x2C), c.want < 0 ? 0x2C : c.want);
    }
}

TEST(KeyList, OnlyChangedActionsInOrder) {
    keys::Codes codes = keys::DefaultCodes();
    // With the defaults untouched the list is empty, and the argument builder then has no key
    // option to write.
    EXPECT_EQ(keys::KeyList(codes), "");
    codes[5] = 0x30;  // gear_up on B
    EXPECT_EQ(keys::KeyList(codes), "gear_up=0x30");
    codes[0] = 0x11;  // gas on W
    codes[7] = 0;     // sound without a key
    // Entries follow the action index, not the order of the assignments: gas was changed after
    // gear_up but comes first. A removed key is written as 0x0, since leaving it out would mean
    // the default.
    EXPECT_EQ(keys::KeyList(codes), "gas=0x11,gear_up=0x30,sound=0x0");
    codes[1] = 0x11D;
    // Codes are upper-case hex without padding, so an extended key takes three digits.
    EXPECT_EQ(keys::KeyList(codes), "gas=0x11,brake=0x11D,gear_up=0x30,sound=0x0");
}

TEST(AskKeyRules, WhatAPressDoes) {
    using keys::Special;
    using keys::Verdict;
    const std::string cant = "The game can't use that key.";
    const std::string esc =
        "Esc keeps its job in the game (skip the drive through town, end the demo).";
    const std::string lock = "The lock keys can't be used.";
    struct Case {
        // What the key press was recognised as by its value. It is judged before the code: kEscape
        // with 0x1E cancels and kUnusable with 0x1E refuses, although 0x1E alone is the usable key
        // A.
        Special special;
        int code;
        Verdict::Kind kind;
        // Compared for accepted presses only; the zeros in the other rows are filler.
        int want_code;
        std::string message;
    };
    // The two Esc cases differ. Recognised as Esc, the press cancels the question without a
    // message; a key that merely sits at Esc's place, code 0x01 with kNone, is refused with an
    // explanation and the question can go on.
    const Case cases[] = {
        {Special::kEscape, 0x01, Verdict::kCancel, 0, ""},
        {Special::kEscape, 0x1E, Verdict::kCancel, 0, ""},  // Esc by key value
        {Special::kNumLock, 0x145, Verdict::kRefuse, 0, lock},
        {Special::kNumLock, 0, Verdict::kRefuse, 0, lock},
        {Special::kUnusable, 0x1E, Verdict::kRefuse, 0, cant},  // Pause, Print, Windows...
        {Special::kNone, 0, Verdict::kRefuse, 0, cant},
        {Special::kNone, 0x54, Verdict::kRefuse, 0, cant},
        {Special::kNone, 0x137, Verdict::kRefuse, 0, cant},  // Print Screen's place
        {Special::kNone, 0x15B, Verdict::kRefuse, 0, cant},  // a Windows key's place
        {Special::kNone, 0x13A, Verdict::kRefuse, 0, cant},
        {Special::kNone, 0x01, Verdict::kRefuse, 0, esc},  // Esc by its place
        {Special::kNone, 0x3A, Verdict::kRefuse, 0, lock},
        {Special::kNone, 0x45, Verdict::kRefuse, 0, lock},
        {Special::kNone, 0x46, Verdict::kRefuse, 0, lock},
        {Special::kNone, 0x1D, Verdict::kAccept, 0x1D, ""},
        {Special::kNone, 0x11D, Verdict::kAccept, 0x11D, ""},
        {Special::kNone, 0x2A, Verdict::kAccept, 0x2A, ""},  // Shift is a key of its own
        {Special::kNone, 0x148, Verdict::kAccept, 0x148, ""},
        {Special::kNone, 0x58, Verdict::kAccept, 0x58, ""},
    };
    for (const Case& c : cases) {
        // Several rows share a code, for example 0x1E and 0x01, so a failure's trace has to be
        // read together with the expected kind it prints.
        SCOPED_TRACE(c.code);
        const Verdict v = keys::Judge(c.special, c.code);
        EXPECT_EQ(v.kind, c.kind);
        // A refused or cancelled verdict carries no promise about its code, so callers must look
        // at the kind first.
        if (c.kind == Verdict::kAccept) {
            EXPECT_EQ(v.code, c.want_code);
        }
        EXPECT_EQ(v.message, c.message);
    }
}

TEST(AskKeyRules, ScancodeFromX11Keycode) {
    // For the plain keys the result is the X11 keycode minus 8: 38 gives 30, which is 0x1E. The
    // extended keys don't follow that sum and need a mapping of their own: 105 minus 8 is 97, but
    // right Ctrl is 0x11D.
    const std::pair<unsigned, int> cases[] = {
        {9, 0x01},     // Esc
        {38, 0x1E},    // A
        {56, 0x30},    // B
        {37, 0x1D},    // left Ctrl
        {105, 0x11D},  // right Ctrl
        {108, 0x138},  // right Alt
        {104, 0x11C},  // keypad Enter
        {106, 0x135},  // keypad /
        {111, 0x148},  // Up
        {80, 0x48},    // keypad 8
        {110, 0x147},  {112, 0x149}, {113, 0x14B}, {114, 0x14D}, {115, 0x14F},
        {116, 0x150},  {117, 0x151}, {118, 0x152}, {119, 0x153},
        {66, 0x3A},    // Caps Lock
        {95, 0x57},    {96, 0x58},  // F11, F12
        {107, 0x137},  // Print Screen
        {127, 0},      // Pause has no make code of its own
        {133, 0x15B},  {134, 0x15C}, {135, 0x15D},
        {97, 0},       {0, 0},       {8, 0},       {300, 0},
    };
    // Keycodes 0 and 8 would give -8 and 0 by subtraction, and 300 lies above the X11 maximum of
    // 255. Each must come out as 0, the value for no usable key.
    for (auto [keycode, want] : cases) {
        SCOPED_TRACE(keycode);
        EXPECT_EQ(keys::CodeFromX11Keycode(keycode), want);
    }
    // The names the player sees for both Ctrl keys.
    EXPECT_EQ(keys::DisplayName(keys::CodeFromX11Keycode(105)), "Right Ctrl");
    EXPECT_EQ(keys::DisplayName(keys::CodeFromX11Keycode(37)), "Left Ctrl");
}

TEST(AskKeyRules, ScancodeFromWindowsFlags) {
    // In the flags of a Windows key message, bits 16 to 23 hold the scan code and bit 24 marks an
    // extended key. Here that gives 0x1D plus 0x100; the low word is the repeat count and must not
    // leak in.
    EXPECT_EQ(keys::CodeFromWindowsKeyFlags(0x011D0001UL), 0x11D);
    EXPECT_EQ(keys::CodeFromWindowsKeyFlags(0x001D0001UL), 0x1D);
    // The two top bits are set as well. Shifting right by 16 gives 0xC148, and only the low nine
    // bits of that, 0x148, are the key.
    EXPECT_EQ(keys::CodeFromWindowsKeyFlags(0xC1480001UL), 0x148);  // repeat bits above
}

// ------------------------------------------------------- conflict flow

namespace {

// Stands in for the player in the conflict question: it replays prepared answers in order and
// records each question's text, so a test can check both what was asked and how often.
struct Asker {
    explicit Asker(std::vector<bool> a = {}) : answers(std::move(a)) {}
    std::vector<bool> answers;
    std::vector<std::string> asked;
    // The returned callable holds a pointer to this object, so the Asker has to stay alive and in
    // place while the callable is in use.
    keys::Ask fn() {
        return [this](const std::string& q) {
            asked.push_back(q);
            // The question is already stored, so the first one has size 1 and takes answers[0]. A
            // question beyond the prepared answers gets "no".
            const bool a = asked.size() <= answers.size() ? answers[asked.size() - 1] : false;
            return a;
        };
    }
};

// Indexes into keys::Codes. They have to match the action order that DefaultCodes and KeyList use.
constexpr int kGas = 0, kShift = 4, kGearUp = 5, kSound = 7;

}  // namespace

TEST(Rebind, SpaceToGasAsksAndMovesTheKey) {
    // One prepared "yes" for the one conflict expected: 0x39 is Space, the default key for shift.
    Asker ask({true});
    const auto next = keys::Rebind(keys::DefaultCodes(), kGas, 0x39, ask.fn());
    // Rebind returns an empty optional when nothing changes, so the result must be checked before
    // it is read.
    ASSERT_TRUE(next);
    // Also guards the index on the next line.
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0],
              "Space is already the key for Shift (up, or down when braking).\n\n"
              "Use it for Gas instead? Shift (up, or down when braking) will have no key.");
    EXPECT_EQ((*next)[kGas], 0x39);
    // The action that loses its key gets 0; it does not fall back to its default or take over the
    // old key of gas.
    EXPECT_EQ((*next)[kShift], 0);
    EXPECT_EQ(keys::DisplayName((*next)[kShift]), "(none)");
    // Both sides of the move reach the game. Without shift=0x0 it would keep Space for shift as
    // well.
    EXPECT_EQ(keys::KeyList(*next), "gas=0x39,shift=0x0");
}

TEST(Rebind, NoLeavesEverythingAsItWas) {
    Asker ask({false});
    // A refusal gives no codes at all, not a copy of the old ones, so the caller can tell that
    // there is nothing to store.
    EXPECT_FALSE(keys::Rebind(keys::DefaultCodes(), kGas, 0x39, ask.fn()));
    EXPECT_EQ(ask.asked.size(), 1u);
}

TEST(Rebind, NoAfterYesUndoesTheYes) {
    // A garbled settings file can leave two actions on one key.
    keys::Codes now = keys::DefaultCodes();
    // 0x30 is the default of neither action, so both conflicts come from these two lines.
    now[kGearUp] = 0x30;
    now[kSound] = 0x30;
    // Each action that holds the wanted key gets its own question. The second answer is "no", so
    // the codes half changed by the first "yes" must not be returned.
    Asker ask({true, false});
    EXPECT_FALSE(keys::Rebind(now, kGas, 0x30, ask.fn()));
    EXPECT_EQ(ask.asked.size(), 2u);

    // The same start with two yeses: both former owners end without a key and gas is the only
    // holder of 0x30.
    Asker yes({true, true});
    const auto next = keys::Rebind(now, kGas, 0x30, yes.fn());
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)[kGas], 0x30);
    EXPECT_EQ((*next)[kGearUp], 0);
    EXPECT_EQ((*next)[kSound], 0);
}

TEST(Rebind, CancelSameKeyAndNoKeyNeverAsk) {
    keys::Codes now = keys::DefaultCodes();
    now[kSound] = 0;
    // With no prepared answers a question would be answered "no". The check at the end of the test
    // makes sure that none was asked in the first place.
    Asker ask;
    EXPECT_FALSE(keys::Rebind(now, kGas, -1, ask.fn()));      // cancelled
    EXPECT_FALSE(keys::Rebind(now, kGas, 0x148, ask.fn()));   // the same key
    // Code 0 may belong to any number of actions. If it were treated like a key, taking the key
    // from gas would raise a conflict with sound.
    const auto next = keys::Rebind(now, kGas, 0, ask.fn());  // no key, though sound has none
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)[kGas], 0);
    EXPECT_EQ((*next)[kSound], 0);
    // 0x11 is W, which no default uses, so the change goes through without a question.
    const auto free_key = keys::Rebind(now, kGas, 0x11, ask.fn());
    ASSERT_TRUE(free_key);
    EXPECT_EQ((*free_key)[kGas], 0x11);
    EXPECT_TRUE(ask.asked.empty());
}

// ------------------------------------------------------- folder check

namespace {

class TempDir : public ::testing::Test {
protected:
    // A fresh folder for each test, so files left by one can't satisfy the check in another.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tarmaq-rules-XXXXXX").string();
        // mkdtemp replaces the six X characters in the buffer it is given, which is why the
        // template is a modifiable string and the name is read back from it afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // Set only after the folder exists. If creating it failed, root stays empty and the
        // clean-up has no folder to remove.
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    // Creates a file below root together with its parent folders. One byte of content will do,
    // since these tests tell files apart by name and kind.
    fs::path Make(const fs::path& rel) {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // the path is returned.
        std::ofstream(p) << "x";
        return p;
    }
    fs::path Game(const fs::path& rel, const std::vector<std::string>& names) {
        for (const auto& n : names) Make(rel / n);
        // Needed for an empty list of names, where no file has created the folder on the way.
        fs::create_directories(root / rel);
        return root / rel;
    }
    fs::path root;
};

using FolderCheck = TempDir;

// The smallest set of files that counts as the complete standard game.
const std::vector<std::string> kStandard = {"TQ.EXE", "LIB1", "LIB2", "HOT_DATA"};

// Windows' file systems find a name whatever its case: there a file in
// mixed case counts too.
#ifdef _WIN32
constexpr bool kCaseBlind = true;
#else
// On other systems the file system is taken as case-sensitive, so a name is found only in the
// spellings the launcher tries: all upper or all lower case.
constexpr bool kCaseBlind = false;
#endif

}  // namespace

TEST_F(FolderCheck, RequiredFilesTable) {
    struct Case {
        std::vector<std::string> files;
        // The first missing file in the fixed order TQ.EXE, LIB1, LIB2, HOT_DATA; an empty folder
        // therefore reports TQ.EXE. DODE.EXE may take the place of TQ.EXE.
        std::string missing;
        // True when DODE.EXE is there and TQ.EXE is not. With both programs present the folder
        // counts as the standard game.
        bool special;
    };
    const Case cases[] = {
        {kStandard, "", false},
        {{"tq.exe", "lib1", "lib2", "hot_data"}, "", false},  // lower case
        {{"TQ.EXE", "DODE.EXE", "LIB1", "LIB2", "HOT_DATA"}, "", false},
        {{"DODE.EXE", "LIB1", "LIB2", "HOT_DATA"}, "", true},
        {{"dode.exe", "LIB1", "LIB2", "HOT_DATA"}, "", true},
        {{"LIB1", "LIB2", "HOT_DATA"}, "TQ.EXE", false},
        {{}, "TQ.EXE", false},
        {{"TQ.EXE", "LIB2", "HOT_DATA"}, "LIB1", false},
        {{"TQ.EXE", "LIB1", "HOT_DATA"}, "LIB2", false},
        {{"TQ.EXE", "LIB1", "LIB2"}, "HOT_DATA", false},
        // neither written, upper nor lower
        {{"TQ.EXE", "Lib1", "LIB2", "HOT_DATA"}, kCaseBlind ? "" : "LIB1", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A numbered folder for each row; in a shared one, files from an earlier row would fill
        // the gaps a later row is about.
        const fs::path dir = Game("case" + std::to_string(n++), c.files);
        SCOPED_TRACE(dir.string());
        const folder::Status s = folder::Inspect(dir);
        EXPECT_EQ(s.missing, c.missing);
        EXPECT_EQ(s.complete(), c.missing.empty());
        // The edition is compared for complete folders only, as the table's value for an
        // incomplete one carries no meaning.
        if (c.missing.empty()) {
            EXPECT_EQ(s.special_edition, c.special);
        }
        EXPECT_FALSE(s.has_datadisk());
    }
}

TEST_F(FolderCheck, EmptyNameAndDirectoriesAreNotFiles) {
    // An empty path must not be read as the current folder, where game files could happen to lie.
    EXPECT_EQ(folder::Inspect(fs::path()).missing, "TQ.EXE");
    const fs::path dir = Game("g", {"TQ.EXE", "LIB1", "LIB2"});
    // A folder with the right name must not pass for the file: the name exists but there is
    // nothing in it to read as game data.
    fs::create_directories(dir / "HOT_DATA");
    EXPECT_EQ(folder::Inspect(dir).missing, "HOT_DATA");
    // A folder that doesn't exist gives an ordinary status with the first file missing, not an
    // exception.
    EXPECT_EQ(folder::Inspect(root / "nowhere").missing, "TQ.EXE");
}

TEST_F(FolderCheck, CountsSavedGamesOneToFifteen) {
    const fs::path dir = Game("g", kStandard);
    // Slots 1, 2 and 15 count, in either case. 0 and 16 lie outside the range, and 01 is not how
    // slot 1 is spelled, so counting it would report one slot twice.
    for (const char* n : {"DURIRO1.SAV", "duriro2.sav", "DURIRO15.SAV", "DURIRO0.SAV",
                          "DURIRO16.SAV", "DURIRO01.SAV", "Duriro3.sav"})
        Make(fs::path("g") / n);
    EXPECT_EQ(folder::Inspect(dir).saved_games, kCaseBlind ? 4 : 3);  // Duriro3.sav
    // Saved games count even where the game files are not complete.
    const fs::path partial = Game("p", {"DURIRO4.SAV"});
    // The folder holds no game file at all, yet its one save is reported.
    EXPECT_EQ(folder::Inspect(partial).saved_games, 1);
}

// What a save or the hall of fame leaves when the game stops between
// writing its temporary file and renaming it: not a saved game, whether
// the slot's own file is there or not.
TEST_F(FolderCheck, LeftoverTemporaryFilesAreNotSavedGames) {
    const fs::path dir = Game("g", kStandard);
    // Of these six names only DURIRO1.SAV is a save. The others test that the name must end after
    // .SAV, in upper, lower and mixed spelling.
    for (const char* n : {"DURIRO1.SAV", "DURIRO3.SAV.new", "DURIRO1.SAV.new", "duriro12.sav.new",
                          "DURIRO15.SAV.NEW", "TQHALL.new"})
        Make(fs::path("g") / n);
    EXPECT_EQ(folder::Inspect(dir).saved_games, 1);
    // Slot 3 now has its own file beside its leftover, and the pair still counts once: slots 1 and
    // 3 make two.
    Make(fs::path("g") / "DURIRO3.SAV");
    EXPECT_EQ(folder::Inspect(dir).saved_games, 2);
}

TEST_F(FolderCheck, DatadiskNeedsAllItsFiles) {
    const fs::path dir = Game("g", kStandard);
    // The data disk folder is looked for inside the game folder and held to the same completeness
    // rule, here with DODE.EXE as its program.
    Game("g/datadisk", {"DODE.EXE", "LIB1", "LIB2"});  // no HOT_DATA
    folder::Status s = folder::Inspect(dir);
    EXPECT_FALSE(s.has_datadisk());
    EXPECT_FALSE(folder::CarsChoiceEnabled(s));
    EXPECT_EQ(folder::CarsLine(s, false, true),
              "No datadisk folder with Tarmaq SE here: the original cars are used.");

    // The one missing file turns the folder into a data disk.
    Make("g/datadisk/HOT_DATA");
    Make("g/datadisk/DURIRO2.SAV");
    // The status describes the folder at the time of the call, so it has to be taken again after
    // files were added.
    s = folder::Inspect(dir);
    ASSERT_TRUE(s.has_datadisk());
    // The game is started in another working folder, where a relative path would point elsewhere.
    EXPECT_TRUE(s.datadisk.is_absolute());
    EXPECT_EQ(s.datadisk, root / "g" / "datadisk");
    // The saves of the two folders are counted apart: the one in datadisk must not show up in the
    // game folder's number.
    EXPECT_EQ(s.datadisk_saved_games, 1);
    EXPECT_EQ(s.saved_games, 0);
    EXPECT_TRUE(folder::CarsChoiceEnabled(s));

    // An incomplete folder keeps the choice off even with a data disk game.
    fs::remove(dir / "LIB2");
    // Two conditions are kept apart here: the data disk is still found, but the choice also needs
    // the game folder itself to be complete.
    s = folder::Inspect(dir);
    EXPECT_TRUE(s.has_datadisk());
    EXPECT_FALSE(folder::CarsChoiceEnabled(s));
}

TEST(FolderTexts, SavedGames) {
    // Three wordings: zero has its own text, 1 takes the singular and the rest the plural.
    EXPECT_EQ(folder::SavedGamesText(0), "no saved games");
    EXPECT_EQ(folder::SavedGamesText(1), "1 saved game");
    EXPECT_EQ(folder::SavedGamesText(2), "2 saved games");
    EXPECT_EQ(folder::SavedGamesText(15), "15 saved games");
}

TEST(FolderTexts, StatusLine) {
    // The statuses are filled in by hand, without touching the disk. A default Status has nothing
    // missing and so stands for a complete standard folder.
    folder::Status incomplete;
    incomplete.missing = "LIB2";
    folder::Status standard;
    standard.saved_games = 0;
    folder::Status special;
    special.special_edition = true;
    special.saved_games = 1;
    folder::Status many;
    many.saved_games = 12;
    folder::Status no_folder;
    no_folder.place = folder::Entry::kNothing;
    no_folder.missing = "TQ.EXE";
    // A copy that still says TQ.EXE is missing. The expected text speaks of the file in the
    // folder's place instead, so the kind of entry outranks the missing file.
    folder::Status a_file = no_folder;
    a_file.place = folder::Entry::kFile;
    using E = folder::Entry;
    struct Case {
        folder::Status s;
        // What stands at the program's path: a file, a folder or nothing.
        E program;
        std::string text;
        bool warning, play;
    };
    // One message is shown at a time, and the folder's problems come before the program's: an
    // incomplete folder with no program names the missing file, and a file in place of the folder
    // is reported even when the program is a folder.
    const Case cases[] = {
        {incomplete, E::kFile, "This folder needs the game's files: LIB2 is missing.", true, false},
        {incomplete, E::kNothing, "This folder needs the game's files: LIB2 is missing.", true,
         false},
        {standard, E::kFile, "Found Tarmaq, no saved games.", false, true},
        {special, E::kFile, "Found Tarmaq SE, 1 saved game.", false, true},
        {many, E::kFile, "Found Tarmaq, 12 saved games.", false, true},
        {standard, E::kNothing, "tqport isn't there.", true, false},
        {standard, E::kFolder, "tqport is a folder, not a program.", true, false},
        {no_folder, E::kFile, "The folder Game doesn't exist.", true, false},
        {a_file, E::kFolder, "Game is a file, not a folder.", true, false},
    };
    for (const Case& c : cases) {
        const folder::StatusLine line = folder::MakeStatusLine(c.s, "Game", c.program, "tqport");
        EXPECT_EQ(line.text, c.text);
        // In each row Play is allowed exactly when the line is not a warning; the two are still
        // compared separately, as separate fields.
        EXPECT_EQ(line.warning, c.warning) << c.text;
        EXPECT_EQ(line.play_enabled, c.play) << c.text;
    }
}

TEST(FolderTexts, CarsLine) {
    folder::Status with_disk;
    // This folder is not created; the line is built from the values in the status.
    with_disk.datadisk = "/games/tq/datadisk";
    with_disk.datadisk_saved_games = 2;
    folder::Status se;
    se.special_edition = true;
    folder::Status plain;
    // With a data disk in the status, the line appears only when both flags are true. Turning off
    // either one gives an empty line, not the text about the original cars.
    EXPECT_EQ(folder::CarsLine(with_disk, true, true), "Plays in datadisk: 2 saved games.");
    EXPECT_EQ(folder::CarsLine(with_disk, true, false), "");
    EXPECT_EQ(folder::CarsLine(with_disk, false, true), "");
    EXPECT_EQ(folder::CarsLine(se, false, true),
              "This folder is Tarmaq SE: its cars are the data disk's.");
    EXPECT_EQ(folder::CarsLine(plain, false, true),
              "No datadisk folder with Tarmaq SE here: the original cars are used.");
}

// The demo game folder written by the project's own builder is a folder
// the launcher accepts, as tqport does.
TEST_F(FolderCheck, TheDemoFolderIsComplete) {
    const fs::path dir = root / "Game";
    ASSERT_EQ(demo::write_demo_folder(dir.string()), "");
    const folder::Status s = folder::Inspect(dir);
    EXPECT_EQ(s.missing, "");
    const folder::StatusLine line =
        folder::MakeStatusLine(s, "Game", folder::Entry::kFile, "tqport");
    EXPECT_EQ(line.text, "Found Tarmaq, no saved games.");
    EXPECT_TRUE(line.play_enabled);
}

// ------------------------------------------------------- command line

TEST(Arguments, EveryOptionOff) {
    // A request with only its two paths set. The scale is passed even at its default of 3, while
    // the other options leave no trace in the list.
    launch::Request r;
    r.program = "/opt/tarmaq/tqport";
    r.game_dir = "/opt/tarmaq/Game";
    const std::vector<std::string> want = {"/opt/tarmaq/tqport", "--game-dir",
                                           "/opt/tarmaq/Game", "--scale", "3"};
    EXPECT_EQ(launch::Arguments(r), want);
}

TEST(Arguments, OnlyGearUpOnB) {
    keys::Codes codes = keys::DefaultCodes();
    codes[5] = 0x30;
    launch::Request r;
    r.program = "/p/tqport";
    r.game_dir = "/g";
    // The whole key list travels as one argument after --keys, commas included.
    r.keys = keys::KeyList(codes);
    const std::vector<std::string> want = {"/p/tqport", "--game-dir", "/g", "--scale", "3",
                                           "--keys", "gear_up=0x30"};
    EXPECT_EQ(launch::Arguments(r), want);
}

TEST(Arguments, AllSwitchesOnInTheGamesOrder) {
    launch::Request r;
    // Spaces and quotes go through unchanged. Each list element is one argument, so quoting is
    // left to the step that builds a Windows command line.
    r.program = "/my \"games\"/tqport";
    r.game_dir = "/my \"games\"/Game 1";
    // The expected order doesn't depend on the order in which these are set: the dashed options
    // come first, then the bare words nomouse, demo and auto.
    r.demo = r.auto_races = r.no_mouse = r.fullscreen = true;
    r.scale = 6;
    r.keys = "gas=0x11";
    const std::vector<std::string> want = {
        "/my \"games\"/tqport", "--game-dir", "/my \"games\"/Game 1", "--scale", "6",
        "--fullscreen", "--keys", "gas=0x11", "nomouse", "demo", "auto"};
    EXPECT_EQ(launch::Arguments(r), want);
}

TEST_F(TempDir, GameDirectoryChoice) {
    folder::Status with_disk;
    // The folder is not created, so the choice rests on the status and not on another look at the
    // disk.
    with_disk.datadisk = root / "g" / "datadisk";
    folder::Status none;
    // The two extra separators must be gone from the results below.
    const std::string field = (root / "g").string() + "//";
    EXPECT_EQ(launch::GameDirectory(field, with_disk, true), (root / "g" / "datadisk").string());
    EXPECT_EQ(launch::GameDirectory(field, with_disk, false), (root / "g").string());
    // Asking for the data disk where none was found falls back to the game folder.
    EXPECT_EQ(launch::GameDirectory(field, none, true), (root / "g").string());
#ifdef _WIN32
    // A drive's root keeps its separator: "C:" alone means the current folder on that drive.
    EXPECT_EQ(launch::GameDirectory("C:\\", none, false), "C:\\");
#else
    // Stripping the only separator would leave an empty path, so the root stays as it is.
    EXPECT_EQ(launch::GameDirectory("/", none, false), "/");
#endif
    // A relative folder is made absolute: the game runs in its own folder.
    EXPECT_EQ(launch::GameDirectory("games/tq/", none, false),
              (fs::current_path() / "games" / "tq").string());
}

// The arguments the launcher passes on Windows, with the folders that the
// naive joining of words gets wrong: spaces, a trailing backslash (which
// would escape the closing quote), quotes, and backslashes before a quote.
const std::vector<std::string> kAwkwardArguments = {
    "C:\\Program Files\\Tarmaq\\tqport.exe",
    "--game-dir", "D:\\My Games\\Tarmaq\\",
    "--game-dir", "D:\\Games\\",
    "--game-dir", "E:\\say \"hi\"\\Game",
    "--game-dir", "back\\\\\"slash",
    "--keys", "",
    "--scale", "3",
    "tab\there", "trail\\\\"};

// The program's name is quoted even without need; a later argument is quoted only if it is empty
// or holds a space, a tab or a quote. Inside quotes a backslash is doubled only where a quote
// follows, the closing one included. In the "x" row one backslash and a quote become three
// backslashes and a quote: two for the backslash, one to escape the quote.
TEST(WindowsCommandLine, QuotesByTheRunTimesRules) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"C:\\T\\tqport.exe", "--game-dir", "C:\\T\\Game", "--scale", "3"},
         "\"C:\\T\\tqport.exe\" --game-dir C:\\T\\Game --scale 3"},
        {{"C:\\My Games\\tqport.exe", "--game-dir", "C:\\My Games\\Game\\"},
         "\"C:\\My Games\\tqport.exe\" --game-dir \"C:\\My Games\\Game\\\\\""},
        // Backslashes not before a quote stay single, even inside quotes.
        {{"p", "a b\\c", "D:\\"}, "\"p\" \"a b\\c\" D:\\"},
        {{"p", "say \"hi\""}, "\"p\" \"say \\\"hi\\\"\""},
        {{"p", "x\\\"y"}, "\"p\" \"x\\\\\\\"y\""},
        {{"p", ""}, "\"p\" \"\""},
        {{"p", "tab\there"}, "\"p\" \"tab\there\""},
    };
    // Compares the whole line, so extra quotes that would still parse correctly fail too.
    for (const auto& c : cases) EXPECT_EQ(launch::WindowsCommandLine(c.args), c.line);
}

#ifdef _WIN32
namespace {

std::wstring Wide(const std::string& s) {
    // The first call only measures. Passing the length explicitly keeps a terminating zero out of
    // the count, and for empty text the result is 0, which gives an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

// Starts the echo program with the command line made of `args` (its own
// path first) and returns what it reports.
std::string Echo(const std::vector<std::string>& args) {
    const std::wstring out = Wide((fs::temp_directory_path() / "tarmaq-echo.txt").string());
    // TRUE makes the file handle inheritable; without it the started program could not write to
    // it.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    // CREATE_ALWAYS empties a file left by an earlier call, so old output can't be taken for new.
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Without this flag the handles set on the next line would be ignored.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = file;
    PROCESS_INFORMATION pi{};
    // As the launcher's start does: no program name, the whole line.
    std::wstring line = Wide(launch::WindowsCommandLine(args));
    // The wide form of CreateProcess may write into the command line, so it gets a modifiable
    // buffer. The TRUE lets the new process inherit the output file.
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &si, &pi);
    // The started program holds its own handle by now, so closing this one doesn't cut off its
    // output.
    CloseHandle(file);
    EXPECT_TRUE(ok) << GetLastError();
    if (!ok) return {};
    // The output is read after the program has ended, with a limit of 30 seconds so that a hanging
    // program can't block the tests for good.
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // Binary mode keeps line ends as they were written, since the caller compares the text byte
    // for byte.
    std::ifstream f(fs::path(out), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(WindowsCommandLine, ArrivesWholeInTheStartedProgram) {
    std::vector<std::string> args = kAwkwardArguments;
    // The first argument must be the real echo program, because the command line alone tells
    // Windows what to start. The path is absolute and uses backslashes.
    args[0] = fs::absolute(TQ_ECHO_ARGS_PATH).make_preferred().string();
    const std::string line = launch::WindowsCommandLine(args);
    // The expected report starts with the raw command line, then lists the arguments twice, first
    // each with "W " and then each with "C " in front. Both lists must equal the original
    // arguments, so two readings of the line have to agree.
    std::string want = line + "\n";
    for (const char* parser : {"W ", "C "})
        for (const std::string& a : args) want += parser + a + "\n";
    EXPECT_EQ(Echo(args), want);
}
#endif

TEST(LaunchTexts, Messages) {
    EXPECT_EQ(launch::NotThereMessage("/p/tqport"), "The game's program isn't there:\n\n/p/tqport");
    EXPECT_EQ(launch::CouldntStartMessage("tqport", "Permission denied"),
              "Couldn't start tqport.\n\nPermission denied");
}

TEST(LaunchTexts, StartFailureReasons) {
    EXPECT_EQ(launch::StartFailureReason(EACCES), "Permission denied");
    EXPECT_EQ(launch::StartFailureReason(ENOEXEC),
              "Exec format error (it isn't a program this system can run).");
    // rfind with position 0 tests whether the text starts this way. The explanation in the
    // brackets is left open.
    EXPECT_EQ(launch::StartFailureReason(ENOENT).rfind("No such file or directory (", 0), 0u);
}

TEST(Paths, ShownName) {
    // The shown name is the last part of the path once trailing separators are gone. The root has
    // no such part and is shown as itself.
    EXPECT_EQ(folder::ShownName("/games/tq"), "tq");
    EXPECT_EQ(folder::ShownName("/games/tq//"), "tq");
    EXPECT_EQ(folder::ShownName("tq"), "tq");
    EXPECT_EQ(folder::ShownName("/"), "/");
}

#ifndef _WIN32  // the start by fork and exec
namespace {

// What the player sees for a folder and a program field: the status line,
// and when Play is allowed, what pressing it gives ("started" when the
// program runs). A started program reports its arguments and working folder
// through a pipe it inherits; the read ends when the program does.
class FieldsAndPlay : public TempDir {
protected:
    struct Seen {
        // The text of the status line, filled in whether or not Play is allowed.
        std::string status;
        // Stays empty when Play is not allowed; otherwise "started" or the complete failure
        // message.
        std::string play;
        std::vector<std::string> run;  // working folder, then the arguments
    };
    // Follows the launcher's steps in order: inspect the folder, build the status line, and start
    // the program only if that line allows Play.
    Seen Try(const fs::path& folder, const fs::path& program) {
        const folder::Status s = folder::Inspect(folder);
        const folder::StatusLine line = folder::MakeStatusLine(
            s, folder::ShownName(folder), folder::EntryAt(program), folder::ShownName(program));
        Seen seen{line.text, "", {}};
        // Returns before the pipe is made, so nothing has to be closed on this way out.
        if (!line.play_enabled) return seen;
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // The environment is inherited by the started program, so the number of the pipe's write
        // end has to be set before the start.
        setenv("TQ_RECORD_FD", std::to_string(fds[1]).c_str(), 1);
        // Returns 0 or an errno value. The second argument becomes the working folder, here the
        // program's own folder.
        const int error = launch::Start({program.string(), "--game-dir", folder.string()},
                                        program.parent_path().string());
        // The go-between process is already reaped and the program is not
        // this process's child: nothing is left to wait for.
        errno = 0;
        // With no child left, waitpid fails with ECHILD. A result of 0 would mean a child still
        // running, and a positive one a child that had ended but was never reaped.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        // This process must give up its own write end before reading. A pipe reports its end only
        // when the last writer is closed, so the loop below would otherwise wait forever.
        close(fds[1]);
        std::string record;
        char buf[512];
        // Blocks until the program ends. After a failed start no writer is left, the first read
        // gives 0 and the record stays empty.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) record.append(buf, n);
        close(fds[0]);
        unsetenv("TQ_RECORD_FD");
        seen.play = error == 0 ? "started"
                               : launch::CouldntStartMessage(folder::ShownName(program),
                                                             launch::StartFailureReason(error));
        // Only text closed by a newline becomes an entry, and an empty record gives an empty list.
        for (size_t start = 0, nl; (nl = record.find('\n', start)) != std::string::npos;
             start = nl + 1)
            seen.run.push_back(record.substr(start, nl - start));
        return seen;
    }
    fs::path Program(const fs::path& rel, const std::string& text, mode_t mode) {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        // The stream has to be closed before the program is started: Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream(p, std::ios::binary) << text;
        // Set separately because the mode of a newly created file is cut down by the umask.
        chmod(p.c_str(), mode);
        return p;
    }
};

}  // namespace

TEST_F(FieldsAndPlay, PathsAgainstTheirMessages) {
    const fs::path game = Game("Game", kStandard);
    const fs::path a_file = Make("notes.txt");
    // This script stands in for the game. It writes its physical working folder, its own path and
    // each argument on a line of its own to the inherited pipe.
    const std::string records =
        "#!/bin/sh\n"
        "{ pwd -P; printf '%s\\n' \"$0\" \"$@\"; } > /dev/fd/\"$TQ_RECORD_FD\"\n";
    const fs::path good = Program("bin/tqport", records, 0755);
    // The same working script without the execute permission, so only the mode can be the reason
    // for the failure.
    const fs::path not_executable = Program("plain/tqport", records, 0644);
    // The script itself exists, but the system reports "no such file" for the interpreter named in
    // its first line. That is why the reason for ENOENT needs more than the system's bare text.
    const fs::path bad_interpreter =
        Program("script/tqport", "#!/no/such/interpreter\nexit 0\n", 0755);
    // Executable by its mode but neither a binary nor a script with an interpreter line, which
    // makes exec fail with ENOEXEC.
    const fs::path not_a_program = Program("text/tqport", "just some words\n", 0755);
    fs::create_directories(root / "folder" / "tqport");
    const std::string cannot = "Couldn't start tqport.\n\n";
    // The last three rows share a status that allows Play: the check before the start looks at
    // what kind of entry the program is, not at whether it can run. Those failures come to light
    // only on pressing Play.
    const struct Case {
        const char* what;
        fs::path folder, program;
        std::string status, play;
    } cases[] = {
        {"complete", game, good, "Found Tarmaq, no saved games.", "started"},
        {"folder missing", root / "Gone", good, "The folder Gone doesn't exist.", ""},
        {"file as folder", a_file, good, "notes.txt is a file, not a folder.", ""},
        {"program missing", game, root / "bin" / "nothing", "nothing isn't there.", ""},
        {"folder as program", game, root / "folder" / "tqport" / "",
         "tqport is a folder, not a program.", ""},
        {"not executable", game, not_executable, "Found Tarmaq, no saved games.",
         cannot + "Permission denied"},
        {"bad interpreter", game, bad_interpreter, "Found Tarmaq, no saved games.",
         cannot + launch::StartFailureReason(ENOENT)},
        {"not a program", game, not_a_program, "Found Tarmaq, no saved games.",
         cannot + "Exec format error (it isn't a program this system can run)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen seen = Try(c.folder, c.program);
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(seen.play, c.play);
        if (c.play == "started") {
            // The order in which the script reports: working folder, its own path, then the
            // arguments.
            const std::vector<std::string> want = {good.parent_path().string(), good.string(),
                                                   "--game-dir", game.string()};
            EXPECT_EQ(seen.run, want);
        } else {
            // Covers the failed starts as well as the rows that never reach one.
            EXPECT_TRUE(seen.run.empty());
        }
    }
}

// ------------------------------------------------------- paths

#endif

TEST(Paths, StripTrailingSeparators) {
    // Any number of trailing separators goes, except that the root stays the root and an empty
    // path stays empty. Spaces and quotes inside the name are left alone.
    const std::pair<std::string, std::string> cases[] = {
        {"/games/tq/", "/games/tq"}, {"/games/tq///", "/games/tq"}, {"/games/tq", "/games/tq"},
        {"/", "/"},                  {"tq/", "tq"},                 {"", ""},
        {"/a b/\"q\"/", "/a b/\"q\""},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(paths::StripTrailingSeparators(in).string(), want) << in;
}

TEST(Paths, SameFileComparesNamesNotText) {
    // The test creates none of these folders, so the comparison has to work on the names, with "."
    // and ".." resolved and a trailing separator ignored.
    EXPECT_TRUE(paths::SameFile("/opt/t/Game", "/opt/t/Game/"));
    EXPECT_TRUE(paths::SameFile("/opt/t/x/../Game", "/opt/t/Game"));
    EXPECT_TRUE(paths::SameFile("/opt/./t/Game", "/opt/t/Game"));
    // A relative name is taken from the current folder before it is compared.
    EXPECT_TRUE(paths::SameFile("Game", fs::current_path() / "Game"));
    EXPECT_FALSE(paths::SameFile("/opt/t/Game", "/opt/t/Game2"));
    // An empty field doesn't match a real folder.
    EXPECT_FALSE(paths::SameFile("", "/opt/t/Game"));
}

TEST(Paths, DefaultsBesideTheLauncher) {
    EXPECT_EQ(paths::DefaultFolder("/opt/t"), fs::path("/opt/t/Game"));
    EXPECT_EQ(paths::DefaultProgram("/opt/t", ""), fs::path("/opt/t/tqport"));
    EXPECT_EQ(paths::DefaultProgram("/opt/t", ".exe"), fs::path("/opt/t/tqport.exe"));
    // The filter alternates description and pattern, separated by bars; the first pair is the
    // suggested one.
    EXPECT_EQ(paths::ProgramFilter(".exe"), "Programs (*.exe)|*.exe|All files (*.*)|*.*");
    // Without a suffix the filter's pattern must still match "tqport".
    const std::string f = paths::ProgramFilter("");
    const auto bar = f.find('|');
    ASSERT_NE(bar, std::string::npos);
    // Cuts out the first pattern, the text between the first and the second bar. If there were no
    // second bar, the oversized length would simply run to the end of the string.
    const std::string pattern = f.substr(bar + 1, f.find('|', bar + 1) - bar - 1);
    EXPECT_EQ(pattern.rfind("tqport", 0), 0u) << pattern;
}

TEST(Paths, Utf8RoundTrip) {
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; unsplit, the "e" would become part of \x9F.
    const std::string name = "/spiele/Stra\xC3\x9F" "e \"1\"";
    EXPECT_EQ(paths::Utf8(paths::FromUtf8(name)), name);
}

// ------------------------------------------------------- placement

TEST(Placement, SizeEntryLimits) {
    // The entry is the scale minus 1, held within 0 to 5: 3 gives 2, while 7 gives 5. LONG_MIN is
    // in the table because subtracting before limiting would overflow.
    const std::pair<long, int> cases[] = {{LONG_MIN, 0}, {-5, 0}, {0, 0}, {1, 0}, {3, 2},
                                          {6, 5},        {7, 5},  {9, 5}, {LONG_MAX, 5}};
    for (auto [scale, entry] : cases) EXPECT_EQ(placement::SizeEntry(scale), entry) << scale;
    EXPECT_EQ(placement::SizeEntryText(0), "320 \xC3\x97 240");
    // Entry 2 is scale 3: 3 times 320 by 3 times 240. The two escaped bytes are the multiplication
    // sign in UTF-8.
    EXPECT_EQ(placement::SizeEntryText(2), "960 \xC3\x97 720");
    EXPECT_EQ(placement::SizeEntryText(5), "1920 \xC3\x97 1440");
}

TEST(Placement, ParsePosition) {
    struct Case {
        std::string text;
        std::optional<std::pair<int, int>> want;
    };
    // Blanks may stand before a number but not before the comma, a number takes one sign at most,
    // and text after the second number is ignored. A number too large for int makes the whole
    // position invalid rather than being cut to the limit.
    const Case cases[] = {
        {"10,20", {{10, 20}}},       {"-1280,0", {{-1280, 0}}},  {" 5, 6", {{5, 6}}},
        {"+5,+6", {{5, 6}}},         {"5,6 and more", {{5, 6}}},  // read as "%d,%d" reads
        {"", std::nullopt},          {"5", std::nullopt},        {"5,", std::nullopt},
        {"5;6", std::nullopt},       {"5 ,6", std::nullopt},     {"a,b", std::nullopt},
        {",5", std::nullopt},        {"+-5,6", std::nullopt},
        {"99999999999,5", std::nullopt},  // would not fit: no undefined overflow
        {"5,-99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = placement::ParsePosition(c.text);
        // An ASSERT, because a result where none was expected would lead to reading the empty want
        // below.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->x, c.want->first) << c.text;
            EXPECT_EQ(got->y, c.want->second) << c.text;
        }
    }
    EXPECT_EQ(placement::FormatPosition({-8, 1200}), "-8,1200");
    // The extreme values must survive writing and reading: the check against overflow may not
    // reject the limits themselves.
    const auto back = placement::ParsePosition(placement::FormatPosition({INT_MIN, INT_MAX}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, INT_MIN);
    EXPECT_EQ(back->y, INT_MAX);
}

TEST(Placement, RestoreOnlyOnAnAttachedDisplay) {
    const std::vector<placement::Rect> one = {{0, 0, 1920, 1080}};
    // A rectangle is left, top, width and height: the second display covers x from 1920 to 3199.
    const std::vector<placement::Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // The window's width puts the centre of its top edge 200 to the right of its position.
    const int w = 400;
    struct Case {
        placement::Point p;
        bool on_one, on_two;
    };
    // A position is good if either of two points near the window's top edge lies on a display: its
    // centre or one close to the left corner. At x = 1700 the centre is at 1900, still on the
    // first display. At 1910 the centre is at 2110, so the corner point decides; at 1915 that is
    // past 1919 too. Right and bottom edges are exclusive.
    const Case cases[] = {
        {{100, 100}, true, true},
        {{2400, 300}, false, true},    // on the second monitor, now unplugged
        {{1700, 10}, true, true},      // centre of the top edge on the display
        {{1910, 10}, true, true},      // only the corner point is
        {{1915, 10}, false, true},     // neither point on the first display
        {{-390, 10}, false, false},    // hanging off the left
        {{-100, 10}, true, true},      // centre on, corner off
        {{100, -8}, true, true},       // y + 8 = 0 still on
        {{100, -9}, false, false},
        {{100, 1072}, false, false},   // y + 8 = 1080 is below
        {{INT_MAX, INT_MAX}, false, false},
        {{INT_MIN, INT_MIN}, false, false},
    };
    // The last two rows would overflow int if the offsets were simply added; they must come out as
    // off the display.
    for (const Case& c : cases) {
        EXPECT_EQ(placement::Restorable(c.p, w, one), c.on_one) << c.p.x << "," << c.p.y;
        EXPECT_EQ(placement::Restorable(c.p, w, two), c.on_two) << c.p.x << "," << c.p.y;
    }
    // With no display known no position qualifies, not even the origin.
    EXPECT_FALSE(placement::Restorable({0, 0}, w, {}));
}

// ---------------------------------------------------------------- About

TEST(About, HeadingAndTaskDialogText) {
    EXPECT_EQ(about::Heading(), "Tarmaq 0.2.0");
    // An empty first line, then each contact line with its link as markup.
    EXPECT_EQ(about::TaskDialogContent(),
              "\nTarmaq runs the 1989 game with your own copy of its files."
              "\nNews and downloads: <a href=\"https://tarmaq.example.org/\">tarmaq.example.org</a>"
              "\nQuestions and bug reports: <a href=\"https://tarmaq.example.org/issues\">"
              "tarmaq.example.org/issues</a>");
}

// The shell opens whatever a link names: only the box's own are opened.
TEST(About, OnlyItsOwnLinksOpen) {
    // A contact line may have no link; its url is then null and is skipped.
    for (const about::ContactLine& line : about::Contact())
        if (line.url) EXPECT_TRUE(about::IsOwnLink(line.url)) << line.url;
    // Near misses of the box's own links: a missing final slash, an added path, other case and a
    // trailing blank. The match must be exact, not by prefix or ignoring case.
    for (const char* other : {"", "https://tarmaq.example.org", "https://tarmaq.example.org/x",
                              "HTTPS://TARMAQ.EXAMPLE.ORG/", "file:///C:/Windows/System32/cmd.exe",
                              "cmd.exe", "https://tarmaq.example.org/ "})
        EXPECT_FALSE(about::IsOwnLink(other)) << other;
}
