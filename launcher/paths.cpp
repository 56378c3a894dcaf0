// Path helpers of the launcher's rules.
#include "paths.h"

#include <algorithm>
#include <cwctype>
#include <system_error>

namespace paths {

namespace fs = std::filesystem;

// Converts, normalises and compares paths, and names the defaults beside the launcher. Text enters
// through FromUtf8, whose char8_t copy makes the path read it as UTF-8 on every platform. SameFile
// builds on Absolute and then StripTrailingSeparators.
fs::path FromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const fs::path& path) {
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

fs::path Absolute(const fs::path& path) {
    if (path.empty()) return path;
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) abs = path;
    // Folding works on the text alone: symbolic links aren't resolved, and the path need not
    // exist.
    return abs.lexically_normal();
}

fs::path StripTrailingSeparators(const fs::path& path) {
    using string_type = fs::path::string_type;
    string_type s = path.native();
    // The root's length is the floor for the trimming, so "/" keeps its one character.
    const string_type root = path.root_path().native();
    auto is_sep = [](fs::path::value_type c) {
        return c == fs::path::preferred_separator || c == '/';
    };
    while (s.size() > root.size() && !s.empty() && is_sep(s.back())) s.pop_back();
    return fs::path(s);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    // An empty path equals only another empty one, never the current directory.
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    // "Game/" and "Game/../Game" come out alike, but a link and its target stay different.
    auto canon = [](const fs::path& p) {
        fs::path::string_type s = StripTrailingSeparators(Absolute(p)).native();
#ifdef _WIN32
        std::transform(s.begin(), s.end(), s.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
#endif
        return s;
    };
    return canon(a) == canon(b);
}

std::string ExeSuffix() {
#ifdef _WIN32
    return ".exe";
#else
    return "";
#endif
}

fs::path DefaultFolder(const fs::path& launcher_dir) { return launcher_dir / "Game"; }

fs::path DefaultProgram(const fs::path& launcher_dir, const std::string& exe_suffix) {
    return launcher_dir / FromUtf8("tqport" + exe_suffix);
}

std::string ProgramFilter(const std::string& exe_suffix) {
    // The suffix passed in decides, not the platform.
    if (exe_suffix == ".exe") return "Programs (*.exe)|*.exe|All files (*.*)|*.*";
    // DIFFERS: "*.exe" would hide the game program on systems whose programs
    // have no suffix; list it by name there instead.
    return "Programs (tqport)|tqport*|All files (*)|*";
}

}  // namespace paths
