// The server process and the WebSocket client of the web tests.

#include "tests/support/web_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/cp866.h"
#include "tests/support/process_info.h"
#include "tests/support/utf8.h"

// Starts the server as a child process and talks to it over plain TCP or TLS, with single HTTP
// requests or as a WebSocket client that keeps a copy of the screen. The ServerProcess constructor
// waits for the server's first line of output and takes from it the port that the clients need.
// Every connection, WebClient's included, is opened by connect_route. WebClient has no thread of
// its own: messages are handled only while wait_for or poll runs, and their handlers fill the
// cells, cursor, counters and statuses that the query methods read. A query by itself therefore
// shows the state as of the last wait.
extern char** environ;

namespace webtest {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

TestCertificate::TestCertificate() {
    // mkdtemp writes the real name over the six X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/tutor-web-tls-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        throw std::runtime_error("no scratch folder for the certificate");
    }
    folder_ = folder;
    if (!openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                 "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost "
                 "-keyout key.pem -out cert.pem")) {
        throw std::runtime_error("openssl made no certificate (is the openssl command there?)");
    }
}

TestCertificate::~TestCertificate() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// The command goes through the shell, which splits the arguments at spaces. The && keeps openssl
// from writing its files elsewhere when the folder cannot be entered.
bool TestCertificate::openssl(const std::string& arguments) const {
    const std::string command = "cd '" + folder_ + "' && openssl " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string run_directory() {
    return WEB_RUN_DIR;
}

// Everything execve needs is built before the fork, so the child has only to place its descriptors
// and start the program. Port 0 in the defaults lets the system pick a free port, so servers can
// run side by side. The caller's arguments follow the defaults.
ServerProcess::ServerProcess(std::vector<std::string> arguments,
                             std::vector<std::string> environment, bool defaults,
                             std::string server) {
    std::vector<std::string> argv = {std::move(server)};
    if (defaults) {
        for (const char* argument : {"--listen", "127.0.0.1:0", "--allow-root", "--directory"}) {
            argv.emplace_back(argument);
        }
        argv.push_back(run_directory());
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // These pointers lead into the strings of argv and env, so neither vector may change from here
    // until execve. Both lists end with the null pointer that execve requires.
    std::vector<char*> argp;
    for (std::string& a : argv) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    int out[2] = {-1, -1};
    // Close-on-exec keeps the pipe out of other programs the test starts. The copies that dup2
    // makes on descriptors 1 and 2 do not carry the flag, so the server keeps exactly those.
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Standard error goes to a file: the server logs every session there,
    // and a pipe nobody reads would fill and stop it.
    char error_file[] = "/tmp/tutor-web-stderr-XXXXXX";
    err_ = mkostemp(error_file, O_CLOEXEC);
    if (err_ < 0) {
        throw std::runtime_error("no file for the server's standard error");
    }
    // The file loses its name at once but lives as long as a descriptor is open, so nothing is
    // left in /tmp even when a test crashes.
    unlink(error_file);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err_, STDERR_FILENO);
        execve(argp[0], argp.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and the stdio buffers
        // copied from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // While the test held this write end too, a server that died early would never give end of
    // file, and the loop below would run to its deadline.
    close(out[1]);
    out_ = out[0];
    // The URL line tells the port.
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    // Each poll waits at most 100 ms, so the deadline is checked even when the server prints
    // nothing. End of file or a read error ends the wait early.
    while (output_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd watched{out_, POLLIN, 0};
        if (::poll(&watched, 1, 100) > 0) {
            char bytes[512];
            const ssize_t got = read(out_, bytes, sizeof bytes);
            if (got <= 0) {
                break;
            }
            output_.append(bytes, static_cast<std::size_t>(got));
        }
    }
    // The first URL's: several lines follow it on a server listening on every address.
    const std::size_t colon = output_.rfind(':', output_.find('\n'));
    if (colon != std::string::npos) {
        port_ = static_cast<unsigned short>(std::atoi(output_.c_str() + colon + 1));
    }
}

// A status already collected means the process is gone and its number may belong to another, so no
// signal is sent. Otherwise the server gets SIGTERM and the default wait to end by itself, then
// SIGKILL, and is reaped either way.
ServerProcess::~ServerProcess() {
    if (!status_) {
        kill(pid_, SIGTERM);
        if (!wait_exit()) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    close(out_);
    close(err_);
}

// A process can be reaped only once, so its status is kept in status_ and later calls return it at
// once. The value is the raw wait status, to be read with WIFEXITED and its like. A timeout of
// zero still checks once.
std::optional<int> ServerProcess::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    return status_;
}

std::string ServerProcess::error_output() {
    for (;;) {
        char bytes[4096];
        // Reading starts where the text gathered so far ends, so each call adds only what is new.
        // The server's descriptor shares its file offset with err_, and pread leaves that offset
        // alone; a plain read would move the place where the server writes next.
        const ssize_t got =
            pread(err_, bytes, sizeof bytes, static_cast<off_t>(error_output_.size()));
        if (got <= 0) {
            break;
        }
        error_output_.append(bytes, static_cast<std::size_t>(got));
    }
    return error_output_;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                std::chrono::milliseconds every) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the clock, so it is tried at least once, and once more after
    // the last sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(every);
    }
    return true;
}

