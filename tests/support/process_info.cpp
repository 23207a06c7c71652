// Reading /proc/PID/{stat,io,wchan,schedstat,status} without exceptions: a
// process may end between listing and reading.

#include "tests/support/process_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace test_support {

namespace {

// Comes back empty once the process is gone, because read_small_file turns a failed open into an
// empty string; callers below need no separate check for that.
std::string proc_file(pid_t pid, const char* name) {
    return read_small_file("/proc/" + std::to_string(pid) + "/" + name);
}

// Finds the first "name:" and reads the number after it, skipping blanks and leaving a unit such
// as kB unread; a missing field gives 0. First match matters: "voluntary_ctxt_switches:" is also
// the tail of the nonvoluntary line, which the kernel prints later.
std::uint64_t status_field(const std::string& status, const std::string& name) {
    const std::size_t at = status.find(name + ":");
    if (at == std::string::npos) {
        return 0;
    }
    std::istringstream value(status.substr(at + name.size() + 1));
    std::uint64_t number = 0;
    value >> number;
    return number;
}

}  // namespace

// Reads until end of file or an error instead of asking for the size, since files in /proc report
// a size of 0. What arrived before an error is kept.
std::string read_small_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string content;
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return content;
}

std::optional<ProcessState> process_state(pid_t pid) {
    const std::string stat = proc_file(pid, "stat");
    // The command name stands in parentheses and may itself hold spaces or ")", so the fields are
    // counted from the last one: in "42 (a) b) S 1 42 42" the state is S, two places after it.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(name_end + 2));
    ProcessState process;
    fields >> process.state >> process.parent >> process.group >> process.session;
    return process;
}

std::vector<pid_t> processes_where(const std::function<bool(const ProcessState&)>& keep) {
    std::vector<pid_t> found;
    // With an error code, a /proc that cannot be opened gives no entries instead of an exception.
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes; this also keeps std::stol from throwing on names
        // such as "self".
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto pid = static_cast<pid_t>(std::stol(name));
        const std::optional<ProcessState> process = process_state(pid);
        if (process && keep(*process)) {
            found.push_back(pid);
        }
    }
    return found;
}

std::vector<pid_t> session_members(pid_t session) {
    return processes_where(
        [&](const ProcessState& p) { return p.state != 'Z' && p.session == session; });
}

std::vector<pid_t> children_of(pid_t parent) {
    return processes_where(
        [&](const ProcessState& p) { return p.state != 'Z' && p.parent == parent; });
}

std::uint64_t bytes_read_by(pid_t pid) {
    return status_field(proc_file(pid, "io"), "rchar");
}

std::vector<std::pair<pid_t, std::uint64_t>> bytes_read_in(pid_t session) {
    std::vector<std::pair<pid_t, std::uint64_t>> read;
    // A member that ends after the listing stays in the result with a count of 0.
    for (const pid_t pid : session_members(session)) {
        read.emplace_back(pid, bytes_read_by(pid));
    }
    return read;
}

bool asleep_at_wait(pid_t pid) {
    const std::optional<ProcessState> process = process_state(pid);
    if (!process || process->state != 'S') {
        return false;
    }
    const std::string waits_in = proc_file(pid, "wchan");
    if (waits_in.empty() || waits_in == "0") {
        return true;
    }
    // Matched anywhere in the name, as kernel function names vary around these words:
    // "poll_schedule_timeout" counts through "poll".
    for (const char* wait : {"poll", "select", "n_tty_read", "wait_woken"}) {
        if (waits_in.find(wait) != std::string::npos) {
            return true;
        }
    }
    // Searching backwards from position 0 can match only at the start of the name.
    return waits_in.rfind("do_wait", 0) == 0;
}

// A figure whose file or field is missing stays 0.
ProcessFigures process_figures(pid_t pid) {
    ProcessFigures figures;
    std::istringstream schedstat(proc_file(pid, "schedstat"));
    schedstat >> figures.cpu_ns;
    const std::string status = proc_file(pid, "status");
    figures.voluntary_switches = status_field(status, "voluntary_ctxt_switches");
    figures.peak_memory_kb = status_field(status, "VmHWM");
    figures.resident_kb = status_field(status, "VmRSS");
    figures.write_calls = status_field(proc_file(pid, "io"), "syscw");
    return figures;
}

}  // namespace test_support
