// EXEPACK packer; see exepack.h.
#include "exepack.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace demo {

namespace {

// Turns a load image into a DOS executable, packed or plain, and finds the parts of a packed one
// again. Packing splits the image into fill and literal commands, keeps a leading stretch raw
// where encoding would let backward unpacking overrun its own source, and writes the rest with
// each opcode after its data. The stub comes next and the MZ header is filled in last, because
// both hold sizes known only once the parts before them exist.
constexpr char MARKER[] = "Packed file is corrupt";
constexpr uint16_t SIGNATURE = 0x4252;  // "RB"
constexpr uint32_t MZ_HEADER_BYTES = 0x20;

void put16(std::vector<uint8_t>& v, size_t at, uint16_t w) {
    v[at] = uint8_t(w);
    v[at + 1] = uint8_t(w >> 8);
}
void push16(std::vector<uint8_t>& v, uint16_t w) {
    v.push_back(uint8_t(w));
    v.push_back(uint8_t(w >> 8));
}
uint16_t get16(const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | (v[at + 1] << 8)); }

// One unpack command, covering image bytes [start, start + len).
struct command {
    uint32_t start, len;
    bool fill;
};

// The commands cover the bytes in order without gaps, and their lengths stop at 0xFFFF because
// each is stored as a 16-bit word. An empty image gives no commands.
std::vector<command> split_into_commands(const std::vector<uint8_t>& b, int min_fill) {
    std::vector<command> out;
    uint32_t n = uint32_t(b.size()), i = 0;
    while (i < n) {
        uint32_t run = 1;
        while (i + run < n && b[i + run] == b[i] && run < 0xFFFF) run++;
        if (run >= uint32_t(min_fill)) {
            out.push_back({i, run, true});
            i += run;
            continue;
        }
        // literal bytes up to the next worthwhile run
        uint32_t j = i;
        while (j < n && j - i < 0xFFFF) {
            uint32_t r = 1;
            while (j + r < n && b[j + r] == b[j] && r < uint32_t(min_fill)) r++;
            // Counting r stops at min_fill, which is enough to know that a fill should start here.
            // A shorter run is stepped over whole, so j lands on the start of the next run.
            if (r >= uint32_t(min_fill)) break;
            j += r;
        }
        // The last step can carry j a few bytes past the limit.
        if (j - i > 0xFFFF) j = i + 0xFFFF;
        out.push_back({i, j - i, false});
        i = j;
    }
    return out;
}

// Packed size minus unpacked size: a fill of 100 bytes gives 4 - 100 = -96, a literal gives 3
// whatever its length.
int32_t growth(const command& c) { return (c.fill ? 4 : 3 + int32_t(c.len)) - int32_t(c.len); }

// The first command to encode: every stretch the unpacker has written must
// not be smaller than what it has read from just above the head, or the
// destination would overtake the unread source.
size_t first_encoded(const std::vector<command>& cmds) {
    size_t best = cmds.size();
    int64_t max_prefix = INT64_MIN;  // max over j >= k of sum(growth(k..j))
    // With a literal of 10 bytes and then a fill of 100, the fill gives -96 and best becomes 1;
    // the literal then gives max(3, 3 - 96) = 3, so it stays in the raw head.
    for (size_t k = cmds.size(); k-- > 0;) {
        int64_t g = growth(cmds[k]);
        max_prefix = max_prefix == INT64_MIN ? g : std::max(g, g + max_prefix);
        if (max_prefix <= 0) best = k;
    }
    return best;
}

}  // namespace

