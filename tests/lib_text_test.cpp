// The run time's text routines: the bounded formatter against texts worked
// out from the printf rules, and the byte-string helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/mem.h"
#include "platform/lib_text.h"

namespace {

// An offset within DGROUP_SEG. Nothing is stored there until a test writes it, so a test that
// passes this to fa_dg_text must do its own mem_write first.
constexpr uint16_t NAME = 0x3000;  // "Palm" in the data segment

struct fmt_case {
    const char* fmt;
    std::vector<fmt_arg> args;
    const char* want;
};

// Formats into a buffer with eight '#' guard bytes behind the size that crt_format is told. The
// size must be at least 1: with 0 no terminator is stored, and building the string would read on
// past the vector.
std::string run(const fmt_case& c, size_t size = 80) {
    std::vector<char> buf(size + 8, '#');
    size_t n = crt_format(buf.data(), size, c.fmt, strlen(c.fmt), c.args);
    std::string s(buf.data());
    // The count is of the characters stored after any cut, not of the full text as snprintf would
    // give: 1234567 into 6 bytes counts 5.
    EXPECT_EQ(n, s.size()) << c.fmt;
    for (size_t i = size; i < buf.size(); i++) EXPECT_EQ(buf[i], '#') << c.fmt << " wrote past " << size;
    return s;
}

TEST(Format, Integers) {
    // An int argument is 16 bits wide and a long 32, so the conversion decides how the same bits
    // read: -1 under %u is 65535, and 65535 under %d is -1. Precision is applied before width: -7
    // under %6.3d becomes 007, then -007, then gets two spaces to fill six places.
    const fmt_case cases[] = {
        {"%d", {fa_int(42)}, "42"},
        {"%5d", {fa_int(-42)}, "  -42"},
        {"%-5d|", {fa_int(7)}, "7    |"},
        {"%05d", {fa_int(-42)}, "-0042"},
        {"%-05d|", {fa_int(3)}, "3    |"},
        {"%+d %+d", {fa_int(5), fa_int(-5)}, "+5 -5"},
        {"% d", {fa_int(5)}, " 5"},
        {"%.3d", {fa_int(7)}, "007"},
        {"%6.3d", {fa_int(-7)}, "  -007"},
        {"%05.3d", {fa_int(7)}, "  007"},  // a precision drops the zero flag
        {"[%.0d]", {fa_int(0)}, "[]"},
        {"%i", {fa_int(-32768)}, "-32768"},
        {"%hd", {fa_int(-3)}, "-3"},
        {"%u", {fa_int(-1)}, "65535"},
        {"%d", {fa_uint(65535)}, "-1"},
        {"%+u % u", {fa_uint(5), fa_uint(6)}, "5 6"},
        {"%ld", {fa_long(-100000)}, "-100000"},
        {"%ld", {fa_long(INT32_MIN)}, "-2147483648"},
        {"%lu", {fa_ulong(4000000000u)}, "4000000000"},
        {"$%9ld", {fa_long(1234567)}, "$  1234567"},
        {"%d/%d/19%d", {fa_int(7), fa_int(4), fa_int(89)}, "7/4/1989"},
    };
    for (const fmt_case& c : cases) EXPECT_EQ(run(c), c.want) << c.fmt;
}

TEST(Format, TextsRealsAndPercent) {
    // Five bytes, so that the terminator goes in with the four letters; the %s case without a
    // precision needs it to find the end.
    mem_write(DGROUP_SEG, NAME, "Palm", 5);
    // Zero padding goes between sign and digits: -1.5 under %08.2f is the five characters -1.50,
    // and three zeros after the sign make eight. The # flag keeps the point even when no decimals
    // follow it.
    const fmt_case cases[] = {
        {"%s", {fa_text("abc")}, "abc"},
        {"%-6s|", {fa_text("ab")}, "ab    |"},
        {"%6s", {fa_text("ab")}, "    ab"},
        {"%.2s", {fa_text("abcdef")}, "ab"},
        {"%5.1s|", {fa_text("xyz")}, "    x|"},
        {"%s!", {fa_dg_text(NAME)}, "Palm!"},
        {"%.3s", {fa_dg_text(NAME)}, "Pal"},
        {"%Fs", {fa_text("far")}, "far"},
        {"%f", {fa_real(3.14159)}, "3.141590"},
        {"%.2f", {fa_real(3.14159)}, "3.14"},
        {"%.1f", {fa_real(-0.06)}, "-0.1"},
        {"%8.3f", {fa_real(2.0)}, "   2.000"},
        {"%-8.1f|", {fa_real(1.5)}, "1.5     |"},
        {"%08.2f", {fa_real(-1.5)}, "-0001.50"},
        {"%+.1f", {fa_real(2.26)}, "+2.3"},
        {"%#.0f %.0f", {fa_real(3.0), fa_real(7.0)}, "3. 7"},
        {"%lf", {fa_real(0.5)}, "0.500000"},
        {"100%%", {}, "100%"},
        {"%d%%", {fa_int(50)}, "50%"},
    };
    for (const fmt_case& c : cases) EXPECT_EQ(run(c), c.want) << c.fmt;
}

// A conversion is never given an argument of another type: it shows as
// written and the argument waits for the next conversion.
TEST(Format, MismatchedConversionsShowAsText) {
    // Some conversions show as written even with an int waiting, such as %x, %c and a * width. In
    // "%x=%d" the 255 is therefore still there for %d. Arguments left over at the end are ignored.
    const fmt_case cases[] = {
        {"%d", {fa_text("x")}, "%d"},
        {"%s and %d", {fa_int(5)}, "%s and 5"},
        {"%ld", {fa_int(5)}, "%ld"},
        {"%5d", {fa_long(5)}, "%5d"},
        {"%f", {fa_int(1)}, "%f"},
        {"%d", {fa_real(1.0)}, "%d"},
        {"%s", {fa_long(9)}, "%s"},
        {"%d %d", {fa_int(1)}, "1 %d"},
        {"%x=%d", {fa_int(255)}, "%x=255"},
        {"%*d", {fa_int(3)}, "%*d"},
        {"%c", {fa_int(65)}, "%c"},
        {"%ls", {fa_text("a")}, "%ls"},
        {"abc%", {}, "abc%"},
        {"%-5", {fa_int(1)}, "%-5"},
        {"plain", {fa_int(1), fa_text("extra")}, "plain"},
    };
    for (const fmt_case& c : cases) EXPECT_EQ(run(c), c.want) << c.fmt;
}

TEST(Format, NeverWritesPastTheDestination) {
    // The size counts the terminator, so at most size - 1 characters survive. The expected text
    // stands beside the size here; the want inside each fmt_case is left empty and is not
    // compared.
    const struct {
        fmt_case c;
        size_t size;
        const char* want;
    } cases[] = {
        {{"%ld", {fa_long(1234567)}, ""}, 6, "12345"},
        {{"%-8d|", {fa_int(1)}, ""}, 4, "1  "},
        {{"%s", {fa_text("abcdef")}, ""}, 1, ""},
        {{"%08.2f", {fa_real(-1.5)}, ""}, 3, "-0"},
        {{"ab%%cd", {}, ""}, 4, "ab%"},
    };
    for (auto& t : cases) EXPECT_EQ(run(t.c, t.size), t.want) << t.c.fmt << " in " << t.size;

    // a destination of no size is left alone; a huge width stops at the end
    char none[4] = "xyz";
    // Called directly because run() cannot take a size of 0.
    EXPECT_EQ(crt_sprintf(none, 0, "%d", {fa_int(5)}), 0u);
    EXPECT_STREQ(none, "xyz");
    // The padding alone is 99998 spaces, so the 63 places fill up before the digit is reached.
    EXPECT_EQ(run({"%99999d", {fa_int(1)}, ""}, 64), std::string(63, ' '));
    // 42 is the digit, the point and 40 decimals, which fits in 64 bytes, so the limit on
    // precision shows rather than the cut.
    EXPECT_EQ(run({"%.99999f", {fa_real(1.0)}, ""}, 64).size(), 42u);  // precision kept to 40
}

TEST(Format, IntoTheDataSegment) {
    mem_write(DGROUP_SEG, 0x4F92, "$%ld", 5);
    mem_fill(DGROUP_SEG, 0x5000, '#', 16);
    // Here the format is itself an offset in the data segment; the calls below pass it as a C
    // string. The five characters and the terminator fill 0x5000 to 0x5005, so 0x5006 is the first
    // byte that must keep its '#'.
    EXPECT_EQ(crt_sprintf_dg(0x5000, 16, 0x4F92, {fa_long(-250)}), 5);
    char got[16];
    dg_text(0x5000, got, sizeof got);
    EXPECT_STREQ(got, "$-250");
    EXPECT_EQ(dg_rb(0x5006), '#');

    // a size of 4 holds three characters and the terminator
    EXPECT_EQ(crt_sprintf_dg(0x5000, 4, "%d days", {fa_int(12)}), 3);
    EXPECT_EQ(dg_rb(0x5003), 0);
    EXPECT_EQ(dg_rb(0x5004), '0');  // left from before
    dg_text(0x5000, got, sizeof got);
    EXPECT_STREQ(got, "12 ");

    // the destination wraps inside the segment
    dg_wb(0x0002, 0x77);
    // Size 3 leaves room for "ab" at the last two offsets, and the terminator lands at offset 0.
    EXPECT_EQ(crt_sprintf_dg(0xFFFE, 3, "abc"), 2);
    EXPECT_EQ(dg_rb(0xFFFE), 'a');
    EXPECT_EQ(dg_rb(0xFFFF), 'b');
    EXPECT_EQ(dg_rb(0x0000), 0);
    EXPECT_EQ(dg_rb(0x0002), 0x77);
}

// --- byte strings ------------------------------------------------------------------

std::string text_at(uint16_t off) {
    char b[64];
    dg_text(off, b, sizeof b);
    return b;
}
// Copies the terminator too, since the routines under test find the end of a text by it.
void put(uint16_t off, const char* s) { mem_write(DGROUP_SEG, off, s, strlen(s) + 1); }

TEST(ByteStrings, CopyAppendAndCompare) {
    mem_fill(DGROUP_SEG, 0x6000, '#', 64);
    put(0x6100, "wheels");
    fl_strcpy(0x6000, 0x6100);
    EXPECT_EQ(text_at(0x6000), "wheels");
    // Six letters and the terminator end at 0x6006, so this is the first byte the copy must not
    // touch.
    EXPECT_EQ(dg_rb(0x6007), '#');
    put(0x6120, " & tyres");
    fl_strcat(0x6000, 0x6120);
    EXPECT_EQ(text_at(0x6000), "wheels & tyres");

    // The result is exactly -1, 0 or 1, not just a sign. Bytes compare as unsigned, so 0x80 sorts
    // after 'a'.
    const struct {
        const char *a, *b;
        int want;
    } cmp[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1},
               {"\x80", "a", 1}, {"", "", 0}, {"", "a", -1}};
    for (auto c : cmp) {
        put(0x6200, c.a);
        put(0x6300, c.b);
        EXPECT_EQ(fl_strcmp(0x6200, 0x6300), c.want) << c.a << " / " << c.b;
    }
}

