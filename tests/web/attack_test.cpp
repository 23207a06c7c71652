// The server as someone attacking it meets it, over raw sockets where a
// browser would not go: pipelined, odd and endless requests, connections that
// pile up until the server's descriptors run out, and idle connections of one
// peer and of many.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "tests/support/process_info.h"
#include "tests/support/web_client.h"

namespace webtest {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::string_view TITLE = "Нажмите пробел или Enter";

struct Answer {
    int status = 0;  // 0: no answer could be read
    std::string content_length;
    std::string body;
};

// Sends `requests` at once on one connection and reads one answer for each
// method of `methods` in turn (a HEAD answer has no body to read).
std::vector<Answer> pipelined(unsigned short port, const std::string& requests,
                              const std::vector<std::string>& methods) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    net::write(stream, net::buffer(requests));
    beast::flat_buffer buffer;
    std::vector<Answer> answers;
    for (const std::string& method : methods) {
        http::response_parser<http::string_body> parser;
        parser.skip(method == "HEAD");
        beast::error_code error;
        stream.expires_after(WAIT);
        http::read(stream, buffer, parser, error);
        if (error) {
            answers.push_back({});
            continue;
        }
        answers.push_back({static_cast<int>(parser.get().result_int()),
                           std::string(parser.get()[http::field::content_length]),
                           parser.get().body()});
    }
    return answers;
}

TEST(WebServerUnderAttack, AnswersHeadWithoutABodyWhateverTheAnswer) {
    ServerProcess server;
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    const struct {
        std::string target;
        int status;
    } heads[] = {{"/nowhere", 404}, {"/", 200}, {"/session", 404}, {"/%2e%2e/etc/passwd", 404}};
    std::string requests;
    std::vector<std::string> methods;
    for (const auto& head : heads) {
        requests += "HEAD " + head.target + " HTTP/1.1\r\n" + host + "\r\n";
        methods.emplace_back("HEAD");
    }
    // A body sent after any of them would be taken for the start of this answer.
    requests += "GET /tutor.css HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
    methods.emplace_back("GET");

    const std::vector<Answer> answers = pipelined(server.port(), requests, methods);
    ASSERT_EQ(answers.size(), std::size(heads) + 1);
    for (std::size_t i = 0; i < std::size(heads); ++i) {
        EXPECT_EQ(answers[i].status, heads[i].status) << "HEAD " << heads[i].target;
        // The length GET would send.
        const std::string get_body = http_get(server.port(), "GET", heads[i].target).second;
        EXPECT_EQ(answers[i].content_length, std::to_string(get_body.size()))
            << "HEAD " << heads[i].target;
    }
    EXPECT_EQ(answers.back().status, 200);
    EXPECT_NE(answers.back().body.find("#screen"), std::string::npos) << answers.back().body;
}

// Sends `request` followed by `flood` bytes of 'x' (a line that never ends),
// and reads the status line of the answer meanwhile: the server may answer
// and close long before all is sent.
std::string status_line_for(unsigned short port, const std::string& request,
                            std::size_t flood = 0) {
    net::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    socket.non_blocking(true);
    const std::string filler(64 * 1024, 'x');
    std::size_t sent = 0;
    const std::size_t total = request.size() + flood;
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (answer.find("\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd watched{socket.native_handle(),
                       static_cast<short>(POLLIN | (sent < total ? POLLOUT : 0)), 0};
        if (::poll(&watched, 1, 100) <= 0) {
            continue;
        }
        if ((watched.revents & POLLIN) != 0) {
            char bytes[256];
            const ssize_t got = recv(socket.native_handle(), bytes, sizeof bytes, 0);
            if (got <= 0) {
                break;
            }
            answer.append(bytes, static_cast<std::size_t>(got));
        } else if ((watched.revents & POLLOUT) != 0) {
            const std::string_view next =
                sent < request.size()
                    ? std::string_view(request).substr(sent)
                    : std::string_view(filler).substr(0, std::min(filler.size(), total - sent));
            const ssize_t put =
                ::send(socket.native_handle(), next.data(), next.size(), MSG_NOSIGNAL);
            if (put < 0 && errno != EAGAIN) {
                sent = total;  // the server has closed: what it said may still be read
            } else if (put > 0) {
                sent += static_cast<std::size_t>(put);
            }
        } else {
            break;
        }
    }
    return answer.substr(0, answer.find("\r\n"));
}

