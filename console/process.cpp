#include "console/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "system/child.h"
#include "system/signal_passing.h"

namespace console {

namespace {

// The program file for a name from the course table: "ud6.exe" is "./ud6". A
// name with a directory in it is refused, so that only a file of the current
// directory can ever run; empty when the name cannot be run.
std::string program_path(const char* file) {
    if (file == nullptr) {
        return {};
    }
    std::string_view name(file);
    constexpr std::string_view EXE = ".exe";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (name.size() > EXE.size() && std::equal(EXE.begin(), EXE.end(), name.end() - EXE.size(),
                                               [&](char e, char c) { return e == lower(c); })) {
        name.remove_suffix(EXE.size());  // as DOS names go, in either case
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return {};
    }
    return "./" + std::string(name);
}

bool is_runnable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

int run_program(const char* file, const char* argv0) {
    const std::string path = program_path(file);
    if (path.empty() || !is_runnable(path)) {
        return -1;
    }
    Backend& screen_owner = backend();
    screen_owner.suspend(screen());
    int result = -1;
    int ending_signal = 0;
    {
        // Ctrl+C and Ctrl+\ end only the child, and the caller's menu comes
        // back; SIGTERM and SIGHUP go on to it, since killing only the caller
        // must not leave the child running with the terminal (one the caller
        // was started ignoring stays ignored).
        const sys::SignalPassing passing({SIGINT, SIGQUIT}, {SIGTERM, SIGHUP}, true);
        sys::ChildSpec child_start;
        child_start.path = path;
        child_start.arguments = {argv0 != nullptr ? argv0 : path};
        child_start.passing = &passing;
        // The caller's death, even by SIGKILL, hangs the child up: it ends and
        // puts the terminal back as it does when its terminal goes away.
        child_start.death_signal = passing.was_ignored(SIGHUP) ? SIGTERM : SIGHUP;
        const sys::StartedChild child = sys::start_child(child_start);
        if (child.pid > 0) {
            passing.start(child.pid);
            sys::Ended ended;
            if (passing.wait(child.pid, ended) && child.ran && ended.signal == 0) {
                result = ended.status;
            }
        }
        ending_signal = sys::SignalPassing::received();
    }
    screen_owner.resume();
    if (ending_signal != 0) {
        // The child has gone as the signal said; now the caller does, through
        // its own handling of the signal (which puts the terminal back).
        raise(ending_signal);
    }
    return result;
}

}  // namespace console
