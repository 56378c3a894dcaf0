// Classifieds and engine-bay data of the demo image; see demo_shop.h.
#include "demo_shop.h"

#include <cstdint>

#include "modules/garage_bay.h"
#include "modules/garage_shop.h"

namespace demo {

namespace {

void put_words(load_image& img, uint16_t at, std::initializer_list<int16_t> words) {
    for (int16_t w : words) {
        put_word(img, at, uint16_t(w));
        at = uint16_t(at + 2);
    }
}

void put_bay_tables(load_image& img) {
    // one bolt holds the block, two each the intake and every carburettor
    put_words(img, STAGE_BOLTS, {1, 2, 2, 2, 2});
    put_words(img, STAGE_CATEGORY, {0, 3, 2, 2, 2});  // engine, intake, carburettors
    put_words(img, uint16_t(BOLT_PART + 2), {0, 1, 1, 7, 7, 8, 8, 9, 9});
    put_words(img, uint16_t(BOLT_IN_PART + 2), {0, 0, 1, 0, 1, 0, 1, 0, 1});
    // carburettor places per intake grade: the plain intake one (its place
    // set by the engine block), then a pair, a row of three, a pair set
    // wide and a row of three again
    put_words(img, INTAKE_LAYOUTS, {4, 4, 0, 0, 0, 0, 10, 10, 11, 11, 0, 0, 7, 7, 8, 8, 9, 9,
                                    12, 12, 13, 13, 0, 0, 7, 7, 8, 8, 9, 9});
    // the small block takes only the two plainest intakes; the plain
    // intake takes no racing carburettor
    const uint8_t engine_intake[15] = {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
    const uint8_t intake_carb[15] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    put_bytes(img, ENGINE_INTAKE_FIT, engine_intake, sizeof engine_intake);
    put_bytes(img, INTAKE_CARB_FIT, intake_carb, sizeof intake_carb);
    // the transmission's two bolts, rows on the transmission screen
    put_words(img, TRANS_BOLT_ROWS, {60, 120});
}

void put_shop_formats(load_image& img) {
    put_text(img, FMT_OFFER_PRICE, "$%u");
    put_text(img, FMT_SHORTFALL, "%ld");
    put_text(img, FMT_HOW_ABOUT, "$%u?");
    put_text(img, FMT_DEALER, "$%ld");
    put_text(img, INFO_SPEED_FMT, "%d");
    put_text(img, INFO_FUEL_FMT, "%d");
}

}  // namespace

void put_shop_tables(load_image& img) {
    put_bay_tables(img);
    put_shop_formats(img);
}

}  // namespace demo