TEST(WebServerUnderAttack, AnswersWhatItDoesNotServeWithAStatusLineAndHoldsNoFlood) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.error_output();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    const std::uint64_t memory_before_kb =
        test_support::process_figures(server.pid()).peak_memory_kb;
    constexpr std::size_t FLOOD = 256u << 20;
    const struct {
        std::string request;
        std::size_t flood;
        const char* status_line;
    } cases[] = {
        // A chunk-size line that never ends: it is read into nothing.
        {"GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0;", FLOOD,
         "HTTP/1.1 400 Bad Request"},
        {"HEAD / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 0,
         "HTTP/1.1 400 Bad Request"},
        {"GET / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 0,
         "HTTP/1.1 400 Bad Request"},
        {"GET /session HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n", 0,
         "HTTP/1.1 400 Bad Request"},
        // A header line that never ends, and one that is only too long.
        {"GET / HTTP/1.1\r\n" + host + "X-Long: ", FLOOD,
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(20000, 'y') + "\r\n\r\n", 0,
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc", 0,
         "HTTP/1.1 405 Method Not Allowed"},
        {"PUT /tutor.js HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0;", FLOOD,
         "HTTP/1.1 405 Method Not Allowed"},
        {"\x01\x02 nonsense\r\n\r\n", 0, "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_line_for(server.port(), c.request, c.flood), c.status_line)
            << c.request.substr(0, 80);
    }
    const std::uint64_t memory_after_kb =
        test_support::process_figures(server.pid()).peak_memory_kb;
    EXPECT_LT(memory_after_kb, memory_before_kb + 32 * 1024) << "the server kept a flood";
    EXPECT_EQ(http_get(server.port(), "GET", "/").first, 200);
}

std::vector<int> open_descriptor_numbers(pid_t pid) {
    std::vector<int> numbers;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        numbers.push_back(std::stoi(entry.path().filename().string()));
    }
    return numbers;
}

// Lowers the descriptor limit of `pid` until exactly `free` more descriptors
// can be opened; the limit as it was.
rlimit leave_descriptors(pid_t pid, rlim_t free) {
    rlimit before{};
    EXPECT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &before), 0);
    const std::vector<int> open = open_descriptor_numbers(pid);
    rlim_t limit = 0;
    const auto usable = [&](rlim_t candidate) {
        const auto below = std::count_if(
            open.begin(), open.end(), [&](int fd) { return static_cast<rlim_t>(fd) < candidate; });
        return candidate - static_cast<rlim_t>(below);
    };
    while (usable(limit) < free) {
        ++limit;
    }
    const rlimit lowered{limit, before.rlim_max};
    EXPECT_EQ(prlimit(pid, RLIMIT_NOFILE, &lowered, nullptr), 0);
    return before;
}

