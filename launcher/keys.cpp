// Key codes, key names and the rules of the key bindings editor.
#include "keys.h"

#include <cstdio>

namespace keys {

// Holds the race actions with their default keys and decides which key codes may stand for them.
// The order of kActions is also the index order of a Codes array, so the two must stay in step.
// The CodeFrom functions yield codes in the form Judge takes, and Rebind puts a chosen code into a
// copy of the bindings. NameOf underlies the checks: a code without a name isn't valid. No
// function here keeps state between calls.
const std::array<Action, kActionCount> kActions = {{
    {"gas", "Gas", 0x148, "Driving"},
    {"brake", "Brake", 0x150, "Driving"},
    {"steer_left", "Steer left", 0x14B, "Driving"},
    {"steer_right", "Steer right", 0x14D, "Driving"},
    {"shift", "Shift (up, or down when braking)", 0x39, "Gears"},
    {"gear_up", "Gear up", 0x1E, "Gears"},
    {"gear_down", "Gear down", 0x2C, "Gears"},
    {"sound", "Sound on / off", 0x1D, "Game"},
}};

namespace {

// Plain codes 0 to 88 in scancode order; nullptr where no key can be named.
const char* const kPlainNames[89] = {
    nullptr, "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
    "Backspace", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[",
    "]", "Enter", "Left Ctrl", "A", "S", "D", "F", "G", "H", "J", "K", "L",
    ";", "'", "`", "Left Shift", "\\", "Z", "X", "C", "V", "B", "N", "M", ",",
    ".", "/", "Right Shift", "Keypad *", "Left Alt", "Space", "Caps Lock",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Num Lock",
    "Scroll Lock", "Keypad 7", "Keypad 8", "Keypad 9", "Keypad -", "Keypad 4",
    "Keypad 5", "Keypad 6", "Keypad +", "Keypad 1", "Keypad 2", "Keypad 3",
    "Keypad 0", "Keypad .", nullptr, nullptr, nullptr, "F11", "F12",
};

struct Named {
    int code;
    const char* name;
};
// Codes are listed without 0x100, which NameOf masks off before the search: 0x148 is found as
// 0x48, "Up", while plain 0x48 is "Keypad 8" in the table above.
const Named kExtendedNames[] = {
    {0x1C, "Keypad Enter"}, {0x1D, "Right Ctrl"}, {0x35, "Keypad /"},
    {0x38, "Right Alt"},    {0x47, "Home"},       {0x48, "Up"},
    {0x49, "Page Up"},      {0x4B, "Left"},       {0x4D, "Right"},
    {0x4F, "End"},          {0x50, "Down"},       {0x51, "Page Down"},
    {0x52, "Insert"},       {0x53, "Delete"},
};

bool IsEscPlace(int code) { return (code & 0x7F) == 0x01; }
// The mask drops the extended bit, so 0x45 and 0x145 both match.
bool IsLockPlace(int code) {
    const int low = code & 0x7F;
    return low == 0x3A || low == 0x45 || low == 0x46;
}

const char kCantUse[] = "The game can't use that key.";
const char kEscKeepsJob[] =
    "Esc keeps its job in the game (skip the drive through town, end the demo).";
const char kLockKeys[] = "The lock keys can't be used.";

}  // namespace

Codes DefaultCodes() {
    Codes codes{};
    for (int i = 0; i < kActionCount; ++i) codes[i] = kActions[i].default_code;
    return codes;
}

const char* NameOf(int code) {
    // Stray bits are turned away before the lookup, so 0x80 can't be cut down to another key's
    // code.
    if (code < 0 || (code & ~kCodeMask) != 0) return nullptr;
    if (code & kExtended) {
        for (const Named& n : kExtendedNames)
            if (n.code == (code & 0x7F)) return n.name;
        return nullptr;
    }
    // Codes up to 0x7F get this far but the table ends at 88. Entry 0 is null, so "no key" isn't
    // valid and shows as "(none)".
    return code <= 88 ? kPlainNames[code] : nullptr;
}

std::string DisplayName(int code) {
    const char* name = NameOf(code);
    return name ? name : "(none)";
}

bool IsValid(int code) { return NameOf(code) != nullptr; }

int ReadBack(long stored, int default_code) {
    // Must come before the validity test: 0 has no name, so a key cleared on purpose would
    // otherwise return as the default.
    if (stored == 0) return kNoKey;
    // The range is checked while the value is still a long, so the cast below can't cut a large
    // number down to a valid code.
    if (stored < 0 || stored > kCodeMask) return default_code;
    const int code = static_cast<int>(stored);
    if (!IsValid(code) || IsEscPlace(code) || IsLockPlace(code)) return default_code;
    return code;
}

std::string KeyList(const Codes& codes) {
    std::string list;
    for (int i = 0; i < kActionCount; ++i) {
        // A cleared action differs from its default too and is listed, for example as "gas=0x0".
        if (codes[i] == kActions[i].default_code) continue;
        // The longest name, "steer_right", needs 23 bytes at most with "=0x", eight digits and the
        // final null.
        char piece[64];
        std::snprintf(piece, sizeof piece, "%s=0x%X", kActions[i].name,
                      static_cast<unsigned>(codes[i]));
        if (!list.empty()) list += ',';
        list += piece;
    }
    return list;
}

std::string ButtonLabel(int code) {
    std::string label;
    for (char c : DisplayName(code)) {
        if (c == '&') label += '&';
        label += c;
    }
    return label;
}

std::string ButtonTooltip(int action, int code) {
    return std::string(kActions[action].label) + ": " + DisplayName(code) +
           ". Click to change it.";
}

Verdict Judge(Special special, int code) {
    switch (special) {
        case Special::kEscape: return {Verdict::kCancel, 0, {}};
        // Only the code is replaced; the tests below still run, and 0x45 has a name, so it ends at
        // the lock key message.
        case Special::kNumLock: code = 0x45; break;
        case Special::kUnusable: return {Verdict::kRefuse, 0, kCantUse};
        case Special::kNone: break;
    }
    // Validity comes first, so 0x145, which has no name, gets this general message and not the one
    // for lock keys.
    if (code == 0 || !IsValid(code)) return {Verdict::kRefuse, 0, kCantUse};
    if (IsEscPlace(code)) return {Verdict::kRefuse, 0, kEscKeepsJob};
    if (IsLockPlace(code)) return {Verdict::kRefuse, 0, kLockKeys};
    return {Verdict::kAccept, code, {}};
}

int CodeFromLinuxInput(unsigned input_code) {
    // Linux input codes 1 to 88 are the set-1 scancodes themselves.
    if (input_code >= 1 && input_code <= 88) return static_cast<int>(input_code);
    // The keys a PC keyboard sends with E0 have codes of their own.
    switch (input_code) {
        case 96: return 0x11C;   // keypad Enter
        case 97: return 0x11D;   // right Ctrl
        case 98: return 0x135;   // keypad /
        // 0x137 has no entry in kExtendedNames, so Judge refuses it as a key the game can't use.
        case 99: return 0x137;   // Print Screen (SysRq)
        case 100: return 0x138;  // right Alt
        case 102: return 0x147;  // Home
        case 103: return 0x148;  // Up
        case 104: return 0x149;  // Page Up
        case 105: return 0x14B;  // Left
        case 106: return 0x14D;  // Right
        case 107: return 0x14F;  // End
        case 108: return 0x150;  // Down
        case 109: return 0x151;  // Page Down
        case 110: return 0x152;  // Insert
        case 111: return 0x153;  // Delete
        case 125: return 0x15B;  // left Windows key
        case 126: return 0x15C;  // right Windows key
        case 127: return 0x15D;  // menu key
        default: return 0;       // no set-1 code: the game can't see it
    }
}

int CodeFromX11Keycode(unsigned keycode) {
    // The test keeps the unsigned subtraction from wrapping. Keycode 111 gives 103, which becomes
    // 0x148, "Up".
    return keycode > 8 ? CodeFromLinuxInput(keycode - 8) : 0;
}

int CodeFromWindowsKeyFlags(unsigned long flags) {
    // Bit 24 lands on 0x100, the extended flag: 0x01480001 gives 0x148. Bit 7 is kept, so NameOf
    // rejects such a code.
    return static_cast<int>((flags >> 16) & 0x1FF);
}

std::optional<Codes> Rebind(const Codes& now, int action, int code, const Ask& ask) {
    if (code < 0 || code == now[action]) return std::nullopt;
    Codes next = now;
    // Several actions may have no key at once, so clearing one asks nothing.
    if (code != kNoKey) {
        const std::string name = DisplayName(code);
        const std::string label = kActions[action].label;
        for (int other = 0; other < kActionCount; ++other) {
            // The search goes on after a match, since the codes passed in may hold the same key
            // twice; each holder gets its own question.
            if (other == action || next[other] != code) continue;
            const std::string other_label = kActions[other].label;
            const std::string question = name + " is already the key for " + other_label +
                                         ".\n\nUse it for " + label + " instead? " +
                                         other_label + " will have no key.";
            // The changes are made on a copy: a No after an earlier Yes must
            // leave every action as it was, not half-changed.
            if (!ask(question)) return std::nullopt;
            next[other] = kNoKey;
        }
    }
    next[action] = code;
    return next;
}

}  // namespace keys
