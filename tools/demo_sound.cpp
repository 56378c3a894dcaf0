// The demo folder's sound; see demo_sound.h.
#include "demo_sound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sfx.h"
#include "platform/sound.h"

namespace demo {

namespace {

constexpr double PIT_INPUT_HZ = 1193182.0;
// The tune segment and the effects bank, as image offsets, and their sizes.
constexpr uint32_t image_of_segment(uint16_t seg) { return uint32_t(seg - 0x1000) << 4; }
constexpr uint32_t TUNE_AREA = image_of_segment(TUNE_SEG) + TUNE_OFF;
constexpr uint32_t TUNE_AREA_SIZE = image_of_segment(EFFECTS_BANK_SEG) - TUNE_AREA;
constexpr uint32_t BANK_AREA = image_of_segment(EFFECTS_BANK_SEG);
constexpr uint32_t BANK_AREA_SIZE = 256;
// room in the data segment between one list and what follows it
constexpr int MUSIC_SEQ_WORDS = (EFFECTS_SEQ_LIST - MUSIC_SEQ_LIST) / 2;
constexpr int MUSIC_VIB_WORDS = (EFFECTS_VIB_LIST - MUSIC_VIB_LIST) / 2;
constexpr int VIB_RECORD_COUNT = (MUSIC_SEQ_LIST - VIB_RECORDS) / VIB_RECORD_SIZE;
constexpr int WAVEFORM_ROWS = (VIB_RECORDS - VIB_WAVEFORMS) / VIB_ROW_SIZE;

// --- the title: "summer and engines" ----------------------------------------------
// G major, a quarter note is 32 ticks (about 136 beats a minute).
struct segment {
    const char* name;
    int16_t repeats;                // extra plays of the segment
    std::vector<int16_t> vibrato;   // vibrato record for each play
    const char* notes;
};

const segment TITLE[] = {
    {"ignition: the starter catches and the engine revs up", 0, {1},
     "G2:4~ -:4 G2:4~ -:4 G2:3~ -:3 G2:3~ -:2 "
     "A2:2~ B2:2~ C3:2~ D3:2~ E3:2~ F#3:2~ G3:2~ A3:2~ B3:2~ C4:2~ D4:2~ E4:2~ F#4:2~ G4:2~ -:6 "
     "D4:8 G4:8 B4:8 D5:40~ -:8"},
    {"cruise: the tune itself, twice, the second time with more shimmer", 1, {2, 3},
     "D5:16 B4:16 G4:16 B4:16  D5:24 E5:8 D5:16 B4:16 "
     "C5:16 A4:16 F#4:16 A4:16  C5:24 D5:8 C5:16 A4:16 "
     "B4:16 G4:16 E5:16 G4:16  D5:16 B4:8 C5:8 D5:16 G5:16 "
     "F#5:16 E5:16 D5:16 C5:16  B4:16 A4:16 G4:32"},
    {"on the strip: a chugging motor riff", 1, {1, 1},
     "G3:8 G3:8 B3:8 G3:8 D4:8 G3:8 E4:8 D4:8  G3:8 G3:8 B3:8 G3:8 F4:8 E4:8 D4:8 B3:8 "
     "C4:8 C4:8 E4:8 C4:8 G4:8 C4:8 A4:8 G4:8  D4:8 D4:8 F#4:8 A4:8 C5:8 B4:8 A4:8 F#4:8"},
    {"sunset: the long evening", 0, {2},
     "E5:32 D5:16 B4:16  C5:32 A4:32  D5:32 C5:16 A4:16  B4:48 -:16 "
     "E5:16 F#5:16 G5:16 E5:16  D5:16 B4:16 G4:16 A4:16  C5:24 B4:8 A4:16 F#4:16  G4:48 -:16"},
    {"finale: one more rev and a wave goodbye", 0, {4},
     "G3:2~ A3:2~ B3:2~ C4:2~ D4:2~ E4:2~ F#4:2~ G4:2~ A4:2~ B4:2~ C5:2~ D5:2~ E5:2~ F#5:2~ -:4 "
     "G5:32 D5:16 G4:16 G5:48~ -:24"},
};
constexpr int TITLE_GAP = 2;

// --- the drive-in: slow arpeggios under the neon, round and round -------------------
const char* const DRIVE_IN =
    "C4:10 E4:10 G4:10 C5:10 G4:10 E4:10  A3:10 C4:10 E4:10 A4:10 E4:10 C4:10 "
    "F3:10 A3:10 C4:10 F4:10 C4:10 A3:10  G3:10 B3:10 D4:10 G4:10 F4:10 D4:10 "
    "E5:30 D5:10 C5:20  A4:60  C5:30 A4:10 F4:20  G4:40 -:20";
constexpr int DRIVE_IN_GAP = 2;

// --- a win: a short fanfare; a loss: a falling line that sighs ------------------------
const char* const WIN = "G4:6 C5:6 E5:6 G5:18 E5:6 G5:36~ -:6 C6:48~";
const char* const LOSE = "E4:12 D4:12 B3:12 C4:24 A3:12 G#3:48~ -:8 A3:40~";
constexpr int SHORT_GAP = 1;

constexpr uint16_t TUNE_OFFSETS[TUNE_COUNT] = {0x0000, 0x0800, 0x0C00, 0x0E00};

// --- the effects bank: each sound loops until its loop is stopped ----------------------
struct bank_sound {
    const char* what;
    uint16_t offset;
    const char* notes;
};
const bank_sound BANK[] = {
    {"fuel pump ticking", LOOP_TICK_SOUND, "E7:1 -:5 F7:1 -:5"},
    {"starter motor cranking", LOOP_CRANK_SOUND, "A1:3 D2:2 G#1:3 -:1 A1:3 D#2:2 -:1"},
    {"a big engine rumbling", LOOP_RUMBLE_SOUND, "D1:2 A1:1 C#1:2 -:1 D1:2 G#1:1 C1:2 -:1"},
    {"a ratchet wrench", LOOP_WRENCH_SOUND, "F#7:1 -:2 G7:1 -:2 F7:1 -:5"},
    {"spray paint hiss", LOOP_SPRAY_SOUND, "d120:1 d135:1"},
    {"a 100 Hz workshop hum", LOOP_HUM100_SOUND, "d11932:8 d11800:8"},
    {"the engine idling: putt-putt", LOOP_IDLE_PUTT_SOUND, "C2:2 -:4 C2:2 -:5 B1:2 -:4 C#2:2 -:6"},
};

// --- vibrato ---------------------------------------------------------------------------
// rows of 8 steps: 0 smooth, 1 rough (the motor loops), 2 gentle (singing)
const int16_t WAVEFORMS[WAVEFORM_ROWS][8] = {
    {0, 1, 2, 1, 0, -1, -2, -1},
    {2, -2, 1, -1, 2, -2, 0, 0},
    {0, 1, 1, 1, 0, -1, -1, -1},
};
// phase, row, depth (thousandths of the divisor), steps, ticks per step;
// record 0 belongs to the loops, which set it themselves
const int16_t VIB_RECORD_VALUES[VIB_RECORD_COUNT][5] = {
    {0, 0, 10, 8, 1},  // the loops' record
    {0, 0, 0, 0, 1},   // steady
    {0, 2, 3, 8, 2},   // a gentle shimmer
    {0, 2, 6, 8, 2},   // a wider one
    {0, 0, 8, 8, 1},   // a fast wobble
};

const note HEADER = {1, 0};  // a tune's first pair, never played
const note SEGMENT_END = {0, 1}, TUNE_END = {0, 0};

// A pitch name's divisor, or 0 if the name is not one.
uint16_t pitch_divisor(const char* s, size_t n) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (n < 2 || s[0] < 'A' || s[0] > 'G') return 0;
    int semi = semis[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') semi++, i++;
    else if (s[i] == 'b') semi--, i++;
    if (i + 1 != n || s[i] < '0' || s[i] > '9') return 0;
    int midi = 12 * (s[i] - '0' + 1) + semi;
    double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    double d = std::round(PIT_INPUT_HZ / hz);
    return d >= 1 && d <= 65535 ? uint16_t(d) : 0;
}

void put_pairs(load_image& img, uint32_t at, const std::vector<note>& pairs) {
    for (const note& p : pairs) {
        img.bytes[at] = uint8_t(p.ticks);
        img.bytes[at + 1] = uint8_t(p.ticks >> 8);
        img.bytes[at + 2] = uint8_t(p.divisor);
        img.bytes[at + 3] = uint8_t(p.divisor >> 8);
        at += 4;
    }
}

// A note list that was checked by check_sound_data.
std::vector<note> notes_of(const char* text, int gap) {
    std::vector<note> v;
    std::string err = parse_notes(text, gap, &v);
    if (!err.empty()) {
        fprintf(stderr, "demo sound data: %s\n", err.c_str());
        abort();
    }
    return v;
}

// The pairs of a tune as they lie in the tune segment.
std::vector<note> tune_pairs(demo_tune t) {
    std::vector<note> v = {HEADER};
    auto add = [&](const char* text, int gap) {
        auto n = notes_of(text, gap);
        v.insert(v.end(), n.begin(), n.end());
    };
    switch (t) {
    case TUNE_TITLE:
        for (const segment& s : TITLE) {
            add(s.notes, TITLE_GAP);
            v.push_back(SEGMENT_END);
        }
        break;
    case TUNE_DRIVE_IN:
        add(DRIVE_IN, DRIVE_IN_GAP);
        v.push_back(SEGMENT_END);
        break;
    case TUNE_WIN:
        add(WIN, SHORT_GAP);
        break;
    case TUNE_LOSE:
        add(LOSE, SHORT_GAP);
        break;
    case TUNE_COUNT:
        break;
    }
    v.push_back(TUNE_END);
    return v;
}

std::vector<note> bank_pairs(const bank_sound& s) {
    std::vector<note> v = {HEADER};
    auto n = notes_of(s.notes, 0);
    v.insert(v.end(), n.begin(), n.end());
    v.push_back(SEGMENT_END);
    return v;
}

uint16_t bank_slot_end(size_t i) {
    return i + 1 < std::size(BANK) ? BANK[i + 1].offset : uint16_t(BANK_AREA_SIZE);
}

}  // namespace

std::string parse_notes(const char* text, int gap, std::vector<note>* out) {
    const char* p = text;
    for (;;) {
        while (*p == ' ') p++;
        if (!*p) return {};
        const char* tok = p;
        while (*p && *p != ' ') p++;
        std::string t(tok, size_t(p - tok));
        size_t colon = t.find(':');
        if (colon == std::string::npos) return "no length in '" + t + "'";
        bool held = !t.empty() && t.back() == '~';
        std::string len = t.substr(colon + 1, t.size() - colon - 1 - (held ? 1 : 0));
        char* end = nullptr;
        long ticks = strtol(len.c_str(), &end, 10);
        if (len.empty() || *end || ticks < 1 || ticks > 65535) return "bad length in '" + t + "'";
        uint16_t div = 0;
        if (t[0] == '-') {
            if (colon != 1) return "bad rest '" + t + "'";
        } else if (t[0] == 'd') {
            long d = strtol(t.c_str() + 1, &end, 10);
            if (end != t.c_str() + colon || d < 1 || d > 65535) return "bad divisor in '" + t + "'";
            div = uint16_t(d);
        } else {
            div = pitch_divisor(t.c_str(), colon);
            if (div == 0) return "bad pitch in '" + t + "'";
        }
        if (div != 0 && !held && gap > 0 && ticks > 2 * gap) {
            out->push_back({uint16_t(ticks - gap), div});
            out->push_back({uint16_t(gap), 0});
        } else {
            out->push_back({uint16_t(ticks), div});
        }
    }
}

uint16_t demo_tune_offset(demo_tune t) { return t < TUNE_COUNT ? TUNE_OFFSETS[t] : 0; }

bool demo_tune_loops(demo_tune t) { return t == TUNE_TITLE || t == TUNE_DRIVE_IN; }

std::vector<note> demo_tune_play_order(demo_tune t) {
    std::vector<note> v;
    if (t == TUNE_TITLE) {
        for (const segment& s : TITLE) {
            auto n = notes_of(s.notes, TITLE_GAP);
            for (int r = 0; r <= s.repeats; r++) v.insert(v.end(), n.begin(), n.end());
        }
        return v;
    }
    v = tune_pairs(t);
    // without the header and the closing control pairs
    v.erase(v.begin());
    while (!v.empty() && v.back().ticks == 0) v.pop_back();
    return v;
}

std::string check_sound_data() {
    std::vector<note> scratch;
    for (const segment& s : TITLE) {
        std::string err = parse_notes(s.notes, TITLE_GAP, &scratch);
        if (!err.empty()) return std::string(s.name) + ": " + err;
        if (s.vibrato.size() != size_t(s.repeats) + 1) return std::string(s.name) + ": a vibrato for each play";
        for (int16_t v : s.vibrato)
            if (v < 0 || v >= VIB_RECORD_COUNT) return std::string(s.name) + ": no such vibrato record";
    }
    const char* others[] = {DRIVE_IN, WIN, LOSE};
    for (const char* o : others) {
        std::string err = parse_notes(o, 1, &scratch);
        if (!err.empty()) return err;
    }
    for (const bank_sound& b : BANK) {
        std::string err = parse_notes(b.notes, 0, &scratch);
        if (!err.empty()) return std::string(b.what) + ": " + err;
    }
    if (int(std::size(TITLE)) + 1 > MUSIC_SEQ_WORDS) return "title: too many segments";
    int plays = 0;
    for (const segment& s : TITLE) plays += s.repeats + 1;
    if (plays > MUSIC_VIB_WORDS) return "title: too many plays for the vibrato list";
    for (int t = 0; t < TUNE_COUNT; t++) {
        uint32_t end = t + 1 < TUNE_COUNT ? TUNE_OFFSETS[t + 1] : TUNE_AREA_SIZE;
        if (TUNE_OFFSETS[t] + 4 * tune_pairs(demo_tune(t)).size() > end) return "a tune overruns its room";
    }
    for (size_t i = 0; i < std::size(BANK); i++) {
        std::vector<note> n;
        parse_notes(BANK[i].notes, 0, &n);
        if (BANK[i].offset + 4 * (n.size() + 2) > bank_slot_end(i)) return std::string(BANK[i].what) + ": too long";
    }
    return {};
}

void put_sound_data(load_image& img) {
    std::string err = check_sound_data();
    if (!err.empty()) {
        fprintf(stderr, "demo sound data: %s\n", err.c_str());
        abort();
    }
    for (int t = 0; t < TUNE_COUNT; t++) put_pairs(img, TUNE_AREA + TUNE_OFFSETS[t], tune_pairs(demo_tune(t)));
    for (const bank_sound& b : BANK) put_pairs(img, BANK_AREA + b.offset, bank_pairs(b));

    // the title's sequence list: extra plays per segment, then back to the start
    uint16_t at = MUSIC_SEQ_LIST;
    for (const segment& s : TITLE) put_word(img, at, uint16_t(s.repeats)), at = uint16_t(at + 2);
    put_word(img, at, 0xFFFF);
    // its vibrato list: a record for every play of a segment
    at = MUSIC_VIB_LIST;
    for (const segment& s : TITLE)
        for (int16_t v : s.vibrato) put_word(img, at, uint16_t(v)), at = uint16_t(at + 2);
    // effects and the other tunes: one segment, played over and over
    put_word(img, EFFECTS_SEQ_LIST, 0);
    put_word(img, uint16_t(EFFECTS_SEQ_LIST + 2), 0xFFFF);
    put_word(img, EFFECTS_VIB_LIST, 0);
    put_word(img, uint16_t(EFFECTS_VIB_LIST + 2), 0);

    for (int r = 0; r < VIB_RECORD_COUNT; r++)
        for (int f = 0; f < 5; f++)
            put_word(img, uint16_t(VIB_RECORDS + VIB_RECORD_SIZE * r + 2 * f), uint16_t(VIB_RECORD_VALUES[r][f]));
    for (int r = 0; r < WAVEFORM_ROWS; r++)
        for (int s = 0; s < 8; s++)
            put_word(img, uint16_t(VIB_WAVEFORMS + VIB_ROW_SIZE * r + 2 * s), uint16_t(WAVEFORMS[r][s]));

    // the player at rest on the music channel, sound and music switched on
    put_byte(img, SOUND_ON, 1);
    put_byte(img, SPK_ENABLED, 0);
    put_word(img, MUSIC_ON, 1);
    put_word(img, SND_CHANNEL, MUSIC_CHANNEL);
    put_word(img, SND_CHANNEL_NO, 1);
    put_word(img, MUSIC_SAVED, 0xFFFF);
    put_word(img, MUSIC_MUTED, 0);
    put_word(img, SIREN_PHASE, 0);
    put_byte(img, SQUEAL_PHASE, 0);
}

}  // namespace demo
