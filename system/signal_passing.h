// A parent waiting for its child while signals sent to it alone are passed on:
// the one place that forwards signals (one child at a time per process).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <initializer_list>

namespace sys {

// How a child ended.
struct Ended {
    int status = 0;  // the exit status when it exited
    int signal = 0;  // the signal that ended it, or 0
};

class SignalPassing {
  public:
    static constexpr std::size_t MAX_SIGNALS = 4;

    // For as long as it lives: `ignored` are ignored (Ctrl+C and Ctrl+\, which
    // reach the whole foreground group, are the child's to handle), `passed`
    // are passed on to the child named by start() and blocked until then, so
    // that none is lost; SIGCHLD has its default handling, or the child would
    // be reaped unseen. With `keep_ignored`, a passed signal that this process
    // was started ignoring stays ignored.
    SignalPassing(std::initializer_list<int> ignored, std::initializer_list<int> passed,
                  bool keep_ignored);
    ~SignalPassing();
    SignalPassing(const SignalPassing&) = delete;
    SignalPassing& operator=(const SignalPassing&) = delete;

    // From here on the passed signals reach `child` (one that came already, too).
    void start(pid_t child) const;
    // Puts back the handling and the mask found at construction.
    // Async-signal-safe, for the child before exec as well.
    void restore() const;
    // True when this process was started ignoring `signal_number` (nohup).
    bool was_ignored(int signal_number) const;
    // The last signal passed on, 0 when none came.
    static int received();

    // Waits until `child` has ended and reaps it, the passing stopped first, so
    // that a signal arriving later finds no child (nor a process that took its
    // number) to kill. False with errno set when waiting failed.
    bool wait(pid_t child, Ended& ended) const;

  private:
    void block_passed(sigset_t& old_mask) const;

    int ignored_[MAX_SIGNALS]{};
    int passed_[MAX_SIGNALS]{};
    std::size_t ignored_count_ = 0;
    std::size_t passed_count_ = 0;
    struct sigaction old_ignored_[MAX_SIGNALS] {};
    struct sigaction old_passed_[MAX_SIGNALS] {};
    struct sigaction old_child_ {};
    sigset_t old_mask_{};
};

}  // namespace sys
