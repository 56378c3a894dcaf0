# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (package
# mingw-w64). The "-posix" compilers: the C++ library's threads need the
# POSIX thread model, which MinGW gives through winpthreads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TQ_MINGW x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${TQ_MINGW}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TQ_MINGW}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TQ_MINGW}-windres REQUIRED)

# Libraries and headers come from the MinGW tree and the prefix the
# cross-built SDL3 and wxWidgets went into (CMAKE_PREFIX_PATH); programs
# that run during the build come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TQ_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
