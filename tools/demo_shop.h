// The classifieds' and the engine bay's data in the demo image: the ads
// of every model and advertised part (the name heads each ad), the shop's
// and the bay's messages, the formats money and prices are printed with,
// and the engine bay's tables (bolts per part, part kinds per stage,
// carburettor layouts of the intakes, which parts take which).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_canvas.h"
#include "load_image.h"

namespace demo {

// The text number (message-pool offset) of a model's and of a catalogue
// part's name. The name is the first line of the item's ad: the byte
// before it is the ad's line count and the ad's other lines follow it.
uint16_t demo_model_ad(int model);
uint16_t demo_part_ad(int k);
// The lines of an item's ad, its name first (a part below the advertised
// price has its name only).
std::vector<std::string> demo_model_ad_lines(int model);
std::vector<std::string> demo_part_ad_lines(int k);
// The widest line an ad may have: the page's column is 184 pixels of
// 6-pixel characters.
constexpr size_t DEMO_AD_LINE_CHARS = 30;

// Every ad fits its room of the message pool and its column: "" when so.
std::string check_shop_data();

void put_shop_tables(load_image& img);

// The pictures of the classifieds and the engine bay: the newspaper's
// margins, the bay's backdrop, its parts by grade, bolts, wire and the
// timing light's scale. false for a number not of these screens.
bool shop_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode);
bool draw_shop_picture(int16_t n, canvas& c);

}  // namespace demo
