// The demo folder's racing data: the part catalogue with names and prices
// of our own, the performance and wear tables, the coefficients of the
// performance model, the opponent's pace and the finish statistics, and
// the ten course scripts with their hill profiles.
#pragma once

#include <cstdint>
#include <string>

#include "load_image.h"

namespace demo {

constexpr int CATALOGUE_ENTRIES = 44;
// Catalogue entry k's name, price and fit byte (the classifieds' ads are
// built around them; the name's place in the message pool is the ad's,
// demo_part_ad of demo_shop.h).
const char* demo_part_name(int k);
int16_t demo_part_price(int k);
uint8_t demo_part_fit(int k);

// The length in segments of each course operation code (0 and codes above
// 11 lay nothing).
int course_op_length(int code);
// The segments the script of a variant lays from the course's first
// builder segment.
int course_script_length(int variant);

// Every table fits its area, every script fits the course, and every
// divisor the race reads is non-zero: "" when so.
std::string check_race_tables();

void put_race_tables(load_image& img);

}  // namespace demo
