// What /proc tells about the processes behind a pseudo-terminal: their state,
// where they sleep, how many bytes they have read, their CPU time and memory.
// A file of /proc that vanishes (the process ended) reads as empty.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::string read_small_file(const std::string& path);

struct ProcessState {
    char state = '?';
    long parent = 0;
    long group = 0;
    long session = 0;
};
std::optional<ProcessState> process_state(pid_t pid);

// Every process, zombies too, that `keep` keeps.
std::vector<pid_t> processes_where(const std::function<bool(const ProcessState&)>& keep);

// The live (not zombie) processes whose session, or parent, is the one given.
std::vector<pid_t> session_members(pid_t session);
std::vector<pid_t> children_of(pid_t parent);

// Bytes the process has read so far (rchar of /proc/PID/io).
std::uint64_t bytes_read_by(pid_t pid);
std::vector<std::pair<pid_t, std::uint64_t>> bytes_read_in(pid_t session);

// Asleep in a wait for a key (poll, select, a blocking read of the terminal) or
// for a child. A kernel that hides where a process sleeps makes asleep do.
bool asleep_at_wait(pid_t pid);

struct ProcessFigures {
    std::uint64_t cpu_ns = 0;              // time on a CPU, /proc/PID/schedstat
    std::uint64_t voluntary_switches = 0;  // sleeps: wakeups
    std::uint64_t peak_memory_kb = 0;      // VmHWM
    std::uint64_t resident_kb = 0;         // VmRSS
    std::uint64_t write_calls = 0;         // write(2) and its kin so far, syscw of /proc/PID/io
};
ProcessFigures process_figures(pid_t pid);

}  // namespace test_support
