// The emulated machine started on a loaded image as far as the picture
// library needs it: DOS services, code pointers, pools, the arena, the EGA
// mode and the archives' work buffer. The picture tests' fixture and the
// fuzz targets both start from here.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

// The demo's data files, as the builder makes them.
struct demo_data_files {
    std::vector<uint8_t> lib1, lib2, hot;
};

// Starts the machine on the image already in mem and returns the demo's
// LIB1, LIB2 and HOT_DATA for the caller to write into its folder.
demo_data_files start_picture_machine();

}  // namespace test
