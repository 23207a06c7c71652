// The tests' side of the server: the server started as a user starts it (its
// URL read from what it prints), and a WebSocket client that keeps the screen
// the server sends, as the page does, and types as the page sends keys.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/stream.h"
#include "web/wire.h"

namespace webtest {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds WAIT = 15s;

// The page's codes for keys without a character.
inline constexpr std::string_view UP = "\xee\x80\x80";    // U+E000
inline constexpr std::string_view DOWN = "\xee\x80\x81";  // U+E001

class ServerProcess {
  public:
    // Extra arguments after --listen 127.0.0.1:0 --allow-root --directory RUN
    // (without `defaults`, only them); `server` is the program started;
    // `environment` is added to the test's own.
    explicit ServerProcess(std::vector<std::string> arguments = {},
                           std::vector<std::string> environment = {}, bool defaults = true,
                           std::string server = WEB_SERVER);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Waits for the server to end; its wait status, or nothing after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = WAIT);
    std::string error_output();  // what it wrote to standard error so far
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    unsigned short port_ = 0;
    std::string output_;
    std::string error_output_;
    std::optional<int> status_;
};

// A self-signed certificate for 127.0.0.1 and localhost and its key, made
// with the openssl command in a scratch folder that goes with it.
class TestCertificate {
  public:
    TestCertificate();  // throws when openssl fails
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    const std::string& folder() const { return folder_; }
    std::string certificate() const { return folder_ + "/cert.pem"; }
    std::string key() const { return folder_ + "/key.pem"; }
    // Runs `openssl ARGUMENTS` in the folder, its output dropped; true when it succeeded.
    bool openssl(const std::string& arguments) const;

  private:
    std::string folder_;
};

// The run directory of the build, where the programs and the server are.
std::string run_directory();

// Checks `done` every `every` until it holds or the time is up.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                std::chrono::milliseconds every = 5ms);

// Every process whose parent is `parent`, zombies too.
std::vector<pid_t> all_children(pid_t parent);
// Every process of a process group, zombies too.
std::vector<pid_t> group_members(pid_t group);

// How a client reaches the server: plain TCP, or TLS trusting only
// `certificate` (PEM) for the name 127.0.0.1; `prefix` is the path the pages
// are under (a proxy's location); `forwarded_for`, when given, is sent as
// X-Forwarded-For, as a proxy sends it; `cookie`, when given, as Cookie.
struct Route {
    std::string certificate;
    std::string prefix = "/";
    std::string forwarded_for;
    std::string cookie;  // a Cookie header for the upgrade
};

// A connected stream of the route, TLS handshake done; throws when that fails.
web::Stream connect_route(boost::asio::io_context& io, unsigned short port, const Route& route,
                          boost::asio::ssl::context& tls, const std::string& source = {});

class WebClient {
  public:
    // `source`: the loopback address the client connects from (127.0.0.1 when
    // empty). The origin is http:// or, with TLS, https:// and the host.
    WebClient(unsigned short port, std::string origin = {}, std::string host = {},
              const std::string& source = {}, const Route& route = {});
    // `cookie`: a Cookie header for the upgrade (a classroom's signed-in learner).
    WebClient(unsigned short port, std::string origin, std::string host, const std::string& source,
              std::string cookie);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // False when the server has closed the connection meanwhile.
    bool send(std::string_view keys, bool binary = false);
    // Handles what comes until `done` holds or the time is up.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = WAIT);
    bool wait_text(int row, int column, std::string_view utf8,
                   std::chrono::milliseconds timeout = WAIT);
    // Handles what comes within `timeout` (for a client that types at once).
    void poll(std::chrono::milliseconds timeout);
    void close();

    // 1-based, as the programs count; the glyphs in UTF-8.
    std::string text(int row, int column, int length) const;
    web::WireCell cell(int row, int column) const;
    bool has_text(std::string_view utf8) const;
    // Where the text begins (1-based row and column); nothing when it is not shown.
    std::optional<std::pair<int, int>> find(std::string_view utf8) const;
    std::string dump() const;
    web::Cursor cursor() const { return cursor_; }
    int bells() const { return bells_; }
    bool closed() const { return closed_; }
    // The status messages (JSON) the server sent.
    const std::vector<std::string>& statuses() const { return statuses_; }
    std::size_t screen_messages() const { return screen_messages_; }
    // Bytes of the screen messages on the wire: payload and frame header.
    std::size_t wire_bytes() const { return wire_bytes_; }

  private:
    void read_next();
    void apply(std::string_view message);

    boost::asio::io_context io_;
    boost::asio::ssl::context tls_;
    boost::beast::websocket::stream<web::Stream> socket_;
    boost::beast::flat_buffer buffer_;
    bool reading_ = false;
    bool closed_ = false;
    web::WireScreen cells_{};
    web::Cursor cursor_{};
    int bells_ = 0;
    std::vector<std::string> statuses_;
    std::size_t screen_messages_ = 0;
    std::size_t wire_bytes_ = 0;
};

// Handles what comes until the client shows `utf8` or the time is up.
bool shows(WebClient& client, std::string_view utf8);
// Whether a status message of the state ("full", "idle", ...) has come.
bool status_says(const WebClient& client, std::string_view state);

// The upgrade's answer when it is refused: the HTTP status, 101 when accepted.
int upgrade_status(unsigned short port, const std::string& origin, const std::string& host,
                   const Route& route = {});
// A plain HTTP request's status and body; status 0 when no answer came.
std::pair<int, std::string> http_get(unsigned short port, const std::string& method,
                                     const std::string& target, const Route& route = {});

// Writes the request on the stream and reads its answer.
boost::beast::http::response<boost::beast::http::string_body> round_trip(
    web::Stream& stream,
    const boost::beast::http::request<boost::beast::http::string_body>& request);

// In a classroom (--class): signs the name in with its code through the
// sign-in form; the Cookie header for the session, empty when refused.
std::string class_sign_in(unsigned short port, const std::string& name, const std::string& code);

}  // namespace webtest
