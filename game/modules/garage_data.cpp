// Car and part records; see garage_data.h.
//
// Record offsets, links and slot words all come from the data segment, and
// a loaded game puts them there from the player's file. The accessors wrap
// every offset inside the segment, and every walk along a list stops after
// as many steps as the pool has records, so a damaged list gives wrong
// contents, never a hang.
#include "modules/garage_data.h"

#include "host/mem.h"
#include "platform/lib.h"

namespace {

int16_t rd(uint16_t rec, uint16_t field) { return dg_rsw(uint16_t(rec + field)); }
void wr(uint16_t rec, uint16_t field, int16_t v) { dg_ww(uint16_t(rec + field), uint16_t(v)); }
uint16_t rd_off(uint16_t rec, uint16_t field) { return dg_rw(uint16_t(rec + field)); }
void wr_off(uint16_t rec, uint16_t field, uint16_t v) { dg_ww(uint16_t(rec + field), v); }

// 16-bit two's complement sums, as the DOS program's arithmetic
int16_t add16(int16_t a, int16_t b) { return int16_t(uint16_t(a) + uint16_t(b)); }
int16_t sub16(int16_t a, int16_t b) { return int16_t(uint16_t(a) - uint16_t(b)); }

void spares_push(uint16_t part) {
    wr_off(part, PART_LINK, dg_rw(SPARE_PARTS));
    dg_ww(SPARE_PARTS, part);
}

// Adds delta to the garage car's value (the value of the car being worked on).
void garage_value_add(int16_t delta) {
    uint16_t car = dg_rw(GARAGE_CAR);
    // DIFFERS: with no garage car there is no value to adjust; the DOS
    // program wrote into the first bytes of its data segment.
    if (car == 0) return;
    wr(car, CAR_VALUE, add16(rd(car, CAR_VALUE), delta));
}

int16_t new_wear(int category) { return dg_rsw(uint16_t(NEW_PART_WEAR + 2 * category)); }

// Gives a part its catalogue number, its catalogue price as value, the new
// wear of the category and link 0.
void part_make(uint16_t part, int16_t catalogue, int category) {
    wr(part, PART_VALUE, rd(catalogue_entry(catalogue), CAT_PRICE));
    wr(part, PART_WEAR, new_wear(category));
    wr(part, PART_CATALOGUE_NO, catalogue);
    wr_off(part, PART_LINK, 0);
}

}  // namespace

stock_parts stock_parts_of(uint16_t config) {
    int s = (config >> 1) & 7, y = (config >> 4) & 3, x = (config >> 6) & 3,
        e = (config >> 8) & 7, i = (config >> 11) & 7, c = (config >> 14) & 3;
    stock_parts p;
    p.transmission = int16_t(9 + 3 * x + s + (x == 3 ? 1 : 0));
    p.engine = int16_t(3 * e + s);
    p.intake = int16_t(25 + 3 * i + s);
    p.carburettor = int16_t(22 + c);
    p.tyres = int16_t(40 + y);
    p.intake_type = int16_t(i);
    return p;
}

uint16_t catalogue_entry(int16_t number) { return uint16_t(PART_CATALOGUE + CAT_BYTES * number); }
int8_t catalogue_category(int16_t number) {
    return int8_t(dg_rb(uint16_t(catalogue_entry(number) + CAT_CATEGORY)));
}
int8_t catalogue_grade(int16_t number) {
    return int8_t(dg_rb(uint16_t(catalogue_entry(number) + CAT_GRADE)));
}
uint16_t model_record(int16_t model) { return uint16_t(MODEL_TABLE + MODEL_BYTES * model); }
uint8_t model_class(int16_t model) { return dg_rb(uint16_t(model_record(model) + MODEL_CLASS)); }
uint16_t model_config(int16_t model) { return dg_rw(uint16_t(model_record(model) + MODEL_CONFIG)); }

// The table's word is a loop bound and picks slots, so it is kept to the
// three slots a car has.
int carb_count(int16_t intake_grade) {
    int16_t n = dg_rsw(uint16_t(CARB_COUNT_TABLE + 2 * intake_grade));
    return n < 0 ? 0 : n > CAR_CARB_SLOTS ? CAR_CARB_SLOTS : n;
}

// --- the pools --------------------------------------------------------------------

