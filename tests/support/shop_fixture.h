// A small workshop for the classifieds and engine-bay tests: a catalogue,
// three models, the carburettor counts, the new-part wear and the engine
// bay's tables, written into the demo image over fresh pools.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/mem.h"
#include "image_fixture.h"
#include "modules/garage_data.h"
#include "platform/memory.h"
#include "test_support.h"

namespace test {

constexpr uint16_t RND_SEEDS = 0x6C62;

inline void rnd_seed(int a, int b, int c) {
    dg_ww(RND_SEEDS, uint16_t(a));
    dg_ww(RND_SEEDS + 2, uint16_t(b));
    dg_ww(RND_SEEDS + 4, uint16_t(c));
}

// Catalogue entry k costs 100 + 10k dollars and is named by text 1000 + 40k (room for
// a short ad of its own).
// 0-8 engines (grade k / 3), 9-21 transmissions, 22-24 carburettors (grade
// k - 22), 25-33 intakes (grade (k - 25) / 3), 34-39 cheap odds and ends of
// 15 dollars (not advertised), 40-43 tyres. Every part fits every model
// with a series bit.
inline int shop_price(int k) { return k >= 34 && k <= 39 ? 15 : 100 + 10 * k; }
inline uint16_t shop_name(int k) { return uint16_t(1000 + 40 * k); }

inline void shop_catalogue() {
    auto entry = [](int k, int grade, int category) {
        uint16_t e = uint16_t(PART_CATALOGUE + CAT_BYTES * k);
        dg_ww(e, uint16_t(shop_price(k)));
        dg_wb(uint16_t(e + CAT_GRADE), uint8_t(grade));
        dg_wb(uint16_t(e + CAT_FIT), 0x0F);
        dg_wb(uint16_t(e + CAT_CATEGORY), uint8_t(category));
        dg_ww(uint16_t(e + CAT_NAME), shop_name(k));
    };
    for (int k = 0; k <= 8; k++) entry(k, k / 3, CAT_ENGINE);
    for (int k = 9; k <= 20; k++) entry(k, (k - 9) / 3, CAT_TRANSMISSION);
    entry(21, 3, CAT_TRANSMISSION);
    for (int k = 22; k <= 24; k++) entry(k, k - 22, CAT_CARBURETTOR);
    for (int k = 25; k <= 33; k++) entry(k, (k - 25) / 3, CAT_INTAKE);
    for (int k = 34; k <= 39; k++) entry(k, 0, 5);
    for (int k = 40; k <= 43; k++) entry(k, k - 40, CAT_TYRES);
}

inline void shop_model(int m, uint8_t cls, uint16_t cfg, uint16_t price, uint16_t name, int8_t next) {
    uint16_t r = uint16_t(MODEL_TABLE + MODEL_BYTES * m);
    dg_wb(r, cls);
    dg_wb(uint16_t(r + 1), uint8_t(next));
    dg_ww(uint16_t(r + 2), cfg);
    dg_ww(uint16_t(r + 4), name);
    dg_ww(uint16_t(0x7D86 + MODEL_BYTES * m), price);
}

// Pools, catalogue, models 0 (one carburettor), 1 (a pair) and 2 (three),
// chained for sale as 2, 0, 1.
inline void shop_tables() {
    shop_catalogue();
    dg_ww(CARB_COUNT_TABLE, 1);
    dg_ww(CARB_COUNT_TABLE + 2, 2);
    dg_ww(CARB_COUNT_TABLE + 4, 3);
    const int16_t wear[5] = {1000, 1200, 1400, 1600, 1800};
    for (int c = 0; c < 5; c++) dg_ww(uint16_t(NEW_PART_WEAR + 2 * c), uint16_t(wear[c]));
    // series 1 everywhere: every part fits
    shop_model(0, 2, config(1, 0, 0, 0, 0, 0), 900, 100, 1);
    shop_model(1, 4, config(1, 1, 1, 1, 1, 1), 2500, 140, -1);
    shop_model(2, 7, config(1, 2, 2, 2, 2, 2), 6000, 180, 0);
    dg_wb(0x7D16, 2);
    dg_wdw(MONEY, 0);
    dg_wdw(0x05FC, 0);
    rnd_seed(11, 22, 33);
}

inline void shop_world() {
    load_demo_image();
    mem_pools_init();
    shop_tables();
}

// An ad (or any text) at text number t: its line count and its lines,
// followed by an end mark.
inline void put_ad(uint16_t t, std::initializer_list<const char*> lines) {
    dg_wb(uint16_t(0x2C01 + t), uint8_t(lines.size()));
    uint16_t at = uint16_t(0x2C02 + t);
    for (const char* l : lines) {
        for (; *l; l++) dg_wb(at++, uint8_t(*l));
        dg_wb(at++, 0);
    }
    dg_wb(at, 0x01);
}

}  // namespace test
