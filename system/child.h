// Starting a program as a child process: its file, arguments, folder and
// environment, optionally on a pseudo-terminal of its own, with the
// descriptors it may keep. Everything the child does between fork and exec is
// prepared here, before the fork, so that the child calls only
// async-signal-safe functions.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sys {

class SignalPassing;

struct ChildSpec {
    std::string path;                    // the program's file, run as given
    std::vector<std::string> arguments;  // the whole argument list, its name first
    std::string directory;               // where it starts; empty: here
    // NAME=value entries, all it gets; nothing: this process's environment.
    std::optional<std::vector<std::string>> environment;
    // The terminal side of a pseudo-terminal: the child leads a new session
    // with it as its controlling terminal and as its standard input, output
    // and error. -1: it shares ours.
    int terminal = -1;
    // Every descriptor above standard error is closed but these.
    bool close_descriptors = false;
    std::vector<int> keep_descriptors;
    // The child's soft limit of open descriptors; nothing: ours.
    std::optional<rlim_t> descriptor_limit;
    // Default handling of every signal and none blocked; otherwise the handling
    // `passing` replaced is put back (exec turns a handler into the default).
    bool default_signals = false;
    const SignalPassing* passing = nullptr;
    // The signal the child gets when this process dies, even by SIGKILL; 0: none.
    int death_signal = 0;
    // Searches PATH as well when `path` holds no slash and is not found as given.
    bool search_path = false;
    // What the child does when it cannot enter `directory` or run the program:
    // writes `failure_message` (when given) to its standard error and ends
    // with the status.
    int directory_failure_status = 127;
    int exec_failure_status = 127;
    const char* failure_message = nullptr;
};

struct StartedChild {
    pid_t pid = -1;    // -1 when the fork failed
    int error = 0;     // the fork's error, or the exec's when the program did not run
    bool ran = false;  // the program was exec'd
};

// Forks and execs. Returns once the child has exec'd or given up (its exit
// status then is one of the failure statuses it asks for and `error` says why);
// the child is the caller's to reap either way.
StartedChild start_child(const ChildSpec& child_start);

// Default handling of every signal and none blocked, whatever this process
// did: for a child between fork and exec (async-signal-safe).
void reset_signals();

// NAME and value; an empty value unsets NAME.
using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// This process's environment with `changes` applied, as NAME=value entries.
std::vector<std::string> changed_environment(const EnvironmentChanges& changes);

}  // namespace sys
