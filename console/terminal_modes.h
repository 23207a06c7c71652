// The terminal backend's modes and signals: the user's terminal modes and the
// exit sequence kept where a signal handler can reach them, the input modes the
// program wants, the handlers that put the terminal back before a signal ends
// the program, and the wake-up pipe through which resizes and continues reach
// the key wait.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace console::terminal_modes {

// The longest a handler waits for the terminal to take the exit sequence.
inline constexpr int EXIT_WRITE_TIMEOUT_MS = 250;

// Reads the user's modes of standard input and output, before anything changes them.
void save_user_modes();
// Puts the user's modes back. `drain` first lets pending output out (which may
// wait for ever on a terminal that reads nothing: never in a handler).
void restore_user_modes(bool drain);
// The program's own modes on top of what curses set: no flow control, so that
// Ctrl+S and Ctrl+Q reach the program as keys instead of freezing the screen.
void take_flow_control();

// Mouse reporting and focus reports off (a program before may have left them
// on), bracketed paste on: sent at start, after a child and after a stop.
inline constexpr std::string_view INPUT_MODES_ON =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1004l"
    "\x1b[?2004h";
// Bracketed paste off again: at exit and before a child.
inline constexpr std::string_view INPUT_MODES_OFF = "\x1b[?2004l";
void send_input_modes(std::string_view modes);

// What leaves the program's screen, sent by a handler before the modes go back
// (INPUT_MODES_OFF is added to it).
void set_exit_sequence(std::string_view screen_bytes);
// Whether the terminal is in the program's modes (not before, after, or while a
// child has it): only then does a handler send the exit sequence.
void set_terminal_taken(bool taken);
// At exit: the exit sequence if the terminal is still taken, then the user's modes.
void give_back_terminal();

// Writes all of `bytes` to `fd` unless the terminal takes nothing for
// `timeout_ms`: output held (Ctrl+S) or a terminal that no longer reads never
// hangs the writer. Async-signal-safe.
void write_bounded(int fd, const char* bytes, std::size_t length, int timeout_ms);

// What the handlers have seen since the last call to take_wakes().
struct Wakes {
    bool resized = false;
    bool continued = false;
};

// Installs the handlers, unblocks the signals the program handles (a caller may
// have left them blocked), and removes it all again when destroyed. Every signal
// whose default ends the process puts the terminal back first and then takes its
// default course; one the program was started ignoring stays ignored. Ctrl+Z
// puts the terminal back and stops; the continue comes as a wake.
class SignalHandlers {
  public:
    SignalHandlers();
    ~SignalHandlers();
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

    // Readable when a resize or a continue has come.
    int wake_fd() const;
    Wakes take_wakes();

  private:
    static constexpr int MAX_SIGNALS = 65;
    struct sigaction old_[MAX_SIGNALS] {};
    bool replaced_[MAX_SIGNALS]{};
    sigset_t old_mask_{};
    stack_t old_stack_{};
};

// Keeps the ending signals off while it lives (while the exit sequence changes).
class BlockEndingSignals {
  public:
    BlockEndingSignals();
    ~BlockEndingSignals();
    BlockEndingSignals(const BlockEndingSignals&) = delete;
    BlockEndingSignals& operator=(const BlockEndingSignals&) = delete;

  private:
    sigset_t previous_{};
};

}  // namespace console::terminal_modes
