// typing-tutor-web: the tutor in a browser tab. Checks the options and who
// runs it, prints the URL, and serves until SIGINT or SIGTERM.

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <variant>

#include "web/options.h"
#include "web/server.h"

namespace {

// The directory of the server's own program: installed and built, the tutor's
// programs and data files lie beside it.
std::string own_directory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = web::parse_options(argc, argv);
    if (const auto* usage = std::get_if<web::Usage>(&parsed)) {
        std::fputs(usage->text.c_str(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<web::OptionError>(&parsed)) {
        std::fprintf(stderr, "typing-tutor web: %s (see --help)\n", error->message.c_str());
        return 2;
    }
    web::Options options = std::get<web::Options>(parsed);
    if (geteuid() == 0 && !options.allow_root) {
        std::fprintf(
            stderr,
            "typing-tutor web: refusing to run as root: every session's programs would run "
            "as root. Run it as an ordinary user (or give --allow-root).\n");
        return 1;
    }
    if (options.directory.empty()) {
        options.directory = own_directory();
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
