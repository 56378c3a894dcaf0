// Building the game's command line.
#include "launch.h"

#include "paths.h"

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace launch {

std::string GameDirectory(const std::string& folder_field, const folder::Status& status,
                          bool special_cars) {
    if (special_cars && status.has_datadisk())
        return paths::Utf8(paths::StripTrailingSeparators(status.datadisk));
    if (folder_field.empty()) return folder_field;
    // DIFFERS: the field is passed as an absolute path; the game starts in
    // its own folder, where a relative one would name another place.
    return paths::Utf8(
        paths::StripTrailingSeparators(paths::Absolute(paths::FromUtf8(folder_field))));
}

std::vector<std::string> Arguments(const Request& r) {
    std::vector<std::string> args = {r.program, "--game-dir", r.game_dir, "--scale",
                                     std::to_string(r.scale)};
    if (r.fullscreen) args.push_back("--fullscreen");
    if (!r.keys.empty()) {
        args.push_back("--keys");
        args.push_back(r.keys);
    }
    if (r.no_mouse) args.push_back("nomouse");
    if (r.demo) args.push_back("demo");
    if (r.auto_races) args.push_back("auto");
    return args;
}

std::string NotThereMessage(const std::string& program_path) {
    return "The game's program isn't there:\n\n" + program_path;
}

std::string CouldntStartMessage(const std::string& program_file_name,
                                const std::string& reason) {
    return "Couldn't start " + program_file_name + ".\n\n" + reason;
}

int CannotRunReason(const std::string& program) {
#ifdef _WIN32
    (void)program;
    return 0;
#else
    const std::string native = paths::FromUtf8(program).native();
    struct stat st {};
    if (stat(native.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (access(native.c_str(), X_OK) != 0) return errno;
    return 0;
#endif
}

}  // namespace launch
