// The user's terminal modes, the exit sequence and the signal handlers of the
// terminal backend. Everything a handler touches is set up beforehand in static
// storage, and a handler calls only async-signal-safe functions.

#include "console/terminal_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/write_all.h"

namespace console::terminal_modes {

namespace {

struct SavedTerminal {
    termios input{};
    termios output{};
    bool have_input = false;
    bool have_output = false;
    char exit_sequence[512] = {};
    std::size_t exit_length = 0;
};

SavedTerminal saved_terminal;
volatile sig_atomic_t terminal_taken = 0;
int wake_pipe[2] = {-1, -1};

// The handlers run on a stack of their own: after a stack overflow there is no
// room left on the program's.
alignas(16) char signal_stack[64 * 1024];

constexpr char RESIZED = 'w';
constexpr char CONTINUED = 'c';

// Every signal whose default action ends the process. The first four are the
// ones a user sends; then those whose default is a core dump; then the rest.
struct EndingSignals {
    int numbers[64] = {};
    int count = 0;
};

EndingSignals ending_signals() {
    EndingSignals list;
    const auto add = [&](int signal_number) {
        if (list.count < static_cast<int>(std::size(list.numbers))) {
            list.numbers[list.count++] = signal_number;
        }
    };
    for (const int signal_number :
         {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
          SIGSYS, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF}) {
        add(signal_number);
    }
#ifdef SIGIO
    add(SIGIO);
#endif
#ifdef SIGPWR
    add(SIGPWR);
#endif
#ifdef SIGSTKFLT
    add(SIGSTKFLT);
#endif
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        add(signal_number);
    }
    return list;
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    const EndingSignals list = ending_signals();
    for (int i = 0; i < list.count; ++i) {
        sigaddset(&set, list.numbers[i]);
    }
    return set;
}

void restore_modes_now() {
    if (saved_terminal.have_output) {
        tcsetattr(STDOUT_FILENO, TCSANOW, &saved_terminal.output);
    }
    if (saved_terminal.have_input) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal.input);
    }
}

// What both handlers do with the terminal: held output released, the exit
// sequence written within a bounded time, the user's modes put back at once
// (not TCSADRAIN: that waits for output nobody may read). Async-signal-safe.
void hand_back_from_handler() {
    tcflow(STDOUT_FILENO, TCOON);  // output held by Ctrl+S goes on
    write_bounded(STDOUT_FILENO, saved_terminal.exit_sequence, saved_terminal.exit_length,
                  EXIT_WRITE_TIMEOUT_MS);
    restore_modes_now();
}

void on_ending_signal(int signal_number) {
    if (terminal_taken != 0) {
        terminal_taken = 0;
        // Reached from a background process group (the launcher died first), the
        // mode change would stop this process instead of ending it.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTTOU, &ignore, nullptr);
        hand_back_from_handler();
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    // Delivered as soon as this handler returns (a fault strikes again at once).
    raise(signal_number);
}

void on_wake_signal(int signal_number) {
    const int saved_errno = errno;
    const char byte = signal_number == SIGCONT ? CONTINUED : RESIZED;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// Ctrl+Z: the terminal goes back to the shell as at exit and the process stops
// as it would by default. The continue that follows wakes the key wait, which
// takes the terminal again and paints it afresh.
void on_stop_signal(int /*signal_number*/) {
    const int saved_errno = errno;
    if (terminal_taken != 0) {
        terminal_taken = 0;
        hand_back_from_handler();
    }
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, SIGTSTP);
    sigset_t previous;
    raise(SIGTSTP);
    // The stop takes effect as it is unblocked; the process goes on from here.
    sigprocmask(SIG_UNBLOCK, &stop_only, &previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    // The key wait takes the terminal back even where no continue comes: the
    // kernel drops the stop of a process group that no shell controls.
    on_wake_signal(SIGCONT);
    errno = saved_errno;
}

constexpr int WAKE_SIGNALS[] = {SIGWINCH, SIGCONT};

}  // namespace

void save_user_modes() {
    saved_terminal.have_input = tcgetattr(STDIN_FILENO, &saved_terminal.input) == 0;
    saved_terminal.have_output = tcgetattr(STDOUT_FILENO, &saved_terminal.output) == 0;
}

void restore_user_modes(bool drain) {
    if (!drain) {
        restore_modes_now();
        return;
    }
    if (saved_terminal.have_output) {
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &saved_terminal.output);
    }
    if (saved_terminal.have_input) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_terminal.input);
    }
}

void take_flow_control() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
}

