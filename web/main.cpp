// typing-tutor-web: the tutor in a browser tab. Checks the options and who
// runs it, finds the programs and data files (or takes --directory), prints
// the URLs of its pages, and serves until SIGINT or SIGTERM, logging every
// session on standard error.

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "command/installation.h"
#include "command/messages.h"
#include "command/run_directory.h"
#include "web/options.h"
#include "web/page_urls.h"
#include "web/server.h"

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

}  // namespace

int main(int argc, char** argv) {
    tutor_command::use_user_language(
        tutor_command::message_catalogues(tutor_command::own_executable()));
    const auto parsed = web::parse_options(argc, argv);
    if (const auto* usage = std::get_if<web::Usage>(&parsed)) {
        std::fputs(usage->text.c_str(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<web::OptionError>(&parsed)) {
        std::fprintf(stderr, "typing-tutor web: %s (typing-tutor web --help)\n",
                     error->message.c_str());
        return 2;
    }
    web::Options options = std::get<web::Options>(parsed);
    if (geteuid() == 0 && !options.allow_root) {
        std::fprintf(stderr, "typing-tutor web: %s\n",
                     gettext("refusing to run as root: every session's programs would run "
                             "as root. Run it as an ordinary user (or give --allow-root)."));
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
        std::fprintf(
            stderr, "typing-tutor web: %s\n",
            tutor_command::fill(gettext("no program {} (give --directory)"), {program}).c_str());
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);

    boost::asio::io_context io;
    try {
        web::Server server(io, options);
        const auto endpoint = server.endpoint();
        if (!server.loopback_only()) {
            std::fprintf(stderr,
                         "typing-tutor web: warning: listening on %s: anyone who can reach it can "
                         "open sessions of the tutor.\n",
                         endpoint.address().is_unspecified()
                             ? "every address of this machine"
                             : endpoint.address().to_string().c_str());
        }
        const std::vector<std::string> urls =
            web::page_urls(endpoint.address(), endpoint.port(), web::interface_addresses());
        std::string said = "The tutor is at " + urls.front() + "\n";
        for (std::size_t i = 1; i < urls.size(); ++i) {
            said += "             or " + urls[i] + "\n";
        }
        std::fputs(said.c_str(), stdout);
        std::fflush(stdout);
        // Serving, the server speaks to its log, in English as its log lines are,
        // system errors too: the user's language was for the start.
        std::setlocale(LC_ALL, "C");
        io.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "typing-tutor web: %s\n", error.what());
        return 1;
    }
    return 0;
}
