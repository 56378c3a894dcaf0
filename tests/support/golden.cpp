// Golden frames as PNG; see golden.h.
#include "golden.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {

namespace {

const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG integers go high byte first: 320 becomes 00 00 01 40.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c. With 10, 20, 12 the
// estimate is 18, so b wins. Ties go to a, then b; another order would decode differently from
// what the encoder assumed.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

const char* golden_dir() { return TQ_GOLDEN_DIR; }

}  // namespace

// Takes pixels as 0xRRGGBB and drops the top byte. Each row gets a leading filter byte, so a 320
// by 200 frame packs 200 * 961 = 192200 bytes.
bool write_png(const std::string& path, const uint32_t* px, int w, int h) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (1 + 3 * size_t(w)));
    for (int y = 0; y < h; y++) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; x++) {
            uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    // Holds the buffer's capacity going in and the compressed length coming out; the resize then
    // cuts the unused tail, which would otherwise end up in IDAT.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
    packed.resize(packed_size);

    std::vector<uint8_t> out(PNG_SIGNATURE, PNG_SIGNATURE + 8), ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // A file that could not be opened also ends here as false, since writing to it leaves the
    // stream failed.
    return bool(f);
}

// On failure only *err is meaningful: *w, *h and even *pixels may already have been changed.
bool read_png(const std::string& path, std::vector<uint32_t>* pixels, int* w, int* h, std::string* err) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return *err = "cannot open " + path, false;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The signature plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes make 25.
    if (b.size() < 8 + 25 || memcmp(b.data(), PNG_SIGNATURE, 8) != 0) return *err = "not a PNG", false;
    std::vector<uint8_t> idat;
    int bpp = 0;
    *w = *h = 0;
    for (size_t at = 8; at + 12 <= b.size();) {
        uint32_t len = get32(&b[at]);
        // The loop condition guarantees at least 12 bytes from at, so this subtraction cannot
        // wrap, whereas adding len to at first might on a 32-bit size_t.
        if (len > b.size() - at - 12) return *err = "truncated chunk", false;
        const uint8_t* type = &b[at + 4];
        const uint8_t* data = &b[at + 8];
        if (!memcmp(type, "IHDR", 4) && len >= 13) {
            *w = int(get32(data));
            *h = int(get32(data + 4));
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
                return *err = "only 8-bit RGB/RGBA PNGs without interlace", false;
            // Also serves as the sign that an IHDR was seen, as it stays 0 without one.
            bpp = data[9] == 2 ? 3 : 4;
        } else if (!memcmp(type, "IDAT", 4)) {
            // One zlib stream may be split over several IDAT chunks, so they are joined before
            // unpacking.
            idat.insert(idat.end(), data, data + len);
        }
        at += 12 + len;
    }
    // Sizes of 2^31 and up turn negative in the cast and fail here too. The 4096 limit keeps the
    // raw buffer below about 68 MB.
    if (!bpp || *w <= 0 || *h <= 0 || *w > 4096 || *h > 4096) return *err = "bad header", false;
    const size_t stride = size_t(*w) * size_t(bpp);
    std::vector<uint8_t> raw(size_t(*h) * (stride + 1));
    uLongf raw_size = uLongf(raw.size());
    // The size must match exactly: a shorter stream would leave the last rows unfilled.
    if (uncompress(raw.data(), &raw_size, idat.data(), uLong(idat.size())) != Z_OK || raw_size != raw.size())
        return *err = "bad image data", false;
    pixels->assign(size_t(*w) * size_t(*h), 0);
    // The filters treat the row above the first as zeros.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    for (int y = 0; y < *h; y++) {
        const uint8_t* line = &raw[size_t(y) * (stride + 1)];
        for (size_t i = 0; i < stride; i++) {
            // Neighbours are bpp bytes back so that each channel is predicted from itself; left of
            // the first pixel they count as 0.
            int a = i >= size_t(bpp) ? cur[i - size_t(bpp)] : 0, up = prev[i];
            int c = i >= size_t(bpp) ? prev[i - size_t(bpp)] : 0, v = line[1 + i];
            switch (line[0]) {
            case 0: cur[i] = uint8_t(v); break;
            case 1: cur[i] = uint8_t(v + a); break;
            case 2: cur[i] = uint8_t(v + up); break;
            // The average is taken in int so the sum keeps its ninth bit; only the result wraps to
            // a byte. For a = 200, up = 100, v = 200 that is 350, stored as 94.
            case 3: cur[i] = uint8_t(v + (a + up) / 2); break;
            case 4: cur[i] = uint8_t(v + paeth(a, up, c)); break;
            default: return *err = "bad filter", false;
            }
        }
        for (int x = 0; x < *w; x++) {
            const uint8_t* p = &cur[size_t(x) * size_t(bpp)];
            (*pixels)[size_t(y) * size_t(*w) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        prev = cur;
    }
    return true;
}

// An empty string means success, which is what EXPECT_GOLDEN tests for. A missing or unreadable
// golden counts as a failure, so a new test cannot pass before its frame is recorded.
std::string golden_compare(const std::string& name, const uint32_t* frame, int w, int h) {
    const std::string golden = std::string(golden_dir()) + "/" + name + ".png";
    const char* update = getenv("TQ_UPDATE_GOLDEN");
    if (update && strcmp(update, "1") == 0) {
        std::error_code ec;
        // The error code is not looked at: if the folder is not there, write_png fails and that is
        // reported.
        std::filesystem::create_directories(golden_dir(), ec);
        return write_png(golden, frame, w, h) ? "" : "cannot write " + golden;
    }
    std::vector<uint32_t> want;
    int gw = 0, gh = 0;
    std::string err;
    const std::string actual = name + ".actual.png";
    if (!read_png(golden, &want, &gw, &gh, &err)) {
        write_png(actual, frame, w, h);
        return name + ": no golden frame (" + err + "); actual frame written to " + actual +
               " (TQ_UPDATE_GOLDEN=1 records it)";
    }
    // Must come before the pixel loop, which indexes frame by the golden's pixel count.
    if (gw != w || gh != h) {
        write_png(actual, frame, w, h);
        return name + ": golden frame is " + std::to_string(gw) + "x" + std::to_string(gh) + "; actual written to " + actual;
    }
    size_t bad = 0, first = 0;
    // The mask drops the unused top byte, which read_png leaves 0. bad++ runs only on a mismatch,
    // so first keeps the earliest one; index 645 at width 320 is reported as (5, 2).
    for (size_t i = 0; i < want.size(); i++)
        if ((frame[i] & 0xFFFFFF) != want[i] && bad++ == 0) first = i;
    if (!bad) return "";
    write_png(actual, frame, w, h);
    return name + ": " + std::to_string(bad) + " pixels differ, first at (" + std::to_string(first % size_t(w)) + ", " +
           std::to_string(first / size_t(w)) + "); actual frame written to " + actual;
}

}  // namespace test