TEST(ByteStrings, StrncpyPadsShortSourcesAndLeavesLongOnesOpen) {
    put(0x6100, "ab");
    mem_fill(DGROUP_SEG, 0x6000, '#', 8);
    fl_strncpy(0x6000, 0x6100, 5);
    const uint8_t want_short[8] = {'a', 'b', 0, 0, 0, '#', '#', '#'};
    uint8_t got[8];
    // Read as raw bytes, because the second copy below leaves no terminator for a text read to
    // stop at.
    mem_read(DGROUP_SEG, 0x6000, got, 8);
    EXPECT_EQ(memcmp(got, want_short, 8), 0);

    put(0x6100, "abcdef");
    mem_fill(DGROUP_SEG, 0x6000, '#', 8);
    fl_strncpy(0x6000, 0x6100, 3);
    const uint8_t want_long[8] = {'a', 'b', 'c', '#', '#', '#', '#', '#'};
    mem_read(DGROUP_SEG, 0x6000, got, 8);
    EXPECT_EQ(memcmp(got, want_long, 8), 0);
}

TEST(ByteStrings, NumbersToAndFromText) {
    // Values wrap to 16 bits: 70000 - 65536 = 4464.
    const struct {
        const char* text;
        int want;
    } atoi_cases[] = {{"  \t-123x", -123}, {"+45", 45}, {"70000", 4464}, {"abc", 0},
                      {"-", 0}, {"-32768", -32768}, {"007", 7}, {" 1 2", 1}};
    for (auto c : atoi_cases) {
        put(0x6000, c.text);
        EXPECT_EQ(fl_atoi(0x6000), c.want) << c.text;
    }
    const struct {
        int v;
        const char* want;
    } itoa_cases[] = {{0, "0"}, {-32768, "-32768"}, {32767, "32767"}, {-5, "-5"}, {1989, "1989"}};
    for (auto c : itoa_cases) {
        // Without this fill, a missing terminator could be hidden by one left from an earlier
        // case.
        mem_fill(DGROUP_SEG, 0x6000, '#', 8);
        EXPECT_EQ(fl_itoa(int16_t(c.v), 0x6000), 0x6000);
        EXPECT_EQ(text_at(0x6000), c.want);
    }
}

