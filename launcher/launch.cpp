// Building the game's command line.
#include "launch.h"

#include "paths.h"

#include <cerrno>
#include <system_error>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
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

namespace {

void AppendQuoted(std::string& line, const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is
        // doubled, and the quote itself escaped.
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');  // before the closing quote
    line += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i == 0) {
            // The program's name ends at the next quote, backslashes or not.
            line += '"' + args[0] + '"';
            continue;
        }
        line += ' ';
        AppendQuoted(line, args[i]);
    }
    return line;
}

std::string NotThereMessage(const std::string& program_path) {
    return "The game's program isn't there:\n\n" + program_path;
}

std::string CouldntStartMessage(const std::string& program_file_name,
                                const std::string& reason) {
    return "Couldn't start " + program_file_name + ".\n\n" + reason;
}

#ifndef _WIN32
namespace {

// In a child of fork: report `error` through the pipe and end.
[[noreturn]] void ChildFailed(int pipe_fd, int error) {
    ssize_t n;
    do n = write(pipe_fd, &error, sizeof error);
    while (n < 0 && errno == EINTR);
    _exit(127);
}

}  // namespace

int Start(const std::vector<std::string>& args, const std::string& cwd) {
    if (args.empty()) return EINVAL;
    // Everything the children need is made before fork: between fork and
    // exec only async-signal-safe calls are allowed.
    std::vector<std::string> words;
    for (const std::string& a : args) words.push_back(paths::FromUtf8(a).native());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string dir = paths::FromUtf8(cwd).native();

    // The pipe closes on a successful exec; a failure writes its errno.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    const pid_t middle = fork();
    if (middle < 0) {
        const int e = errno;
        close(fds[0]);
        close(fds[1]);
        return e;
    }
    if (middle == 0) {
        // The middle process starts the game and ends at once, so the game
        // is handed to the system and the launcher has no child to wait for.
        close(fds[0]);
        // _Fork, not fork: fork runs the atfork handlers, which need not be
        // async-signal-safe, and this is a child of a threaded process.
        const pid_t game = _Fork();
        if (game < 0) ChildFailed(fds[1], errno);
        if (game == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP})
                sigaction(sig, &dfl, nullptr);
            if (!dir.empty() && chdir(dir.c_str()) != 0) ChildFailed(fds[1], errno);
            execve(argv[0], argv.data(), environ);  // a path: no search, no shell
            ChildFailed(fds[1], errno);
        }
        _exit(0);
    }
    close(fds[1]);
    int error = 0;
    ssize_t n;
    do n = read(fds[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(fds[0]);
    int status;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}
#endif

std::string StartFailureReason(int error) {
    std::string text = std::generic_category().message(error);
    // DIFFERS: two system texts are explained. "No such file or directory"
    // for a program that is there means the interpreter or loader it names
    // is missing; "Exec format error" means it is no program for this system.
    if (error == ENOENT)
        text += " (the program is there, but something it needs to run, such as its "
                "interpreter, isn't).";
    else if (error == ENOEXEC)
        text += " (it isn't a program this system can run).";
    return text;
}

}  // namespace launch
