// Archive writing; see lib_archive.h.
#include "lib_archive.h"

namespace demo {

namespace {
// Builds the archive in one pass: the directory is reserved as zeros first, then each picture
// fills its entry in place while its record is appended behind. Offsets count from the first
// record, so streams of 10 and 20 bytes get offsets 0 and 11 and sizes 11 and 21. An empty list
// gives a zero count and the closing marker.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
}  // namespace

std::vector<uint8_t> lib_archive(const std::vector<archive_picture>& pics) {
    const size_t n = pics.size(), records = 2 + ARCHIVE_DIR_ENTRY * n;
    std::vector<uint8_t> out(records, 0);
    put16(out, 0, uint32_t(n));
    uint32_t offset = 0;  // from the end of the directory
    for (size_t i = 0; i < n; i++) {
        const archive_picture& p = pics[i];
        size_t e = 2 + ARCHIVE_DIR_ENTRY * i;
        uint32_t size = uint32_t(p.packed.stream.size() + 1);  // with the marker
        put16(out, e + 0, p.width);
        put16(out, e + 2, p.height);
        out[e + 6] = p.mask_mode;
        for (int k = 0; k < PIC_CODE_COUNT; k++) out[e + 7 + size_t(k)] = p.packed.codes[size_t(k)];
        put16(out, e + 24, offset);
        put16(out, e + 26, offset >> 16);
        put16(out, e + 28, size);
        out.push_back(ARCHIVE_MARKER);
        out.insert(out.end(), p.packed.stream.begin(), p.packed.stream.end());
        offset += size;
    }
    out.push_back(ARCHIVE_MARKER);
    return out;
}

}  // namespace demo
