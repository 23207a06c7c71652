// The server's command line and the Origin check, as tables of cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/options.h"
#include "web/origin.h"
#include "web/page_urls.h"
#include "web/session.h"

namespace web {
namespace {

// Runs the command line parser, the helpers for durations, loopback addresses and page addresses,
// the idle message and the origin rules over literal cases, with no server started. parse() puts a
// program name in front and hands over a count and an array as main() gets them, so a test lists
// just the options. The answer is a variant: std::get throws and fails the test if the parser
// answered otherwise, and std::holds_alternative is used where a refusal or the usage is expected.
// parse_public_url() also feeds the later tests, whose origin policies and path mapping build on
// its result.
std::variant<Options, Usage, OptionError> parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "typing-tutor-web");
    return parse_options(static_cast<int>(arguments.size()), arguments.data());
}

// The port is compared with its constant but the limits with literals, so a changed default limit
// has to be changed here as well.
TEST(Options, DefaultsToLoopbackAndTheFixedPort) {
    const Options options = std::get<Options>(parse({}));
    EXPECT_EQ(options.address, "127.0.0.1");
    EXPECT_EQ(options.port, DEFAULT_PORT);
    EXPECT_EQ(options.max_sessions, 32);
    EXPECT_EQ(options.max_sessions_per_address, 8);
    EXPECT_EQ(options.idle_timeout, std::chrono::minutes(30));
    EXPECT_EQ(options.page_timeout, std::chrono::seconds(60));
    EXPECT_FALSE(options.allow_root);
}

TEST(Options, ReadsEveryOption) {
    // The values differ from the defaults, so an option that is accepted but not stored shows up:
    // 5 sessions instead of 32, 90 seconds instead of 30 minutes.
    const Options options = std::get<Options>(
        parse({"--listen", "[::1]:9000", "--max-sessions", "5", "--max-sessions-per-address", "3",
               "--idle-timeout", "90s", "--page-timeout", "2m", "--directory", "/srv/tutor",
               "--allow-root"}));
    // The brackets only keep the colons of an IPv6 address apart from the one before the port; the
    // stored address is without them.
    EXPECT_EQ(options.address, "::1");
    EXPECT_EQ(options.port, 9000);
    EXPECT_EQ(options.max_sessions, 5);
    EXPECT_EQ(options.max_sessions_per_address, 3);
    EXPECT_EQ(options.idle_timeout, std::chrono::seconds(90));
    EXPECT_EQ(options.page_timeout, std::chrono::minutes(2));
    EXPECT_EQ(options.directory, "/srv/tutor");
    EXPECT_TRUE(options.allow_root);
    // The name localhost is stored as a numeric address. Port 0 is valid here, since it asks the
    // system for a free port, while a session count of 0 is refused.
    EXPECT_EQ(std::get<Options>(parse({"--listen", "localhost:80"})).address, "127.0.0.1");
    EXPECT_EQ(std::get<Options>(parse({"--listen", "0.0.0.0:0"})).port, 0);
    // Certificate and key are given together and the public URL is https to match; the refusals
    // below hold each of the two alone, and the pair with an http URL.
    const Options secure =
        std::get<Options>(parse({"--tls-cert", "cert.pem", "--tls-key", "key.pem", "--public-url",
                                 "https://school.example/typing"}));
    EXPECT_EQ(secure.tls_certificate, "cert.pem");
    EXPECT_EQ(secure.tls_key, "key.pem");
    ASSERT_TRUE(secure.public_url);
    EXPECT_EQ(secure.public_url->text(), "https://school.example/typing/");
}

TEST(Options, RefusesWhatItCannotUse) {
    // Each row breaks one rule. An IPv6 address needs brackets, as "::1:8080" does not show where
    // the port starts; 99999 is above the highest port, 65535; "12x" starts as a number but must
    // be one to its end; a time needs a unit and must be above zero. An empty value counts as
    // wrong, just as a missing one does.
    const std::vector<std::vector<const char*>> wrong = {
        {"--listen", "8080"},
        {"--listen", "::1:8080"},
        {"--listen", "1.2.3.4:99999"},
        {"--listen", "1.2.3.4:"},
        {"--listen", "[::1:80"},
        {"--max-sessions", "0"},
        {"--max-sessions", "-3"},
        {"--max-sessions", "12x"},
        {"--max-sessions-per-address", "0"},
        {"--max-sessions-per-address", "many"},
        {"--idle-timeout", "0s"},
        {"--idle-timeout", "soon"},
        {"--idle-timeout", "5d"},
        {"--page-timeout", "-1s"},
        {"--page-timeout", "30"},
        {"--directory", ""},
        {"--listen"},
        {"--port", "80"},
        {"--public-url", "tutor.school.example"},
        {"--public-url", "https://school.example/?x"},
        {"--tls-cert", "cert.pem"},
        {"--tls-key", "key.pem"},
        {"--tls-cert", "", "--tls-key", "key.pem"},
        {"--tls-cert", "cert.pem", "--tls-key", "key.pem", "--public-url",
         "http://school.example/"},
    };
    for (const auto& arguments : wrong) {
        EXPECT_TRUE(std::holds_alternative<OptionError>(parse(arguments))) << arguments[0];
    }
    // Asking for help is an answer of its own, neither options nor an error.
    EXPECT_TRUE(std::holds_alternative<Usage>(parse({"--help"})));
}

