// The music player; see sound.h.
#include "platform/sound.h"

#include "host/host.h"
#include "host/mem.h"
#include "platform/input.h"
#include "platform/sfx.h"

namespace {


// SND_CHANNEL holds the data-segment offset of the current record. Callers read it once on entry
// and pass it on, so one call works on one record throughout.
uint16_t channel() { return dg_rw(SND_CHANNEL); }
uint16_t field(uint16_t ch, uint16_t f) { return uint16_t(ch + f); }

uint32_t far_field(uint16_t ch, uint16_t f) { return dg_rfar(field(ch, f)); }
void set_far_field(uint16_t ch, uint16_t f, uint32_t p) { dg_wfar(field(ch, f), p); }

void set_playing(uint16_t ch, bool on) { dg_wb(field(ch, CH_PLAYING), on ? 1 : 0); }
bool playing(uint16_t ch) { return dg_rb(field(ch, CH_PLAYING)) != 0; }
void set_regate(uint16_t ch, bool on) { dg_wb(field(ch, CH_REGATE), on ? 1 : 0); }

// the vibrato record named by a vibrato-list entry
void vib_record_from(uint16_t entry) {
    // The entry is the offset of a word holding a record index, not a record address: index 2
    // gives 0x5826 + 2 * 10 = 0x583A.
    dg_ww(VIB_RECORD, uint16_t(VIB_RECORDS + VIB_RECORD_SIZE * dg_rw(entry)));
}

uint16_t vib_field(uint16_t f) { return uint16_t(dg_rw(VIB_RECORD) + f); }

// One step of the vibrato while a note sounds.
void vibrato_step(uint16_t ch) {
    // A rest has divisor 0; without this test the vibrato would send a pitch to the timer during
    // silence.
    if (!dg_rw(VIB_ON) || dg_rw(field(ch, CH_DIVISOR)) == 0) return;
    uint16_t count = dg_rw(VIB_COUNTDOWN);
    dg_ww(VIB_COUNTDOWN, uint16_t(count - 1));
    // The step falls on the tick that finds 1, so a reload of 3 means every third tick. A count of
    // 0 wraps to 65535 and takes a full 65536 ticks to come round.
    if (count != 1) return;
    int16_t steps = dg_rsw(vib_field(VIB_STEPS));
    int16_t phase = dg_rsw(vib_field(VIB_PHASE));
    // steps 0 is a steady pitch; -32768 mod -1 was the 16-bit division's
    // overflow, which the player never performed
    if (steps == 0 || (steps == -1 && phase == -32768)) return;
    // The stored phase is one past the last step used, so it can equal steps; the remainder wraps
    // it. With 8 steps, a stored 8 gives p = 0 and stores 1.
    int16_t p = int16_t(phase % steps);
    dg_ww(vib_field(VIB_PHASE), uint16_t(p + 1));
    uint16_t row = dg_rw(vib_field(VIB_ROW));
    int16_t w = dg_rsw(uint16_t(VIB_WAVEFORMS + VIB_ROW_SIZE * row + 2 * p));
    // Each step is offset from the note's own divisor, not from the previous step, so the pitch
    // does not drift. Divisor 2000, scale 60 and waveform word -2 give 1880.
    uint16_t d = uint16_t(dg_rw(field(ch, CH_DIVISOR)) + w * dg_rw(VIB_SCALE));
    dg_ww(VIB_DIVISOR, d);
    host_pit2_divisor(d);
    dg_ww(VIB_COUNTDOWN, dg_rw(vib_field(VIB_TICKS)));
}

// Leaves the segment start equal to the tune start, which is the state music_resume takes as
// nothing to resume.
void end_of_tune(uint16_t ch) {
    spk_gate_off();
    set_playing(ch, false);
    set_regate(ch, true);
    uint32_t start = far_field(ch, CH_TUNE_START);
    set_far_field(ch, CH_NEXT, start);
    set_far_field(ch, CH_SEGMENT_START, start);
}

// A control pair that ends a segment: count it, then repeat the segment or
// go on to the next one (wrapping to the tune's start after the last).
void end_of_segment(uint16_t ch) {
    // The vibrato list moves on at every pass, repeats included, so a segment played twice uses
    // two entries.
    dg_ww(field(ch, CH_VIB_CURRENT), uint16_t(dg_rw(field(ch, CH_VIB_CURRENT)) + 2));
    int16_t count = int16_t(dg_rsw(field(ch, CH_END_COUNT)) + 1);
    dg_ww(field(ch, CH_END_COUNT), uint16_t(count));
    uint16_t seq = dg_rw(field(ch, CH_SEQ_CURRENT));
    // The sequence word is the number of repeats after the first pass. With 1, the first end makes
    // count 1 and repeats; the second makes it 2 and moves on.
    if (count > dg_rsw(seq)) {
        seq = uint16_t(seq + 2);
        dg_ww(field(ch, CH_SEQ_CURRENT), seq);
        // A negative word closes the sequence list. The tune then loops from its second pair, 4
        // bytes in, and the vibrato list restarts too, overriding the step made above.
        if (dg_rsw(seq) < 0) {
            set_far_field(ch, CH_NEXT, far_add(far_field(ch, CH_TUNE_START), 4));
            dg_ww(field(ch, CH_SEQ_CURRENT), dg_rw(field(ch, CH_SEQ_FIRST)));
            dg_ww(field(ch, CH_VIB_CURRENT), dg_rw(field(ch, CH_VIB_FIRST)));
        }
        // read_pair has already moved CH_NEXT past the control pair, so it points at the new
        // segment's first note.
        set_far_field(ch, CH_SEGMENT_START, far_field(ch, CH_NEXT));
        dg_ww(field(ch, CH_END_COUNT), 0);
    } else {
        set_far_field(ch, CH_NEXT, far_field(ch, CH_SEGMENT_START));
    }
    vib_record_from(dg_rw(field(ch, CH_VIB_CURRENT)));
}

// Reads the pair at the channel's next-pair pointer and moves it on.
void read_pair(uint16_t ch, uint16_t* duration, uint16_t* value) {
    uint32_t next = far_field(ch, CH_NEXT);
    *duration = far_rw(next);
    *value = far_rw(far_add(next, 2));
    set_far_field(ch, CH_NEXT, far_add(next, 4));
    // A control pair stores 0 here for a moment; next_note keeps reading until a real duration
    // replaces it or the tune ends.
    dg_ww(field(ch, CH_TICKS_LEFT), *duration);
}

void next_note(uint16_t ch) {
    uint16_t duration, value;
    read_pair(ch, &duration, &value);
    // DIFFERS: note data comes from the image, and segments that hold
    // nothing but control pairs would send this walk round for ever inside
    // one timer tick. After this many the data is taken as ended.
    for (int controls = 0; duration == 0; controls++) {
        if (value == 0 || controls >= SND_CONTROL_PAIR_LIMIT) {
            end_of_tune(ch);
            return;
        }
        end_of_segment(ch);
        read_pair(ch, &duration, &value);
    }
    // Stored for rests as well, since vibrato_step looks here to tell a rest from a note.
    dg_ww(field(ch, CH_DIVISOR), value);
    if (value == 0) {  // a rest
        set_regate(ch, true);
        spk_gate_off();
        return;
    }
    if (dg_rw(VIB_ON)) {
        // Only the countdown restarts with the note. The phase carries on, so the waveform runs
        // across note boundaries.
        dg_ww(VIB_COUNTDOWN, dg_rw(vib_field(VIB_TICKS)));
        // Only the low 16 bits of the product reach the division: 2000 * 30 = 60000 gives scale
        // 60, while 3000 * 30 = 90000 wraps to 24464 and gives 24.
        uint16_t product = uint16_t(uint32_t(value) * dg_rw(vib_field(VIB_DEPTH)));
        dg_ww(VIB_SCALE, uint16_t(product / 1000));
    }
    host_pit2_divisor(value);
    uint8_t sound = dg_rb(SOUND_ON);
    // The re-gate flag is kept as written, though it changes nothing
    // today: every place that sets it (a rest, an end, a stop, a rewind)
    // also gates the speaker off and clears spk_enabled, so after it
    // spk_enabled never equals sound_on and the first test alone gates
    // the speaker on again. (The rule that the note after a rest gates on
    // "even though spk_enabled equals sound_on" cannot arise.)
    if (sound && (dg_rb(SPK_ENABLED) != sound || dg_rb(field(ch, CH_REGATE)))) {
        spk_gate_on();
        set_regate(ch, false);
    }
}

// The menu's music entry shows the label for the new state.
void music_label(bool on) {
    uint16_t text = dg_rw(on ? MUSIC_ON_LABEL : MUSIC_OFF_LABEL);
    bool found = false;
    for (uint16_t i = 0; i < MENU_ENTRY_COUNT && !found; i++) {
        uint16_t e = uint16_t(MENU_ENTRIES + MENU_ENTRY_SIZE * i);
        // The first entry with the music code gets the text; if none has it, the fallback word is
        // written instead.
        if (dg_rsw(uint16_t(e + 2)) == MUSIC_MENU_CODE) {
            dg_ww(e, text);
            found = true;
        }
    }
    if (!found) dg_ww(MUSIC_LABEL_FALLBACK, text);
    click_clear();
}

}  // namespace

