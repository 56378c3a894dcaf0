// The run time's text routines; see lib_text.h.
#include "platform/lib_text.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "host/mem.h"

namespace {

// Widths and precisions come from format texts of the image; they are kept
// to what a segment could hold, and padding stops once the destination is
// full, so no format makes this loop for long.
constexpr int FIELD_MAX = 0x7FFF;
// Digits after the point of %f: the DOS run time's own limit was about as
// many as a double has, and more only pads with noise.
constexpr int REAL_PRECISION_MAX = 40;

// Bounded output for the formatter. One byte of the destination stays reserved for the terminator,
// so with size 4 three characters go in and the rest are dropped silently; n counts only what was
// stored.
struct sink {
    char* dst;
    size_t size;
    size_t n = 0;
    // Written as n + 1 >= size because size - 1 would wrap for size 0. Sizes 0 and 1 are full from
    // the start, so dst is not touched.
    bool full() const { return n + 1 >= size; }
    void put(char c) {
        if (!full()) dst[n++] = c;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count && !full(); i++) put(c);
    }
    void text(const char* s, size_t len) {
        for (size_t i = 0; i < len && !full(); i++) put(s[i]);
    }
};

struct conversion {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;  // -1: none given
};

// Lays out a field: sign, zeros (from the precision), digits, padded to the
// width with blanks, or with zeros after the sign when asked and allowed.
void field(sink& out, const conversion& sp, char sign, const char* digits, size_t len, int zeros,
           bool zero_pad) {
    // For "%8.5d" with -123 the body is 1 + 2 + 3 = 6 and the pad 2, giving two blanks and then
    // "-00123". A body wider than the field is never cut.
    int body = (sign ? 1 : 0) + zeros + int(len);
    int pad = sp.width > body ? sp.width - body : 0;
    if (sp.left) {
        if (sign) out.put(sign);
        out.repeat('0', zeros);
        out.text(digits, len);
        out.repeat(' ', pad);
    } else if (zero_pad) {
        if (sign) out.put(sign);
        // The sign goes out before the zeros: "%05d" with -42 has a body of 3 and a pad of 2 and
        // gives "-0042".
        out.repeat('0', pad + zeros);
        out.text(digits, len);
    } else {
        out.repeat(' ', pad);
        if (sign) out.put(sign);
        out.repeat('0', zeros);
        out.text(digits, len);
    }
}

