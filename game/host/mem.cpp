// The memory image and the loader of the DOS program file: MZ header, the
// EXEPACK unpacker (run backwards as the packer's stub did), placement at
// segment 0x1000, relocation and the identity check.
#include "host/mem.h"

#include <SDL3/SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint8_t mem[MEM_SIZE];
uint32_t mem_image_size;

void mem_read(uint16_t seg, uint16_t off, void* dst, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; i++) d[i] = mem_rb(seg, uint16_t(off + i));
}

void mem_write(uint16_t seg, uint16_t off, const void* src, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n; i++) mem_wb(seg, uint16_t(off + i), s[i]);
}

void mem_fill(uint16_t seg, uint16_t off, uint8_t v, size_t n) {
    for (size_t i = 0; i < n; i++) mem_wb(seg, uint16_t(off + i), v);
}

size_t mem_text(uint16_t seg, uint16_t off, char* out, size_t cap) {
    if (cap == 0) return 0;
    size_t n = 0;
    while (n + 1 < cap && n < 0x10000) {
        uint8_t c = mem_rb(seg, uint16_t(off + n));
        if (c == 0) break;
        out[n++] = char(c);
    }
    out[n] = 0;
    return n;
}

uint16_t mem_strlen(uint16_t seg, uint16_t off) {
    uint32_t n = 0;
    while (n < 0xFFFF && mem_rb(seg, uint16_t(off + n)) != 0) n++;
    return uint16_t(n);
}

int mem_memcmp(uint16_t seg, uint16_t off, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++) {
        uint8_t a = mem_rb(seg, uint16_t(off + i));
        if (a != b[i]) return a < b[i] ? -1 : 1;
    }
    return 0;
}

int mem_strcmp(uint16_t seg, uint16_t off, const char* s) {
    for (uint32_t i = 0; i < 0x10000; i++) {
        uint8_t a = mem_rb(seg, uint16_t(off + i));
        uint8_t b = uint8_t(s[i]);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
    return 0;
}

void set_err(char* buf, size_t size, const char* fmt, ...) {
    if (size == 0) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, size, fmt, ap);
    va_end(ap);
}

