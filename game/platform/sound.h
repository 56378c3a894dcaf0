// The music player: one tick-driven player for the tunes and for the
// effect loops. On every timer tick it counts down the current note,
// applies a vibrato to its pitch, and at the note's end fetches the next
// (duration, divisor) pair from the note data. Tunes are divided into
// segments that repeat and follow each other as a sequence list says, with
// a vibrato setting per segment. Two channel records exist, the music's and
// the effect loops'; one of them is current.
//
// Note data: pairs of words (duration in ticks, timer divisor); divisor 0
// is a rest; duration 0 is a control pair, ending the tune (divisor 0) or
// the current segment (any other divisor). A tune's first pair is never
// played.
#pragma once

#include <cstdint>

// channel records and their fields
constexpr uint16_t MUSIC_CHANNEL = 0x79AA, EFFECTS_CHANNEL = 0x79C6;
constexpr uint16_t CH_DIVISOR = 0, CH_TICKS_LEFT = 2, CH_END_COUNT = 4, CH_PLAYING = 6,
                   CH_REGATE = 7, CH_TUNE_START = 8, CH_SEGMENT_START = 12, CH_NEXT = 16,
                   CH_SEQ_FIRST = 20, CH_SEQ_CURRENT = 22, CH_VIB_FIRST = 24, CH_VIB_CURRENT = 26;
constexpr uint16_t CH_RECORD_SIZE = 28;

// player variables
constexpr uint16_t MUSIC_ON = 0x58D0, SND_CHANNEL = 0x58D2, SND_CHANNEL_NO = 0x58D4,
                   MUSIC_SAVED = 0x58D6, MUSIC_MUTED = 0x58D8;
constexpr uint16_t VIB_ON = 0x72EC, VIB_RECORD = 0x82C4, VIB_COUNTDOWN = 0x06E2,
                   VIB_SCALE = 0x6C52, VIB_DIVISOR = 0x6C54;

// tune data: the music's default tune and the effects bank (segments as the
// relocated image has them), the sequence and vibrato lists
constexpr uint16_t TUNE_SEG = 0x3E6B, TUNE_OFF = 0x0000;
constexpr uint16_t EFFECTS_BANK_SEG = 0x3F93;
constexpr uint16_t MUSIC_SEQ_LIST = 0x5858, EFFECTS_SEQ_LIST = 0x587E;
constexpr uint16_t MUSIC_VIB_LIST = 0x5882, EFFECTS_VIB_LIST = 0x58CC;
// vibrato records: phase, waveform row, depth (thousandths of the note's
// divisor), steps, ticks per step; and the waveform rows of 8 signed words
constexpr uint16_t VIB_RECORDS = 0x5826, VIB_RECORD_SIZE = 10;
constexpr uint16_t VIB_PHASE = 0, VIB_ROW = 2, VIB_DEPTH = 4, VIB_STEPS = 6, VIB_TICKS = 8;
constexpr uint16_t VIB_WAVEFORMS = 0x57F6, VIB_ROW_SIZE = 16;

// the music label of the menu: entries of a text offset and a code
constexpr uint16_t MENU_ENTRIES = 0x1220, MENU_ENTRY_SIZE = 18, MENU_ENTRY_COUNT = 18;
constexpr int16_t MUSIC_MENU_CODE = -40;
constexpr uint16_t MUSIC_ON_LABEL = 0x2BA9, MUSIC_OFF_LABEL = 0x2BAB, MUSIC_LABEL_FALLBACK = 0x0728;

// The most control pairs one note fetch reads before it gives up on the
// data and ends the tune.
constexpr int SND_CONTROL_PAIR_LIMIT = 256;

void snd_song_defaults();
void snd_music_tick();
void tune_start(int16_t skip, int16_t wait);
void tune_rewind();
void music_stop();
void music_resume();
void music_toggle();
void music_mute(int16_t flag);
void music_off_rewind();
void song_select(uint16_t offset, uint16_t segment, uint16_t list);