void put_integer(sink& out, const conversion& sp, bool negative, uint32_t magnitude, bool signed_conv) {
    char digits[16];
    int len = 0;
    // An explicit precision of 0 prints no digit for the value 0; a sign and the padding to the
    // width still appear.
    if (!(sp.precision == 0 && magnitude == 0)) {
        char rev[16];
        do {
            // Digits come out lowest first and are reversed below. A 32-bit value has at most 10,
            // so 16 bytes are enough.
            rev[len++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        for (int i = 0; i < len; i++) digits[i] = rev[len - 1 - i];
    }
    char sign = negative ? '-' : signed_conv && sp.plus ? '+' : signed_conv && sp.space ? ' ' : 0;
    int zeros = sp.precision > len ? sp.precision - len : 0;
    // A given precision switches the zero flag off: "%05.3d" with 7 gives two blanks and "007".
    field(out, sp, sign, digits, size_t(len), zeros, sp.zero && sp.precision < 0);
}

void put_real(sink& out, const conversion& sp, double v) {
    int precision = sp.precision < 0 ? 6 : sp.precision > REAL_PRECISION_MAX ? REAL_PRECISION_MAX
                                                                              : sp.precision;
    // the largest double has 309 digits before the point
    char digits[320 + REAL_PRECISION_MAX];
    // The absolute value is printed so that field can place the sign ahead of any padding zeros.
    // At most 309 digits, the point and 40 decimals make 350 characters, which fit the buffer.
    int len = snprintf(digits, sizeof digits, sp.alt ? "%#.*f" : "%.*f", precision, std::fabs(v));
    if (len < 0) len = 0;
    if (size_t(len) >= sizeof digits) len = int(sizeof digits - 1);
    // signbit also sees the sign of a negative zero, so -0.0 prints as "-0.000000", where a test v
    // < 0 would lose it.
    char sign = std::signbit(v) ? '-' : sp.plus ? '+' : sp.space ? ' ' : 0;
    // Infinities and NaNs are padded with blanks even when the zero flag is set.
    field(out, sp, sign, digits, size_t(len), 0, sp.zero && std::isfinite(v));
}

// A precision limits how much of a host text is read, so such a text needs no terminator within
// that length. A data-segment text is measured, cut to the precision and copied out, since field
// takes a host pointer.
void put_text(sink& out, const conversion& sp, const fmt_arg& a) {
    size_t len;
    if (a.kind == fmt_kind::text) {
        const char* s = a.text ? a.text : "";
        len = 0;
        while (s[len] && (sp.precision < 0 || len < size_t(sp.precision))) len++;
        field(out, sp, 0, s, len, 0, false);
        return;
    }
    uint16_t off = uint16_t(a.bits);
    len = mem_strlen(DGROUP_SEG, off);
    if (sp.precision >= 0 && len > size_t(sp.precision)) len = size_t(sp.precision);
    std::vector<char> s(len);
    mem_read(DGROUP_SEG, off, s.data(), len);
    field(out, sp, 0, s.data(), len, 0, false);
}

// Returns 0 when no digit stands at i, so "%.d" means precision 0.
int read_number(const char* fmt, size_t fmt_len, size_t& i) {
    int v = 0;
    while (i < fmt_len && fmt[i] >= '0' && fmt[i] <= '9') {
        v = v * 10 + (fmt[i] - '0');
        // Clamping after every digit keeps v * 10 + 9 far inside an int however long the number
        // is; the surplus digits are still consumed.
        if (v > FIELD_MAX) v = FIELD_MAX;
        i++;
    }
    return v;
}

}  // namespace

size_t crt_format(char* dst, size_t size, const char* fmt, size_t fmt_len,
                  std::span<const fmt_arg> args) {
    sink out{dst, size};
    size_t next = 0;  // the next argument
    size_t i = 0;
    while (i < fmt_len && !out.full()) {
        if (fmt[i] != '%') {
            out.put(fmt[i++]);
            continue;
        }
        // Kept so that an unmatched conversion can be copied whole, from its "%" to the last
        // character read.
        const size_t start = i++;
        conversion sp;
        // Zeros are taken as flags here, before the width is read, so "%05d" yields the zero flag
        // and width 5.
        for (; i < fmt_len; i++) {
            char c = fmt[i];
            if (c == '-') sp.left = true;
            else if (c == '+') sp.plus = true;
            else if (c == ' ') sp.space = true;
            else if (c == '0') sp.zero = true;
            else if (c == '#') sp.alt = true;
            else break;
        }
        sp.width = read_number(fmt, fmt_len, i);
        if (i < fmt_len && fmt[i] == '.') {
            i++;
            sp.precision = read_number(fmt, fmt_len, i);
        }
        bool is_long = false;
        if (i < fmt_len && (fmt[i] == 'l' || fmt[i] == 'h' || fmt[i] == 'F' || fmt[i] == 'N'))
            is_long = fmt[i++] == 'l';
        // A format that ends inside a conversion gives 0 here, which falls to the default case and
        // is copied as text.
        char conv = i < fmt_len ? fmt[i++] : 0;

        // Only looks at the argument; next moves on in the cases below once the kind has matched.
        const fmt_arg* a = next < args.size() ? &args[next] : nullptr;
        auto is = [&](fmt_kind k) { return a && a->kind == k; };
        bool done = true;
        switch (conv) {
        case '%':
            out.put('%');
            break;
        case 'd':
        case 'i':
        case 'u':
            if (is(is_long ? fmt_kind::dword : fmt_kind::word)) {
                next++;
                // The same word 0xFFFF is -1 for %d and 65535 for %u. A negative value is negated
                // as unsigned below, so the lowest 32-bit value gives 2147483648 without overflow.
                int32_t v = is_long ? int32_t(a->bits) : int16_t(uint16_t(a->bits));
                uint32_t u = is_long ? a->bits : uint16_t(a->bits);
                if (conv == 'u')
                    put_integer(out, sp, false, u, false);
                else
                    put_integer(out, sp, v < 0, v < 0 ? 0u - uint32_t(v) : uint32_t(v), true);
            } else {
                done = false;
            }
            break;
        case 's':
            if (!is_long && (is(fmt_kind::text) || is(fmt_kind::dg_text))) {
                next++;
                put_text(out, sp, *a);
            } else {
                done = false;
            }
            break;
        case 'f':
            if (is(fmt_kind::real)) {
                next++;
                put_real(out, sp, a->real);
            } else {
                done = false;
            }
            break;
        default:
            done = false;
            break;
        }
        // a conversion without its argument, or one the subset lacks, is
        // shown as written
        if (!done) out.text(fmt + start, i - start);
    }
    // put keeps n at size - 1 or less, so the terminator always fits.
    if (size > 0) dst[out.n] = 0;
    return out.n;
}

size_t crt_sprintf(char* dst, size_t size, const char* fmt, std::initializer_list<fmt_arg> args) {
    size_t len = 0;
    while (fmt[len]) len++;
    return crt_format(dst, size, fmt, len, std::span(args.begin(), args.size()));
}

namespace {
// The result is built in a host buffer and stored only when complete, so the destination may
// overlap the format or a data-segment argument. Size 0 must leave early, as n + 1 bytes are
// written even for an empty result.
uint16_t format_into_dg(uint16_t dst, uint16_t size, const char* fmt, size_t fmt_len,
                        std::initializer_list<fmt_arg> args) {
    if (size == 0) return 0;
    std::vector<char> buf(size);
    size_t n = crt_format(buf.data(), size, fmt, fmt_len, std::span(args.begin(), args.size()));
    mem_write(DGROUP_SEG, dst, buf.data(), n + 1);
    return uint16_t(n);
}
}  // namespace

uint16_t crt_sprintf_dg(uint16_t dst, uint16_t size, uint16_t fmt,
                        std::initializer_list<fmt_arg> args) {
    std::vector<char> f(mem_strlen(DGROUP_SEG, fmt));
    mem_read(DGROUP_SEG, fmt, f.data(), f.size());
    return format_into_dg(dst, size, f.data(), f.size(), args);
}

uint16_t crt_sprintf_dg(uint16_t dst, uint16_t size, const char* fmt,
                        std::initializer_list<fmt_arg> args) {
    size_t len = 0;
    while (fmt[len]) len++;
    return format_into_dg(dst, size, fmt, len, args);
}

// --- byte strings ------------------------------------------------------------------

namespace {
// Needs 32-bit counters: a 16-bit one could never reach this bound and the loops would not end.
constexpr uint32_t SEGMENT_BYTES = 0x10000;
// The sum is cut to 16 bits, so base 0xFFFF with i = 1 reads offset 0.
uint8_t at(uint16_t base, uint32_t i) { return dg_rb(uint16_t(base + i)); }
void set(uint16_t base, uint32_t i, uint8_t v) { dg_wb(uint16_t(base + i), v); }
bool blank(uint8_t c) { return c == ' ' || c == '\t'; }
}  // namespace

void fl_strcpy(uint16_t to, uint16_t from) {
    for (uint32_t i = 0; i < SEGMENT_BYTES; i++) {
        uint8_t c = at(from, i);
        set(to, i, c);
        if (c == 0) return;
    }
}

void fl_strncpy(uint16_t to, uint16_t from, uint16_t n) {
    uint32_t i = 0;
    for (; i < n; i++) {
        uint8_t c = at(from, i);
        if (c == 0) break;
        set(to, i, c);
    }
    // Continues where the copy stopped: "abc" with n = 5 leaves i at 3, and bytes 3 and 4 become
    // zero.
    for (; i < n; i++) set(to, i, 0);
}

// If no terminator is found within the segment, nothing is appended.
void fl_strcat(uint16_t to, uint16_t from) {
    for (uint32_t i = 0; i < SEGMENT_BYTES; i++)
        if (at(to, i) == 0) {
            fl_strcpy(uint16_t(to + i), from);
            return;
        }
}

int16_t fl_strcmp(uint16_t a, uint16_t b) {
    for (uint32_t i = 0; i < SEGMENT_BYTES; i++) {
        uint8_t x = at(a, i), y = at(b, i);
        if (x != y) return x < y ? -1 : 1;
        // Both bytes are equal here, so one test finds the end of both texts. A text that is a
        // prefix of the other has already compared lower through its zero.
        if (x == 0) return 0;
    }
    return 0;
}

int16_t fl_atoi(uint16_t s) {
    uint32_t i = 0;
    while (i < SEGMENT_BYTES && blank(at(s, i))) i++;
    bool negative = false;
    // The sign is stepped over only if present, and only one is accepted.
    if (i < SEGMENT_BYTES && (at(s, i) == '-' || at(s, i) == '+')) negative = at(s, i++) == '-';
    uint16_t v = 0;
    for (; i < SEGMENT_BYTES; i++) {
        uint8_t c = at(s, i);
        if (c < '0' || c > '9') break;
        // Wraps at 16 bits: "40000" comes back as -25536.
        v = uint16_t(v * 10 + (c - '0'));
    }
    return int16_t(negative ? uint16_t(0 - v) : v);
}

uint16_t fl_itoa(int16_t v, uint16_t to) {
    char buf[8];
    int len = snprintf(buf, sizeof buf, "%d", int(v));
    // The longest text, "-32768", takes 7 bytes with its terminator, which i <= len copies too.
    for (int i = 0; i <= len; i++) set(to, uint32_t(i), uint8_t(buf[i]));
    return to;
}

void fl_memmove(uint16_t to, uint16_t from, uint16_t n) {
    if (to < from) {
        for (uint32_t i = 0; i < n; i++) set(to, i, at(from, i));
    } else {
        // The test comes before the decrement takes effect, so i runs from n - 1 to 0 and n = 0
        // copies nothing. Moving 4 bytes from 10 to 12 starts with 13 to 15, before offset 13 is
        // overwritten.
        for (uint32_t i = n; i-- > 0;) set(to, i, at(from, i));
    }
}
