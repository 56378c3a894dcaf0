// Writing picture archives in the game's format: a count, one 30-byte
// directory entry per picture, then the records, each a marker byte and
// the coded data, with one more marker after the last.
#pragma once

#include <cstdint>
#include <vector>

#include "pic_codec.h"

namespace demo {

constexpr uint8_t ARCHIVE_MARKER = 0xBC;
constexpr int ARCHIVE_DIR_ENTRY = 30;

struct archive_picture {
    uint16_t width, height;
    uint8_t mask_mode;
    packed_picture packed;
};

std::vector<uint8_t> lib_archive(const std::vector<archive_picture>& pictures);

}  // namespace demo
