// The demo town's racers at the drive-in; see demo_opponents.h. The
// offsets come from the game's own headers.
#include "demo_opponents.h"
#include "demo_ui.h"

#include <cstring>
#include <map>
#include <vector>

#include "modules/race_bob.h"
#include "modules/race_results.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/kbd.h"

namespace demo {

namespace {

// --- faces ---------------------------------------------------------------------------------
// Each racer's face is drawn from a row of features: the driver seen in
// his car, head and shoulders, 24 by 18 with colour 0 around him. Brown
// and light grey are the paint's palette registers, so no face uses them.
enum hair_style : uint8_t { SHORT, LONG, BALD, CAP, HAT, QUIFF, BUN, CROWN };
enum eye_style : uint8_t { DOTS, SHADES, SPECS };
enum mouth_style : uint8_t { SMILE, MOUSTACHE, BEARD, GRIN, FLAT };
struct face {
    uint8_t skin, hair, shirt;
    hair_style top;
    eye_style eyes;
    mouth_style mouth;
};
// skin tones
constexpr uint8_t PINK = LMAGENTA, TAN = LRED, DARK = MAGENTA;
const face FACES[22] = {
    {PINK, YELLOW, LBLUE, CAP, DOTS, GRIN},          // Dusty Malone
    {TAN, DGREY, GREEN, SHORT, SPECS, MOUSTACHE},    // Lou Barnaby
    {PINK, RED, LCYAN, LONG, SHADES, SMILE},         // Jolene Trask
    {PINK, YELLOW, RED, QUIFF, DOTS, GRIN},          // Skeeter Voss
    {DARK, DGREY, BLUE, SHORT, DOTS, BEARD},         // Hank Oberlin
    {TAN, DGREY, YELLOW, LONG, DOTS, SMILE},         // Rosie Delgado
    {PINK, WHITE, LGREEN, HAT, DOTS, MOUSTACHE},     // Buck Farrow
    {TAN, DGREY, WHITE, QUIFF, SHADES, FLAT},        // Tommy Two-Tone
    {PINK, DGREY, CYAN, BALD, SPECS, BEARD},          // Vern Haskell
    {PINK, YELLOW, LMAGENTA, BUN, DOTS, SMILE},      // Dee Dee Larkin
    {DARK, DGREY, RED, CAP, SHADES, GRIN},           // Ace Monahan
    {PINK, RED, GREEN, SHORT, DOTS, FLAT},           // Shorty Briggs
    {TAN, RED, BLUE, BUN, SPECS, SMILE},             // Nell Carraway
    {PINK, RED, YELLOW, HAT, SHADES, MOUSTACHE},     // Red Tolliver
    {PINK, WHITE, DGREY, BALD, DOTS, MOUSTACHE},     // Gus Pennock
    {DARK, DGREY, LCYAN, QUIFF, DOTS, GRIN},         // Flash Ferreira
    {TAN, YELLOW, WHITE, CAP, DOTS, BEARD},          // Lyle Stamper
    {PINK, DGREY, LRED, LONG, SPECS, SMILE},         // Mae Holloway
    {PINK, DGREY, RED, QUIFF, SHADES, FLAT},         // Johnny Cinders
    {DARK, WHITE, LGREEN, SHORT, DOTS, BEARD},       // Wes Calloway
    {TAN, YELLOW, LBLUE, LONG, SHADES, GRIN},        // Birdie Sloane
    {PINK, DGREY, RED, CROWN, SHADES, GRIN},         // Royce, the King
};
// The racers' pictures (numbers no other screen draws), and the king's.
const int16_t FACE_PICTURES[22] = {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1028, 1029, 1030,
                                   1031, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1065, 1066, 1244};

void draw_face(canvas& c, const face& f) {
    // behind the head: long hair and the bun
    if (f.top == LONG) c.rect(6, 2, 13, 11, f.hair);
    if (f.top == BUN) c.disc(12, 1, 3, f.hair);
    // shoulders, neck, head
    c.ellipse(12, 17, 11, 4, f.shirt);
    c.rect(1, 16, 23, 2, f.shirt);
    c.rect(10, 11, 5, 4, f.skin);
    c.ellipse(12, 7, 5, 6, f.skin);
    // the collar: the king's cape has an ermine one
    c.rect(9, 14, 7, 1, f.top == CROWN ? uint8_t(WHITE) : f.skin);
    switch (f.top) {
    case SHORT: c.rect(7, 1, 11, 3, f.hair); break;
    case LONG: c.rect(7, 1, 11, 3, f.hair); break;
    case BALD:
        c.rect(7, 5, 1, 4, f.hair);
        c.rect(17, 5, 1, 4, f.hair);
        c.set(11, 2, WHITE);  // the shine
        break;
    case CAP:
        c.rect(7, 0, 11, 4, f.shirt);
        c.rect(15, 3, 7, 1, f.shirt);
        break;
    case HAT:
        c.rect(3, 3, 19, 1, f.hair);
        c.rect(8, 0, 9, 3, f.hair);
        break;
    case QUIFF:
        c.ellipse(13, 1, 6, 2, f.hair);
        c.rect(7, 2, 11, 2, f.hair);
        break;
    case BUN: c.rect(7, 2, 11, 2, f.hair); break;
    case CROWN:
        c.rect(7, 2, 11, 2, YELLOW);
        for (int x = 7; x <= 17; x += 5) c.rect(x, 0, 1, 2, YELLOW);
        c.set(12, 3, LRED);  // the jewel
        break;
    }
    switch (f.eyes) {
    case DOTS:
        c.set(10, 7, DGREY);
        c.set(14, 7, DGREY);
        break;
    case SHADES: c.rect(8, 6, 9, 2, DGREY); break;
    case SPECS:
        c.frame(8, 6, 4, 3, WHITE);
        c.frame(13, 6, 4, 3, WHITE);
        c.set(10, 7, DGREY);
        c.set(14, 7, DGREY);
        break;
    }
    switch (f.mouth) {
    case SMILE:
        c.set(10, 10, RED);
        c.rect(11, 11, 3, 1, RED);
        c.set(14, 10, RED);
        break;
    case MOUSTACHE:
        c.rect(9, 9, 7, 1, f.hair);
        c.rect(11, 11, 3, 1, RED);
        break;
    case BEARD:
        c.ellipse(12, 11, 5, 2, f.hair);
        c.rect(11, 10, 3, 1, RED);
        break;
    case GRIN: c.rect(10, 10, 5, 1, WHITE); break;
    case FLAT: c.rect(11, 10, 3, 1, DGREY); break;
    }
}

// --- dialogs --------------------------------------------------------------------------------
// The buttons take the toolkit's scheme 3 (tools/demo_ui.cpp); the panels
// have their own: the drive-in's paint palette takes over colours 6 and 7,
// so a town panel is light cyan.
constexpr int16_t S_PANEL = 9, S_BUTTON = 3;
constexpr uint8_t TOWN_PANEL[5] = {BLACK, LCYAN, LCYAN, BLACK, 1};
// where this area's dialog texts and key lists go
constexpr uint16_t TEXTS_FROM = DEMO_ROOM_OPPONENTS, TEXTS_END = DEMO_ROOM_DRIVEIN;

struct rec {
    uint16_t index;
    int16_t kind, scheme;
    const char* text;  // a text of ours, or nullptr
    uint16_t label;    // or a fixed text place of the data segment (0: none)
    int16_t code, x0, y0, x1, y1;
    uint16_t next;
};
struct dialog {
    int16_t number;
    std::vector<rec> records;                       // the root first, then the hotspots
    std::vector<std::pair<uint8_t, int16_t>> keys;  // make code -> result code
};

constexpr uint8_t K_ESC = 0x01, K_ENTER = 0x1C, K_D = 0x20, K_R = 0x13, K_S = 0x1F, K_N = 0x31, K_F = 0x21,
                  K_H = 0x23, K_P = 0x19, K_1 = 0x02, K_2 = 0x03, K_5 = 0x06;
constexpr int16_t BTN_W = 64, BTN_H = 14;
constexpr int16_t COL[3] = {58, 128, 198};
constexpr int16_t ROW1 = 62, ROW2 = 84;

const dialog DIALOGS[] = {
    // 18: which race
    {DLG_RACE_KIND,
     {{300, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 304},
      {301, UK_BUTTON, S_BUTTON, "Drag race", 0, ASK_DRAG, 84, 78, 152, 92, 303},
      {302, UK_BUTTON, S_BUTTON, "Not now", 0, RACE_KIND_CANCEL, 126, 100, 194, 114, 0},
      {303, UK_BUTTON, S_BUTTON, "Road race", 0, ASK_ROAD, 168, 78, 236, 92, 302},
      {304, UK_BOX, S_PANEL, "Race?", 0, 0, 72, 54, 248, 122, 305},
      {305, UK_TEXT_CENTRED, S_PANEL, "On the strip or the road?", 0, 0, 72, 64, 248, 76, 301}},
     // the demonstration picks among all but the last two: it races
     {{K_D, ASK_DRAG}, {K_R, ASK_ROAD}, {K_ESC, RACE_KIND_CANCEL}, {K_N, RACE_KIND_CANCEL},
      {K_ENTER, RACE_KIND_SAME}}},

    // 19: the stake, button numbers as stake_of_button reads them
    {DLG_STAKE,
     {{306, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 314},
      {307, UK_BUTTON, S_BUTTON, "For fun", 0, 1, COL[0], ROW1, COL[0] + BTN_W, ROW1 + BTN_H, 308},
      {308, UK_BUTTON, S_BUTTON, "$25", 0, 7, COL[0], ROW2, COL[0] + BTN_W, ROW2 + BTN_H, 309},
      {309, UK_BUTTON, S_BUTTON, "$10", 0, 2, COL[1], ROW1, COL[1] + BTN_W, ROW1 + BTN_H, 310},
      {310, UK_BUTTON, S_BUTTON, "$100", 0, 8, COL[1], ROW2, COL[1] + BTN_W, ROW2 + BTN_H, 311},
      {311, UK_BUTTON, S_BUTTON, "Back out", 0, STAKE_BACK_OUT, COL[1], 108, COL[1] + BTN_W, 122, 312},
      {312, UK_BUTTON, S_BUTTON, "$50", 0, 3, COL[2], ROW1, COL[2] + BTN_W, ROW1 + BTN_H, 313},
      {313, UK_BUTTON, S_BUTTON, "Pink slips", 0, 9, COL[2], ROW2, COL[2] + BTN_W, ROW2 + BTN_H, 0},
      {314, UK_BOX, S_PANEL, "What's the bet?", 0, 0, 48, 44, 272, 130, 307}},
     // F, 1, 2, 5 and H bet for fun, $10, $25, $50 and $100; the
     // demonstration picks among all but the last two, so it never bets
     // its car nor backs out
     {{K_F, 1}, {K_1, 2}, {K_2, 7}, {K_5, 3}, {K_H, 8}, {K_P, 9}, {K_ESC, STAKE_BACK_OUT}}},

    // 25 and 26: the body shop's bill, the amount written into the label
    {DIALOG_REPAIR_HEAVY,
     {{315, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 318},
      {316, UK_BUTTON, S_BUTTON, "Pay", 0, REPAIR_PAY, 84, 104, 148, 118, 317},
      {317, UK_BUTTON, S_BUTTON, "Sell it", 0, REPAIR_SELL, 172, 104, 236, 118, 0},
      {318, UK_BOX, S_PANEL, "Body shop", 0, 0, 56, 60, 264, 126, 319},
      {319, UK_TEXT_CENTRED, S_PANEL, nullptr, REPAIR_TEXT_HEAVY, 0, 56, 72, 264, 84, 320},
      {320, UK_TEXT_CENTRED, S_PANEL, "Pay, or sell the wreck?", 0, 0, 56, 86, 264, 98, 316}},
     // P or Enter pays, S sells
     {{K_P, REPAIR_PAY}, {K_ENTER, REPAIR_PAY}, {K_S, REPAIR_SELL}}},
    {DIALOG_REPAIR_LIGHT,
     {{321, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 324},
      {322, UK_BUTTON, S_BUTTON, "Pay", 0, REPAIR_PAY, 84, 104, 148, 118, 323},
      {323, UK_BUTTON, S_BUTTON, "Sell it", 0, REPAIR_SELL, 172, 104, 236, 118, 0},
      // the settlement writes PAY_COLOUR_A into this box's unused code word
      {324, UK_BOX, S_PANEL, "Body shop", 0, 0, 56, 60, 264, 126, 325},
      {325, UK_TEXT_CENTRED, S_PANEL, nullptr, REPAIR_TEXT_LIGHT, 0, 56, 72, 264, 84, 326},
      {326, UK_TEXT_CENTRED, S_PANEL, "Pay, or sell the wreck?", 0, 0, 56, 86, 264, 98, 322}},
     {{K_P, REPAIR_PAY}, {K_ENTER, REPAIR_PAY}, {K_S, REPAIR_SELL}}},

    // 33: the result box's two lines
    {DIALOG_RESULT,
     {{327, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 329},
      {328, UK_BUTTON, S_BUTTON, "OK", 0, 1, 136, 102, 184, 116, 0},
      {329, UK_BOX, S_PANEL, "Race over", 0, 0, 30, 56, 290, 124, 330},
      {330, UK_TEXT_CENTRED, S_PANEL, nullptr, RESULT_LINE1, 0, 30, 70, 290, 82, 331},
      // ... and PAY_COLOUR_B into this line's
      {331, UK_TEXT_CENTRED, S_PANEL, nullptr, RESULT_LINE2, 0, 30, 84, 290, 96, 328}},
     {{K_ENTER, 1}, {K_ESC, 1}}},
};

// The labels the settlement writes amounts into: the amount goes over the
// zeros after the "$".
const struct {
    uint16_t at;
    const char* text;
} LABELS[] = {
    {REPAIR_TEXT_HEAVY, "Smashed up! Repairs: $0000"},
    {REPAIR_TEXT_LIGHT, "Dented! Repairs: $0000"},
};

// --- messages -------------------------------------------------------------------------------
// Styles of the toolkit's message boxes: 1 the note (two lines), 3 the
// tag (one line).
struct message {
    uint16_t number;  // 0: placed by the table's packer
    int8_t style;
    std::vector<const char*> lines;
};
constexpr uint16_t NEG(uint16_t m) { return uint16_t(0x10000 - m); }

const message FIXED_MESSAGES[] = {
    // the king
    {MSG_KING_REFUSES[0], 1, {"Come back when you've", "won a few more."}},
    {MSG_KING_REFUSES[1], 1, {"Not bad, kid. But I", "only race the best."}},
    {MSG_KING_REFUSES[2], 1, {"Beat them on the", "strip first."}},
    {MSG_KING_REFUSES[3], 1, {"Now beat them on", "the road, kid."}},
    {MSG_KING_DRAG, 1, {"I'll race you. On", "the strip, kid."}},
    {MSG_KING_ROAD, 1, {"Road race for pink", "slips. Loser walks."}},
    // the challenge
    {MSG_NO_RACE, 3, {"Maybe later."}},
    {MSG_NO_MONEY, 1, {"You can't cover", "that bet!"}},
    {MSG_NO_FUEL, 1, {"Not enough gas for", "that race."}},
    // the outcome
    {NEG(MSG_FALSE_START), 1, {"You jumped the light!", "False start."}},
    {MSG_LOST, 3, {"You lost!"}},
    {MSG_LOST_CARS, 3, {"Lost your car!"}},
    {MSG_KING_DRAG_LOST, 3, {"The King wins!"}},
    {MSG_KING_ROAD_LOST, 1, {"The King keeps his", "crown, and your car."}},
    {MSG_KING_DRAG_WON, 3, {"You beat the King!"}},
    {MSG_KING_ROAD_WON, 1, {"The crown is yours!", "Long live the King!"}},
    {MSG_WRECK, 1, {"Wrecked! Scrap: $0000", "Your car is gone."}},
    {MSG_SLOW, 1, {"Just a dent. You", "drive home."}},
    {MSG_TYRE_SLOW, 1, {"A dent and a flat.", "New tires: $50."}},
    {NEG(MSG_TRANS), 1, {"The gearbox broke.", "It's scrap now."}},
    {NEG(MSG_ENGINE), 1, {"Engine blown!", "Parts are scrap."}},
    {MSG_STAKED, 1, {"Crashed. The car", "is his now."}},
    {NEG(MSG_TRANS_CARS), 1, {"Gearbox gone, and", "the car is his."}},
    {NEG(MSG_ENGINE_CARS), 1, {"Engine blown, and", "the car is his."}},
    {MSG_STAKED_TYRE, 1, {"Crashed on a flat.", "The car is his now."}},
    {MSG_CANNOT_PAY, 1, {"No cash for the", "fine. To jail!"}},
};

// Messages the image names through tables: refusals (five per race kind,
// drag first) and acceptances (three per kind) packed after "Maybe later",
// the wins (one per stake kind) after the false start.
const message REFUSALS_TABLE[2 * REFUSALS] = {
    {0, 3, {"No way!"}},          {0, 3, {"Not today."}},    {0, 3, {"Beat it, kid."}},
    {0, 3, {"Ask me later."}},    {0, 3, {"Too rich."}},     {0, 3, {"Not on the road."}},
    {0, 3, {"Bald tires."}},      {0, 3, {"No thanks."}},    {0, 3, {"I'd rather not."}},
    {0, 3, {"Some other time."}},
};
const message ACCEPTS_TABLE[2 * ACCEPTS] = {
    {0, 3, {"You're on!"}},  {0, 3, {"Let's go!"}},   {0, 3, {"Eat my dust!"}},
    {0, 3, {"Follow me!"}},  {0, 3, {"Let's roll!"}}, {0, 3, {"Try and keep up!"}},
};
const message WINS_TABLE[6] = {
    {0, 1, {"You won! Just for", "the fun of it."}},
    {0, 1, {"You won $10!", "Easy money."}},
    {0, 1, {"You won $50!", "Nice driving."}},
    {0, 1, {"You won $25!", "Not bad."}},
    {0, 1, {"You won $100!", "Big money!"}},
    {0, 1, {"You won the pink", "slip! It's yours."}},
};
// where the packed messages go, and the next message they must end before
constexpr uint16_t PACK_TALK_FROM = MSG_NO_RACE, PACK_TALK_END = MSG_NO_MONEY;
constexpr uint16_t PACK_WINS_END = MSG_LOST;

uint16_t message_bytes(const message& m) {
    uint16_t n = 1;
    for (const char* l : m.lines) n = uint16_t(n + strlen(l) + 1);
    return n;
}

// The fixed number of a message the packers start after.
uint16_t end_of(uint16_t number) {
    for (const message& m : FIXED_MESSAGES)
        if (m.number == number) return uint16_t(number + message_bytes(m));
    return number;
}

// Numbers for a table's messages from `from` on; false when they pass `end`.
bool pack(const message* msgs, int count, uint16_t from, uint16_t end, std::vector<uint16_t>& out) {
    for (int i = 0; i < count; i++) {
        out.push_back(from);
        from = uint16_t(from + message_bytes(msgs[i]));
    }
    return from <= end;
}

// --- fixed texts and tables -------------------------------------------------------------------
const struct {
    uint16_t at, room;
    const char* text;
} TEXTS[] = {
    {SHOW_SEPARATOR, 4, " - "},
    {SHOW_TEXT, 2, ""},  // nothing to add after a counted show
    {FMT_WON, 51, "You won in %.1f s at %d mph"},
    {FMT_LOST, 36, "Beaten after %.1f s (%d%% there)"},
    {FMT_LOST_SPEED, 42, "Your average speed: %d mph"},
    {FMT_FINE, 38, "Speeding fine: $%d"},
    {TEXT_JAILED, 2, ""},
    {TEXT_FINE_PAID, 15, "Paid in full."},
};
// the second line of a won race, copied whole (18 bytes)
const char WON_SECOND_LINE[WON_LINE2_BYTES] = "Nice driving!";
// The wreck's three frames: picture, x, y.
const int16_t WRECK[WRECK_FRAME_COUNT][3] = {{1260, 112, 60}, {1259, 40, 76}, {1260, 150, 88}};

void put_message(load_image& img, uint16_t number, const message& m) {
    put_byte(img, uint16_t(MSG_POOL + number), uint8_t(m.style));
    uint16_t at = uint16_t(MSG_POOL + 1 + number);
    for (const char* line : m.lines) {
        put_text(img, at, line);
        at = uint16_t(at + strlen(line) + 1);
    }
}

// --- the racers' readiness: HOT_DATA's tables ------------------------------------------------
constexpr uint16_t STRENGTHS = 0x7D68, BIASES = 0x8BAE, ACCEPT_FIGURES = 0x8DD8;
// A car's strength by its class (folded to three) and engine type.
const int16_t STRENGTH[3][3] = {{10, 14, 18}, {20, 24, 28}, {30, 34, 38}};
// A racer's bias by his character (0 careful, 1 even, 2 bold), for no
// stake, money and the cars: a bold one sees his car stronger than it is.
const int16_t BIAS[3][3] = {{0, -4, -8}, {2, 0, -2}, {6, 4, 2}};
// The chance in 100 he accepts, by stake class (none, small money, big
// money, the cars) and how he rates his car against the player's
// (weaker, even, stronger).
const int16_t ACCEPT[4][3] = {{60, 75, 90}, {35, 55, 80}, {25, 45, 70}, {10, 25, 50}};

std::vector<uint8_t> words(const int16_t* w, size_t n) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i < n; i++) {
        b.push_back(uint8_t(w[i]));
        b.push_back(uint8_t(uint16_t(w[i]) >> 8));
    }
    return b;
}

}  // namespace

