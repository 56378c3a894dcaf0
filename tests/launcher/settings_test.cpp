// Tests of the settings file: where it lives, that every write is on disk at
// once, that values survive a restart, and that a missing or garbled file
// gives the defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <wx/debug.h>
#include <wx/init.h>

#include "keys.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs this writable string and not a
        // literal.
        std::string tmpl = (fs::temp_directory_path() / "tarmaq-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        // Only root exists so far. The two folders below it are left unmade, which lets a test see
        // whether Settings creates them.
        file = root / "config" / "Tarmaq" / "settings.ini";
    }
    void TearDown() override { fs::remove_all(root); }

    wxString File() const { return wxString(file.string()); }
    // The file's text with "\n" line ends (Windows' files have "\r\n").
    std::string Contents() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
#ifdef _WIN32
        std::erase(text, '\r');
#endif
        return text;
    }
    void WriteRaw(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void ExpectDefaults(const Settings& s) {
        const StartChoices start = LoadStart(s);
        EXPECT_TRUE(start.special_cars);
        EXPECT_FALSE(start.demo);
        EXPECT_FALSE(start.auto_races);
        EXPECT_FALSE(start.no_mouse);
        const GraphicsChoices g = LoadGraphics(s);
        EXPECT_EQ(g.size_entry, 2);
        EXPECT_FALSE(g.fullscreen);
        EXPECT_EQ(LoadKeys(s), keys::DefaultCodes());
        EXPECT_FALSE(LoadAlwaysOnTop(s));
        EXPECT_FALSE(LoadPosition(s));
        EXPECT_EQ(LoadPath(s, "GameFolder", "/opt/t/Game"), "/opt/t/Game");
        EXPECT_EQ(LoadPath(s, "Program", "/opt/t/tqport"), "/opt/t/tqport");
    }

    fs::path root;
    fs::path file;
};

}  // namespace

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndCreatesTheFolder) {
    Settings s(File());
    ExpectDefaults(s);
    EXPECT_TRUE(fs::is_directory(file.parent_path()));
}

TEST_F(SettingsFileTest, EveryWriteIsOnDiskAtOnce) {
    Settings s(File());
    ASSERT_TRUE(s.WriteInt("Game", "Scale", 5));
    // Read through a separate stream while s is still open, so a value held back in its memory
    // would be missed here. The group heading in the searched text also proves that the key landed
    // in the right group.
    EXPECT_NE(Contents().find("[Game]\nScale=5\n"), std::string::npos) << Contents();
    ASSERT_TRUE(s.WriteText("Windows", "Game", "12,34"));
    EXPECT_NE(Contents().find("[Windows]\nGame=12,34\n"), std::string::npos) << Contents();
}

TEST_F(SettingsFileTest, ValuesSurviveARestart) {
    keys::Codes codes = keys::DefaultCodes();
    codes[5] = 0x30;
    // 0 means no key. It has to come back as 0 and not be taken for a missing entry, which would
    // give the default.
    codes[7] = 0;
    {
        Settings s(File());
        // Everything saved in this block differs from its default; a value lost on the way would
        // otherwise pass unnoticed.
        SaveStart(s, {false, true, true, true});
        SaveGraphics(s, {4, true});
        SaveKeys(s, codes);
        SaveAlwaysOnTop(s, true);
        SavePosition(s, {-20, 300});
        // The inner quotes and the trailing space must come back unchanged, though ini readers
        // often strip or unescape them.
        SavePath(s, "GameFolder", "/home/p/My \"Games\"/tq ", "/opt/t/Game");
        SavePath(s, "Program", "/opt/t/build/tqport", "/opt/t/tqport");
    }
    const std::string text = Contents();
    EXPECT_NE(text.find("Scale=5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Keys]\n"), std::string::npos) << text;
    // Key codes are written in decimal: 0x30 becomes 48.
    EXPECT_NE(text.find("gear_up=48\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AlwaysOnTop=1\n"), std::string::npos) << text;

    Settings s(File());
    const StartChoices start = LoadStart(s);
    EXPECT_FALSE(start.special_cars);
    EXPECT_TRUE(start.demo);
    EXPECT_TRUE(start.auto_races);
    EXPECT_TRUE(start.no_mouse);
    const GraphicsChoices g = LoadGraphics(s);
    EXPECT_EQ(g.size_entry, 4);
    EXPECT_TRUE(g.fullscreen);
    EXPECT_EQ(LoadKeys(s), codes);
    EXPECT_TRUE(LoadAlwaysOnTop(s));
    const auto pos = LoadPosition(s);
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->x, -20);
    EXPECT_EQ(pos->y, 300);
    EXPECT_EQ(LoadPath(s, "GameFolder", "/opt/t/Game"), "/home/p/My \"Games\"/tq ");
    EXPECT_EQ(LoadPath(s, "Program", "/opt/t/tqport"), "/opt/t/build/tqport");
}

