// Saved games: file names, the slot scan, the car and part chains, whole
// games to and from the slot files, and the load and save screens.
#include "modules/flow_save.h"

#include <cstdio>
#include <cstring>

#include "host/mem.h"
#include "modules/flow_state.h"
#include "modules/garage_data.h"
#include "modules/garage_main.h"
#include "modules/race_bob.h"
#include "modules/race_track.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/memory.h"
#include "platform/timer.h"

namespace {

constexpr uint16_t TEMPLATE_BYTES = 13, TEMPLATE_SUFFIX = 8, TEMPLATE_STEM = 7;
constexpr uint16_t COURSE_BYTES = 2, TIME_BYTES = 4;
// the seven part slots of a car, in file order, with the category each holds
constexpr struct {
    uint16_t at;
    int8_t category;
} CAR_SLOTS[] = {{CAR_TRANS, CAT_TRANSMISSION}, {CAR_ENGINE, CAT_ENGINE},
                 {CAR_INTAKE, CAT_INTAKE},      {CAR_CARB1, CAT_CARBURETTOR},
                 {CAR_CARB2, CAT_CARBURETTOR},  {CAR_CARB3, CAT_CARBURETTOR},
                 {CAR_TYRES, CAT_TYRES}};
constexpr int8_t ANY_CATEGORY = -1;
constexpr int16_t READ_FAILED = 1, DAMAGED = 2;
constexpr uint16_t FASTENING_FIRST = CAR_FASTEN_DRIVE, FASTENING_LAST = 30;

// The list box reads the slot lines from the usual labels array (the
// texts of SLOT_TEXT, message pool numbers); no indents, percentages or
// extra texts.
int16_t slot_list_box(int16_t dialog, int16_t first) { return list_box(dialog, first, 0, LIST_LINES, 0, 0); }
int16_t slot_list_box_run(int16_t dialog, int16_t first) {
    return list_box_run(dialog, first, 0, LIST_LINES, 0, 0);
}
void message_dialog(uint16_t text) { dialog_msg(text); }
void paint_palette(uint8_t colour) { set_paint_palette(colour); }

bool read_into(uint16_t handle, uint16_t at, uint16_t count) {
    uint16_t done = 0;
    return dos_read(handle, far_ptr(DGROUP_SEG, at), count, &done) == 0 && done == count;
}

bool write_from(uint16_t handle, uint16_t at, uint16_t count) {
    uint16_t done = 0;
    return dos_write(handle, far_ptr(DGROUP_SEG, at), count, &done) == 0 && done == count;
}

bool read_host(uint16_t handle, uint8_t* out, uint16_t count) {
    // through the car buffer, which is free once the cars are in
    uint16_t got = 0;
    while (got < count) {
        uint16_t n = uint16_t(count - got > CAR_BYTES ? CAR_BYTES : count - got);
        if (!read_into(handle, SAVE_CAR_BUF, n)) return false;
        mem_read(DGROUP_SEG, SAVE_CAR_BUF, out + got, n);
        got = uint16_t(got + n);
    }
    return true;
}

void copy_dg(uint16_t to, uint16_t from, uint16_t n) {
    for (uint16_t i = 0; i < n; i++) dg_wb(uint16_t(to + i), dg_rb(uint16_t(from + i)));
}

// The DOS name at SAVE_PATH as a host text.
void save_path_text(char* out, size_t cap) { dg_text(SAVE_PATH, out, cap); }

// A part as read: the catalogue number names an entry, the part sits in a
// slot of its own category, and tyres' wear is one the grip table reads
// (0 to 10000).
bool part_sound(uint16_t buf, int8_t category) {
    const int16_t number = dg_rsw(uint16_t(buf + PART_CATALOGUE_NO));
    if (number < 0 || number >= PART_CATALOGUE_ENTRIES) return false;
    const int8_t own = catalogue_category(number);
    if (category != ANY_CATEGORY && own != category) return false;
    if (own == CAT_TYRES) {
        const int16_t wear = dg_rsw(uint16_t(buf + PART_WEAR));
        if (wear < 0 || wear > TYRE_WEAR_MAX) return false;
    }
    return true;
}

// A car as read: a model of the table, a paint colour, a tune of the
// timing scale, a sticker of the eight and fastenings of the four states.
bool car_sound(uint16_t buf) {
    const int16_t model = dg_rsw(uint16_t(buf + CAR_MODEL));
    if (model < 0 || model >= MODEL_COUNT) return false;
    if (dg_rb(uint16_t(buf + CAR_COLOUR)) >= PAINT_COLOURS) return false;
    const int8_t tune = int8_t(dg_rb(uint16_t(buf + CAR_TUNE)));
    if (tune < TUNE_MIN || tune > TUNE_MAX) return false;
    if (((dg_rw(uint16_t(buf + CAR_FLAGS)) >> 8) & 0x1F) > STICKERS) return false;
    for (uint16_t f = FASTENING_FIRST; f <= FASTENING_LAST; f++)
        if (dg_rb(uint16_t(buf + f)) > FASTENED) return false;
    return true;
}

// An opponent as read: his character a row of the bias table, his model
// one a racer can be given (models 0..24: a new game and a lost pink slip
// draw from them) or, for the king, whose record the game never remakes,
// also his own model 25; a paint colour, a status the drive-in knows,
// drawing flags of the four and a sticker of the eight.
bool opponent_sound(const uint8_t* r, bool king) {
    const int8_t character = int8_t(r[OPP_CHARACTER]);
    const int16_t model = int16_t(r[OPP_MODEL] | r[OPP_MODEL + 1] << 8);
    const int16_t models = king ? KING_MODEL_LIMIT : int16_t(MODEL_COUNT);
    const uint8_t status = r[OPP_STATUS];
    return character >= 0 && character < OPP_CHARACTERS && model >= 0 && model < models &&
           r[OPP_PAINT] < PAINT_COLOURS &&
           (status == OPP_NOT_MET || status == OPP_MET || status == OPP_OUT) &&
           r[OPP_LOOKS] <= 0x0F && r[OPP_STICKER] <= STICKERS;
}

bool name_terminated(uint16_t at, uint16_t bytes) {
    for (uint16_t i = 0; i < bytes; i++)
        if (dg_rb(uint16_t(at + i)) == 0) return true;
    return false;
}

uint16_t slot_line(int16_t n) {
    return uint16_t(SAVE_TEXTS + dg_rw(uint16_t(SLOT_TEXT + 2 * n)));
}

// Opens slot n's file with a template and reads its player block into the
// scan buffer; true when both worked (the file is closed again).
bool slot_readable(int16_t n) {
    fl_save_name(SAVE_PATH, SAVE_TEMPLATE_SCAN, n);
    char name[SAVE_PATH_BYTES];
    save_path_text(name, sizeof name);
    uint16_t handle = 0;
    if (dos_open(name, 0, &handle) != 0) return false;
    const bool ok = read_into(handle, SAVE_HEADER_BUF, PLAYER_BLOCK_BYTES);
    dos_close(handle);
    return ok;
}

// The saved player's name as slot n's list line: fifteen characters, the
// rest of them zeros.
void label_slot(int16_t n) {
    const uint16_t line = slot_line(n);
    fl_strncpy(line, SAVE_HEADER_BUF, SLOT_NAME_CHARS);
    // DIFFERS: the line always ends after fifteen characters, so a saved
    // name without its terminator cannot run into the next line.
    dg_wb(uint16_t(line + SLOT_NAME_CHARS), 0);
}

}  // namespace

