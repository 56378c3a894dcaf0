// Golden frames: 320 by 200 (or any size) XRGB8888 frames compared with
// PNG files kept under tests/golden/.
//
// A difference writes the actual frame as <name>.actual.png into the
// current folder (the test's output folder under ctest) and names it in
// the failure. To accept new frames, run the tests with
//     TQ_UPDATE_GOLDEN=1 ./build/tests/tq_tests --gtest_filter='...'
// which writes every compared frame into tests/golden/ instead of
// comparing; look at each one before committing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// 8-bit RGB PNG, zlib-compressed, no interlace.
bool write_png(const std::string& path, const uint32_t* pixels, int w, int h);
// Reads an 8-bit RGB or RGBA PNG without interlace into XRGB8888;
// false with a reason in *err otherwise.
bool read_png(const std::string& path, std::vector<uint32_t>* pixels, int* w, int* h, std::string* err);

// "" when the frame matches tests/golden/<name>.png (or was written there
// under TQ_UPDATE_GOLDEN=1); otherwise what differs.
std::string golden_compare(const std::string& name, const uint32_t* frame, int w, int h);

}  // namespace test

#define EXPECT_GOLDEN(name, frame, w, h) EXPECT_EQ(::test::golden_compare((name), (frame), (w), (h)), "")
