// The fuzz targets' machine; see fuzz_support.h.
#include "fuzz_support.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo_pictures.h"
#include "exepack.h"
#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "load_image.h"
#include "machine_start.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/vga.h"

namespace fuzz {

namespace {

bool started;
std::string folder;
std::vector<uint8_t> lib1, lib2, hot, mem_snapshot, planes_snapshot;
std::jmp_buf* catch_point;
std::string replaced;  // the file put_game_file changed, if any

void write_file(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = folder + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

// The program would show the text and exit: back to run_catching. The
// game code between keeps no objects with destructors on its frames.
uint16_t catch_message(uint16_t) {
    if (catch_point) std::longjmp(*catch_point, 1);
    return 0;
}

void remove_folder() {
    for (const char* name : {"LIB1", "LIB2", "HOT_DATA", "TQHALL", "TQHALL.new", "DURIRO1.SAV", "DURIRO2.SAV",
                             "DURIRO3.SAV", "DURIRO2.SAV.new"})
        unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

}  // namespace

void machine_start() {
    if (started) return;
    started = true;
    // a memory file system where there is one: every input writes files
    // and the hall of fame is committed to the disk
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tqfuzz-XXXXXX" : "/tmp/tqfuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    folder = tmpl;
    atexit(remove_folder);

    demo::exepack_options opt;
    opt.long_header = true;
    std::vector<uint8_t> exe = demo::exepack_file(demo::demo_image(), opt);
    char msg[256] = "";
    if (!mem_load_exe_bytes("TQ.EXE", exe.data(), exe.size(), msg, sizeof msg)) {
        fprintf(stderr, "the demo image did not load: %s\n", msg);
        abort();
    }
    test::demo_data_files files = test::start_picture_machine();
    lib1 = files.lib1;
    lib2 = files.lib2;
    hot = files.hot;
    host_set_game_dir(folder.c_str());
    machine_restore();
    mem_snapshot.assign(mem, mem + MEM_SIZE);
    planes_snapshot.assign(planes, planes + sizeof planes);
    modules.fatal_message = catch_message;
}

void machine_restore() {
    dos_files_reset();
    if (!mem_snapshot.empty()) {
        memcpy(mem, mem_snapshot.data(), MEM_SIZE);
        memcpy(planes, planes_snapshot.data(), sizeof planes);
    }
    vga_out(VGA_SEQ_INDEX, 2);
    vga_out(VGA_SEQ_DATA, 15);
    vga_out(VGA_GC_INDEX, 4);
    vga_out(VGA_GC_DATA, 0);
    // only what an input changed is written again: the targets spend most
    // of their time here otherwise
    if (replaced.empty() || replaced == "LIB1") write_file("LIB1", lib1.data(), lib1.size());
    if (replaced.empty() || replaced == "LIB2") write_file("LIB2", lib2.data(), lib2.size());
    if (replaced.empty() || replaced == "HOT_DATA") write_file("HOT_DATA", hot.data(), hot.size());
    unlink((folder + "/TQHALL").c_str());
    replaced.clear();
}

void put_game_file(const char* name, const uint8_t* data, size_t size) {
    replaced = name;
    write_file(name, data, size);
}

std::string game_file_path(const char* name) { return folder + "/" + name; }

bool run_catching(void (*fn)()) {
    std::jmp_buf here;
    catch_point = &here;
    volatile bool returned = false;
    if (setjmp(here) == 0) {
        fn();
        returned = true;
    }
    catch_point = nullptr;
    return returned;
}

}  // namespace fuzz