void add_opponent_hot_blocks(std::vector<hot_block>& blocks) {
    blocks.push_back({STRENGTHS, words(&STRENGTH[0][0], 9)});
    blocks.push_back({BIASES, words(&BIAS[0][0], 9)});
    // the acceptance table ends where the modification table begins: it
    // rides in front of that block
    const std::vector<uint8_t> accept = words(&ACCEPT[0][0], 12);
    for (hot_block& b : blocks)
        if (b.dest == uint16_t(ACCEPT_FIGURES + accept.size())) {
            b.bytes.insert(b.bytes.begin(), accept.begin(), accept.end());
            b.dest = ACCEPT_FIGURES;
            return;
        }
    blocks.push_back({ACCEPT_FIGURES, accept});
}

int16_t demo_portrait(int n) { return n >= 0 && n < 22 ? FACE_PICTURES[n] : FACE_PICTURES[0]; }

bool opponent_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode) {
    for (int16_t p : FACE_PICTURES)
        if (p == n) {
            *w = DEMO_FACE_W;
            *h = DEMO_FACE_H;
            *mask_mode = 1;
            return true;
        }
    return false;
}

bool draw_opponent_picture(int16_t n, canvas& c) {
    for (int i = 0; i < 22; i++)
        if (FACE_PICTURES[i] == n) {
            draw_face(c, FACES[i]);
            return true;
        }
    return false;
}

