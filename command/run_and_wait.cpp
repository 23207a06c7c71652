#include "command/run_and_wait.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "installation/messages.h"

namespace tutor_command {

namespace {

std::runtime_error failure(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

Ended run_and_wait(const std::filesystem::path& directory, const std::string& program,
                   const EnvironmentChanges& changes, const std::vector<std::string>& arguments) {
    sys::ChildSpec child_start;
    child_start.path = program.find('/') == std::string::npos ? "./" + program : program;
    child_start.arguments = {std::filesystem::path(program).filename().string()};
    child_start.arguments.insert(child_start.arguments.end(), arguments.begin(), arguments.end());
    child_start.directory = directory.string();
    child_start.environment = sys::changed_environment(changes);
    // Translated here: the child only writes it.
    const std::string failure_message =
        std::string("typing-tutor: ") + gettext("cannot start the program") + "\n";
    child_start.failure_message = failure_message.c_str();

    const sys::SignalPassing passing({SIGINT, SIGQUIT}, {SIGTERM, SIGHUP}, false);
    child_start.passing = &passing;
    // This process's death, even by SIGKILL, hangs the program up, so that a
    // launcher never goes on painting over the shell (its course ends with it).
    child_start.death_signal = passing.was_ignored(SIGHUP) ? SIGTERM : SIGHUP;
    const sys::StartedChild child = sys::start_child(child_start);
    if (child.pid < 0) {
        throw failure(tutor_install::fill(gettext("cannot start {}"), {program}), child.error);
    }
    passing.start(child.pid);
    Ended ended;
    if (!passing.wait(child.pid, ended)) {
        throw failure(tutor_install::fill(gettext("cannot wait for {}"), {program}), errno);
    }
    return ended;
}

}  // namespace tutor_command
