// A real terminal for the end-to-end tests: a program of the run directory in a
// pseudo-terminal, its output fed into libvterm, whose cells (glyph, PC colours,
// blink) the tests read. Keys are written as a person's terminal sends them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "vtscreen/pty_process.h"
#include "vtscreen/vt_screen.h"

namespace e2e {

using namespace std::chrono_literals;

// Generous: a sanitizer build on a loaded machine starts slowly.
inline constexpr std::chrono::milliseconds WAIT_TIMEOUT = 10s;

// The bytes a terminal sends for the keys the programs use.
namespace keys {
inline constexpr std::string_view ESC = "\x1b";
inline constexpr std::string_view ENTER = "\r";
inline constexpr std::string_view TAB = "\t";
inline constexpr std::string_view SPACE = " ";
inline constexpr std::string_view UP = "\x1b[A";
inline constexpr std::string_view DOWN = "\x1b[B";
inline constexpr std::string_view RIGHT = "\x1b[C";
inline constexpr std::string_view LEFT = "\x1b[D";
inline constexpr std::string_view UP_APPLICATION = "\x1bOA";  // cursor keys in keypad mode
inline constexpr std::string_view DOWN_APPLICATION = "\x1bOB";
inline constexpr std::string_view F1 = "\x1bOP";
inline constexpr std::string_view F5 = "\x1b[15~";
inline constexpr std::string_view HOME = "\x1b[H";
inline constexpr std::string_view DELETE = "\x1b[3~";
inline constexpr std::string_view CTRL_C = "\x03";
}  // namespace keys

// One cell as the terminal shows it, its colours mapped back to the PC's:
// ANSI 4 blue is PC 1, a bold dark colour on an 8-colour terminal is bright.
struct ShownCell {
    char32_t glyph = U' ';
    int colour = 7;      // 0-15
    int background = 0;  // 0-7, or 8-15 when the terminal shows a bright background
    bool blink = false;
    bool bold = false;
};

struct Launch {
    std::string program;    // a file of `directory`
    std::string directory;  // empty: the build's run directory
    std::string term = "xterm-256color";
    // Set in the program's environment (an empty value unsets the variable).
    std::vector<std::pair<std::string, std::string>> environment;
    int rows = 25;
    int columns = 80;
    // The terminal takes the xterm window-size request (ESC [ 8 ; rows ; columns t)
    // and changes its size, as many terminal windows do.
    bool honours_size_request = false;
};

// The build's run directory, where the programs and data files are.
std::string run_directory();
bool program_exists(const std::string& name);

class PtyTerminal {
  public:
    explicit PtyTerminal(const Launch& launch);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Writes bytes as typed. A lone ESC is followed by a short pause, as it is
    // when a person presses it: otherwise the next key would make it Alt+key.
    void send(std::string_view bytes);
    // Writes the bytes one at a time, `gap` apart, as a slow link delivers them.
    void send_slowly(std::string_view bytes, std::chrono::milliseconds gap);
    // Types UTF-8 text one key at a time, as a person does (not one paste).
    void type(std::string_view utf8);

    // Reads the program's output until `done` holds or the time is up.
    bool wait_for(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    bool wait_text(int row, int column, std::string_view utf8,
                   std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    // Reads until nothing arrives for `quiet` (for measuring, never to sync).
    void drain(std::chrono::milliseconds quiet);

    // 1-based, as the programs count.
    std::string text(int row, int column, int length) const;
    std::string row_text(int row) const;
    ShownCell cell(int row, int column) const;
    bool has_text(std::string_view utf8) const;  // anywhere on the screen
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return screen_.cursor_visible(); }
    int bells() const { return screen_.bells(); }
    std::size_t bytes_received() const { return bytes_received_; }
    // Everything the program wrote, from the start.
    const std::string& output() const { return output_; }
    // The screen as text, for failure messages.
    std::string dump() const;

    // True when the program (and any course it started) sleeps at a wait for
    // a key or for a child, having read every byte written to it: keys sent
    // now are not typed ahead of what it shows.
    bool at_key_wait();
    bool wait_key_wait(std::chrono::milliseconds timeout = WAIT_TIMEOUT);

    // Bytes written to the program that it has not read yet.
    int input_pending() const;
    // Waits until the program has read every byte written to it.
    bool wait_input_read(std::chrono::milliseconds timeout = WAIT_TIMEOUT);

    // The window changes size; the kernel tells the program with SIGWINCH.
    void resize(int rows, int columns);
    // The terminal goes away (its window closed): the program's side hangs up.
    void close_terminal();
    void signal(int signal_number);
    pid_t pid() const { return process_->pid(); }
    // The processes the program has started and that still run.
    std::vector<pid_t> children() const;

    // The program's wait status once it has ended, or nothing after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    bool running();

    // The pseudo-terminal's modes now, and as they were before the program started.
    termios modes() const;
    const termios& modes_at_start() const { return process_->modes_at_start(); }

    // What a sanitizer reported in the program (its reports go to files); a
    // report fails the test when the terminal is destroyed.
    std::string sanitizer_reports() const;

  private:
    // Takes what output is there within `timeout_ms`; false when none came.
    bool pump(int timeout_ms);
    void take_size_requests();

    vtscreen::VtScreen screen_;
    std::unique_ptr<vtscreen::PtyProcess> process_;
    std::size_t bytes_received_ = 0;
    std::string output_;
    std::string report_prefix_;  // where sanitizer reports of the program go
    // Bytes read so far by each process of the program's session, as they were
    // when keys were last sent: a key wait counts only once they have been read.
    std::vector<std::pair<pid_t, std::uint64_t>> read_at_send_;
    bool keys_unread_ = false;
    bool honours_size_request_ = false;
    std::size_t size_requests_seen_ = 0;  // how much of the output was searched for them
};

// Whether two sets of terminal modes are the same, and if not, a description.
std::string modes_difference(const termios& before, const termios& after);

// A copy of the run directory (programs linked, data files copied) that a test
// may break; removed with the object.
class RunDirectoryCopy {
  public:
    RunDirectoryCopy();
    RunDirectoryCopy(const RunDirectoryCopy&) = delete;
    RunDirectoryCopy& operator=(const RunDirectoryCopy&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, std::string_view bytes) const;
    void remove(const std::string& name) const;

  private:
    test_support::ScratchFolder folder_;
    std::string path_;
};

// A program run with standard input, output and error as given (no terminal):
// its exit status and what it wrote to standard error.
struct PlainRun {
    int wait_status = -1;
    std::string error_output;
};
PlainRun run_without_terminal(const std::string& program, bool output_to_terminal,
                              std::chrono::milliseconds timeout = WAIT_TIMEOUT);

}  // namespace e2e
