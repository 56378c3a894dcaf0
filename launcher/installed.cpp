// The installed layout: the installed demo, the player's data folder and
// the player's copy of the demo.
#include "installed.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include "paths.h"

namespace installed {

namespace fs = std::filesystem;

namespace {

// Any error, such as a missing path, counts as "not a folder": this overload reports through `ec`
// instead of throwing.
bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

std::string Upper(std::string s) {
    // The cast matters for UTF-8 names: where char is signed, a byte above 0x7F is negative, and
    // toupper is undefined for that.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A name no other copy in progress uses.
fs::path TempBeside(const fs::path& target) {
    std::random_device rd;
    const unsigned long n = (static_cast<unsigned long>(rd()) << 16) ^ rd();
    // For the target `x/demo` and n = 42 this gives `x/.demo.part-42`. Staying in the target's own
    // folder lets the later rename work within one file system.
    return target.parent_path() /
           paths::FromUtf8("." + paths::Utf8(target.filename()) + ".part-" + std::to_string(n));
}

void MakeWritable(const fs::path& p) {
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    // A folder also needs the execute bit, or its owner couldn't reach the files inside.
    if (IsDir(p))
        fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add, ec);
}

// False also when either file can't be read, so Refresh then treats the player's file as different
// and replaces it.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto size_a = fs::file_size(a, ec);
    if (ec) return false;
    const auto size_b = fs::file_size(b, ec);
    // Different sizes settle it without reading either file.
    if (ec || size_a != size_b) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

std::string Failure(const std::string& what, const fs::path& p, const std::error_code& ec) {
    return what + " " + paths::Utf8(p) + ": " + ec.message();
}

// Copies one file to `to` through a temporary file beside it.
std::string ReplaceFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::path temp = TempBeside(to);
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) return Failure("Couldn't copy", from, ec);
    // Done before the rename, so the file is already writable when it appears under its final
    // name.
    MakeWritable(temp);
    // The rename takes the place of an existing `to`, which keeps its old content until then.
    fs::rename(temp, to, ec);
    if (ec) {
        // A second error code, so that `ec` still holds the rename's reason for the message.
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Failure("Couldn't write", to, ec);
    }
    return {};
}

// The whole folder, recursively, every copy writable by its owner.
std::string CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directory(to, ec);
    if (ec) return Failure("Couldn't make", to, ec);
    MakeWritable(to);
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().filename();
        if (it->is_directory(ec)) {
            const std::string failure = CopyTree(it->path(), target);
            if (!failure.empty()) return failure;
        } else if (it->is_regular_file(ec)) {
            fs::copy_file(it->path(), target, ec);
            if (ec) return Failure("Couldn't copy", it->path(), ec);
            MakeWritable(target);
        }
    }
    // The loop also ends when reading the folder fails; `ec` tells that from a normal end.
    if (ec) return Failure("Couldn't read", from, ec);
    return {};
}

// The copy exists: bring in what the installed demo has and the copy lacks
// or holds older.
std::string Refresh(const fs::path& demo, const fs::path& copy) {
    std::error_code ec;
    for (fs::directory_iterator it(demo, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = copy / it->path().filename();
        std::error_code exists_ec;
        const bool there = fs::exists(target, exists_ec);
        if (it->is_directory(ec)) {
            if (!there) {
                const std::string failure = CopyTree(it->path(), target);
                if (!failure.empty()) return failure;
            } else if (IsDir(target)) {
                // Both sides have the folder, so the same rules apply one level down. Where the
                // player has a plain file of that name, it is left alone.
                const std::string failure = Refresh(it->path(), target);
                if (!failure.empty()) return failure;
            }
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        // Judged by the file name alone, at whatever depth the file lies.
        const bool own = IsDemoDataFile(paths::Utf8(it->path().filename()));
        // Contents are compared, not dates: a LIB1 that differs in one byte is replaced, while a
        // NOTES.TXT the player already has stays, whatever it holds.
        if (!there || (own && !SameBytes(it->path(), target))) {
            const std::string failure = ReplaceFile(it->path(), target);
            if (!failure.empty()) return failure;
        }
    }
    if (ec) return Failure("Couldn't read", demo, ec);
    return {};
}

}  // namespace

fs::path InstalledDemo(const fs::path& launcher_dir, const std::string& relative) {
    if (launcher_dir.empty() || relative.empty()) return {};
    // The ".." parts are resolved in the text alone: `/opt/bin` with `../share/demo` gives
    // `/opt/share/demo`.
    const fs::path demo = (launcher_dir / paths::FromUtf8(relative)).lexically_normal();
    return IsDir(demo) ? paths::StripTrailingSeparators(demo) : fs::path();
}

fs::path PlayerDataDir(const char* xdg_data_home, const char* home) {
    // The pointer is tested first because an unset environment variable is commonly passed as
    // null.
    if (xdg_data_home && *xdg_data_home) {
        const fs::path p = paths::FromUtf8(xdg_data_home);
        if (p.is_absolute()) return p / "Tarmaq";
    }
    if (home && *home) {
        const fs::path p = paths::FromUtf8(home);
        if (p.is_absolute()) return p / ".local" / "share" / "Tarmaq";
    }
    return {};
}

fs::path PlayerDemo(const fs::path& player_data_dir) {
    // Appending to an empty path would give the relative `demo`, which DefaultFolder could no
    // longer recognise as unknown.
    return player_data_dir.empty() ? fs::path() : player_data_dir / "demo";
}

Offer DefaultFolder(const fs::path& game_beside_launcher, const fs::path& installed_demo,
                    const fs::path& player_demo) {
    // DIFFERS: the default folder is `Game` beside the launcher only where
    // there is one; installed (a games folder holds no game folder) the
    // launcher offers the player's copy of the demo game instead.
    if (IsDir(game_beside_launcher) || installed_demo.empty() || player_demo.empty())
        return {game_beside_launcher, false};
    // The player's copy need not exist yet; PrepareDemoCopy is what creates it.
    return {player_demo, true};
}

bool IsDemoDataFile(const std::string& name) {
    const std::string n = Upper(name);
    // The whole name must match, in any case: `lib1` counts, `LIB10` doesn't.
    return n == "TQ.EXE" || n == "DODE.EXE" || n == "LIB1" || n == "LIB2" || n == "HOT_DATA";
}

std::string PrepareDemoCopy(const fs::path& demo, const fs::path& copy) {
    if (!IsDir(demo)) return "The demo game isn't there: " + paths::Utf8(demo);
    std::error_code ec;
    if (fs::exists(copy, ec)) {
        if (!IsDir(copy)) return paths::Utf8(copy) + " is not a folder.";
        // An existing copy is updated in place, file by file, so the player's own files stay where
        // they are.
        return Refresh(demo, copy);
    }
    fs::create_directories(copy.parent_path(), ec);
    if (ec) return Failure("Couldn't make", copy.parent_path(), ec);
    const fs::path temp = TempBeside(copy);
    std::string failure = CopyTree(demo, temp);
    if (failure.empty()) {
        fs::rename(temp, copy, ec);
        // Another launcher may have finished its copy first; then that one counts.
        if (ec && !IsDir(copy)) failure = Failure("Couldn't write", copy, ec);
    }
    std::error_code ignored;
    // After a successful rename nothing is left under this name and the call does nothing. After a
    // failure, or when another launcher's copy won, it clears away this one.
    fs::remove_all(temp, ignored);
    return failure;
}

}  // namespace installed