// constant-initialised, so the calls are in place before any start-up code
save_calls save_ui = {ui_menu,       ui_dialog,         message_dialog, slot_list_box,
                      list_selected, slot_list_box_run, paint_palette};

void save_ui_defaults() {
    save_ui = {ui_menu,       ui_dialog,         message_dialog, slot_list_box,
               list_selected, slot_list_box_run, paint_palette};
}

// --- file names and the slot scan ------------------------------------------------

uint16_t fl_save_name(uint16_t dest, uint16_t tmpl, int16_t n) {
    dg_wb(dest, uint8_t(data_disk_check()));
    for (uint16_t i = 0; i < TEMPLATE_STEM; i++) dg_wb(uint16_t(dest + 1 + i), dg_rb(uint16_t(tmpl + i)));
    char digits[8];
    snprintf(digits, sizeof digits, "%d", int(n));  // a minus sign first for n < 0
    uint16_t at = uint16_t(dest + 1 + TEMPLATE_STEM);
    for (const char* p = digits; *p; p++) dg_wb(at++, uint8_t(*p));
    // DIFFERS: the suffix is taken from the template's own bytes only, so an
    // image whose template lacks its terminator cannot run the name on.
    for (uint16_t i = TEMPLATE_SUFFIX; i + 1 < TEMPLATE_BYTES; i++) {
        const uint8_t c = dg_rb(uint16_t(tmpl + i));
        if (c == 0) break;
        dg_wb(at++, c);
    }
    dg_wb(at, 0);
    return dest;
}

