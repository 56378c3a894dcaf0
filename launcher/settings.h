// The launcher's settings file: one INI file read and written through
// wxFileConfig, every write flushed at once, plus the typed reads and writes
// of each group (with the read-back rules that turn stored values into what
// the pages show).
#pragma once

#include <map>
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
    // The file is read again first and only this key (and any of this
    // object's values that couldn't be stored before) is written into it,
    // so that another launcher's changes to other keys are kept. A value
    // this object read or wrote before is not written again (so an unchanged
    // field doesn't undo another launcher's change to it). A value that
    // can't be stored is kept here, read back as written, and stored with
    // the next write that works.
    bool WriteInt(const wxString& group, const wxString& key, long value);
    bool WriteText(const wxString& group, const wxString& key, const wxString& value);

    // The first time a write has failed: the message for the player, once;
    // empty at every other call.
    wxString TakeFirstFailure();

    const wxString& File() const { return file_; }

private:
    bool Write(const wxString& path, const wxString& value);
    bool Store();  // the configuration into the file; false with failure_ set

    wxString file_;
    std::unique_ptr<wxFileConfig> config_;   // the file as last read, with unsaved values
    std::unique_ptr<wxFileConfig> seen_;     // the file as first read, with this object's writes
    std::map<wxString, wxString> unsaved_;   // path -> value not yet in the file
    wxString failure_;                       // why the last store failed
    bool failure_told_ = false;
};

// "Couldn't save the settings in %s.\n\n%s\n\nThe launcher keeps them until it closes."
wxString SettingsFailureMessage(const wxString& file, const wxString& reason);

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
