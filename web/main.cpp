// typing-tutor-web: the tutor in a browser tab. Checks the options and who
// runs it, finds the programs and data files (or takes --directory), prints
// the URLs of its pages, and serves until SIGINT or SIGTERM, logging every
// session on standard error.

#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "installation/installation.h"
#include "installation/messages.h"
#include "installation/run_directory.h"
#include "web/options.h"
#include "web/page_urls.h"
#include "web/server.h"
#ifdef TUTOR_CLASSROOM
#include <iostream>

#include "web/classroom/class_command.h"
#endif

namespace fs = std::filesystem;

namespace {

#ifdef TUTOR_CLASSROOM
// What keeps the server's user from the class: the learners' journals are
// written in journals/, the roster read and (from the teacher's page)
// written anew in the directory. Empty when nothing does.
std::string class_access_problem(const fs::path& directory) {
    const std::string user = "this server's user (uid " + std::to_string(geteuid()) + ")";
    for (const fs::path& folder : {directory, directory / "journals"}) {
        if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return user + " cannot write in " + folder.string() + ": " + std::strerror(errno);
        }
    }
    const fs::path roster = directory / "roster.csv";
    if (faccessat(AT_FDCWD, roster.c_str(), R_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return user + " cannot read " + roster.string() + ": " + std::strerror(errno);
    }
    return {};
}
#endif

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
    // What the server makes of the class is its user's alone, as the class commands make it.
    const bool made[] = {!fs::exists(directory, error), !fs::exists(directory / "journals", error)};
    fs::create_directories(directory / "journals", error);
    if (!error && made[0]) {
        fs::permissions(directory, fs::perms::owner_all, error);
    }
    if (!error && made[1]) {
        fs::permissions(directory / "journals", fs::perms::owner_all, error);
    }
    if (error || !fs::is_directory(directory / "journals")) {
        std::fprintf(stderr, "typing-tutor web: the class directory %s cannot be used%s%s\n",
                     options.class_directory.c_str(), error ? ": " : "",
                     error ? error.message().c_str() : "");
        return 1;
    }
    options.class_directory = directory.lexically_normal().string();
    if (const std::string problem = class_access_problem(directory); !problem.empty()) {
        std::fprintf(stderr, "typing-tutor web: the class directory %s cannot be used: %s\n",
                     options.class_directory.c_str(), problem.c_str());
        return 1;
    }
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

// Fills in the folder the programs start in, made beside the server's programs
// when none is given, and checks that the program is there; false after saying why.
bool find_program(web::Options& options,
                  std::optional<tutor_install::RunDirectory>& run_directory) {
    if (options.directory.empty()) {
        // The programs beside the server; the data files beside them too or
        // in the data folder of the same prefix.
        const std::optional<tutor_install::Installation> installation =
            tutor_install::installation_of_programs(tutor_install::own_executable().parent_path());
        try {
            if (installation) {
                run_directory.emplace(*installation);
                options.directory = run_directory->path().string();
            }
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "typing-tutor web: %s\n", error.what());
            return false;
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
            tutor_install::fill(gettext("no program {} (give --directory)"), {program}).c_str());
        return false;
    }
    return true;
}

// Where the server listens: a warning where others can reach it, and the addresses
// of the page.
void say_where(web::Server& server, const web::Options& options) {
    const auto endpoint = server.endpoint();
    if (!server.loopback_only()) {
        std::fprintf(stderr,
                     "typing-tutor web: warning: listening on %s: anyone who can reach it can "
                     "open sessions of the tutor.\n",
                     endpoint.address().is_unspecified() ? "every address of this machine"
                                                         : endpoint.address().to_string().c_str());
    }
    const std::vector<std::string> urls =
        web::page_urls(endpoint.address(), endpoint.port(), web::interface_addresses(),
                       options.tls_certificate.empty() ? "http" : "https");
    std::string said;
    if (options.public_url) {
        // The pages open there only; where the proxy finds the server follows.
        said = "The tutor is at " + options.public_url->text() + " (this server listens at " +
               urls.front() + ")\n";
    } else {
        said = "The tutor is at " + urls.front() + "\n";
        for (std::size_t i = 1; i < urls.size(); ++i) {
            said += "             or " + urls[i] + "\n";
        }
    }
    std::fputs(said.c_str(), stdout);
    std::fflush(stdout);
}

int serve(const web::Options& options) {
    boost::asio::io_context io;
    try {
        web::Server server(io, options);
        say_where(server, options);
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

}  // namespace

int main(int argc, char** argv) {
    tutor_install::use_user_language(
        tutor_install::message_catalogues(tutor_install::own_executable()));
    const auto parsed = web::parse_options(argc, argv);
    if (const auto* usage = std::get_if<web::Usage>(&parsed)) {
        std::fputs(usage->text.c_str(), stdout);
#ifdef TUTOR_CLASSROOM
        std::fputs(classroom::CLASS_COMMANDS_USAGE, stdout);
#endif
        return 0;
    }
    if (const auto* error = std::get_if<web::OptionError>(&parsed)) {
        std::fprintf(stderr, "typing-tutor web: %s (typing-tutor web --help)\n",
                     error->message.c_str());
        return 2;
    }
    web::Options options = std::get<web::Options>(parsed);
    if (const int status = class_setup(options); status >= 0) {
        return status;
    }
    if (geteuid() == 0 && !options.allow_root) {
        std::fprintf(stderr, "typing-tutor web: %s\n",
                     gettext("refusing to run as root: every session's programs would run "
                             "as root. Run it as an ordinary user (or give --allow-root)."));
        return 1;
    }
    // Lives as long as the server: a folder of links, as typing-tutor makes one.
    std::optional<tutor_install::RunDirectory> run_directory;
    if (!find_program(options, run_directory)) {
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    return serve(options);
}
