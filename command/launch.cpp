// The command without an action: the launcher, started in a run directory of
// this installation, its exit passed on as the command's own.
#include <signal.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "command/command_line.h"
#include "command/journal_options.h"

namespace tutor_command {

namespace {

// Ends this process the way the launcher ended, so that a shell sees an
// interrupt as one. Signals whose default is a core dump are not repeated.
int pass_on(const Ended& ended) {
    if (ended.signal == 0) {
        return ended.status;
    }
    if (ended.signal == SIGINT || ended.signal == SIGTERM || ended.signal == SIGHUP) {
        signal(ended.signal, SIG_DFL);
        raise(ended.signal);
    }
    return 128 + ended.signal;
}

}  // namespace

int start_launcher(Context& context) {
    if (!context.installation) {
        std::cerr << "typing-tutor: " << tutor_install::programs_not_found() << '\n';
        return EXIT_FAILURE_STATUS;
    }
    if (const std::string missing = tutor_install::check_data_files(*context.installation);
        !missing.empty()) {
        std::cerr << "typing-tutor: " << missing << '\n';
        return EXIT_FAILURE_STATUS;
    }
    Ended ended;
    try {
        const tutor_install::RunDirectory run_directory(*context.installation);
        name_journal(context);
        std::optional<CollectedMessages> messages;
        if (context.journal) {
            messages.emplace();
        }
        ended = run_and_wait(run_directory.path(), "launcher", context.launcher_environment);
    } catch (const std::runtime_error& error) {
        std::cerr << "typing-tutor: " << error.what() << '\n';
        return EXIT_FAILURE_STATUS;
    }
    return pass_on(ended);
}

}  // namespace tutor_command
