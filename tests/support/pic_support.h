// Shared set-up of the picture and data-file tests: a machine started as far
// as the archives need (image, DOS, pools, arena, video mode, work buffer)
// on a game folder holding the demo files, and the capture of the messages
// that would end the program.
#pragma once

#include <csetjmp>
#include <string>
#include <vector>

#include "test_support.h"

namespace test {

// The machine, on a fresh folder with the demo's TQ.EXE image loaded and
// the demo's LIB1, LIB2 and HOT_DATA written into it.
struct pic_machine {
    temp_dir dir;
    std::vector<uint8_t> lib1, lib2, hot;
    pic_machine();
    ~pic_machine();
    pic_machine(const pic_machine&) = delete;
    pic_machine& operator=(const pic_machine&) = delete;
    // Writes the archives and HOT_DATA (as they are in the members).
    void write_files() const;
    // Back to the state right after construction: memory, video memory,
    // files closed (the folder's files are left alone).
    void restore() const;

  private:
    std::vector<uint8_t> mem_snapshot, planes_snapshot;
};

// Runs fn; a message shown through the message hook ends it there (the
// program would exit after it) and is returned; "" when fn returned.
std::string shown_message(void (*fn)());
// The texts shown without ending fn, in order (hall_save's failure).
extern std::vector<std::string> messages_seen;
// Installs a message hook that records texts in messages_seen and returns.
void record_messages();

}  // namespace test