// DIFFERS: an empty free list gives 0 ("none"). The DOS program handed out
// record 0 (the start of its data segment) and broke both lists; callers
// now take the path they have for a full garage.
uint16_t part_alloc() {
    uint16_t part = dg_rw(PART_FREE_LIST);
    if (part == 0) return 0;
    dg_ww(PART_FREE_LIST, rd_off(part, PART_LINK));
    wr_off(part, PART_LINK, 0);
    dg_ww(PARTS_USED, uint16_t(dg_rw(PARTS_USED) + 1));
    return part;
}

uint16_t car_alloc() {
    uint16_t car = dg_rw(CAR_FREE_LIST);
    if (car == 0) return 0;  // DIFFERS: as part_alloc
    dg_ww(CAR_FREE_LIST, rd_off(car, CAR_LINK));
    wr_off(car, CAR_LINK, 0);
    dg_ww(CARS_USED, uint16_t(dg_rw(CARS_USED) + 1));
    return car;
}

void part_free(uint16_t part) {
    if (part == 0) return;  // DIFFERS: "none" is not a record to chain
    wr(part, PART_CATALOGUE_NO, -1);
    wr_off(part, PART_LINK, dg_rw(PART_FREE_LIST));
    dg_ww(PART_FREE_LIST, part);
    dg_ww(PARTS_USED, uint16_t(dg_rw(PARTS_USED) - 1));
}

void car_release(uint16_t car) {
    if (car == 0) return;  // DIFFERS: as part_free
    wr(car, CAR_MODEL, -1);
    wr_off(car, CAR_LINK, dg_rw(CAR_FREE_LIST));
    dg_ww(CAR_FREE_LIST, car);
    dg_ww(CARS_USED, uint16_t(dg_rw(CARS_USED) - 1));
}

// --- operations ----------------------------------------------------------------------

int16_t part_value(uint16_t part) {
    int16_t cat = rd(part, PART_CATALOGUE_NO);
    if (catalogue_category(cat) == 0 && catalogue_grade(cat) == 0) return 100;
    return rd(part, PART_VALUE);
}

uint16_t spare_add(int16_t catalogue, int16_t value) {
    uint16_t part = part_alloc();
    if (part == 0) return 0;
    wr(part, PART_VALUE, value);
    wr(part, PART_WEAR, new_wear(catalogue_category(catalogue)));
    wr(part, PART_CATALOGUE_NO, catalogue);
    spares_push(part);
    return part;
}

uint8_t car_random_colour() {
    int16_t c = rnd(6);
    // DIFFERS: the redraws stop after 64 rounds (keeping 5) so that no state
    // of the generator can hold the game here; a real sequence never needs
    // more than a few.
    for (int round = 0; c == 5 && round < 64; round++) {
        if (rnd(2) == 1) break;
        c = rnd(6);
    }
    return uint8_t(c);
}

