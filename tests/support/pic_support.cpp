// Picture test set-up; see pic_support.h.
#include "pic_support.h"

#include <cstring>

#include "machine_start.h"
#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/vga.h"

namespace test {

namespace {
// Builds the picture tests' machine on a temporary game folder and captures the texts the program
// sends through modules.fatal_message. Construction ends by copying mem and the planes, and
// restore copies them back, so one machine can serve several tests. shown_message swaps in a hook
// that jumps back to it, with the jump target and the text held in the two variables here;
// record_messages installs one that stores the text and returns.
std::jmp_buf* catch_point;
std::string caught;

// The program would show the text and exit; the test goes back to where
// shown_message started. The code between keeps no objects with
// destructors on its frames, so jumping over them is sound.
uint16_t catch_message(uint16_t text) {
    char buf[256];
    dg_text(text, buf, sizeof buf);
    caught = buf;
    if (catch_point) std::longjmp(*catch_point, 1);
    return 0;
}

uint16_t keep_message(uint16_t text) {
    char buf[256];
    dg_text(text, buf, sizeof buf);
    messages_seen.emplace_back(buf);
    return 0;
}
}  // namespace

std::vector<std::string> messages_seen;

pic_machine::pic_machine() {
    load_demo_image();
    demo_data_files files = start_picture_machine();
    lib1 = files.lib1;
    lib2 = files.lib2;
    hot = files.hot;
    host_set_game_dir(dir.path.c_str());
    write_files();
    mem_snapshot.assign(mem, mem + MEM_SIZE);
    planes_snapshot.assign(planes, planes + sizeof planes);
}

pic_machine::~pic_machine() {
    dos_files_reset();
    dos_set_fault(nullptr);
    host_set_game_dir(nullptr);
    modules_init();
}

void pic_machine::write_files() const {
    write_file(dir.file("LIB1"), lib1);
    write_file(dir.file("LIB2"), lib2);
    write_file(dir.file("HOT_DATA"), hot);
}

void pic_machine::restore() const {
    dos_files_reset();
    memcpy(mem, mem_snapshot.data(), MEM_SIZE);
    memcpy(planes, planes_snapshot.data(), sizeof planes);
    // The snapshots hold memory but no register values, so the map mask is set back to all four
    // planes (15) and the read map to plane 0.
    vga_out(VGA_SEQ_INDEX, 2);
    vga_out(VGA_SEQ_DATA, 15);
    vga_out(VGA_GC_INDEX, 4);
    vga_out(VGA_GC_DATA, 0);
}

std::string shown_message(void (*fn)()) {
    std::jmp_buf here;
    // Not changed after setjmp, so its value is still defined when longjmp comes back here.
    auto* saved_hook = modules.fatal_message;
    modules.fatal_message = catch_message;
    caught.clear();
    catch_point = &here;
    if (setjmp(here) == 0) fn();
    catch_point = nullptr;
    modules.fatal_message = saved_hook;
    return caught;
}

void record_messages() {
    messages_seen.clear();
    modules.fatal_message = keep_message;
}

}  // namespace test
