// typing-tutor-web: the tutor in a browser tab. Checks the options and who
// runs it, finds the programs and data files (or takes --directory), prints
// the URL, and serves until SIGINT or SIGTERM.

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <variant>

#include "command/installation.h"
#include "command/run_directory.h"
#include "web/options.h"
#include "web/server.h"
#ifdef TUTOR_CLASSROOM
#include <iostream>

#include "web/classroom/class_command.h"
#endif

namespace {

namespace fs = std::filesystem;

// Where the programs and data files are when no --directory is given: the
// programs beside the server, the data files beside them too (the build's run
// directory) or in share/typing-tutor/ of the same prefix (an installation).
std::optional<tutor_command::Installation> own_installation() {
    const fs::path programs = tutor_command::own_executable().parent_path();
    if (programs.empty()) {
        return std::nullopt;
    }
    fs::path prefix = programs;
    const fs::path programs_dir = tutor_command::installed_programs_dir();
    for (auto part = programs_dir.begin(); part != programs_dir.end(); ++part) {
        prefix = prefix.parent_path();
    }
    std::error_code error;
    const fs::path data = prefix / tutor_command::installed_data_dir();
    const bool installed =
        !fs::exists(programs / "text1.ud", error) && fs::is_directory(data, error);
    return tutor_command::Installation{programs, installed ? data : programs};
}

// --class: a class command is run and ends here (its status); a class
// directory to serve is made ready (-1 then, or 1 when it cannot be).
int class_setup(web::Options& options) {
    if (options.class_directory.empty()) {
        return -1;
    }
#ifdef TUTOR_CLASSROOM
    if (!options.class_command.empty()) {
        return classroom::run_class_command(options.class_directory, options.class_command,
                                            std::cout, std::cerr);
    }
    std::error_code error;
    const fs::path directory = fs::absolute(options.class_directory, error);
    fs::create_directories(directory / "journals", error);
    if (error || !fs::is_directory(directory / "journals")) {
        std::fprintf(stderr, "typing-tutor web: the class directory %s cannot be used%s%s\n",
                     options.class_directory.c_str(), error ? ": " : "",
                     error ? error.message().c_str() : "");
        return 1;
    }
    options.class_directory = directory.lexically_normal().string();
    if (!fs::exists(directory / "roster.csv")) {
        std::fprintf(stderr,
                     "typing-tutor web: %s has no roster.csv yet: add learners with "
                     "typing-tutor web --class DIR add NAME [GROUP]\n",
                     options.class_directory.c_str());
    }
    return -1;
#else
    std::fprintf(stderr,
                 "typing-tutor web: this server was built without the classroom (--class): "
                 "it needs libsodium-dev at build time\n");
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = web::parse_options(argc, argv);
    if (const auto* usage = std::get_if<web::Usage>(&parsed)) {
        std::fputs(usage->text.c_str(), stdout);
#ifdef TUTOR_CLASSROOM
        std::fputs(classroom::CLASS_COMMANDS_USAGE, stdout);
#endif
        return 0;
    }
    if (const auto* error = std::get_if<web::OptionError>(&parsed)) {
        std::fprintf(stderr, "typing-tutor web: неверный параметр / %s (typing-tutor web --help)\n",
                     error->message.c_str());
        return 2;
    }
    web::Options options = std::get<web::Options>(parsed);
    if (const int status = class_setup(options); status >= 0) {
        return status;
    }
    if (geteuid() == 0 && !options.allow_root) {
        std::fprintf(
            stderr,
            "typing-tutor web: refusing to run as root: every session's programs would run "
            "as root. Run it as an ordinary user (or give --allow-root).\n");
        return 1;
    }
    // Lives as long as the server: a folder of links, as typing-tutor makes one.
    std::optional<tutor_command::RunDirectory> run_directory;
    if (options.directory.empty()) {
        const std::optional<tutor_command::Installation> installation = own_installation();
        try {
            if (installation) {
                run_directory.emplace(*installation);
                options.directory = run_directory->path().string();
            }
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "typing-tutor web: %s\n", error.what());
            return 1;
        }
    }
    // The programs start inside the directory: a relative one would no
    // longer lead to them there.
    std::error_code absolute_error;
    const fs::path directory = fs::absolute(options.directory, absolute_error);
    if (!absolute_error) {
        options.directory = directory.lexically_normal().string();
    }
    const std::string program = options.directory + "/" + options.program;
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "typing-tutor web: no program %s (give --directory)\n",
                     program.c_str());
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);

    boost::asio::io_context io;
    try {
        web::Server server(io, options);
        const auto endpoint = server.endpoint();
        std::string host = endpoint.address().to_string();
        if (endpoint.address().is_v6()) {
            host = std::string("[").append(host).append("]");
        }
        if (!server.loopback_only()) {
            std::fprintf(stderr,
                         "typing-tutor web: warning: listening on %s: anyone who can reach this "
                         "address can open sessions of the tutor.\n",
                         host.c_str());
        }
        std::printf("The tutor is at http://%s:%u/\n", host.c_str(),
                    static_cast<unsigned>(endpoint.port()));
        std::fflush(stdout);
        io.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "typing-tutor web: %s\n", error.what());
        return 1;
    }
    return 0;
}
