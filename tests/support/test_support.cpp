// Test helpers; see test_support.h.
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#include <process.h>

#include <map>
#else
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <set>
#include <string>

#include "host/mem.h"

#ifndef _WIN32
// Gives the tests temporary folders, the loaded demo image, child programs with captured output,
// and checks on snapshots and on the car and part lists. run_program and run_tqport both go
// through spawn_program, which sends the child's output to files in a temp_dir, and wait_program,
// which ends a child that overruns its time; the files are read before the folder is removed.
// spawn_program and wait_program exist twice, for Windows and for POSIX, with the same contract.
// The demo folder is built once per process by running the builder program, then shared.
extern char** environ;
#endif

namespace test {

// mkdtemp writes the final name over the X's, so the template has to be a writable string.
temp_dir::temp_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tqtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
    owner_pid = int(getpid());
}

temp_dir::~temp_dir() {
    // A forked child holds a copy of this object; the pid test keeps its destructor from removing
    // a folder the parent still uses.
    if (int(getpid()) != owner_pid) return;
    // With an error_code, a removal that fails is ignored instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// Returns "" for success, so a failure must never come back empty: when the loader leaves no
// message, a fixed text stands in. load_demo_image relies on this to tell the two apart.
std::string load_bytes(const std::vector<uint8_t>& file, const char* path) {
    char msg[256] = "";
    if (mem_load_exe_bytes(path, file.data(), file.size(), msg, sizeof msg)) return "";
    return msg[0] ? msg : "(failed without a message)";
}

void load_demo_image() {
    demo::exepack_options opt;
    opt.long_header = true;
    std::string err = load_bytes(demo::exepack_file(demo::demo_image(), opt));
    if (!err.empty()) throw std::runtime_error("demo image did not load: " + err);
}

#ifdef _WIN32
namespace {

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so the empty string is answered here.
    // Given an explicit length, it neither counts nor writes a terminating zero.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

// One argument as the C run time's command-line parser reads it back:
// quoted when it holds a space, a tab or a quote, or is empty; quotes
// escaped, and the backslashes before a quote (or before the closing
// quote) doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    // Backslashes are held back until the next character shows whether they must be doubled.
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b is
        // written as a\\\"b. Before other characters they stay as they are.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Backslashes at the end would otherwise escape the closing quote: the argument "my dir\"
    // needs two there.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE open_for_child(const std::string& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};  // inherited by the child
    return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The children still running or not yet waited for, by process id.
std::map<int, HANDLE>& children() {
    static std::map<int, HANDLE> m;
    return m;
}

}  // namespace

int spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_path, const std::string& err_path) {
    std::wstring line;
    for (const auto& a : argv) {
        if (!line.empty()) line += L' ';
        append_quoted(line, wide(a));
    }
    // The environment block: the inherited variables less those the given
    // settings replace (names compared without regard to case, as Windows
    // does), then the given ones; each ends with a zero, the block with two.
    std::vector<std::wstring> vars;
    auto name_of = [](const std::wstring& v) {
        // The search for '=' starts at index 1 because Windows keeps entries such as "=C:=C:\dir"
        // whose names begin with '='. From index 0 they would all get an empty name.
        std::wstring n = v.substr(0, v.find(L'=', 1));
        for (auto& c : n) c = wchar_t(towupper(c));
        return n;
    };
    std::set<std::wstring> given;
    for (const auto& e : env) given.insert(name_of(wide(e)));
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // Each entry ends with a zero and an empty entry ends the block, hence the step of wcslen
        // + 1.
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1)
            if (!given.count(name_of(p))) vars.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    for (const auto& e : env) vars.push_back(wide(e));
    std::wstring envblock;
    for (const auto& v : vars) envblock += v + L'\0';
    envblock += L'\0';

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    si.hStdInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                               OPEN_EXISTING, 0, nullptr);
    si.hStdOutput = open_for_child(out_path);
    si.hStdError = open_for_child(err_path);
    PROCESS_INFORMATION pi{};
    const BOOL ok = CreateProcessW(wide(argv[0]).c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT, envblock.data(), nullptr, &si, &pi);
    // The child has inherited its own copies, so the parent's are closed whether or not the start
    // succeeded, and before the throw below.
    for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) throw std::runtime_error("cannot start " + argv[0]);
    CloseHandle(pi.hThread);
    // The process handle stays open until wait_program takes it. While it is open, Windows does
    // not give the id to another process, so the map key stays unique.
    children()[int(pi.dwProcessId)] = pi.hProcess;
    return int(pi.dwProcessId);
}