namespace {

// MZ header words
constexpr size_t MZ_LAST_PAGE = 0x02, MZ_PAGES = 0x04, MZ_RELOC_COUNT = 0x06, MZ_HEADER_PARAS = 0x08,
                 MZ_CS = 0x16, MZ_RELOC_TABLE = 0x18;
// EXEPACK header words, at CS:0000 of the load module
constexpr size_t XP_SIZE = 0x06, XP_DEST_LEN = 0x0C, XP_SKIP_LEN = 0x0E, XP_SIGNATURE_18 = 0x10;
// identity marks in DGROUP: the "nomouse" switch text and the data file name
constexpr uint16_t NOMOUSE_MARK = 0x0266, HOT_DATA_MARK = 0x4E0A;
constexpr uint16_t EXEPACK_SIGNATURE = 0x4252;  // "RB"
constexpr char RELOC_MARKER[] = "Packed file is corrupt";
constexpr size_t RELOC_MARKER_LEN = sizeof RELOC_MARKER - 1;  // 22, no terminator
constexpr size_t MAX_FIXUPS = 16 * 0x10000;                   // 16 blocks of at most 65535

uint16_t word_at(const uint8_t* p, size_t at) { return uint16_t(p[at] | (p[at + 1] << 8)); }

struct fixups {
    uint32_t* at;  // image offsets
    size_t count;
};

// Reads the 16 blocks that follow the marker text in the EXEPACK stub.
// Returns 0 on success, else the message to report.
const char* read_exepack_fixups(const uint8_t* stub, size_t stub_len, fixups* out) {
    if (stub_len < RELOC_MARKER_LEN) return "EXEPACK relocation table not found";
    size_t pos = SIZE_MAX;
    for (size_t i = 0; i + RELOC_MARKER_LEN <= stub_len; i++) {
        if (memcmp(stub + i, RELOC_MARKER, RELOC_MARKER_LEN) == 0) {
            pos = i + RELOC_MARKER_LEN;
            break;
        }
    }
    if (pos == SIZE_MAX) return "EXEPACK relocation table not found";
    for (uint32_t block = 0; block < 16; block++) {
        if (pos + 2 > stub_len) return "EXEPACK relocation table truncated";
        uint16_t n = word_at(stub, pos);
        pos += 2;
        if (pos + size_t(n) * 2 > stub_len) return "EXEPACK relocation table truncated";
        for (uint16_t k = 0; k < n; k++, pos += 2)
            out->at[out->count++] = block * 0x10000u + word_at(stub, pos);
    }
    return nullptr;
}

// Runs the packed data backwards, command by command, as the stub did.
// buf holds the packed bytes at its start; returns false when corrupt.
bool exepack_unpack(uint8_t* buf, int64_t packed_len, int64_t dest_end) {
    int64_t src = packed_len, dst = dest_end;
    while (src > 0 && buf[src - 1] == 0xFF) src--;  // padding after the last command
    if (src == 0) return false;
    for (;;) {
        if (src < 3) return false;
        uint8_t cmd = buf[src - 1];
        int64_t count = (int64_t(buf[src - 2]) << 8) | buf[src - 3];
        switch (cmd & 0xFE) {
        case 0xB0:  // fill: byte, count, command
            if (src - 3 <= 0 || count > dst) return false;
            src -= 4;
            dst -= count;
            memset(buf + dst, buf[src], size_t(count));
            break;
        case 0xB2:  // copy: data, count, command; may overlap, moves backwards-safe
            if (count > src - 3 || count > dst) return false;
            src -= 3 + count;
            dst -= count;
            memmove(buf + dst, buf + src, size_t(count));
            break;
        default:
            return false;
        }
        if (cmd & 1) return true;
    }
}

struct load_state {
    const char* path;
    char* msg;
    size_t msg_size;
    uint8_t* image = nullptr;  // IMAGE_SIZE bytes once unpacked
    uint8_t* work = nullptr;   // unpack buffer
    fixups fx{nullptr, 0};
};

bool fail(load_state& st, const char* text) {
    set_err(st.msg, st.msg_size, "%s", text);
    return false;
}

bool fail_size(load_state& st, uint64_t size) {
    set_err(st.msg, st.msg_size, "%s: unexpected load image size %u", st.path, unsigned(size));
    return false;
}

bool load_unpacked(load_state& st, const uint8_t* file, size_t file_size, size_t header_bytes,
                   size_t module_len) {
    if (module_len != IMAGE_SIZE) return fail_size(st, module_len);
    st.image = static_cast<uint8_t*>(malloc(IMAGE_SIZE));
    st.fx.at = static_cast<uint32_t*>(malloc(0x10000 * sizeof(uint32_t)));
    if (!st.image || !st.fx.at) return fail(st, "out of memory");
    memcpy(st.image, file + header_bytes, IMAGE_SIZE);
    uint16_t count = word_at(file, MZ_RELOC_COUNT);
    uint64_t table = word_at(file, MZ_RELOC_TABLE);
    for (uint16_t i = 0; i < count; i++) {
        uint64_t at = table + uint64_t(i) * 4;
        if (at + 4 > file_size) break;  // cut short by the end of the file
        uint16_t off = word_at(file, size_t(at)), seg = word_at(file, size_t(at + 2));
        st.fx.at[st.fx.count++] = uint32_t(seg) * 16 + off;
    }
    return true;
}

bool load_packed(load_state& st, const uint8_t* module, size_t module_len, size_t cs_bytes,
                 uint16_t skip_len) {
    const uint8_t* xp = module + cs_bytes;
    uint64_t stub_len = word_at(xp, XP_SIZE);
    if (stub_len > module_len - cs_bytes) stub_len = module_len - cs_bytes;
    st.fx.at = static_cast<uint32_t*>(malloc(MAX_FIXUPS * sizeof(uint32_t)));
    if (!st.fx.at) return fail(st, "out of memory");
    if (const char* why = read_exepack_fixups(xp, size_t(stub_len), &st.fx)) return fail(st, why);

    // The packed data ends where the stub's header begins, less the skipped
    // paragraphs.
    // DIFFERS: a skip length that would make it negative or reach past the
    // load module is corrupt data; taken as it stands it asks for a huge
    // buffer or copies from before the load module.
    int64_t packed_len = int64_t(cs_bytes) - (int64_t(skip_len) - 1) * 16;
    if (packed_len < 0 || packed_len > int64_t(module_len)) return fail(st, "EXEPACK data is corrupt");
    int64_t dest_len = int64_t(word_at(xp, XP_DEST_LEN)) * 16;
    int64_t buf_len = packed_len > dest_len ? packed_len : dest_len;
    st.work = static_cast<uint8_t*>(calloc(size_t(buf_len) + 1, 1));
    if (!st.work) return fail(st, "out of memory");
    memcpy(st.work, module, size_t(packed_len));
    if (!exepack_unpack(st.work, packed_len, dest_len)) return fail(st, "EXEPACK data is corrupt");
    if (dest_len != IMAGE_SIZE) return fail_size(st, uint64_t(dest_len));
    st.image = st.work;
    st.work = nullptr;
    return true;
}

bool load_from_bytes(load_state& st, const uint8_t* file, size_t file_size) {
    if (file_size < 28 || file[0] != 'M' || file[1] != 'Z') {
        set_err(st.msg, st.msg_size, "%s is not a DOS executable", st.path);
        return false;
    }
    uint64_t pages = word_at(file, MZ_PAGES), last = word_at(file, MZ_LAST_PAGE);
    // DIFFERS: a page count of 0 or a last-page count above 512 describes no
    // file at all; the DOS loader's arithmetic would go negative here.
    if (pages == 0 || last > 512) {
        set_err(st.msg, st.msg_size, "%s: bad MZ header", st.path);
        return false;
    }
    uint64_t header_size = pages * 512 - (last ? 512 - last : 0);
    uint64_t size = file_size < header_size ? file_size : header_size;
    uint64_t header_bytes = uint64_t(word_at(file, MZ_HEADER_PARAS)) * 16;
    if (header_bytes >= size) {
        set_err(st.msg, st.msg_size, "%s: bad MZ header", st.path);
        return false;
    }
    const uint8_t* module = file + header_bytes;
    size_t module_len = size_t(size - header_bytes);
    size_t cs_bytes = size_t(word_at(file, MZ_CS)) * 16;

    bool packed = false;
    uint16_t skip_len = 1;
    if (module_len >= cs_bytes + 18) {
        if (word_at(module, cs_bytes + XP_SIGNATURE_18) == EXEPACK_SIGNATURE) {
            packed = true;
            skip_len = word_at(module, cs_bytes + XP_SKIP_LEN);
        } else if (word_at(module, cs_bytes + XP_SKIP_LEN) == EXEPACK_SIGNATURE) {
            packed = true;
        }
    }
    bool ok = packed ? load_packed(st, module, module_len, cs_bytes, skip_len)
                     : load_unpacked(st, file, file_size, size_t(header_bytes), module_len);
    if (!ok) return false;

    memset(mem, 0, sizeof mem);
    memcpy(mem + IMAGE_LINEAR, st.image, IMAGE_SIZE);
    for (size_t i = 0; i < st.fx.count; i++) {
        uint32_t at = st.fx.at[i];
        if (uint64_t(at) + 2 > IMAGE_SIZE) continue;  // past the image: ignored
        lin_ww(IMAGE_LINEAR + at, uint16_t(lin_rw(IMAGE_LINEAR + at) + LOAD_SEG));
    }
    mem_image_size = IMAGE_SIZE;

    if (mem_memcmp(DGROUP_SEG, NOMOUSE_MARK, "nomouse", 7) != 0 ||
        mem_memcmp(DGROUP_SEG, HOT_DATA_MARK, "hot_data", 8) != 0) {
        set_err(st.msg, st.msg_size, "%s is not the expected TQ.EXE (Tarmaq)", st.path);
        return false;
    }
    return true;
}

}  // namespace

bool mem_load_exe_bytes(const char* path, const uint8_t* file, size_t file_size, char* msg,
                        size_t msg_size) {
    load_state st{path, msg, msg_size};
    bool ok = load_from_bytes(st, file, file_size);
    free(st.image);
    free(st.work);
    free(st.fx.at);
    return ok;
}

bool mem_load_exe(const char* path, char* msg, size_t msg_size) {
    size_t size = 0;
    void* data = SDL_LoadFile(path, &size);
    if (!data) {
        set_err(msg, msg_size, "cannot read %s: %s", path, SDL_GetError());
        return false;
    }
    bool ok = mem_load_exe_bytes(path, static_cast<const uint8_t*>(data), size, msg, msg_size);
    SDL_free(data);
    return ok;
}
