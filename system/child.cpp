/*
 * Prepares the argument list, the environment and a report pipe, forks, and lets the child arrange
 * its signals, terminal, descriptors, limit and folder before it execs the program. The parent
 * meanwhile blocks on the pipe: an end of file is taken as a good exec, an int as the errno of the
 * step that failed. ChildSteps only refers to what start_child built before the fork, so those
 * locals must stay alive and unchanged until the child has used them. A list from
 * changed_environment can serve as the environment of a ChildSpec.
 */
#include "system/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "system/signal_passing.h"
#include "system/write_all.h"

extern char** environ;

namespace sys {

namespace {

// The pointers lead into the strings themselves, so `strings` must neither change nor go away
// while they are used. The closing null is how execve finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void close_one_by_one(unsigned first, unsigned last) {
    rlimit open_files{};
    getrlimit(RLIMIT_NOFILE, &open_files);
    // (RLIM_INFINITY would never end: 2^20 is the kernel's own ceiling, fs.nr_open)
    const rlim_t end = std::min<rlim_t>({open_files.rlim_cur, rlim_t{1} << 20, rlim_t{last} + 1});
    for (rlim_t fd = first; fd < end; ++fd) {
        close(static_cast<int>(fd));
    }
}

void close_range_of(unsigned first, unsigned last) {
    // Neighbouring kept descriptors give an empty range: with 3 and 4 kept, the second call asks
    // for 4 to 3. The kernel would refuse that, so it is skipped before the call.
    if (first <= last && close_range(first, last, 0) != 0) {  // a kernel without it
        close_one_by_one(first, last);
    }
}

// Closes every descriptor above standard error but the sorted `keep`.
void close_all_but(const std::vector<int>& keep) {
    // `first` is the lowest descriptor not yet dealt with. Keeping 5 and 9 closes 3 to 4, 6 to 8
    // and 10 upwards; duplicates and numbers below 3 are passed over.
    unsigned first = 3;
    for (const int fd : keep) {
        if (fd >= static_cast<int>(first)) {
            close_range_of(first, static_cast<unsigned>(fd) - 1);
            first = static_cast<unsigned>(fd) + 1;
        }
    }
    close_range_of(first, ~0U);
}

// What the child does between fork and exec, with everything prepared: only
// async-signal-safe calls. The exec's error goes back through `report_fd`,
// which a good exec closes.
struct ChildSteps {
    const ChildSpec& child_start;
    char* const* argv;
    char* const* envp;
    const std::vector<int>& keep;  // sorted, the report descriptor among them
    pid_t parent;
    int report_fd;

    [[noreturn]] void fail(int status) const {
        // Saved first, since the writes below may change errno. The child ends with _exit so that
        // exit handlers and stdio buffers copied from the parent are not run or flushed a second
        // time.
        const int error = errno;
        [[maybe_unused]] const int reported = write_all(report_fd, &error, sizeof error);
        if (child_start.failure_message != nullptr) {
            [[maybe_unused]] const int shown = write_all(STDERR_FILENO, child_start.failure_message,
                                                         std::strlen(child_start.failure_message));
        }
        _exit(status);
    }

    [[noreturn]] void run() const {
        if (child_start.default_signals) {
            reset_signals();
        } else if (child_start.passing != nullptr) {
            child_start.passing->restore();
        }
        if (child_start.terminal >= 0) {
            // Only a session leader without a controlling terminal can take one, so setsid comes
            // before TIOCSCTTY. The copies onto 0 to 2 are made before the closing below, which
            // may then close the original descriptor.
            setsid();
            ioctl(child_start.terminal, TIOCSCTTY, 0);
            dup2(child_start.terminal, STDIN_FILENO);
            dup2(child_start.terminal, STDOUT_FILENO);
            dup2(child_start.terminal, STDERR_FILENO);
        }
        if (child_start.close_descriptors) {
            close_all_but(keep);
        }
        // Lowered only after the closing, because close_one_by_one stops at the soft limit and
        // would miss descriptors above a smaller one. A request of 4096 under a hard limit of 1024
        // gives 1024.
        if (child_start.descriptor_limit) {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = std::min(*child_start.descriptor_limit, limit.rlim_max);
            setrlimit(RLIMIT_NOFILE, &limit);
        }
#ifdef __linux__
        if (child_start.death_signal != 0) {
            prctl(PR_SET_PDEATHSIG, child_start.death_signal);
        }
#endif
        if (child_start.death_signal != 0 && getppid() != parent) {
            _exit(child_start.exec_failure_status);  // the parent died before the request above
        }
        if (!child_start.directory.empty() && chdir(child_start.directory.c_str()) != 0) {
            fail(child_start.directory_failure_status);
        }
        // execve returns only on failure. The folder has been changed by now, so a relative path
        // is resolved from there; if PATH is searched as well, the error reported is that of the
        // search.
        execve(child_start.path.c_str(), argv, envp);
        if (child_start.search_path && child_start.path.find('/') == std::string::npos) {
            execvpe(child_start.path.c_str(), argv, envp);
        }
        fail(child_start.exec_failure_status);
    }
};

// The error the child reported, 0 when its exec went well.
int reported_error(int report_fd) {
    int error = 0;
    for (;;) {
        const ssize_t got = read(report_fd, &error, sizeof error);
        if (got >= 0) {
            return got == static_cast<ssize_t>(sizeof error) ? error : 0;
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

}  // namespace

void reset_signals() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number != SIGKILL && signal_number != SIGSTOP) {
            signal(signal_number, SIG_DFL);
        }
    }
}

StartedChild start_child(const ChildSpec& child_start) {
    std::vector<std::string> arguments = child_start.arguments;
    if (arguments.empty()) {
        arguments.push_back(child_start.path);
    }
    std::vector<std::string> environment;
    if (child_start.environment) {
        environment = *child_start.environment;
    }
    const std::vector<char*> argv = pointers_to(arguments);
    const std::vector<char*> own_envp = pointers_to(environment);
    char* const* envp = child_start.environment ? own_envp.data() : environ;

    int report[2] = {-1, -1};
    // Close-on-exec is what signals success: a good exec closes the child's write end without a
    // word written, and the parent reads an end of file.
    if (pipe2(report, O_CLOEXEC) != 0) {
        return {-1, errno, false};
    }
    std::vector<int> keep = child_start.keep_descriptors;
    keep.push_back(report[1]);
    std::sort(keep.begin(), keep.end());
    const ChildSteps steps{child_start, argv.data(), envp, keep, getpid(), report[1]};

    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        steps.run();
    }
    const int fork_error = errno;
    // The parent must drop its own write end before reading, or the pipe would never reach its end
    // and reported_error would wait forever after a good exec.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return {-1, fork_error, false};
    }
    const int error = reported_error(report[0]);
    close(report[0]);
    return {pid, error, error == 0};
}

std::vector<std::string> changed_environment(const EnvironmentChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        bool changed = false;
        for (const auto& [name, value] : changes) {
            // The '=' must follow the name directly, so a change to PATH leaves PATHS=x alone. The
            // size test keeps the index within the entry.
            changed = changed || (variable.size() > name.size() && variable.starts_with(name) &&
                                  variable[name.size()] == '=');
        }
        if (!changed) {
            result.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            result.push_back(name);
            result.back().append("=").append(value);
        }
    }
    return result;
}

}  // namespace sys