std::vector<pid_t> all_children(pid_t parent) {
    return test_support::processes_where(
        [&](const test_support::ProcessState& p) { return p.parent == parent; });
}

std::vector<pid_t> group_members(pid_t group) {
    return test_support::processes_where(
        [&](const test_support::ProcessState& p) { return p.group == group; });
}

// The returned stream goes on using io and, with TLS, the context, so both must outlive it. An
// empty certificate in the route means plain TCP.
web::Stream connect_route(net::io_context& io, unsigned short port, const Route& route,
                          net::ssl::context& tls, const std::string& source) {
    tcp::socket socket(io);
    if (!source.empty()) {
        // bind needs a socket that is already open, while connect would open one itself. Port 0
        // leaves the source port to the system; only the address matters.
        socket.open(tcp::v4());
        socket.bind(tcp::endpoint(net::ip::make_address(source), 0));
    }
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    if (route.certificate.empty()) {
        return web::Stream(std::move(socket));
    }
    // Trust and name are two separate checks: verify_peer demands a chain to the given
    // certificate, and the callback compares the name. Both must be in place before the handshake,
    // which throws when either fails.
    tls.load_verify_file(route.certificate);
    tls.set_verify_mode(net::ssl::verify_peer);
    web::Stream stream(std::move(socket), tls);
    stream.tls_stream().set_verify_callback(net::ssl::host_name_verification("127.0.0.1"));
    stream.tls_stream().handshake(net::ssl::stream_base::client);
    return stream;
}

WebClient::WebClient(unsigned short port, std::string origin, std::string host,
                     const std::string& source, const Route& route)
    : tls_(net::ssl::context::tls_client), socket_(connect_route(io_, port, route, tls_, source)) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    if (host.empty()) {
        host = address;
    }
    if (origin.empty()) {
        origin = (route.certificate.empty() ? "http://" : "https://") + host;
    }
    // The stream keeps this function beyond the constructor's arguments, so it captures copies. It
    // must be set before the handshake, which calls it to complete the upgrade request.
    socket_.set_option(beast::websocket::stream_base::decorator(
        [origin, forwarded = route.forwarded_for,
         cookie = route.cookie](beast::websocket::request_type& request) {
            request.set(http::field::origin, origin);
            if (!forwarded.empty()) {
                request.set("X-Forwarded-For", forwarded);
            }
            if (!cookie.empty()) {
                request.set(http::field::cookie, cookie);
            }
        }));
    // A message above 1 MiB makes the read fail, which read_next treats as the end of the
    // connection.
    socket_.read_message_max(1 << 20);
    // The prefix is joined as it stands and so must end in a slash: "/" gives "/session". A
    // refused upgrade throws here; upgrade_status is the way to look at a refusal.
    socket_.handshake(host, route.prefix + "session");
    socket_.text(true);
}

WebClient::WebClient(unsigned short port, std::string origin, std::string host,
                     const std::string& source, std::string cookie)
    : WebClient(port, std::move(origin), std::move(host), source,
                Route{"", "/", "", std::move(cookie)}) {}

// Drops the socket without a closing handshake, so a test never waits here for the server. A read
// still pending is abandoned: nothing runs io_ again, so its handler is not called on a destroyed
// client.
WebClient::~WebClient() {
    if (!closed_) {
        beast::error_code ignored;
        beast::get_lowest_layer(socket_).socket().close(ignored);
    }
}

bool WebClient::send(std::string_view keys, bool binary) {
    // Set on every call because the stream remembers the mode; otherwise one binary message would
    // make the later ones binary too.
    socket_.binary(binary);
    beast::error_code error;
    socket_.write(net::buffer(keys.data(), keys.size()), error);
    return !error;
}

