// A program in an 80x25 pseudo-terminal for the benchmarks: keys in, output
// counted and fed into libvterm (to read what the program asks to be typed),
// and the program's CPU time, wakeups and memory read from /proc.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process_info.h"
#include "vtscreen/pty_process.h"
#include "vtscreen/vt_screen.h"

namespace bench {

using test_support::ProcessFigures;

// The terminal type every measured program runs under.
inline constexpr const char* TERMINAL_TYPE = "xterm-256color";

class PtySession {
  public:
    PtySession(const std::vector<std::string>& argv, const std::string& directory);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(std::string_view bytes);
    // Reads output until the program sleeps waiting for input with everything
    // sent read and everything it wrote taken; false after `timeout`.
    bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads output for `duration`, whatever comes.
    void read_for(std::chrono::milliseconds duration);

    std::uint64_t bytes_received() const { return bytes_received_; }
    // What the program wrote since the last call.
    std::string take_output();
    ProcessFigures figures() const;
    bool running();

    // Every cell as shown: its glyph's UTF-8, then its colours and attributes,
    // row by row; two snapshots differ where the screen changed.
    std::vector<std::string> shown_cells() const;
    // 1-based; the UTF-8 of one cell, or of a row.
    std::string cell(int row, int column) const;
    std::string row_text(int row) const;
    vtscreen::PcCell pc_cell(int row, int column) const {
        return screen_.cell(row - 1, column - 1);
    }
    int cursor_row() const;
    int cursor_column() const;

  private:
    bool pump(int timeout_ms);
    bool sleeping_for_input() const;

    vtscreen::PtyProcess process_;
    vtscreen::VtScreen screen_;
    std::uint64_t bytes_received_ = 0;
    std::string recent_output_;
    std::uint64_t read_at_send_ = 0;
    bool keys_unread_ = false;
};

}  // namespace bench
