// The picture decoder alone, on any stream: 16 code bytes, a capacity,
// whether the destination is video memory, then the packed bytes. It must
// write no more than the capacity and stay inside the destination.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "host/mem.h"
#include "platform/lib.h"

namespace {
constexpr uint16_t SRC_SEG = 0x9000, DST_SEG = 0x8000;
constexpr size_t HEAD = 16 + 2 + 1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD) return 0;
    fuzz::machine_start();
    uint16_t capacity = uint16_t(data[16] | data[17] << 8);
    bool to_video = data[18] & 1;
    uint16_t dst_off = uint16_t((data[18] >> 1) * 0x0101);  // destinations near a segment's end too
    size_t len = size - HEAD;
    if (len > 0xFFFF) len = 0xFFFF;
    mem_write(SRC_SEG, 0, data + HEAD, len);
    mem_write(SRC_SEG, 0xFFE0, data, 16);
    uint32_t dst = far_ptr(to_video ? 0xA000 : DST_SEG, dst_off);
    uint16_t n = pic_unpack(far_ptr(SRC_SEG, 0), dst, uint16_t(len), far_ptr(SRC_SEG, 0xFFE0), PIC_CODES, capacity);
    if (n > capacity) __builtin_trap();
    return 0;
}
