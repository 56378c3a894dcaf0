// The program loader on any file as the DOS program file: it loads and
// checks it or says why not, and never reads or writes outside the file
// and the memory image.
#include <cstddef>
#include <cstdint>

#include "host/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char msg[256];
    mem_load_exe_bytes("TQ.EXE", data, size, msg, sizeof msg);
    return 0;
}
