// The demo folder's sound: the effects bank the loops play and four tunes
// of our own for a single square-wave voice (the title, the drive-in, a win
// and a loss), written as note lists, with the sequence and vibrato lists,
// vibrato records and waveforms that shape them.
//
// Note lists are text: tokens NAME:TICKS separated by spaces, where NAME is
// a pitch (C4 is middle C, sharps with '#', flats with 'b'), '-' for a rest,
// or 'd' and a timer divisor for sounds no scale holds. A tick is one timer
// tick, 1/72.8 s. A tune plays every note a little detached: the last `gap`
// ticks of a note become a rest, unless the token ends in '~' (held).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "load_image.h"

namespace demo {

struct note {
    uint16_t ticks, divisor;  // divisor 0: a rest
    bool operator==(const note&) const = default;
};

// Parses a note list, appending pairs; "" on success, else what is wrong.
std::string parse_notes(const char* text, int gap, std::vector<note>* out);

// Where the tunes lie in the tune segment (offsets from its start; the
// title is the game's default tune at offset 0).
enum demo_tune { TUNE_TITLE, TUNE_DRIVE_IN, TUNE_WIN, TUNE_LOSE, TUNE_COUNT };
uint16_t demo_tune_offset(demo_tune t);
// The notes a tune plays, in order, from its first segment to the point
// where it wraps (the title) or ends (the others), repeats written out.
std::vector<note> demo_tune_play_order(demo_tune t);
// Whether a tune goes round for ever (true) or ends.
bool demo_tune_loops(demo_tune t);

// Everything above parses and fits its area: "" when so.
std::string check_sound_data();

// Writes the note data, lists, records and the player's start values.
void put_sound_data(load_image& img);

}  // namespace demo
