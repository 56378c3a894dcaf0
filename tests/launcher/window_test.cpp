// Window test of the launcher: runs the real Tarmaq on a virtual X display
// (run under xvfb-run), drives it with xdotool like a player at the
// keyboard, and checks what it starts: a stand-in game program records the
// arguments it was given. A screenshot of every page and dialog is saved as
// PNG for a person to look at.
//
// One test plays the demo game: the launcher and the real tqport copied
// into a folder of their own, with the demo game folder made by the builder
// beside them, as an installation has them. The test process adopts the
// started game (it is a subreaper), so that it can see its command line
// and end it.
//
// Arguments: --tarmaq=PROGRAM --tqport=PROGRAM --make-demo=PROGRAM
// [--shots=FOLDER] [--import=IMPORT] plus gtest's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string g_tarmaq;
std::string g_tqport;
std::string g_make_demo;
std::string g_shots;
std::string g_import = "import";

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command (always under a time limit) and returns its output.
std::string Run(const std::string& cmd, int* status = nullptr) {
    const std::string full = "timeout 20 " + cmd;
    FILE* p = popen(full.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    if (status) *status = st;
    return out;
}

// Waits for a condition; the only waiting the test does, always bounded.
template <class F>
bool Poll(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The words of an argument list written as each word followed by a NUL.
std::vector<std::string> NulSeparated(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\0') {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return words;
}

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A temporary world: a settings folder, a game folder whose name has spaces
// and quotes, and a stand-in for the game program in a folder with a space.
class Sandbox {
public:
    Sandbox() {
        std::string tmpl = (fs::temp_directory_path() / "tarmaq-window-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        config = root / "config";
        game = root / "My \"Games\"" / "tq 1 Stra\xC3\x9F" "e";
        for (const char* f : {"TQ.EXE", "LIB1", "LIB2", "HOT_DATA", "DURIRO1.SAV"})
            WriteFile(game / f, "x");
        program = root / "bin dir" / "tqport";
        record = root / "record";
        WriteFile(program,
                  "#!/bin/sh\n"
                  "rec=\"$TQ_STANDIN_RECORD\"\n"
                  "printf '%s\\0' \"$0\" \"$@\" > \"$rec.part\"\n"
                  "pwd -P > \"$rec.cwd\"\n"
                  "mv \"$rec.part\" \"$rec\"\n");
        chmod(program.c_str(), 0755);
    }
    ~Sandbox() { fs::remove_all(root); }

    fs::path SettingsFile() const { return config / "Tarmaq" / "settings.ini"; }
    void WriteSettings(const std::string& text) const { WriteFile(SettingsFile(), text); }
    // Settings naming the sandbox's folder (with a trailing separator, as a
    // player may type it) and program.
    std::string Paths() const {
        return "[Game]\nGameFolder=" + game.string() + "/\nProgram=" + program.string() + "\n";
    }
    void AddDatadisk() const {
        for (const char* f : {"DODE.EXE", "LIB1", "LIB2", "HOT_DATA"})
            WriteFile(game / "datadisk" / f, "x");
    }

    // Waits until the settings file holds `text` (the launcher flushes
    // every write at once).
    bool WaitSettings(const std::string& text) const {
        return Poll([&] { return ReadFile(SettingsFile()).find(text) != std::string::npos; }, 10);
    }

    bool HasRecord() const { return fs::exists(record); }
    std::vector<std::string> Recorded() const { return NulSeparated(ReadFile(record)); }
    std::string RecordedCwd() const {
        std::string cwd = ReadFile(record.string() + ".cwd");
        while (!cwd.empty() && cwd.back() == '\n') cwd.pop_back();
        return cwd;
    }
    void ForgetRecord() const {
        fs::remove(record);
        fs::remove(record.string() + ".cwd");
    }

    fs::path root, config, game, program, record;
};

// The running launcher and the keyboard of its player.
class Launcher {
public:
    // Runs `program` (by default the built launcher) with the sandbox's
    // settings folder and the extra environment `more`.
    explicit Launcher(const Sandbox& box, std::string program = g_tarmaq,
                      const std::vector<std::string>& more = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("TQ_STANDIN_RECORD=", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("XDG_CONFIG_HOME=" + box.config.string());
        env.push_back("TQ_STANDIN_RECORD=" + box.record.string());
        env.insert(env.end(), more.begin(), more.end());
        std::vector<char*> envp;
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
    }
    ~Launcher() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            int st;
            waitpid(pid_, &st, 0);
        }
    }

    // The visible windows of the launcher with this exact title.
    std::vector<std::string> Windows(const std::string& title) const {
        return Lines(Run("xdotool search --onlyvisible --pid " + std::to_string(pid_) +
                         " --name " + Quote("^" + title + "$") + " 2>/dev/null"));
    }
    std::vector<std::string> Visible() const {
        return Lines(Run("xdotool search --onlyvisible --pid " + std::to_string(pid_) +
                         " --name '' 2>/dev/null"));
    }
    bool WaitWindow() {
        if (pid_ <= 0) return false;
        // The pointer away from the window, where it would raise tooltips.
        Run("xdotool mousemove 0 0");
        int status = 0;
        const bool shown = Poll([&] {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return true;  // gone: no point waiting
            }
            return !Windows("Tarmaq").empty();
        }, 30);
        if (!shown || exited_) {
            ADD_FAILURE() << (exited_ ? "the launcher ended with status " +
                                            std::to_string(WEXITSTATUS(status))
                                      : std::string("no window"));
            return false;
        }
        frame = Windows("Tarmaq").front();
        return true;
    }
    std::string WaitDialog(const std::string& title) const {
        std::string wid;
        Poll([&] {
            auto w = Windows(title);
            for (const auto& id : w)
                if (id != frame) wid = id;
            return !wid.empty();
        }, 15);
        return wid;
    }
    bool WaitGone(const std::string& wid) const {
        return Poll([&] {
            const auto now = Visible();
            return std::find(now.begin(), now.end(), wid) == now.end();
        }, 15);
    }

    // Keys go to the window that has the focus; give it to `wid` first.
    void Key(const std::string& keys, const std::string& wid = "") const {
        const std::string target = wid.empty() ? frame : wid;
        Run("xdotool windowfocus " + target);
        Poll([&] { return Lines(Run("xdotool getwindowfocus")) == std::vector<std::string>{target}; },
             5);
        Run("xdotool key " + keys);
    }
    // Opens a menu with its mnemonic and picks an item by its mnemonic;
    // returns once the menu's own windows are gone.
    void Menu(const std::string& open_keys, const std::string& item) const {
        const std::vector<std::string> before = Visible();
        std::vector<std::string> popups;
        Key(open_keys);
        EXPECT_TRUE(Poll([&] {
            popups.clear();
            for (const auto& w : Visible())
                if (std::find(before.begin(), before.end(), w) == before.end()) popups.push_back(w);
            return !popups.empty();
        }, 10)) << "menu " << open_keys;
        Run("xdotool key " + item);
        EXPECT_TRUE(Poll([&] {
            const auto now = Visible();
            for (const auto& p : popups)
                if (std::find(now.begin(), now.end(), p) != now.end()) return false;
            return true;
        }, 10)) << "menu item " << item;
    }

    // Saves a screenshot once two captures in a row agree (drawing is done).
    void Shot(const std::string& name, const std::string& wid = "") const {
        if (g_shots.empty()) return;
        fs::create_directories(g_shots);
        const std::string capture = Quote(g_import) + " -silent -window " + (wid.empty() ? frame : wid);
        std::string last = Run(capture + " ppm:-");
        Poll([&] {
            std::string now = Run(capture + " ppm:-");
            const bool same = !now.empty() && now == last;
            last = std::move(now);
            return same;
        }, 5);
        Run(capture + " " + Quote((fs::path(g_shots) / (name + ".png")).string()));
    }

    std::map<std::string, int> Geometry() const {
        std::map<std::string, int> g;
        for (const auto& line : Lines(Run("xdotool getwindowgeometry --shell " + frame))) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
        return g;
    }

    // Closes through the menu's Alt+F4 and returns the exit status.
    int CloseAndWait() {
        Key("alt+F4");
        int st = -1;
        const bool gone = Poll([&] { return waitpid(pid_, &st, WNOHANG) == pid_; }, 20);
        if (!gone) return -1;
        exited_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    std::string frame;

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

class WindowTest : public ::testing::Test {
protected:
    // Programs the launchers started end up as children of this process.
    void TearDown() override {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
    Sandbox box;
};

// A child of this process (adopted: its parent ended) named `comm`, or -1;
// `zombie` says whether it has already ended.
pid_t AdoptedChild(const std::string& comm, bool* zombie) {
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    pid_t found = -1;
    while (dirent* e = readdir(proc)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        // "pid (comm) state ppid ...", comm itself may hold spaces.
        const std::string stat = ReadFile(fs::path("/proc") / e->d_name / "stat");
        const size_t close = stat.rfind(')');
        const size_t open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid != getpid() || stat.substr(open + 1, close - open - 1) != comm) continue;
        found = pid;
        *zombie = state == 'Z';
        break;
    }
    closedir(proc);
    return found;
}

std::vector<std::string> CommandLine(pid_t pid) {
    return NulSeparated(ReadFile("/proc/" + std::to_string(pid) + "/cmdline"));
}

std::vector<std::string> Expected(std::initializer_list<std::string> list) { return list; }

}  // namespace

TEST_F(WindowTest, PlayWithEveryOptionOff) {
    box.WriteSettings(box.Paths());
    Launcher app(box);
    ASSERT_TRUE(app.WaitWindow());
    app.Shot("main");
    app.Key("alt+p");
    ASSERT_TRUE(Poll([&] { return box.HasRecord(); }, 15)) << "the game was not started";
    EXPECT_EQ(box.Recorded(), Expected({box.program.string(), "--game-dir", box.game.string(),
                                        "--scale", "3"}));
    EXPECT_EQ(box.RecordedCwd(), box.program.parent_path().string());

    const auto g = app.Geometry();
    EXPECT_EQ(app.CloseAndWait(), 0);
    const std::string ini = ReadFile(box.SettingsFile());
    EXPECT_NE(ini.find("[Windows]\nGame=" + std::to_string(g.at("X")) + "," +
                       std::to_string(g.at("Y")) + "\n"),
              std::string::npos)
        << ini;
    // The folder is kept as the player typed it.
    EXPECT_NE(ini.find("GameFolder=" + box.game.string() + "/\n"), std::string::npos) << ini;
}

TEST_F(WindowTest, PlayWithEverySwitchOn) {
    box.AddDatadisk();
    box.WriteSettings(box.Paths() +
                      "Cars=1\nDemo=1\nAuto=1\nNoMouse=1\nScale=6\nFullscreen=1\n"
                      "[Keys]\ngear_up=48\n");
    Launcher app(box);
    ASSERT_TRUE(app.WaitWindow());
    app.Shot("main-datadisk");
    app.Key("alt+p");
    ASSERT_TRUE(Poll([&] { return box.HasRecord(); }, 15)) << "the game was not started";
    EXPECT_EQ(box.Recorded(),
              Expected({box.program.string(), "--game-dir", (box.game / "datadisk").string(),
                        "--scale", "6", "--fullscreen", "--keys", "gear_up=0x30", "nomouse",
                        "demo", "auto"}));
    EXPECT_EQ(app.CloseAndWait(), 0);
}

TEST_F(WindowTest, PagesKeysAndARestart) {
    box.WriteSettings(box.Paths());
    {
        Launcher app(box);
        ASSERT_TRUE(app.WaitWindow());

        // Start page: switch "No mouse" on and apply.
        app.Menu("alt+g", "s");
        app.Shot("page-start");
        app.Key("alt+n");
        app.Key("alt+a");
        // A button pressed by its mnemonic clicks a moment later; Apply has
        // worked once the file says so.
        EXPECT_TRUE(box.WaitSettings("NoMouse=1\n"));

        // Key page: Space for gas, which shift has: the question, then Yes.
        app.Menu("alt+g", "k");
        app.Shot("page-keys");
        app.Key("space");  // the gas button has the focus
        const std::string ask = app.WaitDialog("Press new key");
        ASSERT_FALSE(ask.empty()) << "no key dialog";
        app.Shot("dialog-press-new-key", ask);
        app.Key("Caps_Lock", ask);  // refused: a message, the dialog stays
        const std::string refused = app.WaitDialog("Tarmaq");
        ASSERT_FALSE(refused.empty()) << "no message for Caps Lock";
        app.Shot("message-lock-keys", refused);
        app.Key("Return", refused);
        ASSERT_TRUE(app.WaitGone(refused));
        app.Key("space", ask);
        const std::string question = app.WaitDialog("Key bindings");
        ASSERT_FALSE(question.empty()) << "no conflict question";
        app.Shot("question-conflict", question);
        app.Key("Return", question);  // Yes
        ASSERT_TRUE(app.WaitGone(question));
        ASSERT_TRUE(app.WaitGone(ask));
        app.Shot("page-keys-changed");
        app.Key("alt+a");
        EXPECT_TRUE(box.WaitSettings("gas=57\n"));

        // Graphics page: full screen switched on, then cancelled with Esc.
        app.Menu("alt+g", "g");
        app.Key("alt+u");
        app.Shot("page-graphics");
        app.Key("Escape");

        // About and preferences.
        app.Menu("alt+b", "a");
        const std::string about = app.WaitDialog("About");
        ASSERT_FALSE(about.empty()) << "no About box";
        app.Shot("dialog-about", about);
        app.Key("Escape", about);
        ASSERT_TRUE(app.WaitGone(about));
        app.Menu("alt+f", "p");
        const std::string prefs = app.WaitDialog("Preferences");
        ASSERT_FALSE(prefs.empty()) << "no preferences";
        app.Key("alt+t", prefs);
        EXPECT_TRUE(box.WaitSettings("AlwaysOnTop=1\n"));
        app.Shot("dialog-preferences", prefs);
        app.Key("Escape", prefs);
        ASSERT_TRUE(app.WaitGone(prefs));

        app.Shot("main-after-pages");
        app.Key("alt+p");
        ASSERT_TRUE(Poll([&] { return box.HasRecord(); }, 15)) << "the game was not started";
        EXPECT_EQ(box.Recorded(),
                  Expected({box.program.string(), "--game-dir", box.game.string(), "--scale",
                            "3", "--keys", "gas=0x39,shift=0x0", "nomouse"}));
        EXPECT_EQ(app.CloseAndWait(), 0);
    }
    const std::string ini = ReadFile(box.SettingsFile());
    for (const char* line : {"NoMouse=1\n", "gas=57\n", "shift=0\n", "AlwaysOnTop=1\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    EXPECT_EQ(ini.find("Fullscreen=1"), std::string::npos) << ini;

    // After a restart the same Play starts the same game.
    box.ForgetRecord();
    Launcher again(box);
    ASSERT_TRUE(again.WaitWindow());
    again.Key("alt+p");
    ASSERT_TRUE(Poll([&] { return box.HasRecord(); }, 15)) << "the game was not started";
    EXPECT_EQ(box.Recorded(),
              Expected({box.program.string(), "--game-dir", box.game.string(), "--scale", "3",
                        "--keys", "gas=0x39,shift=0x0", "nomouse"}));
    EXPECT_EQ(again.CloseAndWait(), 0);
}

TEST_F(WindowTest, GarbledSettingsGiveDefaults) {
    box.WriteSettings(
        "\x01\xFF[Game\n[Game]\n[Game]\nScale=abc\n\x80=\x81\n[Windows]\nGame=999999999999,1\n");
    Launcher app(box);
    ASSERT_TRUE(app.WaitWindow()) << "the launcher did not start";
    app.Shot("main-garbled-settings");
    // Nothing else showed up (no message, no toolkit error box).
    EXPECT_EQ(app.Windows("Tarmaq").size(), 1u);
    const auto g = app.Geometry();  // an unreadable position centres the window
    EXPECT_NEAR(g.at("X"), (1280 - g.at("WIDTH")) / 2, 2);
    EXPECT_EQ(app.CloseAndWait(), 0);
}

TEST_F(WindowTest, PositionRestoredOnlyOnScreen) {
    const struct {
        const char* stored;
        bool restored;
    } cases[] = {{"100,60", true}, {"5000,5000", false}, {"-2000,40", false}};
    for (const auto& c : cases) {
        box.WriteSettings(box.Paths() + "[Windows]\nGame=" + c.stored + "\n");
        Launcher app(box);
        ASSERT_TRUE(app.WaitWindow());
        const auto g = app.Geometry();
        if (c.restored) {
            EXPECT_EQ(g.at("X"), 100) << c.stored;
            EXPECT_EQ(g.at("Y"), 60) << c.stored;
        } else {
            EXPECT_NEAR(g.at("X"), (1280 - g.at("WIDTH")) / 2, 2) << c.stored;
            EXPECT_NEAR(g.at("Y"), (1024 - g.at("HEIGHT")) / 2, 2) << c.stored;
        }
        EXPECT_EQ(app.CloseAndWait(), 0);
    }
}

TEST_F(WindowTest, AProgramThatCannotRunIsReported) {
    chmod(box.program.c_str(), 0644);
    box.WriteSettings(box.Paths());
    Launcher app(box);
    ASSERT_TRUE(app.WaitWindow());
    app.Key("alt+p");
    const std::string message = app.WaitDialog("Tarmaq");
    ASSERT_FALSE(message.empty()) << "no message about the failed start";
    app.Shot("message-cannot-start", message);
    EXPECT_FALSE(box.HasRecord());
    app.Key("Return", message);
    EXPECT_TRUE(app.WaitGone(message));
    EXPECT_EQ(app.CloseAndWait(), 0);
}

TEST_F(WindowTest, TheDemoGameOutOfTheBox) {
    // The build puts both programs in one folder, as an installation does.
    ASSERT_EQ(fs::path(g_tarmaq).parent_path(), fs::path(g_tqport).parent_path());
    const fs::path bin = box.root / "installed";
    fs::create_directories(bin);
    fs::copy_file(g_tarmaq, bin / "Tarmaq");
    fs::copy_file(g_tqport, bin / "tqport");
    int status = -1;
    ::Run(Quote(g_make_demo) + " " + Quote((bin / "Game").string()), &status);
    ASSERT_EQ(status, 0) << "the demo game folder was not made";

    // No settings at all: the folder and the program beside the launcher.
    Launcher app(box, (bin / "Tarmaq").string(),
                 {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy"});
    ASSERT_TRUE(app.WaitWindow());
    app.Shot("main-demo");
    app.Key("alt+p");
    pid_t game = -1;
    bool ended = false;
    std::vector<std::string> args;
    ASSERT_TRUE(Poll([&] {
        game = AdoptedChild("tqport", &ended);
        if (game > 0 && !ended) args = CommandLine(game);
        return game > 0 && (ended || !args.empty());
    }, 15)) << "the game was not started (is Play enabled on the demo folder?)";
    if (ended) {
        int st = 0;
        waitpid(game, &st, 0);
        FAIL() << "tqport ended at once with status " << WEXITSTATUS(st);
    }
    EXPECT_EQ(args, Expected({(bin / "tqport").string(), "--game-dir", (bin / "Game").string(),
                              "--scale", "3"}));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(game) + "/cwd"), bin);
    kill(game, SIGTERM);
    waitpid(game, nullptr, 0);
    EXPECT_EQ(app.CloseAndWait(), 0);
}

TEST_F(WindowTest, MnemonicsPressTheirOwnControlAndPagesFitTheWindow) {
    box.WriteSettings(box.Paths());
    Launcher app(box);
    ASSERT_TRUE(app.WaitWindow());
    const auto main_size = app.Geometry();

    // The two Browse buttons each have their own key.
    const std::pair<const char*, const char*> choosers[] = {
        {"alt+r", "Choose the folder with the game's files"}, {"alt+w", "Choose tqport"}};
    for (const auto& [key, title] : choosers) {
        app.Key(key);
        const std::string chooser = app.WaitDialog(title);
        ASSERT_FALSE(chooser.empty()) << key << " opened no \"" << title << "\"";
        app.Shot(std::string("chooser-") + key, chooser);
        app.Key("Escape", chooser);
        ASSERT_TRUE(app.WaitGone(chooser)) << title;
    }

    // Demo and "Races drive themselves" each have their own key too.
    // A page's size, once the window has left the main page's size.
    auto page_size = [&] {
        std::map<std::string, int> g;
        EXPECT_TRUE(Poll([&] {
            g = app.Geometry();
            return g.count("HEIGHT") && g.at("HEIGHT") != main_size.at("HEIGHT");
        }, 10));
        return g;
    };
    auto back_on_main = [&] {
        return Poll([&] { return app.Geometry().at("HEIGHT") == main_size.at("HEIGHT"); }, 10);
    };
    app.Menu("alt+g", "s");
    const auto start_size = page_size();
    app.Key("alt+d");
    app.Key("alt+r");
    app.Key("alt+a");
    EXPECT_TRUE(box.WaitSettings("Demo=1\n"));
    EXPECT_TRUE(box.WaitSettings("Auto=1\n"));

    ASSERT_TRUE(back_on_main());
    app.Menu("alt+g", "k");
    const auto keys_size = page_size();
    app.Key("Escape");
    ASSERT_TRUE(back_on_main());
    app.Menu("alt+g", "g");
    const auto graphics_size = page_size();
    app.Shot("page-graphics-fitted");
    app.Key("Escape");

    // One width for every page; each page as high as it needs: the key
    // page is the tallest, the others don't keep its empty room.
    for (const auto* g : {&start_size, &keys_size, &graphics_size})
        EXPECT_EQ(g->at("WIDTH"), main_size.at("WIDTH"));
    for (const auto* g : {&main_size, &start_size, &graphics_size})
        EXPECT_LT(g->at("HEIGHT"), keys_size.at("HEIGHT") * 3 / 4);
    EXPECT_TRUE(back_on_main());
    EXPECT_EQ(app.CloseAndWait(), 0);
}

TEST_F(WindowTest, UnwritableSettingsAreSaidOnceAndKept) {
    // A file where the settings folder would be made: nothing can be saved.
    WriteFile(box.config, "not a folder");
    // The launcher beside the stand-in and a Game folder, so that the
    // defaults find them.
    const fs::path bin = box.program.parent_path();
    fs::copy_file(g_tarmaq, bin / "Tarmaq");
    for (const char* f : {"TQ.EXE", "LIB1", "LIB2", "HOT_DATA"}) WriteFile(bin / "Game" / f, "x");
    Launcher app(box, (bin / "Tarmaq").string());
    ASSERT_TRUE(app.WaitWindow());
    const int main_height = app.Geometry().at("HEIGHT");

    app.Menu("alt+g", "s");
    app.Key("alt+d");
    app.Key("alt+a");
    const std::string told = app.WaitDialog("Tarmaq");
    ASSERT_FALSE(told.empty()) << "nothing said about the settings";
    app.Shot("message-settings-unsaved", told);
    app.Key("Return", told);
    ASSERT_TRUE(app.WaitGone(told));

    // Cancel shows the kept values again; a second failed save says nothing
    // (a message box would keep Play from being pressed).
    app.Menu("alt+g", "s");
    app.Key("Escape");
    app.Menu("alt+g", "s");
    app.Key("alt+n");
    app.Key("alt+a");
    // Nothing reaches the file, but the window takes the main page's size
    // again once Apply has worked.
    ASSERT_TRUE(Poll([&] { return app.Geometry().at("HEIGHT") == main_height; }, 10));
    app.Key("alt+p");
    ASSERT_TRUE(Poll([&] { return box.HasRecord(); }, 15)) << "the game was not started";
    EXPECT_EQ(box.Recorded(), Expected({box.program.string(), "--game-dir",
                                        (bin / "Game").string(), "--scale", "3", "nomouse",
                                        "demo"}));
    EXPECT_EQ(app.Windows("Tarmaq").size(), 1u);
    EXPECT_EQ(app.CloseAndWait(), 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tarmaq=", 0) == 0) g_tarmaq = a.substr(9);
        if (a.rfind("--tqport=", 0) == 0) g_tqport = a.substr(9);
        if (a.rfind("--make-demo=", 0) == 0) g_make_demo = a.substr(12);
        if (a.rfind("--shots=", 0) == 0) g_shots = a.substr(8);
        if (a.rfind("--import=", 0) == 0 && a.size() > 9) g_import = a.substr(9);
    }
    if (g_tarmaq.empty() || g_tqport.empty() || g_make_demo.empty()) {
        std::fprintf(stderr,
                     "usage: %s --tarmaq=PROGRAM --tqport=PROGRAM --make-demo=PROGRAM "
                     "[--shots=FOLDER] [--import=IMPORT]\n",
                     argv[0]);
        return 2;
    }
    // The games the launchers start are handed to the system by their
    // starter; as a subreaper this process gets them instead.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    return RUN_ALL_TESTS();
}
