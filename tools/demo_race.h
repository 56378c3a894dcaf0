// The demo folder's racing data: the part catalogue with names and prices
// of our own, the performance and wear tables, the coefficients of the
// performance model, the opponent's pace and the finish statistics, and
// the ten course scripts with their hill profiles.
#pragma once

#include <cstdint>
#include <string>

#include "load_image.h"

namespace demo {

// Where the part names lie in the message pool (offsets from its text
// area): one block, the names one after another.
constexpr uint16_t PART_NAMES_POOL_FIRST = 2700, PART_NAMES_POOL_END = 3300;
constexpr int CATALOGUE_ENTRIES = 44;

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
