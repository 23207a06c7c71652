// `typing-tutor web [server options]`: the tutor served to web browsers. The
// server lies beside the programs; it is given a run directory of this
// installation, so that every session's programs find their data files there.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command/command_line.h"

namespace tutor_command {

int serve_web(Context& context, Arguments rest) {
    if (!context.installation) {
        std::cerr << "typing-tutor: " << programs_not_found() << '\n';
        return EXIT_FAILURE_STATUS;
    }
    try {
        const RunDirectory run_directory(*context.installation);
        // The server's own options follow ours; a --directory among them wins.
        std::vector<std::string> arguments = {"--directory", run_directory.path().string()};
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        const Ended ended = run_and_wait(
            run_directory.path(), (context.installation->programs / WEB_SERVER_NAME).string(), {},
            arguments);
        return ended.signal == 0 ? ended.status : 128 + ended.signal;
    } catch (const std::runtime_error& error) {
        std::cerr << "typing-tutor: " << error.what() << '\n';
        return EXIT_FAILURE_STATUS;
    }
}

}  // namespace tutor_command
