// The settings file and the typed reads and writes of its groups.
#include "settings.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "paths.h"

namespace {

wxString PathOf(const wxString& group, const wxString& key) { return "/" + group + "/" + key; }

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

Settings::Settings(const wxString& file) : file_(file) {
    // The toolkit's own log would pop up its own boxes about a garbled or
    // unreadable file; the launcher just falls back to the defaults.
    wxLogNull quiet;
    const wxFileName name(file);
    if (!name.GetPath().empty() && !wxFileName::DirExists(name.GetPath()))
        wxFileName::Mkdir(name.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    config_ = std::make_unique<wxFileConfig>(
        wxString(), wxString(), file, wxString(),
        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS, wxConvAuto());
}

Settings::~Settings() {
    // The configuration flushes once more when it goes; that must stay as
    // quiet as every other write.
    wxLogNull quiet;
    config_.reset();
}

long Settings::ReadInt(const wxString& group, const wxString& key, long def) const {
    long value = def;
    if (!config_->Read(PathOf(group, key), &value, def)) value = def;
    return value;
}

wxString Settings::ReadText(const wxString& group, const wxString& key,
                            const wxString& def) const {
    wxString value;
    if (!config_->Read(PathOf(group, key), &value, def)) value = def;
    return value;
}

bool Settings::WriteInt(const wxString& group, const wxString& key, long value) {
    return config_->Write(PathOf(group, key), value) && Flush();
}

bool Settings::WriteText(const wxString& group, const wxString& key, const wxString& value) {
    // DIFFERS: values are written without escapes, so a line break inside
    // one would end the line and start a new key (a folder named
    // "x\nProgram=..." would set the program). Such a value is not stored;
    // the key keeps what it had.
    if (value.find_first_of("\r\n") != wxString::npos) return false;
    return config_->Write(PathOf(group, key), value) && Flush();
}

bool Settings::Flush() {
    wxLogNull quiet;
    return config_->Flush();
}

wxString SettingsFile() {
    wxStandardPaths& sp = wxStandardPaths::Get();
    // On Linux the configuration lives where the XDG layout puts it.
    sp.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxFileName name(sp.GetUserConfigDir(), "settings.ini");
    name.AppendDir("Tarmaq");
    return name.GetFullPath();
}

Settings& AppSettings() {
    static Settings settings(SettingsFile());
    return settings;
}

StartChoices LoadStart(const Settings& s) {
    StartChoices c;
    c.special_cars = s.ReadInt("Game", "Cars", 1) != 0;
    c.demo = s.ReadInt("Game", "Demo", 0) != 0;
    c.auto_races = s.ReadInt("Game", "Auto", 0) != 0;
    c.no_mouse = s.ReadInt("Game", "NoMouse", 0) != 0;
    return c;
}

void SaveStart(Settings& s, const StartChoices& c) {
    s.WriteInt("Game", "Cars", c.special_cars ? 1 : 0);
    s.WriteInt("Game", "Demo", c.demo ? 1 : 0);
    s.WriteInt("Game", "Auto", c.auto_races ? 1 : 0);
    s.WriteInt("Game", "NoMouse", c.no_mouse ? 1 : 0);
}

GraphicsChoices LoadGraphics(const Settings& s) {
    GraphicsChoices c;
    c.size_entry = placement::SizeEntry(s.ReadInt("Game", "Scale", 3));
    c.fullscreen = s.ReadInt("Game", "Fullscreen", 0) != 0;
    return c;
}

void SaveGraphics(Settings& s, const GraphicsChoices& c) {
    s.WriteInt("Game", "Scale", c.size_entry + 1);
    s.WriteInt("Game", "Fullscreen", c.fullscreen ? 1 : 0);
}

keys::Codes LoadKeys(const Settings& s) {
    keys::Codes codes{};
    for (int i = 0; i < keys::kActionCount; ++i) {
        const keys::Action& a = keys::kActions[i];
        codes[i] = keys::ReadBack(s.ReadInt("Keys", a.name, a.default_code), a.default_code);
    }
    return codes;
}

void SaveKeys(Settings& s, const keys::Codes& codes) {
    for (int i = 0; i < keys::kActionCount; ++i)
        s.WriteInt("Keys", keys::kActions[i].name, codes[i]);
}

bool LoadAlwaysOnTop(const Settings& s) { return s.ReadInt("Preferences", "AlwaysOnTop", 0) != 0; }

void SaveAlwaysOnTop(Settings& s, bool on) { s.WriteInt("Preferences", "AlwaysOnTop", on ? 1 : 0); }

std::optional<placement::Point> LoadPosition(const Settings& s) {
    return placement::ParsePosition(Utf8(s.ReadText("Windows", "Game")));
}

void SavePosition(Settings& s, placement::Point p) {
    s.WriteText("Windows", "Game", wxString::FromUTF8(placement::FormatPosition(p)));
}

wxString LoadPath(const Settings& s, const wxString& key, const wxString& default_path) {
    const wxString stored = s.ReadText("Game", key);
    return stored.empty() ? default_path : stored;
}

void SavePath(Settings& s, const wxString& key, const wxString& path,
              const wxString& default_path) {
    const bool is_default =
        paths::SameFile(paths::FromUtf8(Utf8(path)), paths::FromUtf8(Utf8(default_path)));
    s.WriteText("Game", key, is_default ? wxString() : path);
}
