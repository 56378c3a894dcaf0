// The demo game's town; see demo_hot.h.
#include "demo_hot.h"
#include "demo_opponents.h"

#include "demo_shop.h"

#include "modules/garage_data.h"
#include "modules/race_bob.h"

namespace demo {

// Eight cheap cars (classes 0-2), eight middling ones (3-5) and nine fast
// ones (6-8): a new game gives every racer a car of his third of the town
// without repeating a model, and the demonstration's pool of cheap cars
// still has seven after it gives one up. Makes and models are invented.
// No car comes with a big-block (engine type 2): the Thunders are sold only
// as parts, and a Thunder with a four-speed in the cheapest car outruns the
// king's Ridgeback, the fastest car as it leaves the showroom.
const demo_model DEMO_MODELS[25] = {
    // cls price  s  y  x  e  i  c  mod1   mod2   mod3   name
    {0, 350, 0, 0, 0, 0, 0, 0, false, false, false, "Dalby Tumbleweed"},
    {0, 420, 1, 0, 0, 0, 0, 0, true, false, false, "Pell Prairie"},
    {1, 500, 0, 0, 1, 0, 1, 0, true, false, false, "Comet Sedan"},
    {1, 560, 1, 1, 0, 0, 1, 0, true, true, false, "Varga Six"},
    {1, 640, 2, 0, 1, 0, 1, 0, false, true, true, "Dalby Wagon"},
    {2, 720, 0, 1, 1, 1, 1, 0, true, true, true, "Comet Deluxe"},
    {2, 800, 1, 1, 1, 1, 2, 0, true, false, false, "Pell Sparrow"},
    {2, 900, 2, 1, 1, 1, 2, 1, true, true, true, "Harrow Roadster"},
    {3, 1100, 0, 1, 2, 1, 2, 1, true, true, true, "Varga Eight"},
    {3, 1250, 1, 1, 2, 1, 2, 1, false, true, true, "Dalby Hardtop"},
    {4, 1400, 2, 2, 1, 1, 3, 1, true, true, true, "Comet Sundowner"},
    {4, 1550, 0, 2, 2, 1, 3, 1, true, true, false, "Ostrand Sport"},
    {4, 1700, 1, 2, 2, 1, 3, 1, true, true, true, "Quill Coupe"},
    {5, 1900, 2, 2, 2, 1, 3, 2, true, true, true, "Harrow Flyer"},
    {5, 2100, 0, 2, 3, 1, 3, 1, true, true, true, "Varga Custom"},
    {5, 2300, 1, 2, 3, 1, 4, 2, false, true, true, "Dalby Thunderhead"},
    {6, 2600, 2, 2, 3, 1, 3, 2, true, true, true, "Comet Wildfire"},
    {6, 2900, 0, 3, 3, 1, 4, 1, true, true, true, "Ostrand Arrowhead"},
    {6, 3200, 1, 3, 2, 1, 4, 2, true, false, false, "Quill Gran Tour"},
    {7, 3600, 2, 3, 3, 1, 4, 1, true, true, true, "Harrow Dustdevil"},
    {7, 4000, 0, 3, 3, 1, 4, 2, true, true, true, "Varga Squall"},
    {7, 4500, 1, 3, 3, 1, 4, 2, true, true, false, "Dalby Brushfire"},
    {8, 5200, 2, 3, 3, 1, 4, 2, true, true, true, "Quill Streak"},
    {8, 6000, 2, 3, 2, 1, 4, 2, false, true, true, "Comet Nightjar"},
    {8, 7500, 2, 3, 3, 1, 4, 2, true, true, true, "Ostrand Ridgeback"},
};

const demo_racer DEMO_RACERS[22] = {
    {0, 0, 5, "Dusty Malone"},     {1, 1, 10, "Lou Barnaby"},     {2, 0, 8, "Jolene Trask"},
    {0, 2, 15, "Skeeter Voss"},    {1, 1, 6, "Hank Oberlin"},     {2, 2, 12, "Rosie Delgado"},
    {0, 1, 20, "Buck Farrow"},     {1, 2, 9, "Tommy Two-Tone"},   {2, 3, 14, "Vern Haskell"},
    {0, 2, 18, "Dee Dee Larkin"},  {1, 3, 11, "Ace Monahan"},     {2, 2, 22, "Shorty Briggs"},
    {0, 3, 7, "Nell Carraway"},    {1, 4, 16, "Red Tolliver"},    {2, 3, 25, "Gus Pennock"},
    {0, 4, 13, "Flash Ferreira"},  {1, 5, 19, "Lyle Stamper"},    {2, 4, 10, "Mae Holloway"},
    {0, 5, 28, "Johnny Cinders"},  {1, 4, 21, "Wes Calloway"},    {2, 5, 30, "Birdie Sloane"},
    {1, 6, 24, "Royce, the King"},
};

const char* const DEMO_RACER_NAME = "Showtime Sam";

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The pool offsets of the names, in order: the models' (each heads the
// model's ad in the classifieds), then the racers'.
std::vector<uint16_t> name_offsets() {
    std::vector<uint16_t> at;
    for (int m = 0; m < MODEL_COUNT; m++) at.push_back(demo_model_ad(m));
    uint16_t next = DEMO_NAMES_AT;
    for (const demo_racer& r : DEMO_RACERS) {
        at.push_back(next);
        next = uint16_t(next + std::string(r.name).size() + 1);
    }
    return at;
}

}  // namespace

