/*
 * Passes chosen signals on to one child through a handler that reads the child's pid from a
 * process-wide variable. The constructor blocks those signals and installs the handling, start()
 * names the child and unblocks them, wait() reaps it, and restore() or the destructor puts the old
 * handling back. Because the pid and the last signal are shared by the whole process, constructing
 * a second object resets them for the first.
 */
#include "system/signal_passing.h"

#include <sys/wait.h>

#include <cerrno>

namespace sys {

namespace {

// The child the passed signals go to, while it is not reaped (its pid is its
// own until then), 0 when there is none; and the last signal passed.
volatile sig_atomic_t pass_to = 0;
volatile sig_atomic_t last_passed = 0;

void pass_signal(int signal_number) {
    last_passed = signal_number;
    const pid_t child = static_cast<pid_t>(pass_to);
    if (child > 0) {
        kill(child, signal_number);
    }
}

}  // namespace

SignalPassing::SignalPassing(std::initializer_list<int> ignored, std::initializer_list<int> passed,
                             bool keep_ignored) {
    pass_to = 0;
    last_passed = 0;
    for (const int number : ignored) {
        if (ignored_count_ < MAX_SIGNALS) {
            ignored_[ignored_count_++] = number;
        }
    }
    for (const int number : passed) {
        if (passed_count_ < MAX_SIGNALS) {
            passed_[passed_count_++] = number;
        }
    }
    // Blocked before the handler goes in, so a signal that arrives before start() stays pending
    // instead of finding no child.
    block_passed(old_mask_);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    for (std::size_t i = 0; i < ignored_count_; ++i) {
        sigaction(ignored_[i], &action, &old_ignored_[i]);
    }
    action.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &action, &old_child_);
    action.sa_handler = pass_signal;
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < passed_count_; ++i) {
        // The old handling is read before anything is replaced, as both `keep_ignored` and
        // was_ignored depend on it.
        sigaction(passed_[i], nullptr, &old_passed_[i]);
        if (!keep_ignored || old_passed_[i].sa_handler != SIG_IGN) {
            sigaction(passed_[i], &action, nullptr);
        }
    }
}

SignalPassing::~SignalPassing() {
    pass_to = 0;
    restore();
}

void SignalPassing::block_passed(sigset_t& old_mask) const {
    sigset_t passed;
    sigemptyset(&passed);
    for (std::size_t i = 0; i < passed_count_; ++i) {
        sigaddset(&passed, passed_[i]);
    }
    sigprocmask(SIG_BLOCK, &passed, &old_mask);
}

void SignalPassing::start(pid_t child) const {
    // Set before the unblocking, which delivers pending signals at once; the handler would
    // otherwise see 0 and send nothing.
    pass_to = child;
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

void SignalPassing::restore() const {
    for (std::size_t i = 0; i < ignored_count_; ++i) {
        sigaction(ignored_[i], &old_ignored_[i], nullptr);
    }
    sigaction(SIGCHLD, &old_child_, nullptr);
    for (std::size_t i = 0; i < passed_count_; ++i) {
        sigaction(passed_[i], &old_passed_[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

bool SignalPassing::was_ignored(int signal_number) const {
    for (std::size_t i = 0; i < passed_count_; ++i) {
        if (passed_[i] == signal_number) {
            return old_passed_[i].sa_handler == SIG_IGN;
        }
    }
    for (std::size_t i = 0; i < ignored_count_; ++i) {
        if (ignored_[i] == signal_number) {
            return old_ignored_[i].sa_handler == SIG_IGN;
        }
    }
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

int SignalPassing::received() {
    return last_passed;
}

bool SignalPassing::wait(pid_t child, Ended& ended) const {
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so its pid cannot be reused while the handler may
    // still send to it.
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    sigset_t mask;
    // With the signals blocked, the handler cannot run between clearing the pid and reaping. One
    // held back here is still recorded afterwards, but sent to nobody.
    block_passed(mask);
    pass_to = 0;
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    const int error = errno;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (reaped < 0) {
        errno = error;
        return false;
    }
    // A child ended by SIGTERM gives {0, SIGTERM}; one that exits with 3 gives {3, 0}.
    ended = WIFSIGNALED(status) ? Ended{0, WTERMSIG(status)} : Ended{WEXITSTATUS(status), 0};
    return true;
}

}  // namespace sys
