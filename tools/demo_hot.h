// The demo game's town: its 25 car models (the model table with prices,
// classes, stock parts, names and pictures), which body modifications each
// model takes, and its 21 racers and their king, as HOT_DATA carries them;
// and the names, which live in the image's message pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "load_image.h"

namespace demo {

struct demo_model {
    uint8_t cls;
    int16_t price;
    int s, y, x, e, i, c;  // series, tyres, transmission, engine, intake, carburettor types
    bool mod1, mod2, mod3;
    const char* name;
};
struct demo_racer {
    int8_t character;
    uint8_t skill, aggression;
    const char* name;
};

extern const demo_model DEMO_MODELS[25];
extern const demo_racer DEMO_RACERS[22];  // 21 is the king
constexpr int16_t DEMO_KING_MODEL = 24;
constexpr int16_t DEMO_MODEL_PICTURES = 1040;  // model m is drawn from picture 1040 + m
// the racers' faces are demo_portrait(n) (demo_opponents.h)

// Message-pool offsets of the racers' names (the pool's text area starts at
// DGROUP:0x2C02), packed from here; the models' names head their ads
// (demo_model_ad of demo_shop.h).
constexpr uint16_t DEMO_NAMES_AT = 1600, DEMO_NAMES_END = 2400;
// the demonstration's racer's name, at the pool offset the game gives it
constexpr uint16_t DEMO_RACER_NAME_AT = 1577;
extern const char* const DEMO_RACER_NAME;

// The stock configuration word of a model.
uint16_t demo_model_config(const demo_model& m);
// The three HOT_DATA blocks: the models (from DGROUP:0x7D86, the price
// word of model 0), the racers (0x7FF8) and the modifications (0x8DF0).
std::vector<uint8_t> demo_model_block();
std::vector<uint8_t> demo_racer_block();
std::vector<uint8_t> demo_mod_block();
// The names in the image's message pool.
void put_hot_names(load_image& img);

}  // namespace demo