TEST_F(SettingsFileTest, DefaultPathsAreStoredEmpty) {
    Settings s(File());
    // Other spellings of the default folder count as the default: a trailing slash or "x/.." makes
    // no difference. Game2 merely begins with the default's text, so comparing prefixes would get
    // it wrong.
    const struct {
        const char* path;
        bool stored_empty;
    } cases[] = {
        {"/opt/t/Game", true},   {"/opt/t/Game/", true},     {"/opt/t/x/../Game", true},
        {"/opt/t/Game2", false}, {"/opt/other/Game", false},
    };
    for (const auto& c : cases) {
        SavePath(s, "GameFolder", c.path, "/opt/t/Game");
        EXPECT_EQ(s.ReadText("Game", "GameFolder").empty(), c.stored_empty) << c.path;
        // A default folder loads in the caller's spelling, so "/opt/t/Game/" comes back without
        // its slash; another folder comes back as it was given.
        EXPECT_EQ(LoadPath(s, "GameFolder", "/opt/t/Game"),
                  c.stored_empty ? wxString("/opt/t/Game") : wxString(c.path));
    }
}

TEST_F(SettingsFileTest, ReadBackLimits) {
    WriteRaw(
        "[Game]\nScale=0\nCars=7\nDemo=2\nFullscreen=-1\n"
        "[Keys]\ngas=314\nbrake=9\nsteer_left=0\nsteer_right=1\nshift=69\n"
        "gear_up=512\ngear_down=285\nsound=-3\n");
    Settings s(File());
    // Scale=0 would be entry -1 and is raised to the first entry, 0.
    EXPECT_EQ(LoadGraphics(s).size_entry, 0);
    // Fullscreen=-1, Cars=7 and Demo=2 all read as on: these switches are not limited to 1.
    EXPECT_TRUE(LoadGraphics(s).fullscreen);
    EXPECT_TRUE(LoadStart(s).special_cars);
    EXPECT_TRUE(LoadStart(s).demo);
    const keys::Codes k = LoadKeys(s);
    EXPECT_EQ(k[0], 0x148);  // 0x13A, extended Caps Lock: the default
    EXPECT_EQ(k[1], 9);
    EXPECT_EQ(k[2], 0);      // no key
    EXPECT_EQ(k[3], 0x14D);  // Esc: the default
    EXPECT_EQ(k[4], 0x39);   // Num Lock: the default
    // 512 is 0x200.
    EXPECT_EQ(k[5], 0x1E);   // outside 0x17F: the default
    EXPECT_EQ(k[6], 0x11D);  // right Ctrl is taken
    // A negative code, here -3, gives the default as well.
    EXPECT_EQ(k[7], 0x1D);

    ASSERT_TRUE(s.WriteInt("Game", "Scale", 9));
    // Scale=9 would be entry 8 and is lowered to the last one, 5.
    EXPECT_EQ(LoadGraphics(s).size_entry, 5);
}

TEST_F(SettingsFileTest, GarbledFilesGiveDefaults) {
    // The first text starts with a NUL, so its length of 14 is given; taken as a plain C string it
    // would be empty.
    const std::string garbage[] = {
        std::string("\x00\xFF\xFE\x01\x02[[[\n\x80\x81=\x90\n", 14),
        "[Game\nScale=abc\n",
        "[Game]\nScale=abc\nDemo=yes\n[Keys]\ngas=Up\nbrake=0x150\n[Windows]\nGame=left,top\n",
        "=====\n[]\n[/]\n[Game]]]\n;;\n#\n",
        "[Game]\nScale=\n[Game]\nDemo=\n[Game]\n",  // the same group thrice
        "[Windows]\nGame=99999999999,99999999999\n",
        std::string(200000, 'x'),
        "\xEF\xBB\xBF[Game]\nScale=12345678901234567890\n",
    };
    for (const std::string& text : garbage) {
        WriteRaw(text);
        Settings s(File());
        ExpectDefaults(s);
        // The launcher goes on writing to the file it found.
        EXPECT_TRUE(s.WriteInt("Game", "Scale", 4));
        Settings again(File());
        // Scale=4 is entry 3, not the default 2, so this shows that the new value can be read back
        // from the once garbled file.
        EXPECT_EQ(LoadGraphics(again).size_entry, 3);
    }
}