TEST(Options, TakeTheirValueAfterAnEqualsSignToo) {
    // Only the first equals sign splits the argument: "--directory=/srv/a=b" gives the value
    // "/srv/a=b".
    const Options options =
        std::get<Options>(parse({"--listen=[::1]:9000", "--max-sessions=5", "--idle-timeout=90s",
                                 "--page-timeout=2m", "--directory=/srv/a=b"}));
    EXPECT_EQ(options.address, "::1");
    EXPECT_EQ(options.port, 9000);
    EXPECT_EQ(options.max_sessions, 5);
    EXPECT_EQ(options.idle_timeout, std::chrono::seconds(90));
    EXPECT_EQ(options.page_timeout, std::chrono::minutes(2));
    EXPECT_EQ(options.directory, "/srv/a=b");
    EXPECT_TRUE(std::holds_alternative<Usage>(parse({"-h"})));
    // Messages are compared whole. "--listen=" does have a value, an empty one, so it gets the
    // complaint about the address with nothing after the colon, while a bare "--max-sessions" is
    // told that its value is absent. An option that takes no value refuses one even when it looks
    // harmless, as "=yes" does.
    const struct {
        std::vector<const char*> arguments;
        std::string message;
    } wrong[] = {
        {{"--listen="}, "--listen takes ADDRESS:PORT: "},
        {{"--directory="}, "--directory needs a directory"},
        {{"--allow-root=yes"}, "the option takes no value: --allow-root=yes"},
        {{"--help=all"}, "the option takes no value: --help=all"},
        {{"--port=80"}, "unknown option: --port=80"},
        {{"--max-sessions"}, "the option needs a value: --max-sessions"},
    };
    for (const auto& c : wrong) {
        const auto parsed = parse(c.arguments);
        // Must stop the test here, because std::get on the next line throws for another
        // alternative.
        ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << c.arguments[0];
        EXPECT_EQ(std::get<OptionError>(parsed).message, c.message);
    }
}

TEST(Options, ATimeWithoutItsUnitIsRefusedNamingTheUnits) {
    for (const char* option : {"--idle-timeout", "--page-timeout"}) {
        const auto parsed = parse({option, "90"});
        ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << option;
        const std::string& message = std::get<OptionError>(parsed).message;
        // Only the option's name and the list of units are looked for, so the rest of the wording
        // may change.
        EXPECT_NE(message.find(option), std::string::npos) << message;
        EXPECT_NE(message.find("s, m or h"), std::string::npos) << message;
    }
}

TEST(Options, DurationsAndLoopbackAddresses) {
    // Zero is the answer for text that is not a duration: "45" has no unit and "m" no number. It
    // cannot double as a real limit, and "0s" is refused as an option value above.
    EXPECT_EQ(parse_duration("45s"), std::chrono::seconds(45));
    EXPECT_EQ(parse_duration("45"), std::chrono::seconds(0)) << "seconds or minutes?";
    EXPECT_EQ(parse_duration("30m"), std::chrono::minutes(30));
    EXPECT_EQ(parse_duration("2h"), std::chrono::hours(2));
    EXPECT_EQ(parse_duration("m"), std::chrono::seconds(0));
    // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
    for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
        EXPECT_TRUE(is_loopback(address)) << address;
    }
    for (const char* address : {"0.0.0.0", "::", "10.0.0.1", "127.example.org", "1.127.0.0"}) {
        EXPECT_FALSE(is_loopback(address)) << address;
    }
}

