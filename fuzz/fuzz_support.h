// What the fuzz targets share: the machine started once as far as the
// picture archives and data files need it (the demo image loaded, DOS,
// pools, arena, video mode, work buffer) on a game folder of its own that
// holds the demo's LIB1, LIB2 and HOT_DATA, put back after every input;
// and the capture of the message after which the game would exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Starts the machine (first call only).
void machine_start();
// Memory, video memory and DOS files back as machine_start left them, the
// game folder's files back to the demo's.
void machine_restore();
// Replaces a file of the game folder with the fuzzer's bytes.
void put_game_file(const char* name, const uint8_t* data, size_t size);
// The path of a file of the game folder.
std::string game_file_path(const char* name);
// Runs fn; false when the game showed a message it would exit after (the
// sound outcome for a damaged file), true when fn returned.
bool run_catching(void (*fn)());

}  // namespace fuzz
