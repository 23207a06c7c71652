// The scratch trees and the process runner of the command's tests.
#include "tests/command/command_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "installation/installation.h"

// Builds throwaway installation trees and runs programs in them as child processes. run() and
// start() both prepare an ExecLine before the fork, so that the child has only descriptors and
// signals to set before execve. run() then drains both pipes through collect() and only after that
// reaps the child with wait_status(). start() returns at once and leaves the reaping to its
// caller. The waits here have limits, so a program that hangs becomes a test failure and does not
// block the whole run.
extern char** environ;

namespace command_test {

void write_file(const fs::path& file, const std::string& text, fs::perms mode) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement: the text is on file before
    // the mode changes and before a test executes the script.
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, mode);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders come first, because copy_file does not create the folder it copies into.
ScratchInstallation::ScratchInstallation() {
    fs::create_directories(prefix() / "bin");
    fs::create_directories(programs());
    fs::create_directories(data());
    fs::copy_file(TUTOR_COMMAND, command());
}

void ScratchInstallation::stand_in_programs(const std::string& launcher_script) const {
    write_file(programs() / "launcher", "#!/bin/sh\n" + launcher_script, fs::perms(0755));
    write_file(programs() / "ud6", "#!/bin/sh\n", fs::perms(0755));
    write_file(programs() / "velta8", "#!/bin/sh\n", fs::perms(0755));
    write_file(programs() / "practice", "#!/bin/sh\n", fs::perms(0755));
    for (const std::string& name : tutor_install::data_file_names()) {
        // A data file that a test wrote beforehand keeps its content.
        if (!fs::exists(data() / name)) {
            write_file(data() / name, "data");
        }
    }
}

// Meant for a tree without programs or data files yet: create_symlink and copy_file both throw
// when the target name exists.
void ScratchInstallation::real_programs() const {
    const fs::path built = TUTOR_RUN_DIR;
    for (const char* name : {"launcher", "ud6", "velta8", "practice"}) {
        fs::create_symlink(built / name, programs() / name);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        if (entry.path().extension() == ".ud") {
            fs::copy_file(entry.path(), data() / entry.path().filename());
        }
    }
}

namespace {

// Reads both pipes to their ends, whichever has something.
void collect(int out_fd, int err_fd, Outcome& outcome) {
    // poll() skips entries with a negative descriptor, which is how a finished pipe is taken out
    // below.
    std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
    int open_pipes = 2;
    while (open_pipes > 0) {
        // The 10 s count from the last output and not from the start: each round begins a new
        // wait.
        if (poll(fds.data(), fds.size(), 10000) <= 0) {
            ADD_FAILURE() << "the program wrote nothing and did not end in 10 s";
            return;
        }
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || fd.revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            // End of file arrives here, since a closed pipe sets revents even with nothing to
            // read. Without the -1 poll() would report that pipe again at once, for ever.
            if (got <= 0) {
                fd.fd = -1;
                --open_pipes;
                continue;
            }
            (fd.fd == out_fd ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(got));
        }
    }
}

}  // namespace

namespace {

// Argument and environment strings for execve, kept alive with it.
struct ExecLine {
    ExecLine(const fs::path& program, const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            bool replaced = false;
            for (const auto& [name, value] : environment) {
                // The "=" belongs to the comparison: for the name MARK, "MARK=x" is dropped and
                // "MARKER=x" stays.
                replaced = replaced || variable.starts_with(name + "=");
            }
            if (!replaced) {
                env.push_back(variable);
            }
        }
        for (const auto& [name, value] : environment) {
            // A variable with an empty value was left out above and is not added again, which
            // unsets it.
            if (!value.empty()) {
                env.push_back(name + "=" + value);
            }
        }
        args.push_back(program.string());
        args.insert(args.end(), arguments.begin(), arguments.end());
        // Pointers are taken only when the vectors are complete, as a later push_back could move
        // the strings. For the same reason a copy of this object would point into the original.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
    }
    // In the child: default signal handling, as from a shell, then exec.
    [[noreturn]] void exec(int in, int out, int err) const {
        // The copies made by dup2 stay open across execve, while the pipe descriptors themselves
        // are closed by O_CLOEXEC.
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Ignored signals and the signal mask survive execve, so whatever the test program
        // inherited has to be undone here.
        for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
            signal(number, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed. _exit leaves the parent's copied buffers and exit
        // handlers alone; 127 is the shell's status for a command not found.
        _exit(127);
    }
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

}  // namespace

Outcome run(const fs::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment) {
    const ExecLine line(program, arguments, environment);
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        line.exec(open("/dev/null", O_RDONLY), out[1], err[1]);
    }
    // As long as the parent holds a write end, the pipes never come to their end and collect()
    // would run into its time limit.
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    // Reading comes before waiting: a child that writes more than a pipe holds would otherwise
    // block and never end.
    collect(out[0], err[0], outcome);
    close(out[0]);
    close(err[0]);
    outcome.wait_status = wait_status(child);
    return outcome;
}

// The caller has to pass the returned process to wait_status(), or it stays unreaped.
pid_t start(const fs::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment) {
    const ExecLine line(program, arguments, environment);
    const pid_t child = fork();
    if (child == 0) {
        const int null_in = open("/dev/null", O_RDONLY);
        const int null_out = open("/dev/null", O_WRONLY);
        line.exec(null_in, null_out, null_out);
    }
    return child;
}

int wait_status(pid_t child) {
    // 1000 tries with 10,000 microseconds between them make the 10 s.
    for (int tries = 0; tries < 1000; ++tries) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        usleep(10000);
    }
    ADD_FAILURE() << "process " << child << " did not end in 10 s";
    kill(child, SIGKILL);
    // After SIGKILL a blocking wait is enough to reap the child. WIFEXITED is false for the -1
    // returned.
    waitpid(child, nullptr, 0);
    return -1;
}

// Looks for the name only; the writer may not have finished the content yet. Running out of time
// adds no failure, so the caller must check the result.
bool wait_for_file(const fs::path& file) {
    for (int tries = 0; tries < 1000; ++tries) {
        if (fs::exists(file)) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is read in no particular order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace command_test
