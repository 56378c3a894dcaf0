// The demo game folder; see demo_folder.h.
#include "demo_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "demo_pictures.h"
#include "exepack.h"
#include "load_image.h"

namespace demo {

namespace {

// An existing file is replaced, and an empty result means success.
std::string write_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (f) f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the test below also catches data that fails to reach the disk
    // only now; a failed open ends in the same test.
    f.close();
    if (!f) return "cannot write " + p.string() + ": " + strerror(errno);
    return {};
}

}  // namespace

std::string write_demo_folder(const std::string& dir) {
    std::error_code ec;
    // Passing ec makes a failure come back as a code instead of an exception; a folder that
    // already exists is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create " + dir + ": " + ec.message();
    exepack_options opt;
    opt.long_header = true;
    opt.skip_len = 1;
    const std::filesystem::path d(dir);
    std::string err = write_file(d / "TQ.EXE", exepack_file(demo_image(), opt));
    demo_archives lib = build_demo_archives();
    // From here the first error is kept and skips each later write. If the archives fail to build,
    // TQ.EXE is already in the folder and stays there.
    if (err.empty()) err = lib.err;
    if (err.empty()) err = write_file(d / "LIB1", lib.lib1);
    if (err.empty()) err = write_file(d / "LIB2", lib.lib2);
    if (err.empty()) err = write_file(d / "HOT_DATA", demo_hot_data());
    return err;
}

}  // namespace demo
