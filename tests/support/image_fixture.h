// Small writers for test fixtures that put car data into the memory image.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/mem.h"

namespace test {

// A double at a DGROUP offset, little-endian IEEE as the image keeps them.
inline void put_double(uint16_t off, double d) {
    uint8_t b[8];
    memcpy(b, &d, 8);
    for (int i = 0; i < 8; i++) dg_wb(uint16_t(off + i), b[i]);
}

// A model's stock configuration word from its six fields.
inline uint16_t config(int s, int y, int x, int e, int i, int c) {
    return uint16_t(s << 1 | y << 4 | x << 6 | e << 8 | i << 11 | c << 14);
}

}  // namespace test
