// Shared helpers for the tests: temporary folders, files, and loading
// images built by the demo builder into the memory image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exepack.h"
#include "load_image.h"

namespace test {

// A fresh empty folder under the system's temporary folder, removed when
// the object goes away.
struct temp_dir {
    std::string path;
    // Only the process that made the folder removes it: a death test's
    // child that exits through the program's own exit must leave it.
    int owner_pid;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Loads the file bytes through the loader; returns the message on failure
// and "" on success.
std::string load_bytes(const std::vector<uint8_t>& file, const char* path = "TQ.EXE");

// Loads the demo image (packed as the demo folder has it) into mem.
void load_demo_image();

struct run_result {
    int status;
    std::string out, err;
};
// A program's output with "\n" line ends on every system (Windows' text
// streams write "\r\n").
std::string text_of(std::string output);

// Runs a program with arguments (no shell), capturing both streams; the
// texts have "\n" line ends.
run_result run_program(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env = {});

// Starts a program (no shell) with stdout and stderr going to the given
// files; returns its process id.
int spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_path, const std::string& err_path);
// Waits at most timeout_ms for the process to end and returns its status
// (128 + signal if killed); on timeout kills it and returns -1.
int wait_program(int pid, int timeout_ms);

// A demo game folder built once per test process by the demo builder (in
// a temporary folder removed at exit).
const std::string& demo_game_folder();
// A copy of that folder in `to`, for runs that write into it (saves, the
// hall of fame).
void copy_demo_folder(const temp_dir& to);

struct tqport_run {
    int status;  // exit status, or -1 if it had to be killed at the time-out
    std::string err;
    std::vector<std::vector<uint8_t>> snapshots;  // snap0000.bmp, snap0001.bmp, ...
    std::vector<long long> snapshot_times;        // each one's time, ns since the clock's base (times.txt)
    std::vector<uint8_t> dgroup;  // the data segment as the run left it (dgroup.bin)
};
// Runs tqport as a player would, headless, on a game folder (the demo
// folder by default) with extra environment settings (TQ_VIRTUAL_CLOCK,
// TQ_SEED, TQ_KEYS, TQ_SNAPSHOT_MS, ...) and arguments, and collects the
// snapshots it wrote: TQ_SNAPSHOT_DIR is set to a fresh folder. Without
// TQ_VIRTUAL_CLOCK in env the run only ends at the time-out.
tqport_run run_tqport(const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                      const std::string& game_dir = "", int timeout_ms = 60000);

// Writes a frame of XRGB8888 pixels as a 24-bit BMP (for failed golden
// frames).
void write_bmp(const std::string& path, const uint32_t* pixels, int w, int h);

// The car and part records: every car record is in exactly one place (the
// free list, the garage, the stored cars, or held outside the player's
// ownership), every part record in a slot of a car in use, the spares or
// the free list, and the counts agree with the lists.
::testing::AssertionResult chains_intact(const std::vector<uint16_t>& held = {});

}  // namespace test

namespace test {

// A snapshot as tqport writes it (a 24-bit bottom-up BMP) as XRGB8888
// pixels; empty when the bytes are not such a file.
std::vector<uint32_t> snapshot_pixels(const std::vector<uint8_t>& bmp, int* w, int* h);

}  // namespace test
