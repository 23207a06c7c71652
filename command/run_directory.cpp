// Makes the private run directory of links and runs a program in it: the
// command waits for the launcher, passes signals on, and tidies up after it.
#include "command/run_directory.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace tutor_command {

namespace fs = std::filesystem;

namespace {

std::runtime_error failure(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

bool private_folder_of_mine(const char* folder) {
    struct stat info {};
    return folder != nullptr && folder[0] == '/' && lstat(folder, &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

fs::path run_directory_parent() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return private_folder_of_mine(runtime) ? fs::path(runtime) : fs::path("/tmp");
}

RunDirectory::RunDirectory(const Installation& installation) {
    std::error_code same_error;
    if (fs::equivalent(installation.programs, installation.data, same_error)) {
        path_ = installation.programs;
        return;
    }
    std::string name = (run_directory_parent() / "typing-tutor-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {  // mode 0700, a name no one else has
        throw failure("cannot make a run directory in " + run_directory_parent().string(), errno);
    }
    path_ = name;
    made_ = true;
    try {
        for (const char* program : PROGRAM_NAMES) {
            link_into(installation.programs / program);
        }
        std::error_code error;
        const fs::directory_iterator files(installation.data, error);
        if (error) {
            throw failure("cannot read " + installation.data.string(), error.value());
        }
        for (const fs::directory_entry& entry : files) {  // a failed step throws
            std::error_code unreadable;                   // a broken link is no data file
            if (entry.path().filename().string().starts_with('.') ||
                !entry.is_regular_file(unreadable)) {
                continue;
            }
            link_into(entry.path());
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        throw;
    }
}

RunDirectory::~RunDirectory() {
    if (made_) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);  // removes the links, never what they point to
    }
}

void RunDirectory::link_into(const fs::path& target) const {
    const fs::path link = path_ / target.filename();
    if (symlink(fs::absolute(target).c_str(), link.c_str()) != 0) {
        throw failure("cannot link " + target.string() + " into " + path_.string(), errno);
    }
}

namespace {

// The child's environment: the inherited one with `changes` applied.
std::vector<std::string> child_environment(const EnvironmentChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        bool changed = false;
        for (const auto& [name, value] : changes) {
            changed = changed || (variable.size() > name.size() && variable.starts_with(name) &&
                                  variable[name.size()] == '=');
        }
        if (!changed) {
            result.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            result.push_back(name);
            result.back().append("=").append(value);
        }
    }
    return result;
}

// The child that SIGTERM and SIGHUP are passed on to, while it is not reaped
// (its pid is its own until then); 0 when there is none.
volatile sig_atomic_t forward_to = 0;

void forward_signal(int number) {
    const pid_t child = forward_to;
    if (child > 0) {
        kill(child, number);
    }
}

constexpr int FORWARDED[] = {SIGTERM, SIGHUP};

// While the parent waits: Ctrl+C and Ctrl+\ reach the whole foreground group,
// and the child (which shares the terminal) handles them, so the parent ignores
// them; SIGTERM and SIGHUP sent to the parent alone are passed on.
class WaitingSignals {
  public:
    WaitingSignals() {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = SIG_IGN;
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGQUIT, &action, &old_quit_);
        action.sa_handler = SIG_DFL;  // an ignored SIGCHLD would reap the child unseen
        sigaction(SIGCHLD, &action, &old_child_);
        action.sa_handler = forward_signal;
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(FORWARDED); ++i) {
            sigaction(FORWARDED[i], &action, &old_forwarded_[i]);
        }
    }
    ~WaitingSignals() {
        forward_to = 0;
        restore();
    }
    WaitingSignals(const WaitingSignals&) = delete;
    WaitingSignals& operator=(const WaitingSignals&) = delete;

    // Async-signal-safe, for the child before exec as well.
    void restore() const {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
        sigaction(SIGCHLD, &old_child_, nullptr);
        for (std::size_t i = 0; i < std::size(FORWARDED); ++i) {
            sigaction(FORWARDED[i], &old_forwarded_[i], nullptr);
        }
    }

  private:
    struct sigaction old_int_ {};
    struct sigaction old_quit_ {};
    struct sigaction old_child_ {};
    struct sigaction old_forwarded_[std::size(FORWARDED)]{};
};

// Blocks SIGTERM and SIGHUP while it lives.
class BlockForwarded {
  public:
    BlockForwarded() {
        sigset_t set;
        sigemptyset(&set);
        for (const int number : FORWARDED) {
            sigaddset(&set, number);
        }
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockForwarded() { restore(); }
    void restore() const { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    BlockForwarded(const BlockForwarded&) = delete;
    BlockForwarded& operator=(const BlockForwarded&) = delete;

  private:
    sigset_t old_{};
};

// Waits until the child has ended, leaving it unreaped, then reaps it with
// the passing on stopped first: a signal arriving later finds no child to kill.
Ended wait_for_end(pid_t child, const std::string& program) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            throw failure("cannot wait for " + program, errno);
        }
    }
    const BlockForwarded blocked;
    forward_to = 0;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw failure("cannot wait for " + program, errno);
        }
    }
    if (WIFSIGNALED(status)) {
        return {0, WTERMSIG(status)};
    }
    return {WEXITSTATUS(status), 0};
}

}  // namespace

Ended run_and_wait(const fs::path& directory, const std::string& program,
                   const EnvironmentChanges& changes, const std::vector<std::string>& arguments) {
    std::vector<std::string> environment = child_environment(changes);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string path = program.find('/') == std::string::npos ? "./" + program : program;
    std::vector<std::string> argument_strings = {fs::path(program).filename().string()};
    argument_strings.insert(argument_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(argument_strings.size() + 1);
    for (std::string& argument : argument_strings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const WaitingSignals signals;
    pid_t child = -1;
    {
        // The child's pid is known to the handler before a signal can come in.
        const BlockForwarded blocked;
        child = fork();
        if (child == 0) {
            signals.restore();
            blocked.restore();
            if (chdir(directory.c_str()) == 0) {
                execve(path.c_str(), argv.data(), envp.data());
            }
            const char message[] = "typing-tutor: cannot start the program\n";
            [[maybe_unused]] const ssize_t written =
                write(STDERR_FILENO, message, sizeof message - 1);
            _exit(127);
        }
        if (child < 0) {
            throw failure("cannot start " + program, errno);
        }
        forward_to = child;
    }
    return wait_for_end(child, program);
}

}  // namespace tutor_command
