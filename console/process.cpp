#include "console/process.h"

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

namespace {

// The program file for a name from the course table: "ud6.exe" is "./ud6". A
// name with a directory in it is refused, so that only a file of the current
// directory can ever run; empty when the name cannot be run.
std::string program_path(const char* file) {
    if (file == nullptr) {
        return {};
    }
    std::string_view name(file);
    constexpr std::string_view EXE = ".exe";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (name.size() > EXE.size() && std::equal(EXE.begin(), EXE.end(), name.end() - EXE.size(),
                                               [&](char e, char c) { return e == lower(c); })) {
        name.remove_suffix(EXE.size());  // as DOS names go, in either case
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return {};
    }
    return "./" + std::string(name);
}

bool is_runnable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// SIGINT and SIGQUIT ignored for as long as it lives: Ctrl+C and Ctrl+\ then
// end only the child, and the caller's menu comes back.
class IgnoreInterrupts {
  public:
    IgnoreInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int_);
        sigaction(SIGQUIT, &ignore, &old_quit_);
    }
    ~IgnoreInterrupts() { restore(); }
    // Async-signal-safe, for the child too: exec then turns a handler into the
    // default action and keeps a signal the caller was started ignoring ignored.
    void restore() const {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
    }
    IgnoreInterrupts(const IgnoreInterrupts&) = delete;
    IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

  private:
    struct sigaction old_int_ {};
    struct sigaction old_quit_ {};
};

// The child the caller waits for, and the ending signal that came meanwhile.
volatile sig_atomic_t forward_to = 0;
volatile sig_atomic_t forwarded = 0;

void forward_signal(int signal_number) {
    forwarded = signal_number;
    if (forward_to > 0) {
        kill(static_cast<pid_t>(forward_to), signal_number);
    }
}

// SIGTERM and SIGHUP passed on to the child for as long as it lives: killing
// only the caller must not leave the child running with the terminal. Blocked
// from before the fork until the child's process id is known, so that none is
// lost; one the caller was started ignoring stays ignored.
class ForwardEndings {
  public:
    static constexpr int SIGNALS[] = {SIGTERM, SIGHUP};

    ForwardEndings() {
        forwarded = 0;
        forward_to = 0;
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal_number : SIGNALS) {
            sigaddset(&ending, signal_number);
        }
        sigprocmask(SIG_BLOCK, &ending, &old_mask_);
        struct sigaction forward {};
        forward.sa_handler = forward_signal;
        sigemptyset(&forward.sa_mask);
        forward.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
            sigaction(SIGNALS[i], nullptr, &old_[i]);
            if (old_[i].sa_handler != SIG_IGN) {
                sigaction(SIGNALS[i], &forward, nullptr);
            }
        }
    }
    ~ForwardEndings() {
        restore();
        forward_to = 0;
    }
    ForwardEndings(const ForwardEndings&) = delete;
    ForwardEndings& operator=(const ForwardEndings&) = delete;

    // From here on the signals reach `child` (one that came already, too).
    void start(pid_t child) const {
        forward_to = child;
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    // Async-signal-safe, for the child too.
    void restore() const {
        for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
            sigaction(SIGNALS[i], &old_[i], nullptr);
        }
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    bool hangup_ignored() const { return old_[1].sa_handler == SIG_IGN; }
    // The signal passed on, 0 when none came.
    static int received() { return forwarded; }

  private:
    struct sigaction old_[std::size(SIGNALS)]{};
    sigset_t old_mask_{};
};

// Runs in the child between fork and exec: only async-signal-safe calls. On a
// failed exec the error goes back through `report_fd` (closed by a good exec).
[[noreturn]] void exec_child(const char* path, const char* argv0, const IgnoreInterrupts& ignore,
                             const ForwardEndings& forward, pid_t parent, int report_fd) {
    ignore.restore();
    forward.restore();
#ifdef __linux__
    // The caller's death, even by SIGKILL, hangs the child up: it ends and puts
    // the terminal back as it does when its terminal goes away.
    prctl(PR_SET_PDEATHSIG, forward.hangup_ignored() ? SIGTERM : SIGHUP);
#endif
    if (getppid() != parent) {
        _exit(127);  // the caller died before the request above was made
    }
    char* const argv[] = {const_cast<char*>(argv0), nullptr};
    execv(path, argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report_fd, &error, sizeof error);
    _exit(127);
}

// The child's exit status, or -1 when it did not end normally.
int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when the child reported that its exec failed.
bool exec_failed(int report_fd) {
    int error = 0;
    for (;;) {
        const ssize_t got = read(report_fd, &error, sizeof error);
        if (got >= 0) {
            return got > 0;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

int run_program(const char* file, const char* argv0) {
    const std::string path = program_path(file);
    if (path.empty() || !is_runnable(path)) {
        return -1;
    }
    const char* const name = argv0 != nullptr ? argv0 : path.c_str();

    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    Backend& screen_owner = backend();
    screen_owner.suspend(screen());
    int result = -1;
    int ending_signal = 0;
    {
        const IgnoreInterrupts ignore;
        const ForwardEndings forward;
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            exec_child(path.c_str(), name, ignore, forward, parent, report[1]);
        }
        if (child > 0) {
            forward.start(child);
        }
        close(report[1]);
        if (child > 0) {
            const bool failed = exec_failed(report[0]);
            const int status = wait_for(child);
            result = failed ? -1 : status;
        }
        close(report[0]);
        ending_signal = ForwardEndings::received();
    }
    screen_owner.resume();
    if (ending_signal != 0) {
        // The child has gone as the signal said; now the caller does, through
        // its own handling of the signal (which puts the terminal back).
        raise(ending_signal);
    }
    return result;
}

}  // namespace console
