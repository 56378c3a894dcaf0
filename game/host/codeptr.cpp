// The code-pointer registry; see codeptr.h.
#include "host/codeptr.h"

#include "host/host.h"
#include "host/mem.h"

namespace {

// Pairs far code addresses with functions in an unsorted table whose first count entries are live;
// both registering and lookup search it linearly by unrelocated address.
struct codeptr_entry {
    uint32_t key;
    codeptr_fn fn;
};

codeptr_entry table[CODEPTR_MAX];
int count;

}  // namespace

void codeptr_register(uint32_t key, codeptr_fn fn) {
    for (int i = 0; i < count; i++) {
        if (table[i].key == key) {
            // Replacing in place keeps keys unique, and a full table still accepts a key it
            // already holds.
            table[i].fn = fn;
            return;
        }
    }
    if (count >= CODEPTR_MAX) host_fatal("codeptr table full");
    table[count++] = {key, fn};
}

codeptr_fn codeptr_lookup(uint32_t p) {
    if (p == 0) return nullptr;
    // the image holds the relocated form; keys are what the linker wrote
    uint16_t seg = image_rel_seg(far_seg(p));
    uint32_t key = far_ptr(seg, far_off(p));
    for (int i = 0; i < count; i++)
        if (table[i].key == key) return table[i].fn;
    host_fatal("call through unregistered code pointer %04X:%04X", unsigned(seg),
               unsigned(far_off(p)));
}

int codeptr_count() { return count; }

// Old entries stay in the array but lie past count, where no search reaches them.
void codeptr_reset() { count = 0; }
