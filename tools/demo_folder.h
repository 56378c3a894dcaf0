// Writes the demo game folder: a complete, original, freely distributable
// set of the files tqport reads, made entirely by this project.
#pragma once

#include <string>

namespace demo {

// Creates the folder if needed and writes every file into it. Returns an
// empty string on success, else what went wrong.
std::string write_demo_folder(const std::string& dir);

}  // namespace demo