TEST(ByteStrings, MemmoveHandlesOverlapsBothWays) {
    put(0x6000, "abcdefgh");
    // Copying from the start would read bytes it had just written and give "abababab".
    fl_memmove(0x6002, 0x6000, 6);  // upwards overlap: copied from the end
    EXPECT_EQ(text_at(0x6000), "ababcdef");
    put(0x6000, "abcdefgh");
    // Copying from the end would give "ghghghgh" here.
    fl_memmove(0x6000, 0x6002, 6);  // downwards overlap: copied from the start
    EXPECT_EQ(text_at(0x6000), "cdefghgh");
    fl_memmove(0x6000, 0x6100, 0);
    EXPECT_EQ(text_at(0x6000), "cdefghgh");
}

// A segment without a terminator anywhere ends every walk after 64 KiB.
TEST(ByteStrings, UnterminatedTextsStopAtTheSegment) {
    // The test overwrites the whole segment, which other tests share, so it is put back at the
    // end. Keep the checks in between as EXPECT: a failing ASSERT would return before the restore.
    std::vector<uint8_t> saved(0x10000);
    mem_read(DGROUP_SEG, 0, saved.data(), saved.size());
    mem_fill(DGROUP_SEG, 0, 'a', 0x10000);
    EXPECT_EQ(fl_strcmp(0x1000, 0x2000), 0);
    // These two calls have no result to check; the test is that they return.
    fl_strcat(0x1000, 0x2000);
    fl_strcpy(0x1000, 0x2000);
    EXPECT_EQ(fl_atoi(0), 0);
    mem_fill(DGROUP_SEG, 0, '7', 0x10000);
    fl_atoi(0);  // wraps its value, ends
    char buf[8];
    // The format has no end either, yet the output stops at seven characters and a terminator.
    EXPECT_EQ(crt_sprintf_dg(0x100, 8, 0x200), 7);
    dg_text(0x100, buf, sizeof buf);
    EXPECT_STREQ(buf, "7777777");
    mem_write(DGROUP_SEG, 0, saved.data(), saved.size());
}

}  // namespace