void snd_song_defaults() {
    uint16_t m = MUSIC_CHANNEL;
    uint32_t tune = far_ptr(TUNE_SEG, TUNE_OFF);
    set_far_field(m, CH_TUNE_START, tune);
    set_far_field(m, CH_SEGMENT_START, tune);
    set_far_field(m, CH_NEXT, tune);
    set_playing(m, false);
    dg_ww(field(m, CH_SEQ_FIRST), MUSIC_SEQ_LIST);
    dg_ww(field(m, CH_SEQ_CURRENT), MUSIC_SEQ_LIST);
    dg_ww(field(m, CH_VIB_FIRST), MUSIC_VIB_LIST);
    dg_ww(field(m, CH_VIB_CURRENT), MUSIC_VIB_LIST);
    // The effects channel gets no tune pointers here; song_select fills them whenever a loop
    // starts.
    set_playing(EFFECTS_CHANNEL, false);
    dg_ww(field(EFFECTS_CHANNEL, CH_VIB_FIRST), EFFECTS_VIB_LIST);
    dg_ww(field(EFFECTS_CHANNEL, CH_VIB_CURRENT), EFFECTS_VIB_LIST);
}

void snd_music_tick() {
    uint16_t ch = channel();
    if (!playing(ch)) return;
    uint16_t left = dg_rw(field(ch, CH_TICKS_LEFT));
    // The decrement must come before next_note, whose read_pair reloads this field. A note of
    // duration 5 is thus replaced 5 ticks after it was fetched.
    dg_ww(field(ch, CH_TICKS_LEFT), uint16_t(left - 1));
    if (left != 1)
        vibrato_step(ch);
    else
        next_note(ch);
}

