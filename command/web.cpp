// `typing-tutor web [server options]`: the tutor served to web browsers. The
// server lies beside the programs; it is given a run directory of this
// installation, so that every session's programs find their data files there.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_line.h"
#include "installation/messages.h"

// The Debian packages the server lacked when this command was built (set by
// the build; empty when it had them all).
#ifndef TUTOR_WEB_MISSING_PACKAGES
#define TUTOR_WEB_MISSING_PACKAGES ""
#endif

namespace tutor_command {

namespace {

// What a user can do about a server that is not there: the packages it needs
// and the build that makes it.
void say_server_missing(const std::filesystem::path& server) {
    const std::string_view missing = TUTOR_WEB_MISSING_PACKAGES;
    using tutor_install::fill;
    std::cerr << "typing-tutor: "
              << fill(gettext("the web server is not built (no {})"), {server.string()}) << '\n';
    if (!missing.empty()) {
        std::cerr << "typing-tutor: "
                  << fill(gettext("it needs the Debian packages {}: sudo apt-get install {}, "
                                  "then make run again"),
                          {missing, missing})
                  << '\n';
    } else {
        std::cerr << "typing-tutor: "
                  << gettext(
                         "make run builds it where its Debian packages are installed: "
                         "sudo apt-get install libboost1.81-dev libssl-dev zlib1g-dev "
                         "libvterm-dev pkg-config console-setup-linux")
                  << '\n';
    }
}

// The server needs the data files only when it serves the courses from this
// installation: not for its help, nor for a class command, nor with a folder of
// the user's own.
bool serves_this_installation(Arguments rest) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string_view argument = rest[i];
        if (argument == "-h" || argument == "--help" || argument == "--directory" ||
            argument.starts_with("--directory=")) {
            return false;
        }
        const bool class_command = argument == "--class" && i + 2 < rest.size() &&
                                   !std::string_view(rest[i + 2]).starts_with("-");
        if (class_command) {
            return false;
        }
    }
    return true;
}

}  // namespace

int serve_web(Context& context, Arguments rest) {
    if (!context.installation) {
        std::cerr << "typing-tutor: " << tutor_install::programs_not_found() << '\n';
        return EXIT_FAILURE_STATUS;
    }
    const std::filesystem::path server = context.installation->programs / WEB_SERVER_NAME;
    if (access(server.c_str(), X_OK) != 0) {
        say_server_missing(server);
        return EXIT_FAILURE_STATUS;
    }
    if (serves_this_installation(rest)) {
        if (const std::string missing = tutor_install::check_data_files(*context.installation);
            !missing.empty()) {
            std::cerr << "typing-tutor: " << missing << '\n';
            return EXIT_FAILURE_STATUS;
        }
    }
    try {
        const tutor_install::RunDirectory run_directory(*context.installation);
        // The server's own options follow ours; a --directory among them wins.
        std::vector<std::string> arguments = {"--directory", run_directory.path().string()};
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        // The server runs in the caller's folder, so that the paths given to it
        // (--class DIR, a class command's FILE, --tls-cert FILE) are the caller's;
        // the sessions' programs start in the run directory.
        const Ended ended =
            run_and_wait(".", std::filesystem::absolute(server).string(), {}, arguments);
        return ended.signal == 0 ? ended.status : 128 + ended.signal;
    } catch (const std::runtime_error& error) {
        std::cerr << "typing-tutor: " << error.what() << '\n';
        return EXIT_FAILURE_STATUS;
    }
}

}  // namespace tutor_command