TEST_F(SettingsFileTest, AZeroByteInTheFileDoesNotMoveKeysIntoAnotherGroup) {
    // the zero ends the line the toolkit writes back: without care the next
    // group's header joined the window position, and the folder written
    // after it landed in the Windows group
    WriteRaw(std::string("[Windows]\nGame=10,20\0junk\n[Keys]\ngas=17\n", 40));
    {
        Settings s(File());
        EXPECT_EQ(LoadKeys(s)[0], 17);
        ASSERT_TRUE(s.WriteText("Game", "GameFolder", "/games/tq"));
    }
    EXPECT_EQ(Contents().find('\0'), std::string::npos);
    Settings again(File());
    EXPECT_EQ(again.ReadText("Game", "GameFolder"), "/games/tq");
    EXPECT_EQ(LoadKeys(again)[0], 17);
}

TEST_F(SettingsFileTest, KeysMarkedUnchangeableAreReadAndWrittenAsAnyOther) {
    // "!" before a key makes it one the toolkit would not let a write change,
    // while the write seemed to succeed
    const std::string files[] = {
        "[Game]\n!GameFolder=/old\nScale=2\n",
        "[Game]\n  \t!GameFolder=/old\r!Scale=2\r",
        "[Game]\n!!GameFolder=/old\n!Scale=2\n",
        std::string("[Game]\n!GameFolder=/") + std::string(1, '\0') + "old\nScale=2\n",
    };
    for (const std::string& text : files) {
        WriteRaw(text);
        {
            Settings s(File());
            EXPECT_EQ(s.ReadText("Game", "GameFolder"), "/old");
            EXPECT_EQ(s.ReadInt("Game", "Scale", -1), 2);
            ASSERT_TRUE(s.WriteText("Game", "GameFolder", "/games/tq"));
            ASSERT_TRUE(s.WriteInt("Game", "Scale", 4));
        }
        Settings again(File());
        EXPECT_EQ(again.ReadText("Game", "GameFolder"), "/games/tq") << text;
        EXPECT_EQ(again.ReadInt("Game", "Scale", -1), 4) << text;
        EXPECT_EQ(Contents().find('!'), std::string::npos) << Contents();
    }
}

TEST_F(SettingsFileTest, TextsTheFileCannotKeepAreNotStored) {
    Settings s(File());
    ASSERT_TRUE(s.WriteText("Game", "GameFolder", "/games/tq"));
    // a line break would start another key; white space at the start
    // would be skipped on reading, naming another folder
    for (const char* text : {"/games/x\nProgram=/tmp/evil", "/games/x\rProgram=/tmp/evil", " /games/x", "\t/games/x"})
        EXPECT_FALSE(s.WriteText("Game", "GameFolder", text)) << text;
    // inner and trailing spaces are kept
    ASSERT_TRUE(s.WriteText("Game", "Program", "/my games/tq port "));
    Settings again(File());
    EXPECT_EQ(again.ReadText("Game", "GameFolder"), "/games/tq");
    EXPECT_EQ(again.ReadText("Game", "Program"), "/my games/tq port ");
}

TEST_F(SettingsFileTest, DollarSignsInTextsAreKeptAsWritten) {
    // folders may be named with dollar signs; none is taken for a variable
    setenv("TQ_SETTINGS_TEST_VAR", "/elsewhere", 1);
    for (const char* text : {"/games/$TQ_SETTINGS_TEST_VAR", "/games/${TQ_SETTINGS_TEST_VAR}/tq",
                             "/games/$(TQ_SETTINGS_TEST_VAR", "Ga?$$$$(", "$", "/games/\\$HOME"}) {
        Settings s(File());
        ASSERT_TRUE(s.WriteText("Game", "GameFolder", text)) << text;
        Settings again(File());
        EXPECT_EQ(again.ReadText("Game", "GameFolder"), text);
    }
    unsetenv("TQ_SETTINGS_TEST_VAR");
}

TEST_F(SettingsFileTest, UnwritablePlaceStillReadsDefaults) {
    // A file whose folder cannot be created: writes fail, nothing stops.
    WriteRaw("");
    // Must follow WriteRaw, which still needs the old path to create the regular file that now
    // stands in the folder's place.
    file = file / "sub" / "settings.ini";  // below a regular file
    Settings s(File());
    ExpectDefaults(s);
    EXPECT_FALSE(s.WriteInt("Game", "Scale", 4));
}

