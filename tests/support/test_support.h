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
// Runs a program with arguments (no shell), capturing both streams.
run_result run_program(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env = {});

// Starts a program (no shell) with stdout and stderr going to the given
// files; returns its process id.
int spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_path, const std::string& err_path);
// Waits at most timeout_ms for the process to end and returns its status
// (128 + signal if killed); on timeout kills it and returns -1.
int wait_program(int pid, int timeout_ms);

// Writes a frame of XRGB8888 pixels as a 24-bit BMP (for failed golden
// frames).
void write_bmp(const std::string& path, const uint32_t* pixels, int w, int h);

// The car and part records: every car record is in exactly one place (the
// free list, the garage, the stored cars, or held outside the player's
// ownership), every part record in a slot of a car in use, the spares or
// the free list, and the counts agree with the lists.
::testing::AssertionResult chains_intact(const std::vector<uint16_t>& held = {});

}  // namespace test