void tune_start(int16_t skip, int16_t wait) {
    uint16_t ch = channel();
    if (!dg_rw(MUSIC_ON)) {
        set_playing(ch, false);
        return;
    }
    // The playing flag drops before the fields change and rises after the last one, so
    // snd_music_tick never works on a half-filled record.
    set_playing(ch, false);
    spk_gate_off();
    dg_ww(field(ch, CH_END_COUNT), 0);
    set_regate(ch, true);
    // skip counts words and far_add takes bytes, so skip 2 passes over the tune's first pair.
    uint32_t from = far_add(far_field(ch, CH_TUNE_START), 2 * skip);
    set_far_field(ch, CH_SEGMENT_START, from);
    set_far_field(ch, CH_NEXT, from);
    dg_ww(field(ch, CH_TICKS_LEFT), uint16_t(wait + 1));  // the first note on tick wait + 1
    dg_ww(field(ch, CH_VIB_CURRENT), dg_rw(field(ch, CH_VIB_FIRST)));
    vib_record_from(dg_rw(field(ch, CH_VIB_CURRENT)));
    dg_ww(VIB_ON, 1);
    set_playing(ch, true);
}

void tune_rewind() {
    uint16_t ch = channel();
    set_playing(ch, false);
    spk_gate_off();
    set_regate(ch, true);
    uint32_t start = far_field(ch, CH_TUNE_START);
    set_far_field(ch, CH_NEXT, start);
    set_far_field(ch, CH_SEGMENT_START, start);
}

void music_off_rewind() {
    dg_ww(VIB_ON, 0);
    host_port61(uint8_t(host_port61_get() & ~0x03));
    tune_rewind();
}