void send_input_modes(std::string_view modes) {
    write_bounded(STDOUT_FILENO, modes.data(), modes.size(), EXIT_WRITE_TIMEOUT_MS);
}

void set_exit_sequence(std::string_view screen_bytes) {
    const BlockEndingSignals block;
    const std::size_t room = sizeof saved_terminal.exit_sequence - INPUT_MODES_OFF.size();
    const std::size_t length = std::min(screen_bytes.size(), room);
    std::memcpy(saved_terminal.exit_sequence, screen_bytes.data(), length);
    std::memcpy(saved_terminal.exit_sequence + length, INPUT_MODES_OFF.data(),
                INPUT_MODES_OFF.size());
    saved_terminal.exit_length = length + INPUT_MODES_OFF.size();
}

void set_terminal_taken(bool taken) {
    terminal_taken = taken ? 1 : 0;
}

void give_back_terminal() {
    const BlockEndingSignals block;
    if (terminal_taken != 0) {
        terminal_taken = 0;
        write_bounded(STDOUT_FILENO, saved_terminal.exit_sequence, saved_terminal.exit_length,
                      EXIT_WRITE_TIMEOUT_MS);
    }
    restore_user_modes(true);
}

void write_bounded(int fd, const char* bytes, std::size_t length, int timeout_ms) {
    // Non-blocking for the time of the write only: the flag belongs to the open
    // terminal, which the shell shares.
    const int flags = fcntl(fd, F_GETFL);
    const bool made_non_blocking =
        flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    [[maybe_unused]] const int error = sys::write_all(fd, bytes, length, timeout_ms);
    if (made_non_blocking) {
        fcntl(fd, F_SETFL, flags);
    }
}

SignalHandlers::SignalHandlers() {
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    sigaltstack(&stack, &old_stack_);

    const EndingSignals list = ending_signals();
    struct sigaction ending {};
    ending.sa_handler = on_ending_signal;
    ending.sa_mask = ending_set();
    ending.sa_flags = SA_ONSTACK;
    for (int i = 0; i < list.count; ++i) {
        const int signal_number = list.numbers[i];
        sigaction(signal_number, &ending, &old_[signal_number]);
        replaced_[signal_number] = true;
        if (old_[signal_number].sa_handler == SIG_IGN) {
            sigaction(signal_number, &old_[signal_number], nullptr);  // under nohup: keep it
        }
    }
    struct sigaction wake {};
    wake.sa_handler = on_wake_signal;
    sigemptyset(&wake.sa_mask);
    wake.sa_flags = SA_RESTART;
    for (const int signal_number : WAKE_SIGNALS) {
        sigaction(signal_number, &wake, &old_[signal_number]);
        replaced_[signal_number] = true;
    }
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    stop.sa_mask = ending_set();
    stop.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &stop, &old_[SIGTSTP]);
    replaced_[SIGTSTP] = true;
    if (old_[SIGTSTP].sa_handler == SIG_IGN) {
        sigaction(SIGTSTP, &old_[SIGTSTP], nullptr);  // started with stops ignored: keep it
    }

    // A caller that left them blocked would make Ctrl+C, SIGTERM and resizes
    // do nothing.
    sigset_t handled = ending_set();
    for (const int signal_number : WAKE_SIGNALS) {
        sigaddset(&handled, signal_number);
    }
    sigaddset(&handled, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &handled, &old_mask_);
}

SignalHandlers::~SignalHandlers() {
    for (int signal_number = 1; signal_number < MAX_SIGNALS; ++signal_number) {
        if (replaced_[signal_number]) {
            sigaction(signal_number, &old_[signal_number], nullptr);
        }
    }
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    sigaltstack(&old_stack_, nullptr);
    for (int& fd : wake_pipe) {
        if (fd >= 0) {
            close(fd);
        }
        fd = -1;
    }
}

int SignalHandlers::wake_fd() const {
    return wake_pipe[0];
}

Wakes SignalHandlers::take_wakes() {
    Wakes wakes;
    char bytes[64];
    ssize_t got = 0;
    while (wake_pipe[0] >= 0 && (got = read(wake_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            wakes.resized = wakes.resized || bytes[i] == RESIZED;
            wakes.continued = wakes.continued || bytes[i] == CONTINUED;
        }
    }
    return wakes;
}

BlockEndingSignals::BlockEndingSignals() {
    const sigset_t ending = ending_set();
    sigprocmask(SIG_BLOCK, &ending, &previous_);
}

BlockEndingSignals::~BlockEndingSignals() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace console::terminal_modes