uint16_t demo_model_config(const demo_model& m) {
    // bit 0 set on every model: the part fit bit that every model shares
    return uint16_t(1 | m.s << 1 | m.y << 4 | m.x << 6 | m.e << 8 | m.i << 11 | m.c << 14);
}

std::vector<uint8_t> demo_model_block() {
    // 26 records of 10 bytes from the price word of model 0: price (-2),
    // class (+0), next model for sale (+1), configuration (+2), name (+4),
    // picture (+6); the 26th is the "no model" the drive-in shows no car for.
    std::vector<uint8_t> b(26 * MODEL_BYTES, 0);
    const std::vector<uint16_t> names = name_offsets();
    for (int m = 0; m < MODEL_COUNT; m++) {
        const demo_model& d = DEMO_MODELS[m];
        const size_t at = size_t(MODEL_BYTES * m);
        put16(b, at, uint16_t(d.price));
        b[at + 2 + MODEL_CLASS] = d.cls;
        b[at + 2 + 1] = uint8_t(m + 1 < MODEL_COUNT ? m + 1 : 0xFF);
        put16(b, at + 2 + MODEL_CONFIG, demo_model_config(d));
        put16(b, at + 2 + MODEL_NAME, names[size_t(m)]);
        put16(b, at + 2 + MODEL_PICTURE, uint16_t(DEMO_MODEL_PICTURES + m));
    }
    return b;
}

std::vector<uint8_t> demo_mod_block() {
    std::vector<uint8_t> b(26 * MODEL_BYTES, 0);
    for (int m = 0; m < MODEL_COUNT; m++) {
        const size_t at = size_t(MODEL_BYTES * m);
        put16(b, at + MOD_1, DEMO_MODELS[m].mod1 ? 1 : 0);
        put16(b, at + MOD_2, DEMO_MODELS[m].mod2 ? 1 : 0);
        put16(b, at + MOD_3, DEMO_MODELS[m].mod3 ? 1 : 0);
    }
    return b;
}

std::vector<uint8_t> demo_racer_block() {
    std::vector<uint8_t> b(OPP_COUNT * OPP_BYTES, 0);
    const std::vector<uint16_t> names = name_offsets();
    for (int n = 0; n < OPP_COUNT; n++) {
        const demo_racer& r = DEMO_RACERS[n];
        const size_t at = size_t(OPP_BYTES * n);
        b[at + OPP_CHARACTER] = uint8_t(r.character);
        b[at + OPP_SKILL] = r.skill;
        b[at + OPP_AGGRESSION] = r.aggression;
        put16(b, at + OPP_PORTRAIT, uint16_t(demo_portrait(n)));
        put16(b, at + OPP_NAME, names[size_t(MODEL_COUNT + n)]);
        // the racers' cars are drawn at each new game; the king keeps his
        put16(b, at + OPP_MODEL, uint16_t(n == OPP_KING ? DEMO_KING_MODEL : 0));
        b[at + OPP_PAINT] = uint8_t(n % 6);
    }
    return b;
}

void put_hot_names(load_image& img) {
    const std::vector<uint16_t> names = name_offsets();
    for (int m = 0; m < MODEL_COUNT; m++)
        put_text(img, uint16_t(MSG_TEXTS + names[size_t(m)]), DEMO_MODELS[m].name);
    for (int n = 0; n < OPP_COUNT; n++)
        put_text(img, uint16_t(MSG_TEXTS + names[size_t(MODEL_COUNT + n)]), DEMO_RACERS[n].name);
    put_text(img, uint16_t(MSG_TEXTS + DEMO_RACER_NAME_AT), DEMO_RACER_NAME);
}

}  // namespace demo
