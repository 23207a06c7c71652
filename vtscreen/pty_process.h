// A program started in a pseudo-terminal of its own: a new session and process
// group with the terminal as its controlling one, started in a given directory
// with exactly the environment given. The master side is ours to read and write.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vtscreen {

struct PtyLaunch {
    std::string path;                      // the program's file
    std::vector<std::string> argv;         // empty: the file's name alone
    std::string directory;                 // where it starts
    std::vector<std::string> environment;  // NAME=value entries, all it gets
    int rows = 25;
    int columns = 80;
    // Keeps our copy of the terminal side open, to read its modes and the input
    // not yet read; a server closes it, so that the master reads an end when
    // the program and everything it started have gone.
    bool keep_terminal_side = true;
    // Searches PATH as well when `path` holds no slash and is not found as given.
    bool search_path = false;
    // The program's soft limit of open descriptors; nothing: the one of the
    // process that starts it (a server raises its own for its connections).
    std::optional<rlim_t> descriptor_limit;
};

// The program could not be started: no terminal, no process, or it could not
// enter its directory or be run. Nothing of it is left to reap.
class StartFailure : public std::runtime_error {
  public:
    StartFailure(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
    int error() const { return error_; }  // errno; 0 when there was none

  private:
    int error_ = 0;
};

class PtyProcess {
  public:
    // Throws StartFailure, naming the program and why, when it cannot be started.
    explicit PtyProcess(const PtyLaunch& launch);
    ~PtyProcess();  // a program still running is killed with its group and reaped
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    int master() const { return master_; }
    int terminal_side() const { return slave_; }
    pid_t pid() const { return pid_; }
    // The terminal's modes as they were when the program started.
    const termios& modes_at_start() const { return modes_at_start_; }

    // Writes all of `bytes`, waiting while the terminal's input queue is full.
    void write_all(std::string_view bytes) const;
    // Appends what output is there within `timeout_ms` to `out`; false when none came.
    bool read_some(std::string& out, int timeout_ms) const;

    void resize(int rows, int columns) const;
    // The window goes away: both of our sides close, and the kernel hangs up the
    // program's terminal (SIGHUP to its foreground group).
    void close_terminal();
    // A signal to the program's whole process group.
    void signal_group(int signal_number) const;
    void signal(int signal_number) const;

    bool running();
    // The wait status once the program has ended (reaped), nothing after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    std::optional<int> wait_status() const { return wait_status_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> wait_status_;
    termios modes_at_start_{};
};

}  // namespace vtscreen