void save_slots_scan() {
    for (int16_t n = 1; n <= SAVE_SLOTS; n++) {
        if (slot_readable(n)) {
            dg_wb(uint16_t(SAVE_PRESENT + n), uint8_t(n));
            label_slot(n);
        } else {
            dg_wb(uint16_t(SAVE_PRESENT + n), 0);
            fl_strcpy(slot_line(n), EMPTY_SLOT_LABEL);
        }
        dg_ww(uint16_t(LIST_TABLE + 2 * (n - 1)), dg_rw(uint16_t(SLOT_TEXT + 2 * n)));
    }
    dg_ww(LIST_COUNT, SAVE_SLOTS);
}

int16_t save_slots_list_readable() {
    int16_t count = 0;
    for (int16_t n = 1; n <= SAVE_SLOTS; n++) {
        if (slot_readable(n)) {
            dg_wb(uint16_t(SAVE_PRESENT + n), uint8_t(n));
            label_slot(n);
            dg_ww(uint16_t(LIST_TABLE + 2 * count), dg_rw(uint16_t(SLOT_TEXT + 2 * n)));
            count++;
        } else {
            dg_wb(uint16_t(SAVE_PRESENT + n), 0);
        }
    }
    dg_ww(LIST_COUNT, uint16_t(count));
    return count;
}

// --- chains ---------------------------------------------------------------------------

// DIFFERS: every record read is checked before it is taken (see part_sound),
// and a chain longer than the pool, or a fitted part that claims a second
// record behind it, is refused as damaged; the DOS program handed out
// records past its pools and read catalogue entries past the table.
int16_t load_part_chain(uint16_t handle, uint16_t head, uint16_t slot) {
    if (dg_rw(head) == 0) return 0;
    dg_ww(head, 0);
    int8_t want = ANY_CATEGORY;  // spares may be of any kind
    for (const auto& s : CAR_SLOTS)
        if (s.at == slot) want = s.category;
    uint16_t prev = 0;
    for (;;) {
        if (!read_into(handle, SAVE_PART_BUF, PART_BYTES)) return READ_FAILED;
        if (!part_sound(SAVE_PART_BUF, want)) return DAMAGED;
        const uint16_t link = dg_rw(uint16_t(SAVE_PART_BUF + PART_LINK));
        if (slot != 0 && link != 0) return DAMAGED;
        const uint16_t part = part_alloc();
        if (part == 0) return DAMAGED;
        copy_dg(part, SAVE_PART_BUF, PART_BYTES);
        if (prev != 0)
            dg_ww(uint16_t(prev + PART_LINK), part);
        else
            dg_ww(head, part);
        if (link == 0) return 0;
        dg_ww(uint16_t(part + PART_LINK), 0);
        prev = part;
    }
}

int16_t load_car_chain(uint16_t handle, uint16_t head, bool single) {
    if (dg_rw(head) == 0) return 0;
    dg_ww(head, 0);
    uint16_t prev = 0;
    for (;;) {
        if (!read_into(handle, SAVE_CAR_BUF, CAR_BYTES)) return READ_FAILED;
        if (!car_sound(SAVE_CAR_BUF)) return DAMAGED;
        for (const auto& s : CAR_SLOTS) {
            const int16_t rc = load_part_chain(handle, uint16_t(SAVE_CAR_BUF + s.at), s.at);
            if (rc != 0) return rc;
        }
        const uint16_t car = car_alloc();
        if (car == 0) return DAMAGED;
        copy_dg(car, SAVE_CAR_BUF, CAR_BYTES);
        if (prev != 0)
            dg_ww(uint16_t(prev + CAR_LINK), car);
        else
            dg_ww(head, car);
        if (dg_rw(uint16_t(car + CAR_LINK)) == 0 || single) {
            // DIFFERS: the single garage car keeps no link to a car that
            // was never read.
            dg_ww(uint16_t(car + CAR_LINK), 0);
            return 0;
        }
        dg_ww(uint16_t(car + CAR_LINK), 0);
        prev = car;
    }
}

