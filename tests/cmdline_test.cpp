// The command line of tqport and the search for the program file.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/cmdline.h"
#include "host/keymap.h"
#include "test_support.h"

namespace {

struct parsed {
    args_result result;
    start_settings s;
    std::string bad_keys;
};

// Runs one command line through the real parser. Key bindings are global and would carry over from
// an earlier parse, so they are reset first; afterwards keymap_actions shows what this line alone
// bound.
parsed parse(std::vector<std::string> words) {
    keymap_reset();
    // Being static, it is overwritten by the next parse(). The char pointers in an earlier result
    // (game_dir, dos_argv) must therefore be read before parse() is called again; flags, numbers
    // and bad_keys are copies and stay good.
    static std::vector<std::string> keep;  // argv must outlive the settings
    keep = words;
    keep.insert(keep.begin(), "tqport");
    std::vector<char*> argv;
    for (auto& w : keep) argv.push_back(w.data());
    parsed p;
    const char* bad = nullptr;
    p.result = parse_command_line(int(argv.size()), argv.data(), &p.s, &bad);
    if (bad) p.bad_keys = bad;
    return p;
}

// Returns the words passed on to the game, without the program name in slot 0. It also checks that
// the slots from dos_argc up to DOS_ARGV_MAX are null.
std::vector<std::string> dos_words(const start_settings& s) {
    std::vector<std::string> out;
    for (int i = 1; i < s.dos_argc; i++) out.push_back(s.dos_argv[i]);
    for (int i = s.dos_argc; i < DOS_ARGV_MAX; i++) EXPECT_EQ(s.dos_argv[i], nullptr);
    return out;
}

TEST(CommandLine, NoArgumentsGivesTheDefaults) {
    parsed p = parse({});
    ASSERT_EQ(p.result, ARGS_OK);
    EXPECT_STREQ(p.s.game_dir, "Game");
    EXPECT_EQ(p.s.scale, 3);
    EXPECT_FALSE(p.s.fullscreen);
    EXPECT_FALSE(p.s.check_only);
    EXPECT_FALSE(p.s.keys_accepted);
    EXPECT_EQ(p.s.dos_argc, 1);
    EXPECT_STREQ(p.s.dos_argv[0], "tqport");
    EXPECT_TRUE(dos_words(p.s).empty());
}

// Options may stand between the game's words: they are taken out and the rest keeps its order. A
// single dash or a slash doesn't make an option, so -x and /1 go through to the game.
TEST(CommandLine, OptionsAndDosWords) {
    parsed p = parse({"demo", "--game-dir", "a dir", "--scale", "2", "--fullscreen", "NoMouse", "--scale",
                      "4", "--check", "-x", "/1"});
    ASSERT_EQ(p.result, ARGS_OK);
    EXPECT_STREQ(p.s.game_dir, "a dir");
    EXPECT_EQ(p.s.scale, 4);  // the last one counts
    EXPECT_TRUE(p.s.fullscreen);
    EXPECT_TRUE(p.s.check_only);
    EXPECT_EQ(dos_words(p.s), (std::vector<std::string>{"demo", "NoMouse", "-x", "/1"}));
}

// An option that needs a value takes the next word whatever it looks like, so here --check becomes
// the folder's name and no check is asked for.
TEST(CommandLine, FlagsAsTheLastWordAndOperandsThatLookLikeOptions) {
    parsed p = parse({"--game-dir", "--check", "--fullscreen"});
    ASSERT_EQ(p.result, ARGS_OK);
    EXPECT_STREQ(p.s.game_dir, "--check");
    EXPECT_FALSE(p.s.check_only);
    EXPECT_TRUE(p.s.fullscreen);
    EXPECT_TRUE(parse({"--check"}).s.check_only);
}

TEST(CommandLine, UsageErrors) {
    // Three options without their value, then unknown words starting with two dashes: after
    // --help, after a word for the game, and a bare "--", which isn't accepted as an
    // end-of-options mark.
    const std::vector<std::vector<std::string>> cases = {
        {"--scale"}, {"--game-dir"}, {"--keys"}, {"--help", "--bogus"}, {"demo", "--window"}, {"--", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(parse(c).result, ARGS_USAGE);
    }
}

TEST(CommandLine, HelpIsAskedForAfterTheWholeLineIsRead) {
    EXPECT_EQ(parse({"--help"}).result, ARGS_HELP);
    parsed p = parse({"--help", "--keys", "gear_up=0x11"});
    EXPECT_EQ(p.result, ARGS_HELP);
    EXPECT_EQ(keymap_actions[5].binding, 0x11) << "the help names the keys as bound";
    // A bad key list outranks the request for help, even though --help came first.
    EXPECT_EQ(parse({"--help", "--keys", "gas=0x200"}).result, ARGS_BAD_KEYS);
}

// An empty list is valid and still counts as accepted keys. Several --keys options add up, and
// when one fails, the text reported is that list alone, not the good one before it.
TEST(CommandLine, KeysLists) {
    parsed empty = parse({"--keys", ""});
    EXPECT_EQ(empty.result, ARGS_OK);
    EXPECT_TRUE(empty.s.keys_accepted);
    parsed two = parse({"--keys", "gas=0x11", "--keys", "brake=0x1F"});
    EXPECT_EQ(two.result, ARGS_OK);
    EXPECT_EQ(keymap_actions[0].binding, 0x11);
    EXPECT_EQ(keymap_actions[1].binding, 0x1F);
    parsed bad = parse({"--keys", "gas=0x11", "--keys", "gas=0x200", "--check"});
    EXPECT_EQ(bad.result, ARGS_BAD_KEYS);
    EXPECT_EQ(bad.bad_keys, "gas=0x200");
}

// The limit of 16 entries includes the program name, which leaves 15 words. Of the 17 given, w16
// and w17 are dropped without an error.
TEST(CommandLine, DosWordsPastFifteenAreDropped) {
    std::vector<std::string> words;
    for (int i = 1; i <= 17; i++) words.push_back("w" + std::to_string(i));
    parsed p = parse(words);
    ASSERT_EQ(p.result, ARGS_OK);
    EXPECT_EQ(p.s.dos_argc, 16);
    std::vector<std::string> got = dos_words(p.s);
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got.front(), "w1");
    EXPECT_EQ(got.back(), "w15");
}

// As with atoi, leading spaces are skipped, reading stops at the first non-digit ("  5x" gives 5)
// and text without a number gives 0. Too large a value gives 0 as well. The last accepted scale is
// 6710886: times 320 it is 2147483520, which fits a 32-bit int, while 6710887 times 320 is
// 2147483840, which doesn't.
TEST(CommandLine, ScaleIsReadLikeAtoiButNeverOverflows) {
    struct scale_case {
        const char* text;
        int scale;
    };
    const scale_case cases[] = {
        {"2", 2}, {"  5x", 5}, {"abc", 0}, {"-1", -1}, {"0", 0},
        {"99999999999999999999", 0}, {"2147483647", 0}, {"6710886", 6710886}, {"6710887", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_scale(c.text), c.scale) << c.text;
    EXPECT_EQ(parse({"--scale", "99999999999"}).s.scale, 0);
}

struct find_case {
    const char* name;
    std::vector<const char*> files;
    // The fixed upper-case name the search returns, whatever the spelling on disk.
    const char* reported;
    const char* path_name;  // the spelling found on disk
};

class FindProgram : public ::testing::TestWithParam<find_case> {};

// The files are created empty, so only their names can decide. The return value and the path are
// checked apart, because the path must keep the spelling on disk to open on a case-sensitive file
// system.
TEST_P(FindProgram, TriesTqThenDodeWithoutRegardToCase) {
    const find_case& c = GetParam();
    test::temp_dir dir;
    for (const char* f : c.files) test::write_file(dir.file(f), {});
    char path[PROGRAM_PATH_MAX];
    EXPECT_STREQ(find_program_file(dir.path.c_str(), path, sizeof path), c.reported);
    EXPECT_EQ(std::string(path), dir.file(c.path_name));
}

// In "both", TQ wins although dode.exe is listed first. In "none", near misses such as tq.ex and
// xtq.exe don't match, and the result falls back to TQ.EXE, a file that isn't there. The names
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, FindProgram,
    ::testing::Values(find_case{"lower_case", {"tq.exe"}, "TQ.EXE", "tq.exe"},
                      find_case{"both", {"dode.exe", "TQ.EXE"}, "TQ.EXE", "TQ.EXE"},
                      find_case{"dode_only", {"Dode.Exe", "other.exe"}, "DODE.EXE", "Dode.Exe"},
                      find_case{"none", {"tq.ex", "xtq.exe"}, "TQ.EXE", "TQ.EXE"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that can't be read ends like an empty one: the caller still gets a name and a full path
// to report.
TEST(FindProgramMissingFolder, FallsBackToTqExe) {
    char path[PROGRAM_PATH_MAX];
    EXPECT_STREQ(find_program_file("no/such/dir", path, sizeof path), "TQ.EXE");
    EXPECT_STREQ(path, "no/such/dir/TQ.EXE");
}

}  // namespace

// Each case pairs the facts with phrases the message must contain and phrases that belong to
// another situation and must be absent, so advice for a first start can't appear once the copy
// exists.
TEST(NoFolderMessage, SaysWhatThereIsToPlay) {
    struct case_ {
        no_folder_facts facts;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    const std::string own = "To play your own copy of the game: tqport --game-dir DIR";
    const case_ cases[] = {
        // installed, first start: the launcher makes the copy
        {{"/home/p", "/usr/share/tarmaq/demo", true, "/home/p/.local/share/Tarmaq/demo", false},
         {"in the current folder (/home/p): it is not there.\n",
          "The demo game is installed in /usr/share/tarmaq/demo (read-only",
          "Start Tarmaq, the launcher: it copies the demo game into /home/p/.local/share/Tarmaq/demo and plays it there.\n",
          own},
         {"Your copy"}},
        // the copy is there: how to play it
        {{"/home/p", "/usr/share/tarmaq/demo", true, "/home/p/.local/share/Tarmaq/demo", true},
         {"Your copy of the demo game is in /home/p/.local/share/Tarmaq/demo:\n", own},
         {"Start Tarmaq"}},
        // no home known: the copy's place unsaid
        {{"/", "/opt/t/share/tarmaq/demo", true, nullptr, false},
         {"(/): it is not there.", "it copies the demo game into your data folder and plays it there."},
         {"Your copy"}},
        // a build folder: no demo installed
        {{nullptr, "/src/share/tarmaq/demo", false, "/home/p/.local/share/Tarmaq/demo", false},
         {"in the current folder: it is not there.",
          "No demo game is installed beside tqport either (it looked in /src/share/tarmaq/demo).\n", own},
         {"Start Tarmaq, the launcher: it copies"}},
    };
    for (const case_& c : cases) {
        char msg[2048];
        no_folder_message(c.facts, msg, sizeof msg);
        const std::string m = msg;
        SCOPED_TRACE(m);
        // rfind with position 0 matches only at the very start, so this pins the opening words,
        // not just their presence.
        EXPECT_EQ(m.rfind("tqport: no game folder. It looked for the folder \"Game\"", 0), 0u);
        EXPECT_EQ(m.back(), '\n');
        for (const std::string& s : c.says) EXPECT_NE(m.find(s), std::string::npos) << s;
        for (const std::string& s : c.never) EXPECT_EQ(m.find(s), std::string::npos) << s;
    }
    // a long path is cut at the buffer, never past it
    char small[40];
    no_folder_message(cases[0].facts, small, sizeof small);
    // A length of 39 shows that the buffer was filled and its last byte kept for the terminating
    // null.
    EXPECT_EQ(std::string(small).size(), sizeof small - 1);
}
