// The emulated real-mode memory image and its typed accessors.
//
// `mem` holds 1 MiB plus 64 KiB, indexed by linear address, so that every
// segment:offset the DOS program can form (up to FFFF:FFFF = 0x10FFEF) lies
// inside it. The loaded program sits at segment 0x1000; its data segment
// DGROUP at 0x4E96. Game logic never touches `mem` directly: it uses the
// accessors below, which wrap offsets at 0x10000 byte by byte exactly as a
// real-mode segment did, so no value read from the image can steer an access
// outside the array.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MEM_SIZE = 0x110000;
constexpr uint16_t LOAD_SEG = 0x1000;        // where the load image is placed
constexpr uint16_t DGROUP_SEG = 0x4E96;      // run-time data segment
constexpr uint32_t IMAGE_SIZE = 284048;      // the only load image size we accept
constexpr uint32_t IMAGE_LINEAR = uint32_t(LOAD_SEG) << 4;
constexpr uint32_t DGROUP_LINEAR = uint32_t(DGROUP_SEG) << 4;

extern uint8_t mem[MEM_SIZE];
extern uint32_t mem_image_size;

// --- linear addresses ------------------------------------------------------

constexpr uint32_t lin(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 4) + off; }

// A linear address from outside the real-mode range (only computed ones can
// be) folds back into the array instead of escaping it.
constexpr uint32_t lin_fold(uint32_t linear) { return linear < MEM_SIZE ? linear : linear % MEM_SIZE; }

inline uint8_t lin_rb(uint32_t linear) { return mem[lin_fold(linear)]; }
inline void lin_wb(uint32_t linear, uint8_t v) { mem[lin_fold(linear)] = v; }
inline uint16_t lin_rw(uint32_t linear) { return uint16_t(lin_rb(linear) | (lin_rb(linear + 1) << 8)); }
inline void lin_ww(uint32_t linear, uint16_t v) { lin_wb(linear, uint8_t(v)); lin_wb(linear + 1, uint8_t(v >> 8)); }

// --- segment:offset, offsets wrapping inside the segment --------------------

inline uint8_t mem_rb(uint16_t seg, uint16_t off) { return mem[lin(seg, off)]; }
inline void mem_wb(uint16_t seg, uint16_t off, uint8_t v) { mem[lin(seg, off)] = v; }
inline uint16_t mem_rw(uint16_t seg, uint16_t off) {
    return uint16_t(mem_rb(seg, off) | (mem_rb(seg, uint16_t(off + 1)) << 8));
}
inline int16_t mem_rsw(uint16_t seg, uint16_t off) { return int16_t(mem_rw(seg, off)); }
inline void mem_ww(uint16_t seg, uint16_t off, uint16_t v) {
    mem_wb(seg, off, uint8_t(v));
    mem_wb(seg, uint16_t(off + 1), uint8_t(v >> 8));
}
inline uint32_t mem_rdw(uint16_t seg, uint16_t off) {
    return uint32_t(mem_rw(seg, off)) | (uint32_t(mem_rw(seg, uint16_t(off + 2))) << 16);
}
inline void mem_wdw(uint16_t seg, uint16_t off, uint32_t v) {
    mem_ww(seg, off, uint16_t(v));
    mem_ww(seg, uint16_t(off + 2), uint16_t(v >> 16));
}

// Bulk moves between host buffers and the image, wrapping like the above.
void mem_read(uint16_t seg, uint16_t off, void* dst, size_t n);
void mem_write(uint16_t seg, uint16_t off, const void* src, size_t n);
void mem_fill(uint16_t seg, uint16_t off, uint8_t v, size_t n);

// Zero-terminated text: copies at most cap-1 bytes and always terminates.
// Returns the length copied. A text that runs on wraps inside its segment.
size_t mem_text(uint16_t seg, uint16_t off, char* out, size_t cap);
// Compares n bytes of the image with a host buffer, like memcmp.
int mem_memcmp(uint16_t seg, uint16_t off, const void* p, size_t n);
// Length of the zero-terminated text, at most 0xFFFF (one whole segment).
uint16_t mem_strlen(uint16_t seg, uint16_t off);
// Compares the image's text with a host text, bytes up to and including the
// terminator, like strcmp; 0 when equal.
int mem_strcmp(uint16_t seg, uint16_t off, const char* s);

// --- far pointers: offset in the low word, segment in the high word ---------

constexpr uint16_t far_seg(uint32_t fp) { return uint16_t(fp >> 16); }
constexpr uint16_t far_off(uint32_t fp) { return uint16_t(fp); }
constexpr uint32_t far_ptr(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 16) | off; }
constexpr uint32_t far_lin(uint32_t fp) { return lin(far_seg(fp), far_off(fp)); }
// Pointer arithmetic of the small far model: only the offset moves.
constexpr uint32_t far_add(uint32_t fp, int32_t delta) {
    return far_ptr(far_seg(fp), uint16_t(far_off(fp) + delta));
}
// A segment as the program's link map sees it (before relocation).
constexpr uint16_t image_rel_seg(uint16_t seg) { return uint16_t(seg - LOAD_SEG); }

inline uint8_t far_rb(uint32_t fp) { return mem_rb(far_seg(fp), far_off(fp)); }
inline void far_wb(uint32_t fp, uint8_t v) { mem_wb(far_seg(fp), far_off(fp), v); }
inline uint16_t far_rw(uint32_t fp) { return mem_rw(far_seg(fp), far_off(fp)); }
inline void far_ww(uint32_t fp, uint16_t v) { mem_ww(far_seg(fp), far_off(fp), v); }
inline uint32_t far_rdw(uint32_t fp) { return mem_rdw(far_seg(fp), far_off(fp)); }
inline void far_wdw(uint32_t fp, uint32_t v) { mem_wdw(far_seg(fp), far_off(fp), v); }

// --- DGROUP variables -------------------------------------------------------

inline uint8_t dg_rb(uint16_t off) { return mem_rb(DGROUP_SEG, off); }
inline void dg_wb(uint16_t off, uint8_t v) { mem_wb(DGROUP_SEG, off, v); }
inline uint16_t dg_rw(uint16_t off) { return mem_rw(DGROUP_SEG, off); }
inline int16_t dg_rsw(uint16_t off) { return mem_rsw(DGROUP_SEG, off); }
inline void dg_ww(uint16_t off, uint16_t v) { mem_ww(DGROUP_SEG, off, v); }
inline uint32_t dg_rdw(uint16_t off) { return mem_rdw(DGROUP_SEG, off); }
inline void dg_wdw(uint16_t off, uint32_t v) { mem_wdw(DGROUP_SEG, off, v); }
inline uint32_t dg_rfar(uint16_t off) { return dg_rdw(off); }
inline void dg_wfar(uint16_t off, uint32_t fp) { dg_wdw(off, fp); }
inline size_t dg_text(uint16_t off, char* out, size_t cap) { return mem_text(DGROUP_SEG, off, out, cap); }
inline int dg_strcmp(uint16_t off, const char* s) { return mem_strcmp(DGROUP_SEG, off, s); }

// --- loading ---------------------------------------------------------------

// formats like vsnprintf into buf (always terminated when size > 0)
void set_err(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Loads, unpacks, places, relocates and checks the DOS program file.
// On failure writes a one-line message into msg and returns false.
bool mem_load_exe(const char* path, char* msg, size_t msg_size);

// The same on a file already in memory (used by mem_load_exe and by tests).
bool mem_load_exe_bytes(const char* path, const uint8_t* file, size_t file_size, char* msg,
                        size_t msg_size);