int16_t save_car_chain(uint16_t handle, uint16_t car, bool single) {
    // DIFFERS: the walk stops at the pool's size, so a list broken into a
    // ring fails the save instead of writing for ever.
    for (int cars = 0; car != 0; cars++) {
        if (cars == CAR_RECORDS) return 1;
        if (!write_from(handle, car, CAR_BYTES)) return 1;
        for (const auto& s : CAR_SLOTS) {
            const uint16_t part = dg_rw(uint16_t(car + s.at));
            // a fitted part is one record: its link is 0 by the workshop's rule
            if (part != 0 && !write_from(handle, part, PART_BYTES)) return 1;
        }
        if (single) break;
        car = dg_rw(uint16_t(car + CAR_LINK));
    }
    return 0;
}

// --- whole games ---------------------------------------------------------------------

namespace {

struct game_tail {
    uint8_t race_record[RACE_RECORD_BYTES];
    uint8_t opponents[SAVE_OPP_BYTES];
    uint8_t time_offset[TIME_BYTES], ticks_played[TIME_BYTES], course[COURSE_BYTES];
};

int32_t le32(const uint8_t* b) { return int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24); }

// Blocks 5 to 9, read aside and checked before any of them lands.
int16_t load_tail(uint16_t handle) {
    game_tail t;
    if (!read_host(handle, t.race_record, RACE_RECORD_BYTES) ||
        !read_host(handle, t.opponents, SAVE_OPP_BYTES) ||
        !read_host(handle, t.time_offset, TIME_BYTES) ||
        !read_host(handle, t.ticks_played, TIME_BYTES) ||
        !read_host(handle, t.course, COURSE_BYTES))
        return READ_FAILED;
    // DIFFERS: opponents, the course and the times are checked (their
    // fields index the game's tables); a negative time would set the
    // calendar before the season.
    for (int i = 0; i < OPP_COUNT; i++)
        if (!opponent_sound(t.opponents + OPP_BYTES * i, i == OPP_KING)) return DAMAGED;
    // DIFFERS: with every racer and the king out of the game nobody could
    // drive in at the drive-in; no game gets there, so such a save is
    // damaged rather than a game that ends at its first visit there.
    bool anyone_left = false;
    for (int i = 0; i < OPP_COUNT && !anyone_left; i++) anyone_left = t.opponents[OPP_BYTES * i + OPP_STATUS] != OPP_OUT;
    if (!anyone_left) return DAMAGED;
    const int16_t course = int16_t(t.course[0] | t.course[1] << 8);
    if (course < 0 || course >= COURSE_VARIANTS) return DAMAGED;
    if (le32(t.time_offset) < 0 || le32(t.ticks_played) < 0) return DAMAGED;
    mem_write(DGROUP_SEG, RACE_RECORD, t.race_record, RACE_RECORD_BYTES);
    mem_write(DGROUP_SEG, OPP_TABLE, t.opponents, SAVE_OPP_BYTES);
    mem_write(DGROUP_SEG, TIME_OFFSET, t.time_offset, TIME_BYTES);
    mem_write(DGROUP_SEG, TICKS_PLAYED, t.ticks_played, TIME_BYTES);
    mem_write(DGROUP_SEG, COURSE_VARIANT, t.course, COURSE_BYTES);
    return 0;
}

// What a load changes before the file's tail is read: the player block
// and the two pools the chains are read into.
struct records_held {
    uint8_t player[PLAYER_BLOCK_BYTES];
    uint8_t cars[CAR_RECORDS * CAR_BYTES];
    uint8_t parts[PART_RECORDS * PART_BYTES];
};

void records_keep(records_held& r) {
    mem_read(DGROUP_SEG, PLAYER_BLOCK, r.player, sizeof r.player);
    mem_read(DGROUP_SEG, CAR_POOL, r.cars, sizeof r.cars);
    mem_read(DGROUP_SEG, PART_POOL, r.parts, sizeof r.parts);
}

void records_put_back(const records_held& r) {
    mem_write(DGROUP_SEG, PLAYER_BLOCK, r.player, sizeof r.player);
    mem_write(DGROUP_SEG, CAR_POOL, r.cars, sizeof r.cars);
    mem_write(DGROUP_SEG, PART_POOL, r.parts, sizeof r.parts);
}

