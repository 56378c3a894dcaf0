// The launcher's settings file from the fuzzer: the bytes are the player's
// settings.ini, read back into every page as the launcher does at start-up
// (the start switches, the window size, the race keys, the preference, the
// window position, the folder and the program); then one text and one
// number are written into it and a launcher started afresh must read both
// back as written. The file goes through the launcher's own code on
// wxFileConfig, so this target links wxWidgets' base library (no window).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/debug.h>
#include <wx/init.h>

#include "keys.h"
#include "placement.h"
#include "settings.h"

namespace {

std::string folder, file;

void remove_folder() {
    unlink(file.c_str());
    rmdir(folder.c_str());
}

void start() {
    static wxInitializer* wx = nullptr;
    if (wx) return;
    wx = new wxInitializer;
    if (!wx->IsOk()) abort();
    // the toolkit checks some garbled files with debug assertions: they are
    // expected, and quiet here
    wxSetAssertHandler(nullptr);
#ifdef _WIN32
    // A full path with its drive, as the launcher's own settings file has.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tqfuzz-ini-XXXXXX").string();
#else
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tqfuzz-ini-XXXXXX" : "/tmp/tqfuzz-ini-XXXXXX";
#endif
    if (!mkdtemp(tmpl.data())) abort();
    folder = tmpl;
    file = folder + "/settings.ini";
    atexit(remove_folder);
}

void put_file(const uint8_t* data, size_t size) {
    FILE* f = fopen(file.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

// What the pages show is always something they can show.
void read_every_page(const Settings& s) {
    GraphicsChoices g = LoadGraphics(s);
    if (g.size_entry < 0 || g.size_entry > 5) __builtin_trap();
    keys::Codes codes = LoadKeys(s);
    for (int code : codes)
        if (code != 0 && !keys::IsValid(code)) __builtin_trap();
    (void)LoadStart(s);
    (void)LoadAlwaysOnTop(s);
    (void)LoadPosition(s);
    (void)LoadPath(s, "GameFolder", "/default/Game");
    (void)LoadPath(s, "Program", "/default/tqport");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    put_file(data, size);
    {
        Settings s(wxString::FromUTF8(file.c_str()));
        read_every_page(s);
        // A text from the input's first line as the folder, the input's
        // size as the scale: what is stored must come back in a new run.
        std::string line(reinterpret_cast<const char*>(data), size);
        line = line.substr(0, line.find_first_of(std::string("\r\n\0", 3)));
        wxString text = wxString::FromUTF8(line.c_str());
        const long scale = long(size % 9);
        const bool text_stored = s.WriteText("Game", "GameFolder", text);
        const bool scale_stored = s.WriteInt("Game", "Scale", scale);
        Settings again(wxString::FromUTF8(file.c_str()));
        read_every_page(again);
        if (text_stored && again.ReadText("Game", "GameFolder") != text) __builtin_trap();
        if (scale_stored && again.ReadInt("Game", "Scale", -1) != scale) __builtin_trap();
    }
    return 0;
}