uint16_t car_new(int16_t model, int16_t value, uint16_t car) {
    const bool fresh = car == 0;
    const stock_parts stock = stock_parts_of(model_config(model));
    const int n = carb_count(stock.intake_type);

    // The slots in the order they are filled, carburettors from the highest
    // used slot down.
    struct fill {
        uint16_t slot;
        int16_t catalogue;
        int category;
    } fills[4 + CAR_CARB_SLOTS] = {
        {CAR_TRANS, stock.transmission, CAT_TRANSMISSION},
        {CAR_ENGINE, stock.engine, CAT_ENGINE},
        {CAR_TYRES, stock.tyres, CAT_TYRES},
        {CAR_INTAKE, stock.intake, CAT_INTAKE},
    };
    int count = 4;
    for (int k = n; k >= 1; k--)
        fills[count++] = {uint16_t(CAR_CARB1 + 2 * (k - 1)), stock.carburettor, CAT_CARBURETTOR};

    // DIFFERS: every record is taken before anything is written, and a pool
    // that runs dry gives every record back and makes nothing (the DOS
    // program went on with record 0). A car re-made in place takes a new
    // part for a slot it needs that is empty, where the DOS program wrote
    // into record 0.
    if (fresh) {
        car = car_alloc();
        if (car == 0) return 0;
    }
    uint16_t parts[4 + CAR_CARB_SLOTS];
    bool taken[4 + CAR_CARB_SLOTS] = {};
    for (int f = 0; f < count; f++) {
        parts[f] = fresh ? 0 : rd_off(car, fills[f].slot);
        if (parts[f] == 0) {
            parts[f] = part_alloc();
            taken[f] = true;
            if (parts[f] == 0) {
                for (int g = f - 1; g >= 0; g--)
                    if (taken[g]) part_free(parts[g]);
                if (fresh) car_release(car);
                return 0;
            }
        }
    }

    wr(car, CAR_MODEL, model);
    wr(car, CAR_VALUE, value);
    wr(car, CAR_FUEL, NEW_CAR_FUEL);
    dg_wb(uint16_t(car + CAR_CLASS), model_class(model));
    dg_wb(uint16_t(car + CAR_COLOUR), car_random_colour());
    dg_wb(uint16_t(car + CAR_IGNITION), 1);
    dg_wb(uint16_t(car + CAR_TUNE), uint8_t(rnd(13) - 8));

    for (int k = 0; k < 2 * CAR_CARB_SLOTS; k++) dg_wb(uint16_t(car + CAR_FASTEN_CARB + k), 0);
    for (int k = CAR_CARB_SLOTS; k > n; k--) {
        uint16_t slot = uint16_t(CAR_CARB1 + 2 * (k - 1));
        // DIFFERS: a re-made car gives back the carburettors it no longer
        // uses; the DOS program lost those records for good.
        if (!fresh) part_free(rd_off(car, slot));
        wr_off(car, slot, 0);
    }
    for (int f = 0; f < count; f++) {
        part_make(parts[f], fills[f].catalogue, fills[f].category);
        wr_off(car, fills[f].slot, parts[f]);
        if (fills[f].category == CAT_CARBURETTOR) {
            uint16_t fasten = uint16_t(CAR_FASTEN_CARB + (fills[f].slot - CAR_CARB1));
            dg_wb(uint16_t(car + fasten), FASTENED);
            dg_wb(uint16_t(car + fasten + 1), FASTENED);
        }
    }
    for (int k = 0; k < 5; k++) dg_wb(uint16_t(car + CAR_FASTEN_DRIVE + k), FASTENED);
    wr_off(car, CAR_FLAGS, 0);

    if (fresh) {
        if (dg_rw(GARAGE_CAR) == 0) {
            dg_ww(GARAGE_CAR, car);
        } else {
            wr_off(car, CAR_LINK, dg_rw(STORED_CARS));
            dg_ww(STORED_CARS, car);
        }
    }
    return car;
}

int16_t part_release(uint16_t part, bool keep) {
    if (part == 0) return 0;
    int16_t value = rd(part, PART_VALUE);
    if (keep)
        spares_push(part);
    else
        part_free(part);
    return value;
}

int16_t car_free(uint16_t car, bool keep) {
    int16_t v = rd(car, CAR_VALUE);
    for (uint16_t slot = CAR_TRANS; slot <= CAR_CARB3; slot += 2) {
        uint16_t part = rd_off(car, slot);
        if (part == 0) continue;
        v = sub16(v, rd(part, PART_VALUE));
        wr(car, CAR_VALUE, v);
        if (keep)
            spares_push(part);
        else
            part_free(part);
    }
    // the tyres go with the body: freed, their value left in
    part_free(rd_off(car, CAR_TYRES));
    car_release(car);
    return v < 0 ? 0 : v;
}

uint8_t car_flags(uint16_t car) {
    uint16_t flags = rd_off(car, CAR_FLAGS);
    uint8_t out = 0;
    if (flags & CAR_FLAG_MOD3) out |= 0x01;
    if (flags & CAR_FLAG_MOD2) out |= 0x02;
    if (flags & CAR_FLAG_MOD1) out |= 0x04;
    uint16_t engine = rd_off(car, CAR_ENGINE);
    // DIFFERS: an empty engine slot has no grade; the DOS program read the
    // grade of record 0's catalogue number.
    if (engine != 0 && catalogue_grade(rd(engine, PART_CATALOGUE_NO)) == 2) out |= 0x08;
    return out;
}

int16_t spares_collect(int8_t category, uint16_t parts[], int8_t percents[], int16_t n) {
    if (n < 0) n = 0;
    uint16_t part = dg_rw(SPARE_PARTS);
    for (int steps = 0; part != 0 && steps < PART_RECORDS && n < SPARES_LIST_SIZE - 1; steps++) {
        int16_t cat = rd(part, PART_CATALOGUE_NO);
        if (catalogue_category(cat) == category) {
            n++;
            parts[n] = part;
            dg_ww(uint16_t(LIST_LINES + 2 * n), rd_off(catalogue_entry(cat), CAT_NAME));
            int16_t wear = rd(part, PART_WEAR);
            percents[n] = wear == -128 ? int8_t(-128) : int8_t(wear / 100);
        }
        part = rd_off(part, PART_LINK);
    }
    dg_ww(LIST_LINES, uint16_t(n));
    return n;
}

