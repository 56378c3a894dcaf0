// The launcher's settings file: one INI file read and written through
// wxFileConfig, every write flushed at once, plus the typed reads and writes
// of each group (with the read-back rules that turn stored values into what
// the pages show).
#pragma once

#include <memory>
#include <optional>

#include <wx/string.h>

#include "keys.h"
#include "placement.h"

class wxFileConfig;

class Settings {
public:
    // Opens (or starts) the file, creating its folder with all missing
    // parents. A missing, unreadable or garbled file reads as all defaults.
    explicit Settings(const wxString& file);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The value, or the default when the key is absent or not a number.
    long ReadInt(const wxString& group, const wxString& key, long def) const;
    wxString ReadText(const wxString& group, const wxString& key,
                      const wxString& def = wxString()) const;
    // Write the key and flush the file; false when it couldn't be stored.
    bool WriteInt(const wxString& group, const wxString& key, long value);
    bool WriteText(const wxString& group, const wxString& key, const wxString& value);

    const wxString& File() const { return file_; }

private:
    bool Flush();

    wxString file_;
    std::unique_ptr<wxFileConfig> config_;
};

// settings.ini in the "Tarmaq" folder of the user's configuration directory
// ($XDG_CONFIG_HOME, by default ~/.config, on Linux).
wxString SettingsFile();
// The launcher's one settings object, created on first use and closed by
// CloseAppSettings while the toolkit is still up (at the application's exit).
Settings& AppSettings();
void CloseAppSettings();

// Typed groups.
struct StartChoices {
    bool special_cars = true;
    bool demo = false;
    bool auto_races = false;
    bool no_mouse = false;
};
StartChoices LoadStart(const Settings& s);
void SaveStart(Settings& s, const StartChoices& c);

struct GraphicsChoices {
    int size_entry = 2;  // scale 3
    bool fullscreen = false;
};
GraphicsChoices LoadGraphics(const Settings& s);
void SaveGraphics(Settings& s, const GraphicsChoices& c);

keys::Codes LoadKeys(const Settings& s);
void SaveKeys(Settings& s, const keys::Codes& codes);

bool LoadAlwaysOnTop(const Settings& s);
void SaveAlwaysOnTop(Settings& s, bool on);

std::optional<placement::Point> LoadPosition(const Settings& s);
void SavePosition(Settings& s, placement::Point p);

// The folder and the program: an empty stored value shows the default, and
// a path naming the same file as the default is stored empty, so that moving
// the launcher together with its Game folder keeps working.
wxString LoadPath(const Settings& s, const wxString& key, const wxString& default_path);
void SavePath(Settings& s, const wxString& key, const wxString& path,
              const wxString& default_path);