// Returns the exit code, or -1 when the time ran out or the pid is not in the map. The entry is
// taken out before waiting, so a second wait for the same pid also gives -1.
int wait_program(int pid, int timeout_ms) {
    auto it = children().find(pid);
    if (it == children().end()) return -1;
    HANDLE h = it->second;
    children().erase(it);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(h, DWORD(timeout_ms)) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(h, 1);
        // TerminateProcess only starts the ending; this waits until the process is really gone.
        WaitForSingleObject(h, INFINITE);
    }
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    return ended ? int(code) : -1;
}
#else
int spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_path, const std::string& err_path) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    // posix_spawn wants char* but does not change the strings. The pointers refer to argv's own
    // strings, which outlive the call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envs;
    // the given settings replace inherited ones of the same name
    auto overridden = [&](const char* e) {
        for (const auto& mine : env) {
            size_t eq = mine.find('=');
            // The comparison takes in the '=', so a setting for PATH does not replace an inherited
            // PATHEXT. A setting without '=' replaces nothing.
            if (eq != std::string::npos && strncmp(e, mine.c_str(), eq + 1) == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e; e++)
        if (!overridden(*e)) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    // The pointers are taken only once envs is complete: adding a string could reallocate the
    // vector and move the short strings kept inside their objects.
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The program starts as from a terminal, whatever started the tests: a
    // test run as a background job (a shell without job control) ignores
    // SIGINT, and the program would inherit that, never seeing the quit the
    // tests send it. Every signal a test sends is set back to its default,
    // and none is blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // Without these flags posix_spawn ignores the two signal sets.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    // The first argument is used as a path as it stands; posix_spawn does not search PATH.
    int rc = posix_spawn(&pid, args[0], &fa, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

namespace {
// Follows the shell's convention: exit code 3 gives 3, and death by SIGKILL (9) gives 128 + 9 =
// 137.
int decode_status(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }
}  // namespace

// Polls every 10 ms, counting only the sleeps: a timeout of 25 checks at 0, 10 and 20, and a
// timeout of 0 still checks once. An overrunning child is killed and then waited for, so that no
// zombie stays behind, and the result is -1 rather than 137.
int wait_program(int pid, int timeout_ms) {
    int wstatus = 0;
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) return decode_status(wstatus);
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    return -1;
}

#endif  // _WIN32

namespace {
// A file that cannot be opened reads as "".
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

std::string text_of(std::string output) {
#ifdef _WIN32
    // The C run time's text streams end lines with "\r\n".
    size_t to = 0;
    // Compacts in place: to never gets ahead of i, so no unread character is overwritten. A '\r'
    // is dropped only when '\n' follows, so "a\r\nb\r" becomes "a\nb\r".
    for (size_t i = 0; i < output.size(); ++i)
        if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n'))
            output[to++] = output[i];
    output.resize(to);
#endif
    return output;
}

run_result run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    temp_dir tmp;
    std::string out_path = tmp.file("out"), err_path = tmp.file("err");
    const int pid = spawn_program(argv, env, out_path, err_path);
    run_result r;
    // A day, 86,400,000 ms, which still fits an int; in effect the program runs until it ends by
    // itself.
    r.status = wait_program(pid, 24 * 3600 * 1000);
    r.out = text_of(slurp(out_path));
    r.err = text_of(slurp(err_path));
    return r;
}

const std::string& demo_game_folder() {
    // Static, so the folder lasts until the process exits and the returned reference stays valid
    // until then. When the builder fails, made stays false and the next call tries again in the
    // same folder.
    static temp_dir dir;
    static bool made = false;
    if (!made) {
        run_result r = run_program({TQ_MAKE_DEMO_PATH, dir.path});
        if (r.status != 0) throw std::runtime_error("demo builder failed: " + r.err);
        made = true;
    }
    return dir.path;
}

// Gives a test its own copy to change, since the built folder is shared. Files already in the
// target under the same names make copy throw, as no overwrite option is given.
void copy_demo_folder(const temp_dir& to) {
    for (const auto& e : std::filesystem::directory_iterator(demo_game_folder()))
        std::filesystem::copy(e.path(), to.path + "/" + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
}

// Runs the port without display or sound and collects what it leaves behind: status, error text,
// snapshots with their times, and the dgroup dump. An empty game_dir means the shared demo folder.
tqport_run run_tqport(const std::vector<std::string>& env, const std::vector<std::string>& args,
                      const std::string& game_dir, int timeout_ms) {
    temp_dir shots, logs;
    std::vector<std::string> argv = {TQPORT_PATH, "--game-dir", game_dir.empty() ? demo_game_folder() : game_dir,
                                     "--scale", "1"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> full_env = {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy",
                                         "TQ_SNAPSHOT_DIR=" + shots.path};
    full_env.insert(full_env.end(), env.begin(), env.end());
    int pid = spawn_program(argv, full_env, logs.file("out"), logs.file("err"));
    tqport_run r;
    r.status = wait_program(pid, timeout_ms);
    std::ifstream err(logs.file("err"), std::ios::binary);
    r.err = text_of(std::string(std::istreambuf_iterator<char>(err), {}));
    // Snapshots are read as snap0000.bmp, snap0001.bmp and so on, up to the first number with no
    // file.
    for (int i = 0;; i++) {
        char name[32];
        snprintf(name, sizeof name, "snap%04d.bmp", i);
        std::ifstream f(shots.file(name), std::ios::binary);
        if (!f) break;
        r.snapshots.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Each entry is a name and a number; only the number is kept, in file order.
    std::ifstream times(shots.file("times.txt"));
    std::string name;
    long long t = 0;
    while (times >> name >> t) r.snapshot_times.push_back(t);
    std::ifstream dg(shots.file("dgroup.bin"), std::ios::binary);
    // When the run wrote no dump, r.dgroup stays empty.
    if (dg) r.dgroup.assign(std::istreambuf_iterator<char>(dg), std::istreambuf_iterator<char>());
    return r;
}

void write_bmp(const std::string& path, const uint32_t* pixels, int w, int h) {
    // Rows are padded to a multiple of 4 bytes: w = 5 needs 15 bytes and takes 16. With h = 2 the
    // file has 54 + 32 = 86 bytes, 54 being the 14-byte file header and the 40-byte info header.
    const uint32_t row = uint32_t((w * 3 + 3) & ~3), size = 54 + row * uint32_t(h);
    std::vector<uint8_t> b(size, 0);
    auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, row * uint32_t(h));
    for (int y = 0; y < h; y++) {  // bottom-up rows, BGR
        // The picture's top row, y = 0, goes last in the file.
        uint8_t* out = &b[54 + row * uint32_t(h - 1 - y)];
        for (int x = 0; x < w; x++) {
            uint32_t p = pixels[y * w + x];
            // The low byte is blue: 0x112233 is stored as 33 22 11. The top byte is dropped.
            out[3 * x] = uint8_t(p);
            out[3 * x + 1] = uint8_t(p >> 8);
            out[3 * x + 2] = uint8_t(p >> 16);
        }
    }
    write_file(path, b);
}

namespace {
// Signed, so that the free mark 0xFFFF compares equal to -1; as an unsigned word it would be
// promoted to 65535 and never match.
int16_t chain_w(uint16_t off) { return dg_rsw(off); }
// True only for the exact start of a record. With first 0x83B0, 16 records of 40 bytes, 0x83D8 is
// the second record, 0x83D9 fails the remainder test and 0x8630 is just past the end.
bool in_pool(uint16_t rec, uint16_t first, int count, int bytes) {
    return rec >= first && rec < first + count * bytes && (rec - first) % bytes == 0;
}
}  // namespace

::testing::AssertionResult chains_intact(const std::vector<uint16_t>& held) {
    // Every record met goes into one of these sets. A failed insert means it was met before, which
    // catches both a record in two places and a free list that loops back on itself.
    std::set<uint16_t> cars, parts;
    auto fail = [](const std::string& what) { return ::testing::AssertionFailure() << what; };

    int free_cars = 0;
    for (uint16_t c = dg_rw(0x7EB4); c; c = dg_rw(uint16_t(c + 38)), free_cars++) {
        if (!in_pool(c, 0x83B0, 16, 40)) return fail("free car outside the pool");
        if (!cars.insert(c).second) return fail("car twice in the lists");
        if (chain_w(uint16_t(c + 2)) != -1) return fail("free car without its mark");
    }
    // Cars in use come from three places: those the caller holds, the one at 0x7EB0 when not zero,
    // and the list starting at 0x7EB2.
    std::vector<uint16_t> in_use(held);
    if (dg_rw(0x7EB0)) in_use.push_back(dg_rw(0x7EB0));
    for (uint16_t c = dg_rw(0x7EB2); c; c = dg_rw(uint16_t(c + 38))) {
        in_use.push_back(c);
        // This loop puts nothing into the set, so a looped list is stopped by the count: there are
        // only 16 cars.
        if (in_use.size() > 16) return fail("stored cars loop");
    }
    for (uint16_t c : in_use) {
        if (!in_pool(c, 0x83B0, 16, 40)) return fail("car in use outside the pool");
        if (!cars.insert(c).second) return fail("car in two places");
        if (chain_w(uint16_t(c + 2)) == -1) return fail("car in use marked free");
        // Seven word slots, at offsets 6 to 18, each holding a part's offset, or zero for none.
        for (uint16_t s = 6; s <= 18; s += 2) {
            uint16_t p = dg_rw(uint16_t(c + s));
            if (!p) continue;
            if (!in_pool(p, 0x866A, 140, 8)) return fail("fitted part outside the pool");
            if (!parts.insert(p).second) return fail("part fitted twice");
            // The word at 6 links a part into the free or spare list, so a fitted part, which
            // belongs to neither, must have zero there.
            if (dg_rw(uint16_t(p + 6)) != 0) return fail("fitted part with a link");
            if (chain_w(uint16_t(p + 4)) == -1) return fail("fitted part marked free");
        }
    }
    // Each entry is distinct and lies in the pool, so a count of 16 proves that no car is missing.
    if (cars.size() != 16) return fail("cars lost: " + std::to_string(cars.size()));
    // The stored count must agree with the walk: 13 free cars mean 3 used.
    if (dg_rw(0x7EB6) != 16 - free_cars) return fail("cars_used wrong");

    int free_parts = 0, spares = 0;
    for (uint16_t p = dg_rw(0x7EBA); p; p = dg_rw(uint16_t(p + 6)), free_parts++) {
        if (!in_pool(p, 0x866A, 140, 8)) return fail("free part outside the pool");
        if (!parts.insert(p).second) return fail("free part also elsewhere");
        if (chain_w(uint16_t(p + 4)) != -1) return fail("free part without its mark");
    }
    // Spares hang on the same link word as free parts and differ by not carrying the -1 mark.
    for (uint16_t p = dg_rw(0x7EB8); p; p = dg_rw(uint16_t(p + 6)), spares++) {
        if (!in_pool(p, 0x866A, 140, 8)) return fail("spare outside the pool");
        if (!parts.insert(p).second) return fail("spare also elsewhere");
        if (chain_w(uint16_t(p + 4)) == -1) return fail("spare marked free");
    }
    // As with the cars: fitted, free and spare parts together must make up the whole pool of 140.
    if (parts.size() != 140) return fail("parts lost: " + std::to_string(parts.size()));
    if (dg_rw(0x7EBC) != 140 - free_parts) return fail("parts_used wrong");
    return ::testing::AssertionSuccess();
}


}  // namespace test

namespace test {

// Reads back 24-bit bottom-up BMP files, as write_bmp makes them. Anything else gives an empty
// vector and leaves *w and *h untouched.
std::vector<uint32_t> snapshot_pixels(const std::vector<uint8_t>& b, int* w, int* h) {
    auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    const uint32_t data = u32(10);
    const uint32_t width = u32(18), height = u32(22);
    // A top-down file has a negative height, which reads as a huge unsigned number and is refused
    // here. The limit also keeps stride * height small, at most about 50 million bytes.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return {};
    // The low half of this word is the bits per pixel; the high half is the start of the
    // compression field, zero for plain pixels.
    if (u32(28) >> 16 != 0 || (u32(28) & 0xFFFF) != 24) return {};
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    if (b.size() < data + stride * height) return {};
    *w = int(width);
    *h = int(height);
    std::vector<uint32_t> px(size_t(width) * height);
    for (size_t y = 0; y < height; y++)
        for (size_t x = 0; x < width; x++) {
            // Undoes the bottom-up order: y = 0 takes the last stored row. Counting in whole
            // strides skips the padding.
            const size_t at = data + stride * (height - 1 - y) + x * 3;
            px[y * width + x] = uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16);
        }
    return px;
}

}  // namespace test
