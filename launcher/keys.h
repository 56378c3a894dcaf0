// The race actions, the names of key codes and the rules of the key bindings
// editor: which presses it accepts, how a stored code is read back, the key
// list for the game's command line and the question asked on a conflict.
// Plain C++ so that every rule is tested without a display.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace keys {

// A key code is a set-1 scancode in bits 0-6, plus 0x100 for the keys the
// keyboard sends with the E0 prefix; 0 means "no key".
constexpr int kNoKey = 0;
constexpr int kExtended = 0x100;
constexpr int kCodeMask = 0x17F;

struct Action {
    const char* name;   // the name on the game's command line and in settings
    const char* label;  // what the player reads on the key page
    int default_code;
    const char* group;  // "Driving", "Gears" or "Game"
};

constexpr int kActionCount = 8;
extern const std::array<Action, kActionCount> kActions;

using Codes = std::array<int, kActionCount>;
Codes DefaultCodes();

// The key's name, or nullptr when the code names no key the game can use.
const char* NameOf(int code);
// The name as shown on the page: "(none)" for a code without a name.
std::string DisplayName(int code);
// A code is valid when no bit outside 0x17F is set and it has a name.
bool IsValid(int code);

// Reading a stored key back: 0 stays "no key"; an unknown code, Esc and the
// lock keys (by their low seven bits) give the action's default.
int ReadBack(long stored, int default_code);

// The --keys list: "name=0xCODE" for each action whose key differs from its
// default, in action order, joined by commas; empty when nothing changed.
std::string KeyList(const Codes& codes);

// Button label: the name with "&" doubled so it never becomes a mnemonic.
std::string ButtonLabel(int code);
// "Gas: Up. Click to change it."
std::string ButtonTooltip(int action, int code);

// What the key capture dialog does with one key press.
enum class Special {
    kNone,      // an ordinary key: judge it by its scancode
    kEscape,    // Esc by its key value: cancel
    kNumLock,   // judged as the lock-key code 0x45 whatever its scancode
    kUnusable,  // Pause, Print, Print Screen, the Windows and menu keys
};
struct Verdict {
    enum Kind { kCancel, kAccept, kRefuse } kind;
    int code;             // with kAccept
    std::string message;  // with kRefuse: shown while the dialog stays open
};
Verdict Judge(Special special, int code);

// The scancode of a press from the toolkit's raw key data.
// X11 and Wayland report the Linux input code plus 8 as the hardware keycode.
int CodeFromLinuxInput(unsigned input_code);
int CodeFromX11Keycode(unsigned keycode);
// Windows key messages carry the scancode and the extended bit in bits 16-24.
int CodeFromWindowsKeyFlags(unsigned long flags);

// Giving action `action` the key `code` (negative: the capture was
// cancelled). Every other action holding the same key is asked about through
// `ask`, which gets the question text and answers Yes (true) or No. Returns
// the new codes, or nothing when nothing changes (cancelled, the same key, or
// a No to any question, which leaves every action as it was).
using Ask = std::function<bool(const std::string& question)>;
std::optional<Codes> Rebind(const Codes& now, int action, int code, const Ask& ask);

}  // namespace keys