// Keeps the note pointer and the ticks left, so music_resume goes on from the same place. The rest
// of the interrupted note stays silent, because the player reopens the gate only in next_note.
void music_stop() {
    uint16_t ch = channel();
    if (!playing(ch)) return;
    set_playing(ch, false);
    spk_gate_off();
    set_regate(ch, true);
    music_label(false);
}

void music_resume() {
    uint16_t ch = channel();
    // a tune just rewound, or ended, stays silent
    if (!dg_rw(MUSIC_ON) || playing(ch) || far_field(ch, CH_SEGMENT_START) == far_field(ch, CH_TUNE_START))
        return;
    set_playing(ch, true);
    set_regate(ch, true);
    music_label(true);
}

void music_toggle() {
    if (dg_rw(MUSIC_ON)) {
        music_stop();
        dg_ww(MUSIC_ON, 0);
    } else {
        // The switch has to be on first, or music_resume returns without doing anything.
        dg_ww(MUSIC_ON, 1);
        music_resume();
    }
}

// MUSIC_MUTED records that the mute itself turned the music off, so unmuting does not start music
// that was already off. Mutes do not nest: a second one finds the music off and clears the record.
void music_mute(int16_t flag) {
    if (flag) {
        if (dg_rw(MUSIC_ON)) {
            music_stop();
            dg_ww(MUSIC_ON, 0);
            dg_ww(MUSIC_MUTED, 1);
        } else {
            dg_ww(MUSIC_MUTED, 0);
        }
    } else if (dg_rw(MUSIC_MUTED)) {
        dg_ww(MUSIC_ON, 1);
        music_resume();
        dg_ww(MUSIC_MUTED, 0);
    }
}

void song_select(uint16_t offset, uint16_t segment, uint16_t list) {
    const uint16_t m = MUSIC_CHANNEL, e = EFFECTS_CHANNEL;
    // A request for the music's own tune address means a loop is stopping. The effects record may
    // still be marked playing, but the tick serves only the current channel.
    if (far_ptr(segment, offset) == far_field(m, CH_TUNE_START)) {
        // back to the music
        if (dg_rsw(MUSIC_SAVED) != -1) {
            dg_ww(MUSIC_ON, dg_rw(MUSIC_SAVED));
            dg_ww(MUSIC_SAVED, 0xFFFF);
        }
        if (!dg_rw(MUSIC_ON)) spk_gate_off();
        dg_ww(SND_CHANNEL, m);
        dg_ww(SND_CHANNEL_NO, 1);
        // Both channels share VIB_RECORD, so it must be pointed back at the music's vibrato.
        vib_record_from(dg_rw(field(m, CH_VIB_CURRENT)));
        dg_ww(VIB_ON, 1);
        return;
    }
    dg_ww(SND_CHANNEL, e);
    dg_ww(SND_CHANNEL_NO, 2);
    uint32_t start = far_ptr(segment, offset);
    set_far_field(e, CH_TUNE_START, start);
    set_far_field(e, CH_SEGMENT_START, start);
    set_far_field(e, CH_NEXT, start);
    dg_ww(field(e, CH_SEQ_FIRST), list);
    dg_ww(field(e, CH_SEQ_CURRENT), list);
    // -1 means no loop has borrowed the speaker. A loop started over another skips this, or the
    // forced 1 would be saved as the player's choice.
    if (dg_rsw(MUSIC_SAVED) == -1) {
        // the loop borrows the speaker: the music switch is kept for later
        dg_ww(MUSIC_SAVED, dg_rw(MUSIC_ON));
        dg_ww(MUSIC_ON, 1);
    } else if (!dg_rw(MUSIC_ON)) {
        set_playing(e, false);
        return;
    }
    spk_gate_off();
    set_regate(e, true);
    // With 1 tick left the first note is fetched on the next tick, from 4 bytes in, past the
    // unplayed first pair.
    dg_ww(field(e, CH_TICKS_LEFT), 1);
    dg_ww(field(e, CH_END_COUNT), 0);
    uint32_t first = far_add(start, 4);
    set_far_field(e, CH_SEGMENT_START, first);
    set_far_field(e, CH_NEXT, first);
    dg_ww(field(e, CH_VIB_CURRENT), dg_rw(field(e, CH_VIB_FIRST)));
    vib_record_from(dg_rw(field(e, CH_VIB_CURRENT)));
    set_playing(e, true);
    dg_ww(VIB_ON, 1);
}
