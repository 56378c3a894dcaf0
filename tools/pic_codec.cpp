// Picture coding; see pic_codec.h.
#include "pic_codec.h"

using std::size_t;

namespace demo {

// Turns colour pixels into bit planes or a mask, then shortens such data with runs. The run table
// given here is passed to the encoder, which assigns a code byte to each usable entry, and a
// decoder needs the same table to expand them. The table is static, so the returned reference
// stays valid.
const unpack_runs& demo_unpack_runs() {
    // Dither and thin-stripe bytes in short and long runs: flat colours are
    // all 00 and FF in every plane and have runs of their own.
    static const unpack_runs runs = {
        {2, 4, 8, 16, 2, 4, 8, 16, 2, 4, 2, 4, 2, 4, 2, 4},
        {0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x11, 0x11, 0x44, 0x44, 0x88, 0x88, 0x22, 0x22},
    };
    return runs;
}

int pic_row_bytes(int w) { return ((w - 1) >> 3) + 1; }

std::vector<uint8_t> pic_planar(const std::vector<uint8_t>& pixels, int w, int h, int mask_mode) {
    const int bpr = pic_row_bytes(w), plane = bpr * h;
    const bool mask_only = (mask_mode & 2) != 0;
    std::vector<uint8_t> out(size_t(mask_only ? plane : 4 * plane), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t c = pixels[size_t(y * w + x)] & 15;
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            // The leftmost pixel is the top bit: x = 10 sets 0x20 in the row's second byte.
            size_t at = size_t(y * bpr + (x >> 3));
            if (mask_only) {
                if (c == 0) out[at] |= bit;
                continue;
            }
            for (int p = 0; p < 4; p++)
                if (c >> p & 1) out[size_t(p * plane) + at] |= bit;
        }
    // the padding bits of a mask's last byte are transparent
    if (mask_only && (w & 7))
        for (int y = 0; y < h; y++) out[size_t(y * bpr + bpr - 1)] |= uint8_t(0xFF >> (w & 7));
    return out;
}

packed_picture pic_encode(const std::vector<uint8_t>& data, const unpack_runs& runs) {
    packed_picture p;
    p.codes.fill(0x00);
    bool present[256] = {};
    for (uint8_t b : data) present[b] = true;
    // Codes start at 1 because 0 marks an unused position.
    int next_free = 1;
    for (int k = 0; k < PIC_CODE_COUNT; k++) {
        // Zero-length entries would never advance the input, and 00 and FF have their own coding
        // below.
        if (runs.len[k] == 0 || runs.val[k] == 0x00 || runs.val[k] == 0xFF) continue;
        while (next_free < 0xFF && present[next_free]) next_free++;
        if (next_free >= 0xFF) break;
        p.codes[k] = uint8_t(next_free++);
    }
    for (size_t i = 0; i < data.size();) {
        uint8_t v = data[i];
        size_t run = 1;
        while (i + run < data.size() && data[i + run] == v) run++;
        if (v == 0x00 || v == 0xFF) {
            // The count byte holds at most 255, so a run of 300 becomes 256 and then 44.
            size_t n = run < 256 ? run : 256;
            p.stream.push_back(v);
            p.stream.push_back(uint8_t(n - 1));
            i += n;
            continue;
        }
        // Takes the longest table run that fits: with the demo table, seven 0x55 bytes become the
        // codes for 4 and 2, then one plain byte.
        int best = -1;
        for (int k = 0; k < PIC_CODE_COUNT; k++)
            if (p.codes[k] != 0x00 && runs.val[k] == v && runs.len[k] <= run &&
                (best < 0 || runs.len[k] > runs.len[best]))
                best = k;
        if (best >= 0) {
            p.stream.push_back(p.codes[best]);
            i += runs.len[best];
        } else {
            // A plain byte cannot be mistaken for a code, since codes were picked from values
            // absent from the data.
            p.stream.push_back(v);
            i++;
        }
    }
    return p;
}

}  // namespace demo
