// The code-pointer registry: far code addresses that the loaded image holds
// (the graphics driver's entry table) mapped to this program's functions.
// No DOS code runs, so a call through a stored pointer looks the address up
// here and calls what was registered under it.
#pragma once

#include <cstdint>

// Registered functions have many signatures; callers cast the generic
// pointer back to the type of the slot they call through.
using codeptr_fn = void (*)();

constexpr int CODEPTR_MAX = 512;

// key: the image-relative far address (segment before relocation in the
// high word). An existing key gets the new function; a full table is fatal.
void codeptr_register(uint32_t key, codeptr_fn fn);
// p: a far pointer as the relocated image holds it. 0000:0000 gives null;
// an address nobody registered is fatal.
codeptr_fn codeptr_lookup(uint32_t p);

int codeptr_count();
void codeptr_reset();  // empty the table (tests)
