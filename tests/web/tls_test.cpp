// The server behind its public URL and with TLS of its own: the pages and a
// session come through, the limits, the idle time, the Origin check and the
// log hold as in plain HTTP, and unusable key files are one clear line that
// never shows the key.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "tests/support/web_client.h"

namespace webtest {
namespace {

constexpr std::string_view TITLE = "Нажмите пробел или Enter";
constexpr std::string_view MENU_FIRST_COURSE = "НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ";

// Without a line break `find` gives `npos`, and `substr` then returns the whole text, so a lone
// unterminated line or an empty output is handled too.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of the key's body: none may show up in what the server says.
std::vector<std::string> key_lines(const std::string& path) {
    std::istringstream in(file_text(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The "-----" lines are the PEM frame, not key material. Empty lines must go as well: an
        // empty string is found in every text, so keeping one would make each later "not found"
        // check fail.
        if (line.rfind("-----", 0) != 0 && !line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(WebServer, BehindAProxyOpensSessionsOnlyForItsPublicAddress) {
    // The address is given with capitals and no final slash. The expected line below has the host
    // in small letters and the path as /typing/, so the server must bring the address into that
    // form.
    ServerProcess server({"--public-url", "https://Tutor.School.example/typing"});
    // Every later request needs the port, so the test stops here and prints what the server said.
    ASSERT_NE(server.port(), 0) << server.error_output();
    EXPECT_EQ(first_line(server.output()),
              "The tutor is at https://tutor.school.example/typing/ (this server listens at "
              "http://127.0.0.1:" +
                  std::to_string(server.port()) + "/)");
    const std::string here = "127.0.0.1:" + std::to_string(server.port());
    // A proxy that passes the path on, and one that strips it.
    for (const char* prefix : {"/typing/", "/"}) {
        // The path is the only thing that changes between the two rounds: /typing/ arrives as the
        // browser asked for it, / arrives with the prefix already removed. Both must lead to the
        // same page and a working session.
        const Route route{"", prefix, "", ""};
        WebClient client(server.port(), "https://tutor.school.example", "tutor.school.example", {},
                         route);
        EXPECT_TRUE(shows(client, TITLE)) << prefix << "\n" << client.dump();
        const auto [status, body] = http_get(server.port(), "GET", std::string(prefix), route);
        EXPECT_EQ(status, 200) << prefix;
        // The script's address has to stay relative. From /typing/ the browser resolves tutor.js
        // to /typing/tutor.js, while /tutor.js would leave the prefix and miss this server.
        EXPECT_NE(body.find("src=\"tutor.js\""), std::string::npos) << body;
    }
    const struct {
        std::string origin;
        std::string host;
    } refused[] = {
        {"http://" + here, here},  // the server's own address is not where its pages are
        {"https://tutor.school.example", here},  // a proxy that does not pass Host on
        {"http://tutor.school.example", "tutor.school.example"},
        {"https://evil.example", "tutor.school.example"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(upgrade_status(server.port(), c.origin, c.host, Route{"", "/typing/", "", ""}),
                  403)
            << c.origin << " at " << c.host;
    }
}

TEST(WebServer, BehindAProxyCountsEachPageByTheAddressTheProxyNames) {
    ServerProcess server(
        {"--public-url", "http://tutor.school.example/", "--max-sessions-per-address", "1"});
    // The clients are held by pointer in the test's scope, so the first two keep their sessions
    // open while the third tries to connect.
    const auto page = [&](const std::string& forwarded) {
        return std::make_unique<WebClient>(server.port(), "http://tutor.school.example",
                                           "tutor.school.example", "",
                                           Route{"", "/", forwarded, ""});
    };
    const auto first = page("192.0.2.7");
    const auto second = page("192.0.2.8");
    // Both sessions must be running before the third page connects, or its address might still
    // have a free place.
    ASSERT_TRUE(shows(*first, TITLE)) << first->dump();
    ASSERT_TRUE(shows(*second, TITLE)) << second->dump();
    // The last address is the one the proxy saw; those before it the page may have made up.
    const auto third = page("192.0.2.8, 192.0.2.7");
    EXPECT_TRUE(third->wait_for([&] { return third->closed(); })) << third->dump();
    EXPECT_TRUE(status_says(*third, "full")) << third->dump();
    const std::string log = server.error_output();
    EXPECT_NE(log.find("session 1 of 192.0.2.7 started"), std::string::npos) << log;
    EXPECT_NE(log.find("session 2 of 192.0.2.8 started"), std::string::npos) << log;
    EXPECT_NE(log.find("a page of 192.0.2.7 is refused"), std::string::npos) << log;

    // Without a public URL there is no proxy to believe.
    ServerProcess plain;
    const std::string here = "127.0.0.1:" + std::to_string(plain.port());
    WebClient client(plain.port(), "http://" + here, here, "", Route{"", "/", "192.0.2.7", ""});
    ASSERT_TRUE(shows(client, TITLE)) << client.dump();
    EXPECT_NE(plain.error_output().find("session 1 of 127.0.0.1 started"), std::string::npos)
        << plain.error_output();
}

TEST(WebServerTls, ServesThePageAndASessionOverTls) {
    const TestCertificate certificate;
    ServerProcess server({"--tls-cert", certificate.certificate(), "--tls-key", certificate.key()});
    ASSERT_NE(server.port(), 0) << server.error_output();
    EXPECT_EQ(first_line(server.output()),
              "The tutor is at https://127.0.0.1:" + std::to_string(server.port()) + "/");
    // The certificate's path in the first field sets this route apart from the plain ones above,
    // which leave it empty.
    const Route tls{certificate.certificate(), "/", "", ""};
    const auto [status, body] = http_get(server.port(), "GET", "/", tls);
    EXPECT_EQ(status, 200);
    EXPECT_NE(body.find("tutor.js"), std::string::npos) << body;
    {
        WebClient client(server.port(), {}, {}, {}, tls);
        ASSERT_TRUE(shows(client, TITLE)) << client.dump();
        // A space answers the title screen, so the menu proves that keys travel to the server and
        // screens come back over TLS.
        client.send(" ");
        EXPECT_TRUE(shows(client, MENU_FIRST_COURSE)) << client.dump();
        client.close();
    }
    // The server notes the end of a session in its own time after the page closes, so the log is
    // polled. Once this line is there, the checks below cover a whole session from start to end.
    ASSERT_TRUE(wait_until(
        [&] { return server.error_output().find("ended: the page closed") != std::string::npos; },
        WAIT))
        << server.error_output();
    EXPECT_NE(server.error_output().find("session 1 of 127.0.0.1 started (1 open)"),
              std::string::npos);
    for (const std::string& line : key_lines(certificate.key())) {
        EXPECT_EQ(server.error_output().find(line), std::string::npos);
    }
}

TEST(WebServerTls, KeepsTheLimitsTheIdleTimeAndTheOriginCheck) {
    const TestCertificate certificate;
    // One place and a short idle time let a single open session trigger both limits.
    ServerProcess server({"--tls-cert", certificate.certificate(), "--tls-key", certificate.key(),
                          "--max-sessions", "1", "--idle-timeout", "2s"});
    ASSERT_NE(server.port(), 0) << server.error_output();
    const Route tls{certificate.certificate(), "/", "", ""};
    const std::string here = "127.0.0.1:" + std::to_string(server.port());
    // An http:// page cannot be this server's: its pages are https://.
    EXPECT_EQ(upgrade_status(server.port(), "http://" + here, here, tls), 403);
    EXPECT_EQ(upgrade_status(server.port(), "https://evil.example", here, tls), 403);
    WebClient first(server.port(), {}, {}, {}, tls);
    ASSERT_TRUE(shows(first, TITLE)) << first.dump();
    {
        // This page has to be turned away while the first session still holds the place, so it
        // connects before the two idle seconds run out.
        WebClient second(server.port(), {}, {}, {}, tls);
        EXPECT_TRUE(second.wait_for([&] { return second.closed(); })) << second.dump();
        EXPECT_TRUE(status_says(second, "full")) << second.dump();
    }
    // The first client never sends a key, so it should be closed after about 2 s; waiting up to 6
    // s leaves room for a slow machine.
    ASSERT_TRUE(first.wait_for([&] { return first.closed(); }, 6s)) << first.dump();
    EXPECT_TRUE(status_says(first, "idle")) << first.dump();
    ASSERT_TRUE(wait_until(
        [&] { return server.error_output().find("no key for the idle time") != std::string::npos; },
        WAIT))
        << server.error_output();
    EXPECT_NE(server.error_output().find("as many as --max-sessions allows"), std::string::npos)
        << server.error_output();
}

TEST(WebServerTls, APlainRequestToTheTlsPortIsToldToUseHttpsAndTheServerGoesOn) {
    const TestCertificate certificate;
    ServerProcess server({"--tls-cert", certificate.certificate(), "--tls-key", certificate.key()});
    ASSERT_NE(server.port(), 0) << server.error_output();
    // Without a route the request goes out as plain HTTP, and the answer must be readable as plain
    // HTTP too.
    const auto [status, body] = http_get(server.port(), "GET", "/");
    EXPECT_EQ(status, 400);
    EXPECT_NE(body.find("open its address as https://"), std::string::npos) << body;
    // A full TLS session on the same port afterwards shows that the plain request did not stop the
    // listener.
    WebClient client(server.port(), {}, {}, {}, Route{certificate.certificate(), "/", "", ""});
    EXPECT_TRUE(shows(client, TITLE)) << client.dump();
}

TEST(WebServerTlsStart, RefusesUnusableKeyFilesInOneLineThatNeverShowsTheKey) {
    const TestCertificate certificate;
    // A second valid pair, whose key is sound in itself but belongs to another certificate.
    const TestCertificate other;
    // Makes an encrypted copy of the first key, for the case where the server would need a
    // passphrase to read it.
    ASSERT_TRUE(
        certificate.openssl("pkey -in key.pem -aes256 -passout pass:secret -out locked.pem"));
    const std::string folder = certificate.folder();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server reads it.
    std::ofstream(folder + "/garbage.pem") << "not a certificate\n";
    // Each case names a certificate file, a key file and a part of the message expected. Files of
    // the wrong kind are swapped in as well, such as a key given as the certificate, so being
    // valid PEM is not enough.
    const struct {
        std::string certificate;
        std::string key;
        std::string says;
    } cases[] = {
        {folder + "/none.pem", certificate.key(),
         "--tls-cert " + folder + "/none.pem: cannot read it"},
        {certificate.certificate(), folder + "/none.pem",
         "--tls-key " + folder + "/none.pem: cannot read it"},
        {folder + "/garbage.pem", certificate.key(), "holds no certificate in PEM form"},
        {certificate.key(), certificate.key(), "holds no certificate in PEM form"},
        {certificate.certificate(), certificate.certificate(), "holds no private key"},
        {certificate.certificate(), folder + "/locked.pem", "without a passphrase"},
        {certificate.certificate(), other.key(),
         "--tls-key " + other.key() + " is not the key of the certificate in " +
             certificate.certificate()},
    };
    // The last case hands the server the other pair's key, so the lines of both keys are searched
    // for in every case.
    std::vector<std::string> secrets = key_lines(certificate.key());
    const std::vector<std::string> others = key_lines(other.key());
    secrets.insert(secrets.end(), others.begin(), others.end());
    for (const auto& c : cases) {
        ServerProcess server({"--tls-cert", c.certificate, "--tls-key", c.key});
        const std::optional<int> status = server.wait_exit();
        // A server that has not exited leaves no status, and the next line could not read it.
        ASSERT_TRUE(status.has_value()) << c.says;
        // `wait_exit` gives the raw wait status, from which the macro takes the exit code.
        EXPECT_EQ(WEXITSTATUS(*status), 1) << c.says;
        const std::string said = server.error_output();
        // Exactly one line break means one complete line, with no library errors printed around
        // it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // `key_lines` leaves out the PEM frame, so its opening line is looked for separately.
        EXPECT_EQ(said.find("BEGIN"), std::string::npos) << said;
        for (const std::string& secret : secrets) {
            EXPECT_EQ(said.find(secret), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace webtest
