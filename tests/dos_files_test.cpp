// DOS file services on a game folder of our own.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/mem.h"
#include "platform/dos.h"
#include "platform/vga.h"
#include "test_support.h"

namespace {

constexpr uint16_t CRT_DOSERRNO = 0x6318, CRT_ERRNO = 0x630D;

struct DosFiles : ::testing::Test {
    test::temp_dir dir;
    void SetUp() override {
        test::load_demo_image();
        dos_files_reset();
        host_set_game_dir(dir.path.c_str());
    }
    void TearDown() override {
        dos_files_reset();
        host_set_game_dir(nullptr);
    }
    void file(const std::string& name, size_t n) {
        std::vector<uint8_t> b(n);
        for (size_t i = 0; i < n; i++) b[i] = uint8_t(i * 7 + 1);
        test::write_file(dir.file(name), b);
    }
    std::vector<uint8_t> contents(const std::string& name) {
        std::vector<uint8_t> got;
        FILE* f = fopen(dir.file(name).c_str(), "rb");
        EXPECT_NE(f, nullptr) << name;
        if (!f) return got;
        for (int c; (c = fgetc(f)) != EOF;) got.push_back(uint8_t(c));
        fclose(f);
        return got;
    }
};

TEST_F(DosFiles, NamesMapOntoTheGameFolderWhateverTheirPrefixOrCase) {
    file("HOT_DATA", 10);
    struct row { const char* path; uint16_t rc; };
    const row rows[] = {
        {"HOT_DATA", 0}, {"hot_data", 0}, {"C:\\TQ\\DATA\\hot_data", 0}, {"a:hot_data", 0},
        {"../x/HOT_DATA", 0}, {"C:\\TQ\\", 2}, {"", 2}, {"missing", 2},
        {".", 2}, {"..", 2}, {"datadisk", 2},  // folders are not files
    };
    std::filesystem::create_directory(dir.file("datadisk"));
    for (const row& r : rows) {
        uint16_t h = 99;
        uint16_t rc = dos_open(r.path, 0, &h);
        EXPECT_EQ(rc, r.rc) << r.path;
        if (rc == 0) {
            EXPECT_EQ(h, 5) << r.path;  // the lowest free after the standard handles
            EXPECT_EQ(dos_close(h), 0);
        } else {
            EXPECT_EQ(dg_rb(CRT_DOSERRNO), rc) << r.path;
            EXPECT_EQ(dg_rw(CRT_ERRNO), 2) << r.path;  // the demo image's errmap[2]
        }
    }
    EXPECT_EQ(dos_remove("datadisk"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("datadisk")));
}

TEST_F(DosFiles, TwentyHandlesAtMostAndTheLimitComesBeforeTheName) {
    file("A", 1);
    uint16_t h;
    for (int i = 5; i < DOS_HANDLES; i++) {
        ASSERT_EQ(dos_open("A", 0, &h), 0);
        EXPECT_EQ(h, i);
    }
    EXPECT_EQ(dos_open("does-not-exist", 0, &h), DOSERR_TOO_MANY);
    EXPECT_EQ(dos_creat("new", 0, &h), DOSERR_TOO_MANY);
    // a reserved handle closed becomes usable
    EXPECT_EQ(dos_close(2), 0);
    EXPECT_EQ(dos_open("A", 0, &h), 0);
    EXPECT_EQ(h, 2);
}

TEST_F(DosFiles, BadAccessCodesAndHandles) {
    file("A", 1);
    uint16_t h;
    EXPECT_EQ(dos_open("A", 3, &h), DOSERR_BAD_ACCESS_CODE);
    EXPECT_EQ(dos_handle_state(5), 0u);
    EXPECT_EQ(dos_open("A", 0x41, &h), 0);  // sharing bits ignored
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_close(h), DOSERR_BAD_HANDLE);
    EXPECT_EQ(dg_rb(CRT_DOSERRNO), 6);
    // the first handle past the table, and the last word: never looked up
    for (uint16_t bad : {uint16_t(DOS_HANDLES), uint16_t(0xFFFF)}) {
        dg_ww(CRT_DOSERRNO, 0);
        EXPECT_EQ(dos_close(bad), DOSERR_BAD_HANDLE) << bad;
        EXPECT_EQ(dg_rb(CRT_DOSERRNO), 6) << bad;
    }
    uint16_t n;
    EXPECT_EQ(dos_read(3, far_ptr(0x5000, 0), 1, &n), DOSERR_BAD_HANDLE);  // reserved: no stream
    EXPECT_EQ(dos_read(20, far_ptr(0x5000, 0), 1, &n), DOSERR_BAD_HANDLE);
    EXPECT_EQ(lib_seek(20, 0), 6);
    EXPECT_EQ(dg_rw(CRT_ERRNO), dg_rw(CRT_DOSERRNO));  // copied untranslated
}