TEST(IdleMessage, SaysTheLimitAsItWasGiven) {
    // The limit arrives in seconds whatever unit it was given in, so the message picks the largest
    // unit that divides it evenly. 7200 s is 2 hours; 5400 s is no whole number of hours and
    // becomes 90 minutes; 150 s is no whole number of minutes and stays in seconds.
    const struct {
        std::chrono::seconds limit;
        const char* says;
    } cases[] = {
        {std::chrono::seconds(90), "Сеанс завершён: 90 сек без нажатия клавиш."},
        {std::chrono::seconds(1), "Сеанс завершён: 1 сек без нажатия клавиш."},
        {std::chrono::minutes(30), "Сеанс завершён: 30 мин без нажатия клавиш."},
        {std::chrono::seconds(150), "Сеанс завершён: 150 сек без нажатия клавиш."},
        {std::chrono::hours(2), "Сеанс завершён: 2 ч без нажатия клавиш."},
        {std::chrono::minutes(90), "Сеанс завершён: 90 мин без нажатия клавиш."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idle_message(c.limit), c.says) << c.limit.count() << " s";
    }
}

TEST(PageUrls, EveryAddressMeansTheMachinesOwnOfThatFamily) {
    using boost::asio::ip::make_address;
    // For a wildcard address the expected list keeps this order, takes one family only, and drops
    // loopback, the link-local fe80::1 and the repeated 192.168.1.10.
    const std::vector<boost::asio::ip::address> machine = {
        make_address("127.0.0.1"),    make_address("192.168.1.10"), make_address("::1"),
        make_address("fe80::1"),      make_address("10.8.0.2"),     make_address("2001:db8::5"),
        make_address("192.168.1.10"),  // a second interface with the same address
    };
    // With no other interface to name, a wildcard falls back to the loopback address of its
    // family.
    const std::vector<boost::asio::ip::address> loopback_only = {make_address("127.0.0.1"),
                                                                 make_address("::1")};
    // A concrete listening address is answered with itself, whatever the interfaces are. IPv6
    // addresses get brackets, as a URL needs them before the port.
    const struct {
        const char* listening;
        const std::vector<boost::asio::ip::address>* interfaces;
        std::vector<std::string> urls;
    } cases[] = {
        {"0.0.0.0", &machine, {"http://192.168.1.10:8866/", "http://10.8.0.2:8866/"}},
        {"::", &machine, {"http://[2001:db8::5]:8866/"}},
        {"0.0.0.0", &loopback_only, {"http://127.0.0.1:8866/"}},
        {"::", &loopback_only, {"http://[::1]:8866/"}},
        {"127.0.0.1", &machine, {"http://127.0.0.1:8866/"}},
        {"::1", &machine, {"http://[::1]:8866/"}},
        {"192.168.1.10", &machine, {"http://192.168.1.10:8866/"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page_urls(make_address(c.listening), 8866, *c.interfaces), c.urls) << c.listening;
    }
    // A concrete address needs no interfaces, so the list may be empty. The scheme is http unless
    // given.
    EXPECT_EQ(page_urls(make_address("127.0.0.1"), 8443, {}, "https"),
              std::vector<std::string>{"https://127.0.0.1:8443/"});
}

TEST(Origin, OnlyTheServersOwnPageOpensSessions) {
    // The values say, in order, whether the server listens on loopback, whether it serves TLS, and
    // its public URL, if it has one.
    const OriginPolicy loopback{true, false, std::nullopt};
    const OriginPolicy anywhere{false, false, std::nullopt};
    const OriginPolicy tls{true, true, std::nullopt};
    // Only scheme, host and port of the public URL matter for the origin; its path does not, and
    // its capitals match a lower-case Origin.
    const OriginPolicy proxied{true, false,
                               parse_public_url("https://Tutor.School.example/typing/")};
    const OriginPolicy proxied_port{true, false, parse_public_url("http://school.example:8080")};
    // Without a public URL the Origin must match the server's scheme plus the Host header, and on
    // loopback the Host must also name loopback: evil.example:8866 agrees with itself and is still
    // refused. With a public URL both headers must match that URL, the default port counting as
    // equal to none, so ":443" passes for https but 8443 fails although the headers agree. The
    // policies are held by reference and must outlive the table.
    const struct {
        const char* origin;
        const char* host;
        const OriginPolicy& policy;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8866", "127.0.0.1:8866", loopback, true},
        {"http://LOCALHOST:8866", "localhost:8866", loopback, true},
        {"http://[::1]:8866", "[::1]:8866", loopback, true},
        {"", "127.0.0.1:8866", loopback, false},
        {"null", "127.0.0.1:8866", loopback, false},
        {"http://127.0.0.1:8867", "127.0.0.1:8866", loopback, false},
        {"http://127.0.0.1:8866.evil.example", "127.0.0.1:8866", loopback, false},
        {"http://evil.example:8866", "evil.example:8866", loopback, false},  // rebound to loopback
        {"http://127.0.0.1.evil.example:8866", "127.0.0.1.evil.example:8866", loopback, false},
        {"http://classroom:8866", "classroom:8866", anywhere, true},
        {"http://evil.example:8866", "classroom:8866", anywhere, false},
        {"http://classroom:8866", "", anywhere, false},
        // With TLS only an https page is the server's own.
        {"https://127.0.0.1:8866", "127.0.0.1:8866", tls, true},
        {"http://127.0.0.1:8866", "127.0.0.1:8866", tls, false},
        // Behind a proxy: the public origin, and the Host the browser sent.
        {"https://tutor.school.example", "tutor.school.example", proxied, true},
        {"https://tutor.school.example", "TUTOR.school.example:443", proxied, true},
        {"http://tutor.school.example", "tutor.school.example", proxied, false},
        {"https://tutor.school.example:8443", "tutor.school.example:8443", proxied, false},
        {"https://tutor.school.example", "127.0.0.1:8866", proxied, false},  // Host not passed on
        {"http://127.0.0.1:8866", "127.0.0.1:8866", proxied, false},
        {"https://evil.example", "tutor.school.example", proxied, false},
        {"http://school.example:8080", "school.example:8080", proxied_port, true},
        {"http://school.example", "school.example", proxied_port, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(origin_allowed(c.origin, c.host, c.policy), c.allowed)
            << c.origin << " at " << c.host;
    }
}

TEST(PublicUrl, TakesSchemeHostPortAndPathAndNothingElse) {
    const struct {
        const char* text;
        const char* origin;  // nullptr: refused
        const char* path;
    } cases[] = {
        {"https://tutor.school.example/", "https://tutor.school.example", "/"},
        {"https://tutor.school.example", "https://tutor.school.example", "/"},
        {"HTTPS://Tutor.School.Example:443/Typing", "https://tutor.school.example", "/Typing/"},
        {"http://school.example:8080/a/b/", "http://school.example:8080", "/a/b/"},
        {"http://10.0.0.5:80/", "http://10.0.0.5", "/"},
        {"https://[2001:db8::1]:8443/", "https://[2001:db8::1]:8443", "/"},
        {"ftp://school.example/", nullptr, nullptr},
        {"school.example", nullptr, nullptr},
        {"https://", nullptr, nullptr},
        {"https://user@school.example/", nullptr, nullptr},
        {"https://school.example:0/", nullptr, nullptr},
        {"https://school.example:99999/", nullptr, nullptr},
        {"https://school.example:/", nullptr, nullptr},
        {"https://school.example/typing/?a=1", nullptr, nullptr},
        {"https://school.example/#top", nullptr, nullptr},
        {"https://school.example/a/../b/", nullptr, nullptr},
        {"https://school.example//typing/", nullptr, nullptr},
        {"https://school example/", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<PublicUrl> url = parse_public_url(c.text);
        // Comes before the comparisons because a URL accepted against expectation would have them
        // compare with a null pointer.
        ASSERT_EQ(url.has_value(), c.origin != nullptr) << c.text;
        if (url) {
            EXPECT_EQ(url->origin(), c.origin) << c.text;
            EXPECT_EQ(url->path, c.path) << c.text;
        }
    }
}

TEST(PublicUrl, APathPassedOnByTheProxyIsTheServersOwn) {
    // The prefix is cut but its last slash stays, so "/typing/tutor.js" becomes "/tutor.js". A
    // target without the prefix passes unchanged, so the proxy may strip it or not.
    const std::optional<PublicUrl> prefixed = parse_public_url("https://school.example/typing/");
    EXPECT_EQ(own_target("/typing/tutor.js", prefixed), "/tutor.js");
    EXPECT_EQ(own_target("/typing/", prefixed), "/");
    EXPECT_EQ(own_target("/typing/session", prefixed), "/session");
    EXPECT_EQ(own_target("/tutor.js", prefixed), "/tutor.js");  // the proxy stripped it
    // The closing slash belongs to the match; without it "/typingx/" would be taken for the
    // prefix.
    EXPECT_EQ(own_target("/typingx/tutor.js", prefixed), "/typingx/tutor.js");
    EXPECT_EQ(own_target("/typing/x", std::nullopt), "/typing/x");
}

}  // namespace
}  // namespace web
