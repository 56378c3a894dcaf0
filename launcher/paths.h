// Path helpers shared by the launcher's rules: UTF-8 conversion (the texts
// of the launcher are UTF-8 on every system), absolute paths, the trailing
// separators of a folder, comparing two paths as file names, and the default
// folder and program beside the launcher.
#pragma once

#include <filesystem>
#include <string>

namespace paths {

std::filesystem::path FromUtf8(const std::string& text);
std::string Utf8(const std::filesystem::path& path);

// Absolute against the current directory, with "." and ".." folded away.
std::filesystem::path Absolute(const std::filesystem::path& path);

// "games/tq///" -> "games/tq"; a root ("/", "C:\") stays as it is.
std::filesystem::path StripTrailingSeparators(const std::filesystem::path& path);

// Whether two paths name the same file, compared as file names (absolute,
// normalised, without trailing separators; case-blind on Windows), not as text.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The platform's executable suffix: ".exe" on Windows, empty elsewhere.
std::string ExeSuffix();
// The folder "Game" and the program "tqport" (with the suffix) beside the
// launcher's own executable.
std::filesystem::path DefaultFolder(const std::filesystem::path& launcher_dir);
std::filesystem::path DefaultProgram(const std::filesystem::path& launcher_dir,
                                     const std::string& exe_suffix);

// The program chooser's filter. Without an executable suffix the programs
// are found by name, so that "tqport" is listed.
std::string ProgramFilter(const std::string& exe_suffix);

}  // namespace paths