// A page's upgrade request on a raw socket, which the kernel takes into the
// server's queue even when the server cannot accept it yet.
class PendingUpgrade {
  public:
    // `sent`: false for a page that connects now and asks with send() later.
    explicit PendingUpgrade(unsigned short port, bool sent = true) : socket_(io_), port_(port) {
        socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        if (sent) {
            send();
        }
    }
    void send() {
        const std::string here = "127.0.0.1:" + std::to_string(port_);
        net::write(socket_, net::buffer("GET /session HTTP/1.1\r\nHost: " + here +
                                        "\r\nOrigin: http://" + here +
                                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                        "Sec-WebSocket-Version: 13\r\n\r\n"));
    }
    // The status line of the answer, or what came of it within WAIT.
    std::string status_line() {
        const auto deadline = std::chrono::steady_clock::now() + WAIT;
        std::string line;
        while (line.find("\r\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watched{socket_.native_handle(), POLLIN, 0};
            char c = 0;
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0 ||
                recv(socket_.native_handle(), &c, 1, 0) != 1) {
                break;
            }
            line += c;
        }
        return line.substr(0, line.find("\r\n"));
    }
    // What comes after the status line until `wanted` is among it, the server
    // closes or WAIT is up: the server's frames are not masked, their text is
    // there as it is.
    std::string read_until(std::string_view wanted) {
        const auto deadline = std::chrono::steady_clock::now() + WAIT;
        std::string bytes;
        while (bytes.find(wanted) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watched{socket_.native_handle(), POLLIN, 0};
            char some[512];
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            const ssize_t got = recv(socket_.native_handle(), some, sizeof some, 0);
            if (got <= 0) {
                break;
            }
            bytes.append(some, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    tcp::socket& socket() { return socket_; }

  private:
    net::io_context io_;
    tcp::socket socket_;
    unsigned short port_;
};

std::uint64_t cpu_ns(pid_t pid) {
    return test_support::process_figures(pid).cpu_ns;
}

TEST(WebServerUnderAttack, OutOfDescriptorsItWaitsRefusesWhatItCannotStartAndServesAgain) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.error_output();
    const std::size_t open_at_start = open_descriptor_numbers(server.pid()).size();
    // Room for the connection but not for a pseudo-terminal: the page is told.
    // (UndefinedBehaviorSanitizer needs a pipe for its checks: it cannot run
    // in a server with one descriptor left.)
    const rlimit before = leave_descriptors(server.pid(), WEB_SERVER_SANITIZED ? 0 : 1);
    if (!WEB_SERVER_SANITIZED) {
        WebClient page(server.port());
        EXPECT_TRUE(page.wait_for([&] { return page.closed(); })) << page.dump();
        ASSERT_EQ(page.statuses().size(), 1u) << page.dump();
        EXPECT_NE(page.statuses()[0].find("\"state\":\"error\""), std::string::npos) << page.dump();
        EXPECT_NE(page.statuses()[0].find("не удалось запустить"), std::string::npos)
            << page.dump();
    }
    EXPECT_TRUE(all_children(server.pid()).empty());
    // The page sees its end before the server has closed its side: counted as
    // taken below, its descriptor would leave room for the waiting page.
    ASSERT_TRUE(wait_until(
        [&] { return open_descriptor_numbers(server.pid()).size() <= open_at_start; }, WAIT));

    // No room at all: the page waits in the queue, and the server waits with
    // it rather than trying to accept it again and again.
    leave_descriptors(server.pid(), 0);
    PendingUpgrade waiting(server.port());
    std::this_thread::sleep_for(200ms);  // the server has failed to accept it by now
    const std::uint64_t cpu_before = cpu_ns(server.pid());
    std::this_thread::sleep_for(1000ms);
    const std::uint64_t spent_ns = cpu_ns(server.pid()) - cpu_before;
    EXPECT_LT(spent_ns, 300'000'000u) << "the server spun while it had no descriptor";

    // Descriptors again: the waiting page gets its session, new ones too.
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, &before, nullptr), 0);
    EXPECT_EQ(waiting.status_line(), "HTTP/1.1 101 Switching Protocols");
    WebClient after(server.port());
    EXPECT_TRUE(after.wait_for([&] { return after.has_text(TITLE); })) << after.dump();
    EXPECT_FALSE(server.wait_exit(0ms).has_value()) << "the server ended";
}

