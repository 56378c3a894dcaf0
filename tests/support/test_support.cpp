// Test helpers; see test_support.h.
#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/mem.h"

extern char** environ;

namespace test {

temp_dir::temp_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tqtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

temp_dir::~temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string load_bytes(const std::vector<uint8_t>& file, const char* path) {
    char msg[256] = "";
    if (mem_load_exe_bytes(path, file.data(), file.size(), msg, sizeof msg)) return "";
    return msg[0] ? msg : "(failed without a message)";
}

void load_demo_image() {
    demo::exepack_options opt;
    opt.long_header = true;
    std::string err = load_bytes(demo::exepack_file(demo::demo_image(), opt));
    if (!err.empty()) throw std::runtime_error("demo image did not load: " + err);
}

namespace {
std::string slurp_fd(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    return s;
}
}  // namespace

run_result run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    temp_dir tmp;
    std::string out_path = tmp.file("out"), err_path = tmp.file("err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; e++) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&fa);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    int fd = open(out_path.c_str(), O_RDONLY);
    r.out = slurp_fd(fd);
    close(fd);
    fd = open(err_path.c_str(), O_RDONLY);
    r.err = slurp_fd(fd);
    close(fd);
    return r;
}

}  // namespace test
