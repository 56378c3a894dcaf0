// Tests of the installed layout's rules: the installed demo and the
// player's data folder, the folder offered when none is chosen, and the
// player's copy of the demo: made whole or not at all, writable, brought up
// to date by a newer demo without touching the saves or the hall of fame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "installed.h"

namespace fs = std::filesystem;

namespace {

class InstalledDemo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tarmaq-installed-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        // An installed tree: the programs' folder and the read-only demo.
        fs::create_directories(root / "usr/games");
        demo = root / "usr/share/tarmaq/demo";
        fs::create_directories(demo);
        for (const char* name : {"TQ.EXE", "LIB1", "LIB2", "HOT_DATA"})
            Write(demo / name, std::string("installed ") + name);
        ReadOnly(demo);
        copy = root / "home/.local/share/Tarmaq/demo";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(demo, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::directory_iterator(demo, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(root);
    }
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // As the package installs it: files and folder not writable.
    void ReadOnly(const fs::path& dir) {
        for (const auto& e : fs::directory_iterator(dir))
            fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // A newer package: the installed demo's files change.
    void Reinstall(const std::string& name, const std::string& text) {
        fs::permissions(demo, fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(demo / name, fs::perms::owner_write, fs::perm_options::add);
        Write(demo / name, text);
        ReadOnly(demo);
    }
    static bool Writable(const fs::path& p) { return access(p.c_str(), W_OK) == 0; }
    fs::path root, demo, copy;
};

}  // namespace

TEST_F(InstalledDemo, FoundFromTheProgramsFolderOnly) {
    EXPECT_EQ(installed::InstalledDemo(root / "usr/games", "../share/tarmaq/demo"), demo);
    EXPECT_EQ(installed::InstalledDemo(root / "usr/games/", "../share/tarmaq/demo/"), demo);
    // a build folder, or a relative path the build didn't give
    EXPECT_EQ(installed::InstalledDemo(root / "build", "../share/tarmaq/demo"), fs::path());
    EXPECT_EQ(installed::InstalledDemo(root / "usr/games", ""), fs::path());
    EXPECT_EQ(installed::InstalledDemo(fs::path(), "../share/tarmaq/demo"), fs::path());
}

TEST(PlayerDataDir, XdgRulesTable) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/Tarmaq"},
        {nullptr, "/home/p", "/home/p/.local/share/Tarmaq"},
        {"", "/home/p", "/home/p/.local/share/Tarmaq"},
        // a relative value is to be ignored
        {"data", "/home/p", "/home/p/.local/share/Tarmaq"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installed::PlayerDataDir(c.xdg, c.home), fs::path(c.want))
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    EXPECT_EQ(installed::PlayerDemo("/x/Tarmaq"), fs::path("/x/Tarmaq/demo"));
    EXPECT_EQ(installed::PlayerDemo(fs::path()), fs::path());
}

TEST_F(InstalledDemo, OfferedFolder) {
    const fs::path game = root / "usr/games/Game";
    // installed, no Game folder: the player's copy
    installed::Offer o = installed::DefaultFolder(game, demo, copy);
    EXPECT_EQ(o.folder, copy);
    EXPECT_TRUE(o.demo);
    // no demo installed (a build folder), or no home: Game beside the launcher
    o = installed::DefaultFolder(game, fs::path(), copy);
    EXPECT_EQ(o.folder, game);
    EXPECT_FALSE(o.demo);
    EXPECT_EQ(installed::DefaultFolder(game, demo, fs::path()).folder, game);
    // a Game folder beside the launcher wins over the demo
    fs::create_directories(game);
    o = installed::DefaultFolder(game, demo, copy);
    EXPECT_EQ(o.folder, game);
    EXPECT_FALSE(o.demo);
}

TEST_F(InstalledDemo, FirstStartCopiesTheWholeDemoWritable) {
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    for (const char* name : {"TQ.EXE", "LIB1", "LIB2", "HOT_DATA"}) {
        EXPECT_EQ(Read(copy / name), std::string("installed ") + name);
        EXPECT_TRUE(Writable(copy / name)) << name;
    }
    EXPECT_TRUE(Writable(copy));
    // nothing but the copy beside it: the temporary folder is gone
    int entries = 0;
    for (const auto& e : fs::directory_iterator(copy.parent_path())) {
        (void)e;
        entries++;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(InstalledDemo, LaterStartsKeepSavesAndHallOfFame) {
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    Write(copy / "DURIRO3.SAV", "the player's save");
    Write(copy / "HALL", "the player's hall of fame");
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    EXPECT_EQ(Read(copy / "DURIRO3.SAV"), "the player's save");
    EXPECT_EQ(Read(copy / "HALL"), "the player's hall of fame");
    // a newer demo brings its own files in, saves and hall of fame stay
    Reinstall("LIB2", "newer LIB2");
    Reinstall("TQ.EXE", "newer TQ.EXE");
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    EXPECT_EQ(Read(copy / "LIB2"), "newer LIB2");
    EXPECT_EQ(Read(copy / "TQ.EXE"), "newer TQ.EXE");
    EXPECT_EQ(Read(copy / "LIB1"), "installed LIB1");
    EXPECT_EQ(Read(copy / "DURIRO3.SAV"), "the player's save");
    EXPECT_EQ(Read(copy / "HALL"), "the player's hall of fame");
    EXPECT_TRUE(Writable(copy / "LIB2"));
}

TEST_F(InstalledDemo, AnInstalledSaveOrHallNeverReplacesThePlayers) {
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    Write(copy / "DURIRO1.SAV", "the player's save");
    // a demo that ships a saved game and a hall of fame of its own
    fs::permissions(demo, fs::perms::owner_write, fs::perm_options::add);
    Write(demo / "DURIRO1.SAV", "installed save");
    Write(demo / "DURIRO2.SAV", "installed second save");
    Write(demo / "HALL", "installed hall");
    ReadOnly(demo);
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    EXPECT_EQ(Read(copy / "DURIRO1.SAV"), "the player's save");
    // what the player has not got is brought in
    EXPECT_EQ(Read(copy / "DURIRO2.SAV"), "installed second save");
    EXPECT_EQ(Read(copy / "HALL"), "installed hall");
    Write(copy / "HALL", "the player's hall of fame");
    ASSERT_EQ(installed::PrepareDemoCopy(demo, copy), "");
    EXPECT_EQ(Read(copy / "HALL"), "the player's hall of fame");
}

TEST_F(InstalledDemo, DemoDataFilesTable) {
    for (const char* name : {"TQ.EXE", "tq.exe", "DODE.EXE", "LIB1", "lib2", "HOT_DATA"})
        EXPECT_TRUE(installed::IsDemoDataFile(name)) << name;
    for (const char* name : {"DURIRO1.SAV", "DURIRO3.SAV.new", "HALL", "TQ.EXE.bak", "LIB3", ""})
        EXPECT_FALSE(installed::IsDemoDataFile(name)) << name;
}

TEST_F(InstalledDemo, FailuresAreSaidAndLeaveNoHalfCopy) {
    // no demo at all
    EXPECT_NE(installed::PrepareDemoCopy(root / "nothing", copy), "");
    EXPECT_FALSE(fs::exists(copy));
    // a file where the copy should be
    fs::create_directories(copy.parent_path());
    Write(copy, "x");
    EXPECT_NE(installed::PrepareDemoCopy(demo, copy), "");
    fs::remove(copy);
    // a data folder that can't be made: a file has its name
    fs::remove_all(copy.parent_path());
    Write(copy.parent_path(), "x");
    EXPECT_NE(installed::PrepareDemoCopy(demo, copy), "");
    fs::remove(copy.parent_path());
    fs::create_directories(copy.parent_path());
    // a data folder that can't be written (root may write anywhere)
    if (geteuid() != 0) {
        fs::permissions(copy.parent_path(), fs::perms::owner_write, fs::perm_options::remove);
        const std::string failure = installed::PrepareDemoCopy(demo, copy);
        fs::permissions(copy.parent_path(), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_NE(failure, "");
        EXPECT_FALSE(fs::exists(copy));
    }
    // an unreadable demo file cuts the copy short: nothing is left that
    // looks like a copy
    if (geteuid() != 0) {
        fs::permissions(demo / "LIB2", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::remove);
        EXPECT_NE(installed::PrepareDemoCopy(demo, copy), "");
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(fs::is_empty(copy.parent_path()));
        fs::permissions(demo / "LIB2", fs::perms::owner_read, fs::perm_options::add);
    }
}
