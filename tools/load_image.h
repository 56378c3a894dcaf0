// Building load images of our own: a 284048-byte image laid out the way the
// game's code expects its data segment, with the identity marks, the DOS
// switch texts and the tables that the game reads at fixed offsets.
//
// Far pointers are written image-relative (the form the DOS linker left
// in the file) and their segment words recorded as fix-ups, so that the
// loader's relocation is exercised by every image we make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

constexpr uint32_t IMAGE_BYTES = 284048;
constexpr uint16_t DGROUP_REL_SEG = 0x3E96;  // DGROUP before relocation
constexpr uint32_t DGROUP_IMAGE_OFFSET = uint32_t(DGROUP_REL_SEG) << 4;

struct load_image {
    std::vector<uint8_t> bytes;     // IMAGE_BYTES
    std::vector<uint32_t> fixups;   // image offsets of segment words to relocate
    // Which area wrote each byte through the writers below (0: none yet), so
    // that two areas of the demo builder never overwrite each other's tables
    // unnoticed: a different value written over another area's byte is
    // recorded in clashes.
    std::vector<uint8_t> owner;
    uint8_t area = 0;
    std::vector<std::string> area_names{""};
    std::vector<std::string> clashes;
};

// Names the area whose tables the writers put from now on.
void begin_area(load_image& img, const std::string& name);

// An all-zero image of the right size, with nothing in it.
load_image blank_image();
// The image that the demo game folder's TQ.EXE unpacks to.
load_image demo_image();

// Writers at DGROUP offsets (16-bit, wrapping like the game's own).
void put_byte(load_image& img, uint16_t dg_off, uint8_t v);
void put_word(load_image& img, uint16_t dg_off, uint16_t v);
void put_bytes(load_image& img, uint16_t dg_off, const void* p, size_t n);
void put_text(load_image& img, uint16_t dg_off, const std::string& s);  // with terminator
// A far pointer to image-relative seg:off, recorded for relocation.
void put_far(load_image& img, uint16_t dg_off, uint16_t rel_seg, uint16_t off);
// A far pointer that is not relocated (video memory, null).
void put_far_absolute(load_image& img, uint16_t dg_off, uint16_t seg, uint16_t off);
uint32_t dgroup_offset(uint16_t dg_off);

// The marks the loader checks and the switch texts the start-up compares.
void put_identity(load_image& img);
void put_switch_texts(load_image& img);

}  // namespace demo
