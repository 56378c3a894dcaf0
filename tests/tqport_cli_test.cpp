// tqport as a player or the launcher starts it: --check on a game folder,
// the messages and exit statuses of the command line and the loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "exepack.h"
#include "load_image.h"
#include "test_support.h"

namespace {

// Starts the built tqport as a child process and checks its exit status, standard output and
// standard error against the expected text. The fixture gives each test an empty game folder,
// which the test leaves empty or fills with the demo game, a single executable or a broken one.
// Status 0 means the check or the help succeeded, 1 that no game could be loaded, 2 that the
// command line was refused. Messages are compared whole where their text is fixed, and by prefix
// or fragment where part of it comes from the system or the installation.
const std::string USAGE =
    "usage: " TQPORT_PATH " [--game-dir DIR] [--scale N] [--fullscreen] [--check] "
    "[--keys NAME=CODE,...] [1] [nomouse] [demo] [auto] [nouemem]\n";

// Takes the arguments by value so that the program's path can go in front as argv[0]; no shell
// splits or expands them.
test::run_result tqport(std::vector<std::string> args) {
    args.insert(args.begin(), TQPORT_PATH);
    return test::run_program(args);
}

struct TqportCli : ::testing::Test {
    test::temp_dir game;
    // Must stay void, because ASSERT_EQ leaves a failing function with a plain return.
    void make_demo() {
        test::run_result r = test::run_program({TQ_MAKE_DEMO_PATH, game.path});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

TEST_F(TqportCli, CheckOnTheDemoFolder) {
    make_demo();
    test::run_result r = tqport({"--game-dir", game.path, "--check"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The figures agree with each other: DGROUP 4E96 lies 3E96 paragraphs above the load segment
    // 1000, which is 256352 bytes into the 284048-byte image.
    EXPECT_EQ(r.out, "TQ.EXE ok: image 284048 bytes at 1000:0000, DGROUP 4E96\n");
    EXPECT_EQ(r.err, "");
    // The options come in another order here and a game word follows them; --keys adds its own
    // line after the loader's.
    r = tqport({"--check", "--keys", "", "--game-dir", game.path, "demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "TQ.EXE ok: image 284048 bytes at 1000:0000, DGROUP 4E96\n--keys ok\n");
}

TEST_F(TqportCli, SpecialEditionUnderALowerCaseName) {
    // The folder holds no TQ.EXE, so the loader has to fall back to this name. Its success line
    // gives the name in capitals, whatever the spelling on disk.
    test::write_file(game.file("dode.exe"), demo::exepack_file(demo::demo_image()));
    test::run_result r = tqport({"--game-dir", game.path, "--check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DODE.EXE ok: image 284048 bytes at 1000:0000, DGROUP 4E96\n");
}

TEST_F(TqportCli, LoadFailuresEndWithStatusOne) {
    test::run_result r = tqport({"--game-dir", game.path, "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only the start is compared, since the reason after the colon is the system's wording.
    EXPECT_EQ(r.err.rfind("cannot read " + game.path + "/TQ.EXE: ", 0), 0u) << r.err;
    // Three bytes have the MZ signature but are far too short for a DOS header. The mixed-case
    // name must still be found, and the error repeats it as it is on disk.
    test::write_file(game.file("Tq.Exe"), {'M', 'Z', 0});
    r = tqport({"--game-dir", game.path, "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, game.path + "/Tq.Exe is not a DOS executable\n");
}

TEST_F(TqportCli, CommandLineErrorsEndWithStatusTwoBeforeLoading) {
    struct case_ {
        std::vector<std::string> args;
        std::string err;
    };
    // None of these names a game folder, so a status of 2 instead of 1 shows that the arguments
    // are judged first. Code 0x200 is out of range, while the help test has 0x148 accepted.
    const case_ cases[] = {
        {{"--scale"}, USAGE},
        {{"--check", "--bogus"}, USAGE},
        {{"--keys", "gas=0x200", "--check"}, "bad --keys list: gas=0x200\n" + USAGE},
        {{"--keys", "gas="}, "bad --keys list: gas=\n" + USAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        test::run_result r = tqport(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

#ifndef _WIN32
// (These start tqport through a POSIX shell in another current folder and
// name the XDG folders of a Linux desktop; the Windows zip keeps Game
// beside the programs.)
// tqport started from a folder with no --game-dir: the "Game" folder there
// is the game; without one it says where it looked and how to get going.
test::run_result tqport_in(const std::string& cwd, std::vector<std::string> args,
                           const std::vector<std::string>& env) {
    // With sh -c the first word after the script becomes $0, here the folder, and the rest become
    // "$@", here tqport and its arguments. The quotes keep spaces intact, && stops the run if cd
    // fails, and exec makes the status tqport's own.
    std::string line = "cd \"$0\" && exec \"$@\"";
    args.insert(args.begin(), {"/bin/sh", "-c", line, cwd, TQPORT_PATH});
    return test::run_program(args, env);
}

TEST_F(TqportCli, TheGameFolderInTheCurrentFolderIsTheDefault) {
    test::copy_demo_folder(game);
    test::temp_dir here;
    std::filesystem::rename(game.path, here.file("Game"));
    test::run_result r = tqport_in(here.path, {"--check"}, {});
    // Moved back so that each temp_dir again has its own folder to remove.
    std::filesystem::rename(here.file("Game"), game.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "TQ.EXE ok: image 284048 bytes at 1000:0000, DGROUP 4E96\n");
}

TEST_F(TqportCli, NoGameFolderSaysWhereItLookedAndHowToGetGoing) {
    // HOME points to an empty folder so that a demo copy belonging to whoever runs the tests
    // cannot change the message.
    test::temp_dir here, home, data;
    const std::string looked = "tqport: no game folder. It looked for the folder \"Game\" in the current folder (" +
                               here.path + "): it is not there.\n";
    const std::string how = "To play your own copy of the game: tqport --game-dir DIR";
    // The build folder has no installed demo beside it.
    test::run_result r = tqport_in(here.path, {}, {"HOME=" + home.path, "XDG_DATA_HOME="});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(looked, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("No demo game is installed beside tqport either (it looked in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(how), std::string::npos) << r.err;
    // The player's copy of the demo, under ~/.local/share or $XDG_DATA_HOME.
    const struct {
        std::vector<std::string> env;
        std::string copy;
    } copies[] = {
        {{"HOME=" + home.path, "XDG_DATA_HOME="}, home.path + "/.local/share/Tarmaq/demo"},
        {{"HOME=" + home.path, "XDG_DATA_HOME=" + data.path}, data.path + "/Tarmaq/demo"},
    };
    // The copy made in the first round is still there in the second, so that round also shows that
    // a copy under XDG_DATA_HOME is named before the one under HOME. An empty folder is enough to
    // be named, but it is not started: the status stays 1.
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        std::filesystem::create_directories(c.copy);
        r = tqport_in(here.path, {"--scale", "2"}, c.env);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(looked, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Your copy of the demo game is in " + c.copy + ":\n    tqport --game-dir " + c.copy +
                             "\nplays it.\n"),
                  std::string::npos)
            << r.err;
    }
    // With --game-dir the loader's own message stays.
    r = tqport_in(here.path, {"--game-dir", "Game", "--check"}, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("cannot read Game/TQ.EXE: ", 0), 0u) << r.err;
}
#endif

TEST_F(TqportCli, HelpNamesTheOptionsAndTheKeysOfEveryScreenWithoutAGameFolder) {
    // The folder does not exist, so help must be answered before any loading.
    test::run_result r = tqport({"--game-dir", game.path + "/none", "--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(USAGE, 0), 0u) << "the usage first, on standard output";
    for (const char* line : {"--game-dir DIR", "--keys NAME=CODE", "entry form", "Esc: the saved games", "garage",
                             "engine bay", "timing light", "gas station", "drive-in", "the bet", "game over",
                             "Up gas, Down brake, Left and Right steer", "A gear up, Z gear down, Space shift",
                             "starts in neutral"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // Scan codes 0x11 and 0x2D are W and X, so the help has to show the bindings in force, not the
    // default A and Z; 0x148 still reads as Up.
    r = tqport({"--keys", "gear_up=0x11,gear_down=0x2D,gas=0x148", "--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Up gas,"), std::string::npos);
    EXPECT_NE(r.out.find("W gear up, X gear down"), std::string::npos) << r.out;
}

}  // namespace