std::vector<uint8_t> exepack_file(const load_image& img, const exepack_options& opt) {
    const std::vector<uint8_t>& b = img.bytes;
    // The stub header stores the image length as a 16-bit count of 16-byte paragraphs.
    if (b.size() % 16 != 0 || b.size() / 16 > 0xFFFF) throw std::invalid_argument("image size");
    if (!opt.long_header && opt.skip_len != 1) throw std::invalid_argument("short header skips 1");
    std::vector<command> cmds = split_into_commands(b, opt.min_fill);
    size_t k = first_encoded(cmds);
    uint32_t head = k < cmds.size() ? cmds[k].start : uint32_t(b.size());

    std::vector<uint8_t> packed(b.begin(), b.begin() + head);
    if (k == cmds.size()) {
        // Nothing can be packed safely: the whole image is the head and one
        // empty fill ends the run.
        packed.insert(packed.end(), {0x00, 0x00, 0x00, 0xB1});
    }
    for (size_t i = k; i < cmds.size(); i++) {
        const command& c = cmds[i];
        // Unpacking runs from the last command to the first, so command k is the final one it
        // meets, and the low bit marks that end.
        uint8_t op = uint8_t((c.fill ? 0xB0 : 0xB2) | (i == k ? 1 : 0));
        if (c.fill)
            packed.push_back(b[c.start]);
        else
            packed.insert(packed.end(), b.begin() + c.start, b.begin() + c.start + c.len);
        push16(packed, uint16_t(c.len));
        packed.push_back(op);
    }
    while (packed.size() % 16) packed.push_back(0xFF);
    // The loop starts at 1 because skip_len counts one more than the paragraphs added.
    for (int i = 1; i < opt.skip_len; i++) packed.insert(packed.end(), 16, 0xFF);

    uint32_t cs_bytes = uint32_t(packed.size());
    if (cs_bytes / 16 > 0xFFFF) throw std::invalid_argument("packed data too large");

    // the stub: header, our own filler in place of the unpacking code, the
    // marker, then the relocation table
    std::vector<uint8_t> stub(opt.long_header ? 18 : 16, 0);
    put16(stub, 0x0C, uint16_t(b.size() / 16));
    if (opt.long_header) {
        put16(stub, 0x0E, opt.skip_len);
        put16(stub, 0x10, SIGNATURE);
    } else {
        put16(stub, 0x0E, SIGNATURE);
    }
    stub.insert(stub.end(), 0x20, 0x90);
    stub.insert(stub.end(), MARKER, MARKER + sizeof MARKER - 1);
    std::vector<std::vector<uint16_t>> blocks(16);
    // The high word picks the 64K block and the low word is the offset in it: 0x2A1B4 goes to
    // block 2 as 0xA1B4. A fix-up of 0x100000 or more makes at() throw.
    for (uint32_t f : img.fixups) blocks.at(f >> 16).push_back(uint16_t(f));
    for (auto& blk : blocks) {
        push16(stub, uint16_t(blk.size()));
        for (uint16_t o : blk) push16(stub, o);
    }
    // This has to wait until the relocation blocks are in, as the size covers them too.
    put16(stub, 0x06, uint16_t(stub.size()));

    std::vector<uint8_t> file(MZ_HEADER_BYTES, 0);
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), stub.begin(), stub.end());
    uint32_t total = uint32_t(file.size());
    file[0] = 'M';
    file[1] = 'Z';
    // Bytes used in the last 512-byte page, then the page count: 1000 bytes give 488 and 2, while
    // 1024 give 0 and 2, where 0 means a full page.
    put16(file, 0x02, uint16_t(total % 512));
    put16(file, 0x04, uint16_t((total + 511) / 512));
    put16(file, 0x08, MZ_HEADER_BYTES / 16);
    put16(file, 0x0A, 0xFFFF);  // minimum and maximum allocation: all memory
    put16(file, 0x0C, 0xFFFF);
    put16(file, 0x14, 0x0010);  // IP of the stub's code, after its header
    // The code segment starts right after the packed data and its padding, which puts the stub
    // header at CS:0000.
    put16(file, 0x16, uint16_t(cs_bytes / 16));
    put16(file, 0x18, 0x1C);
    return file;
}

std::vector<uint8_t> mz_plain_file(const load_image& img) {
    uint32_t table_bytes = uint32_t(img.fixups.size()) * 4;
    // Rounded up to whole paragraphs: three fix-ups need 28 + 12 = 40 bytes, so the header takes
    // 48.
    uint32_t header = (0x1C + table_bytes + 15) / 16 * 16;
    std::vector<uint8_t> file(header, 0);
    for (size_t i = 0; i < img.fixups.size(); i++) {
        uint32_t f = img.fixups[i];
        put16(file, 0x1C + 4 * i, uint16_t(f & 0xFFFF));
        // Only the top four bits of the segment are used: 0x2A1B4 becomes 2000:A1B4.
        put16(file, 0x1C + 4 * i + 2, uint16_t((f >> 16) << 12));
    }
    file.insert(file.end(), img.bytes.begin(), img.bytes.end());
    uint32_t total = uint32_t(file.size());
    file[0] = 'M';
    file[1] = 'Z';
    put16(file, 0x02, uint16_t(total % 512));
    put16(file, 0x04, uint16_t((total + 511) / 512));
    put16(file, 0x06, uint16_t(img.fixups.size()));
    put16(file, 0x08, uint16_t(header / 16));
    put16(file, 0x18, 0x1C);
    return file;
}

exepack_layout exepack_layout_of(const std::vector<uint8_t>& file) {
    exepack_layout l{};
    l.header_bytes = uint32_t(get16(file, 0x08)) * 16;
    uint32_t cs_bytes = uint32_t(get16(file, 0x16)) * 16;
    l.stub = l.header_bytes + cs_bytes;
    l.stub_len = get16(file, l.stub + 0x06);
    // In the short form this position already holds filler, so the signature is found here only
    // with the long header.
    bool long_form = get16(file, l.stub + 0x10) == SIGNATURE;
    uint16_t skip = long_form ? get16(file, l.stub + 0x0E) : 1;
    l.packed_len = cs_bytes - (uint32_t(skip) - 1) * 16;
    // The search starts at the stub so that image data cannot match. Without a match reloc_table
    // stays 0.
    for (uint32_t i = l.stub; i + sizeof MARKER - 1 <= file.size(); i++) {
        if (memcmp(&file[i], MARKER, sizeof MARKER - 1) == 0) {
            l.reloc_table = i + uint32_t(sizeof MARKER - 1);
            break;
        }
    }
    return l;
}

}  // namespace demo
