// The DOS run time's text routines, as the game uses them: bounded
// formatted printing (money, dates and results are printed with format
// texts held in the image) and the byte-string helpers on data-segment
// offsets.
//
// The formatter takes typed arguments. The DOS printf read each argument
// off the stack as its conversion said, so a format text that did not fit
// its arguments printed garbage; here a conversion is only ever given an
// argument of its own type, and one that finds none is printed as the text
// it is. Nothing is written past the destination's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// --- formatted printing ------------------------------------------------------

enum class fmt_kind : uint8_t {
    word,     // a 16-bit int, for %d and %u
    dword,    // a 32-bit long, for %ld and %lu
    text,     // a host text, for %s
    dg_text,  // a text of the data segment (its offset), for %s
    real,     // a double, for %f
};

struct fmt_arg {
    fmt_kind kind;
    uint32_t bits;      // word and dword values
    double real;
    const char* text;   // text
};

constexpr fmt_arg fa_int(int16_t v) { return {fmt_kind::word, uint16_t(v), 0, nullptr}; }
constexpr fmt_arg fa_uint(uint16_t v) { return {fmt_kind::word, v, 0, nullptr}; }
constexpr fmt_arg fa_long(int32_t v) { return {fmt_kind::dword, uint32_t(v), 0, nullptr}; }
constexpr fmt_arg fa_ulong(uint32_t v) { return {fmt_kind::dword, v, 0, nullptr}; }
constexpr fmt_arg fa_text(const char* s) { return {fmt_kind::text, 0, 0, s}; }
constexpr fmt_arg fa_dg_text(uint16_t off) { return {fmt_kind::dg_text, off, 0, nullptr}; }
constexpr fmt_arg fa_real(double v) { return {fmt_kind::real, 0, v, nullptr}; }

// The run time's subset: "%%" and conversions
//   % [flags - + space 0 #] [width] [.precision] [l | h | F | N] d i u s f
// "l" makes d, i and u take a 32-bit argument ("F" and "N", the far and
// near text modifiers, change nothing here). Arguments are taken in order;
// a conversion takes the next argument only when it has the conversion's
// type (word for d i u, dword for ld li lu, either text for s, real for f),
// otherwise the conversion and anything the subset does not know (%x, %c,
// "*" widths, a "%" at the end) is copied as it stands and the argument
// stays for the next conversion.
//
// Writes at most size - 1 characters and a terminator (nothing when size
// is 0); returns the number of characters written.
size_t crt_format(char* dst, size_t size, const char* fmt, size_t fmt_len,
                  std::span<const fmt_arg> args);
size_t crt_sprintf(char* dst, size_t size, const char* fmt,
                   std::initializer_list<fmt_arg> args = {});
// Into the data segment at dst, at most size bytes with the terminator;
// the format a text of the image (its offset) or of the host.
uint16_t crt_sprintf_dg(uint16_t dst, uint16_t size, uint16_t fmt,
                        std::initializer_list<fmt_arg> args = {});
uint16_t crt_sprintf_dg(uint16_t dst, uint16_t size, const char* fmt,
                        std::initializer_list<fmt_arg> args = {});

// --- byte strings at data-segment offsets -------------------------------------
// Zero-terminated texts named by their offsets, which wrap inside the
// segment. No routine walks more than the segment's 64 KiB, so a text
// without a terminator is cut there, never followed around and around.
void fl_strcpy(uint16_t to, uint16_t from);
// At most n bytes; a shorter source is padded with zeros, a longer one is
// not terminated.
void fl_strncpy(uint16_t to, uint16_t from, uint16_t n);
void fl_strcat(uint16_t to, uint16_t from);
// As unsigned bytes: -1, 0 or 1.
int16_t fl_strcmp(uint16_t a, uint16_t b);
// Blanks and tabs, an optional sign, decimal digits; 16-bit arithmetic.
int16_t fl_atoi(uint16_t s);
// Decimal text of a signed 16-bit value; returns to.
uint16_t fl_itoa(int16_t v, uint16_t to);
// n bytes, upwards when to < from, else downwards, so overlaps are safe.
void fl_memmove(uint16_t to, uint16_t from, uint16_t n);