int16_t load_records(uint16_t handle) {
    if (!read_into(handle, PLAYER_BLOCK, PLAYER_BLOCK_BYTES)) return READ_FAILED;
    // DIFFERS: a name without its terminator is a damaged save.
    if (!name_terminated(PLAYER_NAME, PLAYER_NAME_BYTES)) return DAMAGED;
    pools_reset(false);
    int16_t rc = load_car_chain(handle, GARAGE_CAR, true);
    if (rc == 0) rc = load_car_chain(handle, STORED_CARS, false);
    if (rc == 0) rc = load_part_chain(handle, SPARE_PARTS, 0);
    if (rc == 0) rc = load_tail(handle);
    return rc;
}

bool write_spares(uint16_t handle) {
    uint16_t part = dg_rw(SPARE_PARTS);
    for (int n = 0; part != 0; n++) {
        if (n == PART_RECORDS) return false;  // a ring, not a list
        if (!write_from(handle, part, PART_BYTES)) return false;
        part = dg_rw(uint16_t(part + PART_LINK));
    }
    return true;
}

bool write_game(uint16_t handle) {
    return write_from(handle, PLAYER_BLOCK, PLAYER_BLOCK_BYTES) &&
           save_car_chain(handle, dg_rw(GARAGE_CAR), true) == 0 &&
           save_car_chain(handle, dg_rw(STORED_CARS), false) == 0 && write_spares(handle) &&
           write_from(handle, RACE_RECORD, RACE_RECORD_BYTES) &&
           write_from(handle, OPP_TABLE, SAVE_OPP_BYTES) &&
           write_from(handle, TIME_OFFSET, TIME_BYTES) &&
           write_from(handle, TICKS_PLAYED, TIME_BYTES) &&
           write_from(handle, COURSE_VARIANT, COURSE_BYTES);
}

}  // namespace

int16_t load_game_file(int16_t slot) {
    fl_save_name(SAVE_PATH, SAVE_TEMPLATE_LOAD, slot);
    char name[SAVE_PATH_BYTES];
    save_path_text(name, sizeof name);
    uint16_t handle = 0;
    if (dos_open(name, 0, &handle) != 0) return 1;
    // DIFFERS: a file found damaged or cut short part-way through leaves
    // the game in progress as it was: the player block and the pools are
    // put back as they were before the file was read (the tail is checked
    // before it lands). The DOS program read the player block and the cars
    // straight into place and could only start a fresh game after a failure.
    records_held before;
    records_keep(before);
    const int16_t rc = load_records(handle);
    dos_close(handle);
    if (rc != 0) {
        records_put_back(before);
        return 2;
    }
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car != 0) save_ui.set_paint_palette(dg_rb(uint16_t(car + CAR_COLOUR)));
    track_build_course(dg_rsw(COURSE_VARIANT));
    // the calendar resumes where the game was saved
    dg_wdw(GAME_START_TICKS, dg_rdw(CLOCK_TICKS) - dg_rdw(TICKS_PLAYED));
    return 0;
}

void save_temp_name(const char* slot_name, char* out, int cap) {
    snprintf(out, size_t(cap), "%s.new", slot_name);
}

// DIFFERS: the game is written to a temporary file in the game folder,
// committed to the disk and renamed over the slot's file, so a failed or
// interrupted save leaves the previous save as it was. The DOS program
// created the slot's file at once, truncating the old save, and removed
// it when a write failed.
bool save_game_file(int16_t slot) {
    fl_save_name(SAVE_PATH, SAVE_TEMPLATE_SAVE, slot);
    dg_wdw(TICKS_PLAYED, dg_rdw(CLOCK_TICKS) - dg_rdw(GAME_START_TICKS));
    char name[SAVE_PATH_BYTES], temp[SAVE_PATH_BYTES + 8];
    save_path_text(name, sizeof name);
    save_temp_name(name, temp, sizeof temp);
    uint16_t handle = 0;
    if (dos_creat(temp, 0, &handle) != 0) return false;
    bool ok = write_game(handle);
    ok = ok && dos_commit(handle) == 0;
    ok = dos_close(handle) == 0 && ok;
    ok = ok && dos_rename(temp, name) == 0;
    if (!ok) dos_remove(temp);
    return ok;
}
