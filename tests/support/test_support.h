// Shared helpers for the tests: temporary folders, files, and loading
// images built by the demo builder into the memory image.
#pragma once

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

}  // namespace test