namespace {
// Entries a list of the given room can take: the count word of the list
// table, which a damaged image could set to anything.
int list_count(int room) {
    const int n = dg_rsw(LIST_LINES);
    return n < 0 ? 0 : n >= room ? room - 1 : n;
}
}  // namespace

uint16_t list_suffixes_put(const int8_t* percents) {
    if (!percents) return 0;
    const int n = list_count(SPARES_LIST_SIZE);
    for (int k = 0; k <= n; k++) dg_wb(uint16_t(LIST_SUFFIXES + k), uint8_t(k ? percents[k] : 0));
    return LIST_SUFFIXES;
}

uint16_t list_indents_put(const int16_t* indents) {
    if (!indents) return 0;
    const int n = list_count(LIST_INDENT_WORDS);
    for (int k = 0; k < LIST_INDENT_WORDS; k++)
        dg_ww(uint16_t(LIST_INDENTS + 2 * k), uint16_t(k && k <= n ? indents[k] : 0));
    return LIST_INDENTS;
}

void part_install(uint16_t part, uint16_t slot) {
    uint16_t old = dg_rw(slot);
    if (old != 0) {
        spares_push(old);
        garage_value_add(sub16(0, part_value(old)));
    }
    dg_ww(slot, part);
    wr_off(part, PART_LINK, 0);
    garage_value_add(part_value(part));
}

void part_uninstall(uint16_t slot) {
    uint16_t part = dg_rw(slot);
    // DIFFERS: an empty slot has nothing to take out; the DOS program pushed
    // record 0 on the spares.
    if (part == 0) return;
    spares_push(part);
    garage_value_add(sub16(0, part_value(part)));
    dg_ww(slot, 0);
}

uint16_t spare_unlink(uint16_t part) {
    uint16_t head = dg_rw(SPARE_PARTS);
    if (head == part) {
        dg_ww(SPARE_PARTS, rd_off(part, PART_LINK));
        return part;
    }
    // DIFFERS: on an empty list nothing moves; the DOS program made the
    // part's own link the head.
    uint16_t prev = head;
    for (int steps = 0; prev != 0 && steps < PART_RECORDS; steps++) {
        uint16_t next = rd_off(prev, PART_LINK);
        if (next == part) {
            wr_off(prev, PART_LINK, rd_off(part, PART_LINK));
            break;
        }
        prev = next;
    }
    return part;
}

bool car_runnable(uint16_t car, bool full) {
    uint16_t engine = rd_off(car, CAR_ENGINE), intake = rd_off(car, CAR_INTAKE);
    if (engine == 0 || int8_t(dg_rb(uint16_t(car + CAR_IGNITION))) <= 0 || intake == 0) return false;
    int n = carb_count(catalogue_grade(rd(intake, PART_CATALOGUE_NO)));
    for (int k = 0; k < n; k++)
        if (rd_off(car, uint16_t(CAR_CARB1 + 2 * k)) == 0) return false;
    for (int b = CAR_FASTEN_ENGINE; b <= CAR_FASTEN_ENGINE + 2 + 2 * n; b++)
        if (dg_rb(uint16_t(car + b)) != FASTENED) return false;
    if (full) {
        if (rd_off(car, CAR_TRANS) == 0 || rd_off(car, CAR_TYRES) == 0) return false;
        if (dg_rb(uint16_t(car + CAR_FASTEN_DRIVE)) != FASTENED ||
            dg_rb(uint16_t(car + CAR_FASTEN_DRIVE + 1)) != FASTENED)
            return false;
    }
    return true;
}

void player_name_terminate() {
    for (uint16_t i = 0; i < PLAYER_NAME_BYTES; i++)
        if (dg_rb(uint16_t(PLAYER_NAME + i)) == 0) return;
    dg_wb(uint16_t(PLAYER_NAME + PLAYER_NAME_BYTES - 1), 0);
}

int32_t money_get() { return int32_t(dg_rdw(MONEY)); }
void money_set(int32_t v) { dg_wdw(MONEY, uint32_t(v)); }

// DIFFERS: the DOS program added and subtracted in 32 bits and let the sum
// wrap, so a large win could leave the player deep in debt and a fine on a
// debt could make him rich. The sum stops at the 32-bit limits.
int32_t money_change(int64_t delta) {
    int64_t v = int64_t(money_get()) + delta;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    money_set(int32_t(v));
    return int32_t(v);
}