TEST_F(DosFiles, ShortReadsAndSeeks) {
    file("F", 200);
    uint16_t h, n = 0;
    ASSERT_EQ(dos_open("F", 0, &h), 0);
    EXPECT_EQ(lib_seek(h, 160), 0);
    EXPECT_EQ(dos_read(h, far_ptr(0x5000, 0x10), 100, &n), 0);
    EXPECT_EQ(n, 40);
    EXPECT_EQ(mem_rb(0x5000, 0x10), uint8_t(160 * 7 + 1));
    EXPECT_EQ(dos_read(h, far_ptr(0x5000, 0), 100, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lib_seek(h, -1), DOSERR_SEEK);
}

TEST_F(DosFiles, ReadIsCutAtTheEndOfTheImage) {
    file("F", 200);
    uint16_t h, n = 0;
    ASSERT_EQ(dos_open("F", 0, &h), 0);
    // FFFF:FFE0 is linear 0x10FFD0: 48 bytes before the end of mem
    EXPECT_EQ(dos_read(h, far_ptr(0xFFFF, 0xFFE0), 100, &n), 0);
    EXPECT_EQ(n, 0x30);
    EXPECT_EQ(mem[MEM_SIZE - 1], uint8_t(47 * 7 + 1));
}

TEST_F(DosFiles, ReadsIntoVideoMemoryGoThroughTheWriteModeAndMapMask) {
    file("V", 4);  // bytes 1, 8, 15, 22
    vga_mode_0d();
    vga_outw(VGA_SEQ_INDEX, 0x0502);  // planes 0 and 2
    uint16_t h, n;
    ASSERT_EQ(dos_open("V", 0, &h), 0);
    EXPECT_EQ(dos_read(h, far_ptr(0xA000, 0x0100), 4, &n), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(ega_plane(0)[0x100], 1);
    EXPECT_EQ(ega_plane(2)[0x103], 22);
    EXPECT_EQ(ega_plane(1)[0x100], 0);
    // write mode 0 with set/reset on every plane ignores the file's bytes
    ASSERT_EQ(lib_seek(h, 0), 0);
    vga_outw(VGA_SEQ_INDEX, 0x0F02);
    vga_outw(VGA_GC_INDEX, 0x0F00);  // set/reset all ones
    vga_outw(VGA_GC_INDEX, 0x0F01);  // enabled on every plane
    EXPECT_EQ(dos_read(h, far_ptr(0xA010, 0x0000), 2, &n), 0);  // video offset 0x100 again
    for (int p = 0; p < 4; p++) EXPECT_EQ(ega_plane(p)[0x100], 0xFF) << p;
    vga_mode_0d();
}

TEST_F(DosFiles, WritesFromImageAndVideoMemory) {
    uint16_t h, n;
    ASSERT_EQ(dos_creat("OUT.SAV", 0, &h), 0);
    mem_write(0x5000, 0, "abc", 3);
    EXPECT_EQ(dos_write(h, far_ptr(0x5000, 0), 3, &n), 0);
    EXPECT_EQ(n, 3);
    vga_mode_0d();
    ega_plane(1)[0x0210] = 'Z';
    vga_outw(VGA_GC_INDEX, 0x0104);  // read map plane 1
    // segment A010 and offset 0x0110: video offset 0x0110 + 0x0100
    EXPECT_EQ(dos_write(h, far_ptr(0xA010, 0x0110), 1, &n), 0);
    EXPECT_EQ(dos_write(h, far_ptr(0xA000, 0), 0, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("OUT.SAV")), 4u);
    // a create of an existing name in another case truncates that file
    ASSERT_EQ(dos_creat("out.sav", 0, &h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("OUT.SAV")), 0u);
    // one file, under its first name (a name test alone would find the
    // same file in another case on Windows)
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"OUT.SAV"});
    EXPECT_EQ(dos_remove("c:\\Out.Sav"), 0);
    EXPECT_EQ(dos_remove("OUT.SAV"), -1);
    EXPECT_EQ(dg_rb(CRT_DOSERRNO), 2);
    vga_mode_0d();
}

