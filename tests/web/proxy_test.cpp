// The nginx configuration of the manual page in front of the server: nginx
// from the system, started by the test as an ordinary process on a loopback
// port with a certificate made for it, HTTPS and the WebSocket upgrade
// through a path of its site, the server behind it on its public URL.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/web_client.h"

// POSIX has the program declare this itself. Nginx hands it to posix_spawn, so nginx runs with the
// test's own environment.
extern char** environ;

namespace webtest {
namespace {

constexpr std::string_view TITLE = "Нажмите пробел или Enter";
constexpr std::string_view MENU_FIRST_COURSE = "НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ";

// Splits the list at its colons and returns the first executable nginx. With
// "/bin:/usr/sbin:/sbin" it tries /bin/nginx (start 0, end 4), then goes on from 5. An empty
// result makes the test skip itself instead of failing.
std::string find_nginx() {
    std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";  // where Debian puts it, off an ordinary user's PATH
    for (std::size_t start = 0; start <= path.size();) {
        // No colon follows the last entry, so npos is cut down to the length of the string. The
        // next start is then length + 1, which ends the loop.
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string candidate = path.substr(start, end - start) + "/nginx";
        // An entry of no length, such as the one before the leading colon when PATH is unset, has
        // end == start. It is passed over, or the root folder would be searched.
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// A loopback port free a moment ago: nginx must be named its port before it starts.
unsigned short free_port() {
    boost::asio::io_context io;
    // Port 0 lets the system choose. The acceptor closes on return, which leaves the port for
    // nginx to bind.
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

bool accepts(unsigned short port) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::system::error_code error;
    // A refused connection is the ordinary answer while nginx is still starting, so the error is
    // taken as a value and nothing is thrown.
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
    return !error;
}

// tests/web/nginx.conf.in with the test's ports and files.
std::string nginx_configuration(const TestCertificate& certificate, unsigned short port,
                                unsigned short tutor_port) {
    std::ifstream in(WEB_NGINX_CONFIGURATION);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The @ on both sides keeps the names apart: "@PORT@" does not match within "@TUTOR_PORT@",
    // where an underscore stands before PORT. The order of the fields therefore does not matter.
    const std::pair<std::string, std::string> fields[] = {
        {"@FOLDER@", certificate.folder()},
        {"@PORT@", std::to_string(port)},
        {"@TUTOR_PORT@", std::to_string(tutor_port)},
        {"@CERTIFICATE@", certificate.certificate()},
        {"@KEY@", certificate.key()},
    };
    for (const auto& [name, value] : fields) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), value);
            // The search goes on behind the inserted value, so a value that held its own
            // placeholder could not be replaced again without end.
            at += value.size();
        }
    }
    return text;
}

// Owns one nginx process from construction to destruction. It cannot be copied, as two owners
// would both signal and wait for the same pid.
class Nginx {
  public:
    Nginx(const std::string& program, const std::string& configuration) {
        // The -e option gives nginx a log for errors met before it has read its configuration. The
        // test prints that file, next to the configuration, when nginx does not stay up.
        std::vector<std::string> argv = {program, "-e", configuration + ".log", "-c",
                                         configuration};
        // posix_spawn wants writable strings and a null pointer at the end. These pointers lead
        // into argv, which must not change or go away before the call.
        std::vector<char*> args;
        for (std::string& argument : argv) {
            args.push_back(argument.data());
        }
        args.push_back(nullptr);
        // posix_spawn returns its error instead of setting errno. After a failure pid_ is put back
        // to -1, the value that running() and the destructor test for.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~Nginx() {
        if (pid_ > 0) {
            // SIGTERM asks nginx for a fast shutdown. The wait after it reaps the process, so that
            // no zombie is left to the test program.
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;
    // With WNOHANG waitpid returns 0 as long as the child runs. This follows nginx only while it
    // stays in the foreground: the first process of a daemon would exit at once.
    bool running() const {
        int status = 0;
        return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
    }

  private:
    pid_t pid_ = -1;
};

// A file that cannot be opened gives an empty string, so a failure message can take in a log that
// nginx never wrote.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WebServerProxy, ServesPagesAndSessionsThroughNginxWithTlsUnderAPath) {
    const std::string nginx = find_nginx();
    if (nginx.empty()) {
        GTEST_SKIP() << "nginx is not installed (apt-get install nginx-light)";
    }
    const TestCertificate certificate;
    const unsigned short port = free_port();
    const std::string site = "127.0.0.1:" + std::to_string(port);
    // The order of the steps is forced: the public URL needs nginx's port, and nginx's
    // configuration needs the port the tutor got. At the end nginx stops first, then the tutor,
    // and the certificate goes last.
    ServerProcess tutor({"--public-url", "https://" + site + "/typing/"});
    ASSERT_NE(tutor.port(), 0) << tutor.error_output();
    const std::string configuration = certificate.folder() + "/nginx.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // nginx reads it.
    std::ofstream(configuration) << nginx_configuration(certificate, port, tutor.port());
    const Nginx proxy(nginx, configuration);
    // The wait also ends when nginx has died, so a configuration it rejects fails at once with its
    // logs and not after the whole of WAIT.
    ASSERT_TRUE(wait_until([&] { return accepts(port) || !proxy.running(); }, WAIT));
    ASSERT_TRUE(proxy.running()) << file_text(configuration + ".log")
                                 << file_text(certificate.folder() + "/error.log");

    const Route route{certificate.certificate(), "/typing/", "", ""};
    const auto [status, page] = http_get(port, "GET", "/typing/", route);
    EXPECT_EQ(status, 200);
    // The script is named without a leading slash, so a browser resolves it below /typing/. With
    // "/tutor.js" the request would leave the path that nginx passes on.
    EXPECT_NE(page.find("src=\"tutor.js\""), std::string::npos) << page;
    EXPECT_EQ(http_get(port, "GET", "/typing/tutor.js", route).first, 200);
    EXPECT_EQ(http_get(port, "GET", "/typing/font.bin", route).first, 200);
    {
        WebClient client(port, "https://" + site, site, {}, route);
        ASSERT_TRUE(client.wait_for([&] { return client.has_text(TITLE); })) << client.dump();
        client.send(" ");
        EXPECT_TRUE(client.wait_for([&] { return client.has_text(MENU_FIRST_COURSE); }))
            << client.dump();
        client.close();
    }
    // Through the proxy the Origin is checked as it is without one.
    EXPECT_EQ(upgrade_status(port, "https://evil.example", site, route), 403);
    // An origin includes its scheme: the right host under http is still not the https site of the
    // public URL.
    EXPECT_EQ(upgrade_status(port, "http://" + site, site, route), 403);
    // The server notices the closed page on its own time, so its log is polled. Once the end is
    // there, the start needs no wait of its own.
    ASSERT_TRUE(wait_until(
        [&] { return tutor.error_output().find("ended: the page closed") != std::string::npos; },
        WAIT))
        << tutor.error_output();
    EXPECT_NE(tutor.error_output().find("session 1 of 127.0.0.1 started"), std::string::npos)
        << tutor.error_output();
}

}  // namespace
}  // namespace webtest