// A WebSocket stream allows one read at a time, and reading_ guards that: wait_for and poll may
// call this freely while a read is pending. The handler starts the next read itself, until an
// error marks the client closed.
void WebClient::read_next() {
    if (reading_ || closed_) {
        return;
    }
    reading_ = true;
    socket_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
        reading_ = false;
        if (error) {
            closed_ = true;
            return;
        }
        const std::string message = beast::buffers_to_string(buffer_.data());
        // The next read appends to the buffer, so without this the following message would begin
        // with the bytes of this one.
        buffer_.consume(buffer_.size());
        // The frame type tells the two kinds apart: text frames are status messages, binary ones
        // are screen updates.
        if (socket_.got_text()) {
            statuses_.push_back(message);
        } else {
            apply(message);
        }
        read_next();
    });
}

// A message is a flags byte, the cursor's row and column, then runs of changed cells: row, column,
// count and two bytes for each cell, all counted from 0. A run 2, 10, 2 with four more bytes sets
// columns 10 and 11 of row 2. Cells that no run names keep their content.
void WebClient::apply(std::string_view message) {
    ++screen_messages_;
    // A server's frame header takes 2 bytes, or 4 from a payload of 126 bytes and 10 from 65536:
    // 125 bytes count as 127, 126 as 130. Frames from a server carry no mask, which would add 4.
    wire_bytes_ += message.size() + (message.size() < 126 ? 2 : message.size() < 65536 ? 4 : 10);
    if (message.size() < 3) {
        return;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(message[i]); };
    cursor_ = {byte(1), byte(2), (byte(0) & web::CURSOR_SHOWN) != 0};
    bells_ += (byte(0) & web::BELL_RANG) != 0 ? 1 : 0;
    std::size_t at = 3;
    while (at + 3 <= message.size()) {
        const int row = byte(at);
        const int column = byte(at + 1);
        const int count = byte(at + 2);
        at += 3;
        // The second condition ends a run cut short by the end of the message before a byte past
        // it is read.
        for (int i = 0; i < count && at + 1 < message.size(); ++i, at += 2) {
            cells_.at(static_cast<std::size_t>(row * web::COLUMNS + column + i)) = {byte(at),
                                                                                    byte(at + 1)};
        }
    }
}

// Runs one handler at a time and asks done after each, so it returns as soon as the condition
// holds. A closed connection ends the wait without using up the timeout, after one last look at
// what had arrived.
bool WebClient::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (closed_ || std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        read_next();
        // A context that has run out of work stays stopped, and run_one_for would return at once
        // without this.
        io_.restart();
        io_.run_one_for(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
    }
    return true;
}

bool WebClient::wait_text(int row, int column, std::string_view utf8,
                          std::chrono::milliseconds timeout) {
    // The length is counted in characters, one to a cell: a word of two Cyrillic letters is four
    // bytes but two cells.
    const int cells = test_support::glyph_count(utf8);
    return wait_for([&] { return text(row, column, cells) == utf8; }, timeout);
}

// Takes the whole timeout while the connection is open, since a pending read keeps the context
// busy; it returns early only once the connection has ended.
void WebClient::poll(std::chrono::milliseconds timeout) {
    read_next();
    io_.restart();
    io_.run_for(timeout);
}

// Does the closing handshake, unlike the destructor. closed_ is set even when that fails, so no
// further read is started.
void WebClient::close() {
    beast::error_code ignored;
    socket_.close(beast::websocket::close_code::normal, ignored);
    closed_ = true;
}

// Turns the 1-based position into an index into the row-by-row array: row 2, column 1 is index
// COLUMNS.
web::WireCell WebClient::cell(int row, int column) const {
    return cells_.at(static_cast<std::size_t>((row - 1) * web::COLUMNS + column - 1));
}

// Stops at the right edge, so a length reaching past it gives a shorter text and never runs on
// into the next row. The glyphs are gathered as single bytes and converted together.
std::string WebClient::text(int row, int column, int length) const {
    std::string bytes;
    for (int c = column; c < column + length && c <= web::COLUMNS; ++c) {
        bytes += static_cast<char>(cell(row, c).glyph);
    }
    return console::to_utf8(bytes);
}

