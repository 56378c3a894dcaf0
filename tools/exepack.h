// Our own EXEPACK packer and plain MZ writer for load images.
//
// The packed file is laid out as the DOS loader and the unpacking stub
// expect: MZ header, packed data (unpacked backwards in place, so every
// command is placed where the destination never overtakes unread source),
// then the stub at CS:0000 with its header, a few bytes of our own in place
// of the unpacking code, the "Packed file is corrupt" text and the
// relocation table of 16 blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "load_image.h"

namespace demo {

struct exepack_options {
    bool long_header = false;  // the 18-byte stub header with its own skip length
    uint16_t skip_len = 1;     // paragraphs between packed data and the stub, plus one
    int min_fill = 8;          // shortest run written as a fill command
};

std::vector<uint8_t> exepack_file(const load_image& img, const exepack_options& opt = {});
// An unpacked MZ file with its relocation table in the header.
std::vector<uint8_t> mz_plain_file(const load_image& img);

// Offsets into an exepack_file() result, for tests that corrupt it.
struct exepack_layout {
    uint32_t header_bytes;  // MZ header size
    uint32_t packed_len;    // packed data, padding included
    uint32_t stub;          // file offset of the stub header (CS:0000)
    uint32_t reloc_table;   // file offset of the 16 blocks
    uint32_t stub_len;      // EXEPACK size field
};
exepack_layout exepack_layout_of(const std::vector<uint8_t>& file);

}  // namespace demo