// Closed by the server: the end of the stream, or a reset.
bool closed_by_peer(tcp::socket& socket) {
    char byte = 0;
    const ssize_t got = recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(WebServerUnderAttack, OutOfDescriptorsAPageSlowToAskIsStillToldWhyItCannotStart) {
    if (WEB_SERVER_SANITIZED) {
        GTEST_SKIP() << "UndefinedBehaviorSanitizer needs more than the one descriptor left";
    }
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.error_output();
    const std::size_t open_before = open_descriptor_numbers(server.pid()).size();
    leave_descriptors(server.pid(), 1);
    // The server takes the page's connection with its last descriptor and
    // finds no other: nothing waits that the page's place could be given to.
    PendingUpgrade page(server.port(), false);
    ASSERT_TRUE(wait_until(
        [&] {
            return open_descriptor_numbers(server.pid()).size() == open_before + 1 ||
                   closed_by_peer(page.socket());
        },
        WAIT));
    std::this_thread::sleep_for(200ms);
    ASSERT_FALSE(closed_by_peer(page.socket()))
        << "the server closed a page that had not asked yet";
    page.send();
    EXPECT_EQ(page.status_line(), "HTTP/1.1 101 Switching Protocols");
    const std::string told = page.read_until("не удалось запустить");
    EXPECT_NE(told.find("\"state\":\"error\""), std::string::npos) << told;
    EXPECT_NE(told.find("не удалось запустить"), std::string::npos) << told;
}

TEST(WebServerUnderAttack, OnePeersIdleConnectionsLeaveRoomForEveryoneElse) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.error_output();
    leave_descriptors(server.pid(), 200);  // fewer than the connections below

    // Another loopback address stands for another machine: it connects again
    // and again and sends nothing.
    constexpr std::size_t IDLE = 300;
    constexpr std::size_t KEPT = 128;  // what the server holds for one peer
    net::io_context io;
    std::vector<tcp::socket> idle;
    for (std::size_t i = 0; i < IDLE; ++i) {
        tcp::socket& socket = idle.emplace_back(io);
        socket.open(tcp::v4());
        socket.bind(tcp::endpoint(net::ip::make_address("127.0.0.2"), 0));
        socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    }
    const auto closed = [&] {
        return static_cast<std::size_t>(std::count_if(idle.begin(), idle.end(), closed_by_peer));
    };
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (closed() < IDLE - KEPT && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(closed(), IDLE - KEPT)
        << "the server did not close the connections beyond " << KEPT << " of one peer";

    // Everyone else still gets a session.
    PendingUpgrade page(server.port());
    EXPECT_EQ(page.status_line(), "HTTP/1.1 101 Switching Protocols");
    WebClient after(server.port());
    EXPECT_TRUE(after.wait_for([&] { return after.has_text(TITLE); })) << after.dump();
}

TEST(WebServerUnderAttack, IdleConnectionsOfManyPeersGiveWayOldestFirstToNewPages) {
    // 400 descriptors: room for 100 connections that are not sessions.
    ServerProcess server({"--nofile=400:400", WEB_SERVER, "--listen", "127.0.0.1:0", "--allow-root",
                          "--directory", run_directory()},
                         {}, false, "/usr/bin/prlimit");
    ASSERT_NE(server.port(), 0) << server.error_output();
    // Ten loopback addresses stand for ten machines, each within what one
    // peer may hold, all together beyond the server's descriptors.
    constexpr std::size_t PEERS = 10;
    constexpr std::size_t EACH = 60;
    net::io_context io;
    std::vector<tcp::socket> idle;
    for (std::size_t i = 0; i < PEERS * EACH; ++i) {
        tcp::socket& socket = idle.emplace_back(io);
        socket.open(tcp::v4());
        socket.bind(
            tcp::endpoint(net::ip::make_address("127.0.0." + std::to_string(2 + i % PEERS)), 0));
        socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    }
    // Pages are served at once meanwhile, long before the idle ones time out.
    const auto started = std::chrono::steady_clock::now();
    PendingUpgrade page(server.port());
    EXPECT_EQ(page.status_line(), "HTTP/1.1 101 Switching Protocols");
    EXPECT_EQ(http_get(server.port(), "GET", "/tutor.css").first, 200);
    WebClient after(server.port());
    EXPECT_TRUE(after.wait_for([&] { return after.has_text(TITLE); })) << after.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    const auto closed = [&](std::size_t from, std::size_t to) {
        return static_cast<std::size_t>(
            std::count_if(idle.begin() + static_cast<std::ptrdiff_t>(from),
                          idle.begin() + static_cast<std::ptrdiff_t>(to), closed_by_peer));
    };
    const std::size_t all = idle.size();
    ASSERT_TRUE(wait_until([&] { return closed(0, all) >= all - 100; }, WAIT))
        << closed(0, all) << " of " << all << " idle connections closed";
    EXPECT_EQ(closed(0, all / 2), all / 2) << "the oldest are closed first";
    EXPECT_EQ(closed(all - 50, all), 0u) << "the newest idle connections are kept";
}

TEST(WebServerUnderAttack, EndsTheSessionOfAPageThatFallsSilentWithoutClosing) {
    ServerProcess server({"--page-timeout", "2s"});
    // A page whose machine vanished: no close, no reply to pings, nothing read.
    PendingUpgrade silent(server.port());
    ASSERT_EQ(silent.status_line(), "HTTP/1.1 101 Switching Protocols");
    std::vector<pid_t> started;
    ASSERT_TRUE(wait_until([&] { return !(started = all_children(server.pid())).empty(); }, WAIT));
    const pid_t group = started.at(0);
    // The server pings a silent page after half its time, and gives it up
    // at its end.
    EXPECT_TRUE(wait_until(
        [&] { return group_members(group).empty() && all_children(server.pid()).empty(); }, 10s,
        100ms))
        << "the session of a silent page was kept";
    EXPECT_NE(server.error_output().find("ended: the page fell silent"), std::string::npos)
        << server.error_output();
}

}  // namespace
}  // namespace webtest