std::string check_opponent_tables() {
    uint16_t at = TEXTS_FROM;
    for (const dialog& d : DIALOGS) {
        for (const rec& r : d.records)
            if (r.text) at = uint16_t(at + strlen(r.text) + 1);
        at = uint16_t(at + 2 * d.keys.size() + 1);
    }
    if (at > TEXTS_END) return "the dialogs' texts and keys pass their room";
    for (const auto& t : TEXTS)
        if (strlen(t.text) + 1 > t.room) return std::string("text too long: ") + t.text;
    for (const auto& l : LABELS)
        if (l.at == REPAIR_TEXT_LIGHT && strlen(l.text) + 1 > size_t(RESULT_LINE1 - REPAIR_TEXT_LIGHT))
            return "repair label too long";
    // each fixed message ends before the next one begins
    for (const message& m : FIXED_MESSAGES) {
        uint16_t next = 0xFFFF;
        for (const message& o : FIXED_MESSAGES)
            if (o.number > m.number && o.number < next) next = o.number;
        if (m.number + message_bytes(m) > next)
            return "message " + std::to_string(m.number) + " runs into message " + std::to_string(next);
    }
    std::vector<uint16_t> numbers;
    if (!pack(REFUSALS_TABLE, 2 * REFUSALS, end_of(PACK_TALK_FROM), PACK_TALK_END, numbers) ||
        !pack(ACCEPTS_TABLE, 2 * ACCEPTS, uint16_t(numbers.back() + message_bytes(REFUSALS_TABLE[2 * REFUSALS - 1])),
              PACK_TALK_END, numbers))
        return "refusals and acceptances pass message " + std::to_string(PACK_TALK_END);
    numbers.clear();
    if (!pack(WINS_TABLE, 6, end_of(NEG(MSG_FALSE_START)), PACK_WINS_END, numbers))
        return "the wins pass message " + std::to_string(PACK_WINS_END);
    return "";
}