TEST_F(SettingsFileTest, TwoLaunchersKeepEachOthersChanges) {
    // Both open on the same file, as two launchers started one after the other.
    SavePath(*std::make_unique<Settings>(File()), "GameFolder", "/games/old", "/opt/t/Game");
    Settings first(File());
    // Opened before either one saves, so both start from "/games/old" and neither has read the
    // other's later changes.
    Settings second(File());
    keys::Codes codes = keys::DefaultCodes();
    codes[0] = 0x11;

    // The saves alternate on purpose: a launcher that wrote back everything it had read would undo
    // the other's last change.
    SaveGraphics(first, {4, true});
    SaveStart(second, {false, true, false, false});
    SavePath(first, "GameFolder", "/games/new", "/opt/t/Game");
    SaveKeys(second, codes);
    SaveAlwaysOnTop(first, true);
    // The second one closes: its folder is the one it read, unchanged, and
    // must not undo the first one's choice; its position is its own.
    SavePath(second, "GameFolder", "/games/old", "/opt/t/Game");
    SavePosition(second, {10, 20});

    Settings after(File());
    EXPECT_EQ(LoadGraphics(after).size_entry, 4);
    EXPECT_TRUE(LoadGraphics(after).fullscreen);
    EXPECT_FALSE(LoadStart(after).special_cars);
    EXPECT_TRUE(LoadStart(after).demo);
    EXPECT_EQ(LoadKeys(after), codes);
    EXPECT_TRUE(LoadAlwaysOnTop(after));
    EXPECT_EQ(LoadPath(after, "GameFolder", "/opt/t/Game"), "/games/new");
    ASSERT_TRUE(LoadPosition(after));
    EXPECT_EQ(LoadPosition(after)->x, 10);
    // A folder the second one's player really changed is stored.
    SavePath(second, "GameFolder", "/games/mine", "/opt/t/Game");
    // "/games/mine" differs from the folder the second one read, so this time it replaces
    // "/games/new".
    EXPECT_EQ(LoadPath(Settings(File()), "GameFolder", "/opt/t/Game"), "/games/mine");
}

TEST_F(SettingsFileTest, UnsavedValuesAreKeptAndToldOnce) {
    // The settings folder's place is taken by a file: nothing can be stored.
    const fs::path blocker = file.parent_path();
    WriteRaw("");
    fs::remove_all(blocker);
    fs::create_directories(blocker.parent_path());
    std::ofstream(blocker) << "not a folder";

    Settings s(File());
    EXPECT_EQ(s.TakeFirstFailure(), "");  // nothing failed yet
    EXPECT_FALSE(s.WriteInt("Game", "Scale", 5));
    const wxString told = s.TakeFirstFailure();
#ifdef _WIN32
    const char* const reason = "No such file or directory";  // the C run time's word
#else
    const char* const reason = "Not a directory";
#endif
    EXPECT_EQ(told, SettingsFailureMessage(File(), reason)) << told;
    EXPECT_TRUE(told.StartsWith("Couldn't save the settings in " + File() + ".\n\n"));
    EXPECT_EQ(LoadGraphics(s).size_entry, 4);  // kept for this run

    EXPECT_FALSE(s.WriteInt("Game", "Demo", 1));
    EXPECT_EQ(s.TakeFirstFailure(), "");  // said once
    EXPECT_EQ(LoadGraphics(s).size_entry, 4);
    EXPECT_TRUE(LoadStart(s).demo);

    // Once the place is free, the next write stores the kept values too.
    fs::remove(blocker);
    EXPECT_TRUE(s.WriteInt("Game", "Cars", 0));
    Settings again(File());
    EXPECT_EQ(LoadGraphics(again).size_entry, 4);
    EXPECT_TRUE(LoadStart(again).demo);
    EXPECT_FALSE(LoadStart(again).special_cars);
}

#ifdef _WIN32
// The settings are the current user's, in the roaming application data.
TEST(SettingsPlace, AppData) {
    const char* appdata = std::getenv("APPDATA");
    ASSERT_NE(appdata, nullptr);
    EXPECT_EQ(SettingsFile(), wxString(appdata) + "\\Tarmaq\\settings.ini");
}
#else
TEST(SettingsPlace, XdgConfigHome) {
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old_xdg ? old_xdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/tarmaq-xdg-home", 1);
    EXPECT_EQ(SettingsFile(), "/tmp/tarmaq-xdg-home/Tarmaq/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(SettingsFile(), wxString(home) + "/.config/Tarmaq/settings.ini");
    if (old_xdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
#endif

int main(int argc, char** argv) {
    // Lives until main returns, which keeps the toolkit initialised for all the tests.
    wxInitializer wx;
    if (!wx.IsOk()) return 1;
    // The toolkit checks some garbled files with debug assertions; they are
    // expected here, so one line each instead of a stack dump.
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString& cond,
                          const wxString&) {
        // The cast is needed because a variadic call would not convert the buffer object to a C
        // string.
        std::fprintf(stderr, "toolkit check: %s\n", static_cast<const char*>(cond.utf8_str()));
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