// A write after a read continues where the read stopped, and a read after a
// write where the write stopped, as on DOS.
TEST_F(DosFiles, ReadsAndWritesShareOnePosition) {
    file("S", 10);  // bytes 1, 8, 15, ...
    uint16_t h, n;
    ASSERT_EQ(dos_open("S", 2, &h), 0);
    ASSERT_EQ(dos_read(h, far_ptr(0x5000, 0), 3, &n), 0);
    mem_write(0x5000, 0x10, "xy", 2);
    ASSERT_EQ(dos_write(h, far_ptr(0x5000, 0x10), 2, &n), 0);
    ASSERT_EQ(dos_read(h, far_ptr(0x5000, 0x20), 1, &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(mem_rb(0x5000, 0x20), uint8_t(5 * 7 + 1));
    ASSERT_EQ(dos_close(h), 0);
    std::vector<uint8_t> want(10);
    for (size_t i = 0; i < 10; i++) want[i] = uint8_t(i * 7 + 1);
    want[3] = 'x';
    want[4] = 'y';
    EXPECT_EQ(contents("S"), want);
}

// Opening for writing only (access 1), as for reading and writing, keeps
// the file's bytes: a save slot opened for writing is not emptied, and a
// write replaces only what it covers.
TEST_F(DosFiles, OpeningForWritingKeepsTheBytes) {
    for (uint16_t access : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(access);
        file("SLOT", 10);  // bytes 1, 8, 15, ...
        std::vector<uint8_t> want = contents("SLOT");
        uint16_t h, n;
        ASSERT_EQ(dos_open("SLOT", access, &h), 0);
        EXPECT_EQ(contents("SLOT"), want);  // still whole while open
        mem_write(0x5000, 0, "ab", 2);
        ASSERT_EQ(dos_write(h, far_ptr(0x5000, 0), 2, &n), 0);
        ASSERT_EQ(dos_close(h), 0);
        want[0] = 'a';
        want[1] = 'b';
        EXPECT_EQ(contents("SLOT"), want);
    }
}

#ifndef _WIN32  // descriptors found in /proc and a file-size limit: POSIX only
// The host refusing the close (the descriptor is gone under the stream)
// gives code 5 with the error variables set, and the handle is free anyway.
TEST_F(DosFiles, AFailedCloseIsReportedAndStillFreesTheHandle) {
    uint16_t h;
    ASSERT_EQ(dos_creat("GONE", 0, &h), 0);
    std::string target = std::filesystem::canonical(dir.file("GONE")).string();
    int fd = -1;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        auto link = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && link.string() == target) fd = std::stoi(e.path().filename().string());
    }
    ASSERT_GE(fd, 0);
    ASSERT_EQ(close(fd), 0);
    dg_ww(CRT_DOSERRNO, 0);
    EXPECT_EQ(dos_close(h), DOSERR_ACCESS);
    EXPECT_EQ(dg_rb(CRT_DOSERRNO), 5);
    EXPECT_EQ(dg_rw(CRT_ERRNO), 13);  // the demo image's errmap[5]
    EXPECT_EQ(dos_handle_state(h), 0u);
    EXPECT_EQ(dos_close(h), DOSERR_BAD_HANDLE);
}

// A full disk, made with a file-size limit: the write reports code 5 and
// no count, and the handle is free after the close whatever it reports.
TEST_F(DosFiles, FullDiskFailsTheWriteAndTheClose) {
    uint16_t h, n = 0xBEEF;
    ASSERT_EQ(dos_creat("BIG", 0, &h), 0);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_sig = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &lim);
    uint16_t rc = dos_write(h, far_ptr(0x5000, 0), 4000, &n);
    uint16_t close_rc = dos_close(h);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_sig);
    EXPECT_EQ(rc, DOSERR_ACCESS);
    EXPECT_EQ(n, 0xBEEF);  // no count reported
    EXPECT_TRUE(close_rc == 0 || close_rc == DOSERR_ACCESS) << close_rc;
    EXPECT_EQ(dg_rb(CRT_DOSERRNO), 5);
    EXPECT_EQ(dos_close(h), DOSERR_BAD_HANDLE);
    EXPECT_EQ(dos_handle_state(h), 0u);
}

#endif

}  // namespace
