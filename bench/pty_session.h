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

struct VTerm;
struct VTermScreen;

namespace bench {

struct ProcessFigures {
    std::uint64_t cpu_ns = 0;              // time on a CPU, /proc/PID/schedstat
    std::uint64_t voluntary_switches = 0;  // sleeps: wakeups, /proc/PID/status
    std::uint64_t peak_memory_kb = 0;      // VmHWM
};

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

    // 1-based; the UTF-8 of one cell, or of a row.
    std::string cell(int row, int column) const;
    std::string row_text(int row) const;
    int cursor_row() const;
    int cursor_column() const;

  private:
    bool pump(int timeout_ms);
    bool sleeping_for_input() const;
    std::uint64_t bytes_read_by_program() const;

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::uint64_t bytes_received_ = 0;
    std::string recent_output_;
    std::uint64_t read_at_send_ = 0;
    bool keys_unread_ = false;
};

}  // namespace bench
