// DOS file services: the handle table on host streams, DOS names mapped
// onto the game folder, and the run time's error variables.
#include <cstdio>
#include <cstring>
#include <filesystem>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "host/host.h"
#include "host/mem.h"
#include "platform/dos.h"
#include "platform/vga.h"

namespace {

// the run time's error variables and its DOS-error to errno table
constexpr uint16_t CRT_DOSERRNO = 0x6318, CRT_ERRNO = 0x630D, CRT_ERRMAP = 0x6352;

enum : uint32_t { JFT_FREE = 0, JFT_RESERVED = 1, JFT_OPEN = 2 };

struct jft_entry {
    uint32_t state;
    FILE* stream;
};

jft_entry dos_jft[DOS_HANDLES];
uint8_t dos_jft_ready;
dos_fault_fn dos_fault;

bool injected_fault(const char* op) { return dos_fault && dos_fault(op); }

// The DOS standard handles (input, output, error, auxiliary, printer) are
// taken from the start; they have no stream.
void jft_prepare() {
    if (dos_jft_ready) return;
    for (int i = 0; i < 5; i++) dos_jft[i] = {JFT_RESERVED, nullptr};
    dos_jft_ready = 1;
}

void set_dos_error(uint16_t code) {
    dg_wb(CRT_DOSERRNO, uint8_t(code));
    dg_ww(CRT_ERRNO, uint16_t(int16_t(int8_t(dg_rb(uint16_t(CRT_ERRMAP + code))))));
}

FILE* open_stream(uint16_t handle) {
    if (handle >= DOS_HANDLES) return nullptr;
    const jft_entry& e = dos_jft[handle];
    return e.state == JFT_OPEN ? e.stream : nullptr;
}

bool in_video(uint16_t seg) { return seg >= 0xA000 && seg <= 0xAFFF; }



// Drives and folders of a DOS path are never used: only the name after the
// last separator. Null for an empty name.
const char* dos_base_name(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == ':' || *p == '\\') base = p + 1;
    return *base ? base : nullptr;
}

// DIFFERS: a name that lands on something other than a regular file (the
// `datadisk` folder, ".", "..") is not found, where the host would have
// opened a folder as a stream or refused the removal with another code.
bool is_file_or_absent(const char* host_path) {
    std::error_code ec;
    auto st = std::filesystem::status(host_path, ec);
    if (st.type() == std::filesystem::file_type::not_found) return true;
    return !ec && st.type() == std::filesystem::file_type::regular;
}

// Maps a DOS name onto the game folder; null when there is nothing to open.
char* map_name(const char* path, bool create) {
    const char* name = dos_base_name(path);
    if (!name) return nullptr;
    char* host_path = host_game_path(name, create);
    if (host_path && !is_file_or_absent(host_path)) {
        host_free(host_path);
        return nullptr;
    }
    return host_path;
}

}  // namespace

uint16_t dos_open_file(const char* path, const char* mode, bool create, uint16_t* handle) {
    jft_prepare();
    int slot = -1;
    for (int i = 0; i < DOS_HANDLES && slot < 0; i++)
        if (dos_jft[i].state == JFT_FREE) slot = i;
    if (slot < 0) return DOSERR_TOO_MANY;
    char* host_path = map_name(path, create);
    if (!host_path) return DOSERR_NOT_FOUND;
    FILE* f = fopen(host_path, mode);
    host_free(host_path);
    if (!f) return create ? DOSERR_ACCESS : DOSERR_NOT_FOUND;
    dos_jft[slot] = {JFT_OPEN, f};
    *handle = uint16_t(slot);
    return 0;
}

uint16_t dos_open(const char* path, uint16_t access, uint16_t* handle) {
    jft_prepare();
    static const char* const modes[3] = {"rb", "r+b", "r+b"};  // write-only opens read-write
    unsigned how = access & 7;
    uint16_t rc = how < 3 ? dos_open_file(path, modes[how], false, handle) : DOSERR_BAD_ACCESS_CODE;
    if (rc) set_dos_error(rc);
    return rc;
}

uint16_t dos_creat(const char* path, uint16_t attrib, uint16_t* handle) {
    (void)attrib;
    uint16_t rc = dos_open_file(path, "w+b", true, handle);
    if (rc) set_dos_error(rc);
    return rc;
}

uint16_t dos_read(uint16_t handle, uint32_t dst, uint16_t count, uint16_t* done) {
    jft_prepare();
    FILE* f = open_stream(handle);
    if (!f) {
        set_dos_error(DOSERR_BAD_HANDLE);
        return DOSERR_BAD_HANDLE;
    }
    uint16_t seg = far_seg(dst), off = far_off(dst);
    size_t got = 0;
    if (in_video(seg)) {
        // one byte at a time through the card, as a REP MOVSB into A000 went
        uint16_t voff = uint16_t(off + uint32_t(seg) * 16);
        int c;
        while (got < count && (c = fgetc(f)) != EOF) {
            dos_video_wr(uint16_t(voff + got), uint8_t(c));
            got++;
        }
    } else {
        uint32_t at = lin(seg, off);
        size_t room = MEM_SIZE - at;
        got = fread(&mem[at], 1, count < room ? count : room, f);
    }
    *done = uint16_t(got);
    return 0;
}