// Looks at each row alone, so a text broken over two rows is not found.
bool WebClient::has_text(std::string_view utf8) const {
    for (int row = 1; row <= web::ROWS; ++row) {
        if (text(row, 1, web::COLUMNS).find(utf8) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool shows(WebClient& client, std::string_view utf8) {
    return client.wait_for([&] { return client.has_text(utf8); });
}

// Searches the raw JSON, so the spelling must match without spaces; the closing quote keeps a
// state from matching a longer one that begins alike. It looks only at messages already handled
// and does not wait.
bool status_says(const WebClient& client, std::string_view state) {
    const std::string wanted = "\"state\":\"" + std::string(state) + "\"";
    return std::any_of(
        client.statuses().begin(), client.statuses().end(),
        [&](const std::string& status) { return status.find(wanted) != std::string::npos; });
}

std::optional<std::pair<int, int>> WebClient::find(std::string_view utf8) const {
    // The search is done in code page 866, where a cell is one byte, so the offset found is the
    // column less 1. In UTF-8 each Cyrillic letter before the match would shift it.
    const std::string wanted = console::to_cp866(utf8);
    for (int row = 1; row <= web::ROWS; ++row) {
        std::string bytes;
        for (int column = 1; column <= web::COLUMNS; ++column) {
            bytes += static_cast<char>(cell(row, column).glyph);
        }
        if (const std::size_t at = bytes.find(wanted); at != std::string::npos) {
            return std::make_pair(row, static_cast<int>(at) + 1);
        }
    }
    return std::nullopt;
}

std::string WebClient::dump() const {
    std::ostringstream out;
    out << "cursor (" << cursor_.row + 1 << ", " << cursor_.column + 1 << ")\n";
    for (int row = 1; row <= web::ROWS; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << text(row, 1, web::COLUMNS) << "|\n";
    }
    for (const std::string& status : statuses_) {
        out << "status: " << status << "\n";
    }
    return out.str();
}

// The handshake's error is dropped on purpose: a refusal is an expected result here, and the
// response still holds the server's status. An empty origin sends no Origin header at all, whereas
// WebClient fills one in.
int upgrade_status(unsigned short port, const std::string& origin, const std::string& host,
                   const Route& route) {
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    beast::websocket::stream<web::Stream> socket(connect_route(io, port, route, tls));
    socket.set_option(
        beast::websocket::stream_base::decorator([origin](beast::websocket::request_type& request) {
            if (!origin.empty()) {
                request.set(http::field::origin, origin);
            }
        }));
    beast::websocket::response_type response;
    beast::error_code error;
    socket.handshake(response, host, route.prefix + "session", error);
    return static_cast<int>(response.result_int());
}

std::pair<int, std::string> http_get(unsigned short port, const std::string& method,
                                     const std::string& target, const Route& route) {
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    web::Stream stream = connect_route(io, port, route, tls);
    http::request<http::string_body> request{http::string_to_verb(method), target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.skip(method == "HEAD");  // its Content-Length counts a body not sent
    beast::error_code error;
    http::read(stream, buffer, parser, error);
    // The read's error is not consulted: once the header is complete, the status and whatever came
    // of the body are returned.
    if (!parser.is_header_done()) {
        return {0, ""};  // no answer at all
    }
    return {static_cast<int>(parser.get().result_int()), parser.get().body()};
}

// The buffer lasts for one call, so the stream may be used again for another request, but only
// after this answer has been read.
http::response<http::string_body> round_trip(web::Stream& stream,
                                             const http::request<http::string_body>& request) {
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code error;
    http::read(stream, buffer, response, error);
    return response;
}

std::string class_sign_in(unsigned short port, const std::string& name, const std::string& code) {
    // Encodes every byte, plain letters too, so no list of reserved characters is needed: "A"
    // becomes %41, and a UTF-8 letter one group for each of its bytes.
    const auto encode = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            static constexpr char HEX[] = "0123456789ABCDEF";
            out += '%';
            out += HEX[byte >> 4U];
            out += HEX[byte & 15U];
        }
        return out;
    };
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    web::Stream stream = connect_route(io, port, {}, tls);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    http::request<http::string_body> request{http::verb::post, "/class/sign-in", 11};
    request.set(http::field::host, host);
    request.set(http::field::origin, "http://" + host);
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = "name=" + encode(name) + "&code=" + encode(code);
    // Sets the Content-Length from the body, so it has to come after the body is filled.
    request.prepare_payload();
    const http::response<http::string_body> response = round_trip(stream, request);
    // Only a 303 redirect counts as signed in. Of its Set-Cookie header the part before the first
    // semicolon is kept: "a=b; Path=/" gives "a=b", the form in which a Cookie header sends it
    // back.
    if (response.result() != http::status::see_other) {
        return {};
    }
    const std::string cookie(response[http::field::set_cookie]);
    return cookie.substr(0, cookie.find(';'));
}

}  // namespace webtest
