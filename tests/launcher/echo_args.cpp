// A console program for the launcher's tests on Windows: writes the command
// line it was started with, then the arguments CommandLineToArgvW (which
// SDL's start-up uses) makes of it, each on a line starting "W ", then the
// C run time's own arguments, each starting "C ". UTF-8, "\n" line ends.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

void Line(const std::string& prefix, const std::string& text) {
    const std::string s = prefix + text + "\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n"
    const wchar_t* line = GetCommandLineW();
    Line("", Utf8(line));
    int count = 0;
    if (wchar_t** words = CommandLineToArgvW(line, &count)) {
        for (int i = 0; i < count; ++i) Line("W ", Utf8(words[i]));
        LocalFree(words);
    }
    for (int i = 0; i < argc; ++i) Line("C ", argv[i]);
    return 0;
}