void put_opponent_tables(load_image& img) {
    put_bytes(img, uint16_t(DRIVER_COLOURS + SCHEME_BYTES * S_PANEL), TOWN_PANEL, sizeof TOWN_PANEL);
    // dialogs: texts and key lists from TEXTS_FROM, shared texts once
    uint16_t at = TEXTS_FROM;
    std::map<std::string, uint16_t> placed;
    for (const dialog& d : DIALOGS) {
        put_word(img, uint16_t(UI_ROOTS + 2 * d.number), d.records.front().index);
        for (const rec& r : d.records) {
            uint16_t text = 0;
            if (r.label) {
                text = uint16_t(r.label - UI_TEXT_POOL);
            } else if (r.text) {
                auto it = placed.find(r.text);
                if (it == placed.end()) {
                    put_text(img, at, r.text);
                    it = placed.emplace(r.text, at).first;
                    at = uint16_t(at + strlen(r.text) + 1);
                }
                text = uint16_t(it->second - UI_TEXT_POOL);
            }
            put_ui_record(img, r.index, r.kind, r.scheme, text, r.code, r.x0, r.y0, r.x1, r.y1, r.next);
        }
    }
    for (const dialog& d : DIALOGS) at = put_key_list(img, at, d.number, d.keys);
    for (const auto& l : LABELS) put_text(img, l.at, l.text);

    // messages
    for (const message& m : FIXED_MESSAGES) put_message(img, m.number, m);
    std::vector<uint16_t> talk, wins;
    pack(REFUSALS_TABLE, 2 * REFUSALS, end_of(PACK_TALK_FROM), PACK_TALK_END, talk);
    pack(ACCEPTS_TABLE, 2 * ACCEPTS, uint16_t(talk.back() + message_bytes(REFUSALS_TABLE[2 * REFUSALS - 1])),
         PACK_TALK_END, talk);
    pack(WINS_TABLE, 6, end_of(NEG(MSG_FALSE_START)), PACK_WINS_END, wins);
    for (int i = 0; i < 2 * REFUSALS; i++) {
        put_message(img, talk[size_t(i)], REFUSALS_TABLE[i]);
        put_word(img, uint16_t(REFUSAL_MSGS + 2 * i), talk[size_t(i)]);
    }
    for (int i = 0; i < 2 * ACCEPTS; i++) {
        put_message(img, talk[size_t(2 * REFUSALS + i)], ACCEPTS_TABLE[i]);
        put_word(img, uint16_t(ACCEPT_MSGS + 2 * i), talk[size_t(2 * REFUSALS + i)]);
    }
    for (int i = 0; i < 6; i++) {
        put_message(img, wins[size_t(i)], WINS_TABLE[i]);
        put_word(img, uint16_t(WIN_MSGS + 2 * i), wins[size_t(i)]);
    }

    // texts and tables of the settlement and the show
    for (const auto& t : TEXTS) put_text(img, t.at, t.text);
    put_bytes(img, WON_LINE2, WON_SECOND_LINE, WON_LINE2_BYTES);
    for (int k = 0; k < WRECK_FRAME_COUNT; k++)
        for (int i = 0; i < 3; i++) put_word(img, uint16_t(WRECK_FRAMES + 6 * k + 2 * i), uint16_t(WRECK[k][i]));
}

}  // namespace demo