uint16_t dos_write(uint16_t handle, uint32_t src, uint16_t count, uint16_t* done) {
    jft_prepare();
    FILE* f = open_stream(handle);
    if (!f) {
        set_dos_error(DOSERR_BAD_HANDLE);
        return DOSERR_BAD_HANDLE;
    }
    // DOS writes where the last read stopped; a C stream switching from
    // reading to writing must be positioned first (glibc forgives it, other
    // run times do not).
    fseek(f, 0, SEEK_CUR);
    if (injected_fault("write")) {
        set_dos_error(DOSERR_ACCESS);
        return DOSERR_ACCESS;
    }
    uint16_t seg = far_seg(src), off = far_off(src);
    size_t put = 0;
    if (in_video(seg)) {
        uint16_t base = uint16_t(off + (seg & 0x0FFF) * 16);
        while (put < count && fputc(dos_video_rd(uint16_t(base + put)), f) != EOF) put++;
    } else {
        uint32_t at = lin(seg, off);
        size_t room = MEM_SIZE - at;
        put = fwrite(&mem[at], 1, count < room ? count : room, f);
    }
    // DIFFERS: a flush that fails (disk full) is a failed write; the run time
    // reported the bytes as written.
    bool flushed = fflush(f) == 0;
    if ((put < count && ferror(f)) || !flushed) {
        set_dos_error(DOSERR_ACCESS);
        return DOSERR_ACCESS;
    }
    *done = uint16_t(put);
    return 0;
}

uint16_t dos_close(uint16_t handle) {
    jft_prepare();
    if (handle >= DOS_HANDLES || dos_jft[handle].state == JFT_FREE) {
        set_dos_error(DOSERR_BAD_HANDLE);
        return DOSERR_BAD_HANDLE;
    }
    jft_entry& e = dos_jft[handle];
    bool closed = true;
    if (e.state == JFT_OPEN && e.stream) closed = fclose(e.stream) == 0;
    if (injected_fault("close")) closed = false;
    e = {JFT_FREE, nullptr};
    // DIFFERS: the last flush failing at close (disk full) is reported; the
    // handle is free either way.
    if (!closed) {
        set_dos_error(DOSERR_ACCESS);
        return DOSERR_ACCESS;
    }
    return 0;
}

int16_t dos_remove(const char* path) {
    char* host_path = map_name(path, false);
    if (!host_path) {
        set_dos_error(DOSERR_NOT_FOUND);
        return -1;
    }
    int rc = remove(host_path);
    host_free(host_path);
    if (rc != 0) {
        set_dos_error(DOSERR_ACCESS);
        return -1;
    }
    return 0;
}

uint16_t dos_commit(uint16_t handle) {
    jft_prepare();
    FILE* f = open_stream(handle);
    if (!f) {
        set_dos_error(DOSERR_BAD_HANDLE);
        return DOSERR_BAD_HANDLE;
    }
    bool ok = fflush(f) == 0;
#ifdef _WIN32
    ok = ok && _commit(_fileno(f)) == 0;
#else
    ok = ok && fsync(fileno(f)) == 0;
#endif
    if (!ok || injected_fault("commit")) {
        set_dos_error(DOSERR_ACCESS);
        return DOSERR_ACCESS;
    }
    return 0;
}

uint16_t dos_rename(const char* old_path, const char* new_path) {
    char* from = map_name(old_path, false);
    if (!from) {
        set_dos_error(DOSERR_NOT_FOUND);
        return DOSERR_NOT_FOUND;
    }
    char* to = map_name(new_path, true);
    std::error_code ec;
    if (to && !injected_fault("rename")) std::filesystem::rename(from, to, ec);
    else ec = std::make_error_code(std::errc::io_error);
    if (!ec) host_file_committed(to);
    host_free(from);
    if (to) host_free(to);
    if (ec) {
        set_dos_error(DOSERR_ACCESS);
        return DOSERR_ACCESS;
    }
    return 0;
}

void dos_set_fault(dos_fault_fn fn) { dos_fault = fn; }

void dos_getdrive(uint16_t* drive) { *drive = 3; }

uint16_t lib_seek(uint16_t handle, int32_t offset) {
    jft_prepare();
    FILE* f = open_stream(handle);
    uint8_t code = 0;
    if (!f)
        code = DOSERR_BAD_HANDLE;
    else if (offset < 0 || fseek(f, long(offset), SEEK_SET) != 0)
        code = DOSERR_SEEK;
    if (!code) return 0;
    // this routine copies the whole word, untranslated
    dg_wb(CRT_DOSERRNO, code);
    uint16_t word = dg_rw(CRT_DOSERRNO);
    dg_ww(CRT_ERRNO, word);
    return word;
}

void dos_video_wr(uint16_t off, uint8_t v) { vga_wr(off, v); }
uint8_t dos_video_rd(uint16_t off) { return vga_rd(off); }

uint32_t dos_handle_state(uint16_t handle) {
    return handle < DOS_HANDLES ? dos_jft[handle].state : JFT_FREE;
}

void dos_files_reset() {
    for (auto& e : dos_jft) {
        if (e.state == JFT_OPEN && e.stream) fclose(e.stream);
        e = {JFT_FREE, nullptr};
    }
    dos_jft_ready = 0;
}
