// The few POSIX calls the tests use that MinGW's C library lacks
// (setenv, unsetenv, mkdtemp, memmem), made from the Windows C run time's own.
// Forced into every test source of the Windows build by CMake; empty on
// other systems.
#pragma once

#ifdef _WIN32
#define _USE_MATH_DEFINES  // M_PI, which POSIX's <math.h> has
#include <direct.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable from the C run time's environment
// (and from the process's, which started programs inherit).
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

inline void* memmem(const void* hay, size_t hay_len, const void* needle, size_t needle_len) {
    if (needle_len == 0) return const_cast<void*>(hay);
    const char* h = static_cast<const char*>(hay);
    for (size_t i = 0; i + needle_len <= hay_len; ++i)
        if (memcmp(h + i, needle, needle_len) == 0) return const_cast<char*>(h + i);
    return nullptr;
}

// Replaces the trailing XXXXXX and makes the folder; tries again when the
// name is taken.
inline char* mkdtemp(char* tmpl) {
    const size_t n = strlen(tmpl);
    if (n < 6 || strcmp(tmpl + n - 6, "XXXXXX") != 0) return nullptr;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Wine hands out the same few process ids again and again: the
        // time and the tick count make the names differ between runs.
        unsigned v = unsigned(_getpid()) * 7919u + counter++ * 104729u + unsigned(attempt) +
                     unsigned(time(nullptr)) * 2654435761u + unsigned(clock()) * 40503u;
        for (size_t i = n - 6; i < n; ++i) {
            tmpl[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
            v = v / 36 + 0x9E3779B9u * unsigned(i);
        }
        if (_mkdir(tmpl) == 0) return tmpl;
    }
    return nullptr;
}
#endif
