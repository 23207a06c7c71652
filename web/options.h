// The server's command line: where it listens, where the programs are, and
// the limits of its sessions.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "web/public_url.h"

namespace web {

inline constexpr unsigned short DEFAULT_PORT = 8866;

struct Options {
    std::string address = "127.0.0.1";
    unsigned short port = DEFAULT_PORT;  // 0: any free port (the URL printed says which)
    std::string directory;               // the programs and data; empty: the server's own
    std::string program = "launcher";
    int max_sessions = 32;
    // Behind a proxy every page comes from the proxy's address: raise it to --max-sessions.
    int max_sessions_per_address = 8;
    std::chrono::seconds idle_timeout = std::chrono::minutes(30);
    // A page that answers nothing, not even the server's pings, for this long is gone.
    std::chrono::seconds page_timeout = std::chrono::seconds(60);
    bool allow_root = false;
    // Where a reverse proxy serves the pages: sessions open only from there.
    std::optional<PublicUrl> public_url;
    // Both or neither: the server speaks TLS itself.
    std::string tls_certificate;
    std::string tls_key;
    std::string class_directory;             // --class DIR: the classroom; empty: none
    std::vector<std::string> class_command;  // words after the options: a class command
};

struct Usage {
    std::string text;  // for --help
};
struct OptionError {
    std::string message;
};

std::variant<Options, Usage, OptionError> parse_options(int argc, const char* const* argv);

// "90s", "30m" or "2h"; nothing for anything else (a number without its unit too) or for zero.
std::chrono::seconds parse_duration(const std::string& text);

// Loopback: 127.0.0.0/8, ::1, or the name localhost.
bool is_loopback(const std::string& address);

}  // namespace web
