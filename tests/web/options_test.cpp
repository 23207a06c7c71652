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

std::variant<Options, Usage, OptionError> parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "typing-tutor-web");
    return parse_options(static_cast<int>(arguments.size()), arguments.data());
}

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
    const Options options = std::get<Options>(
        parse({"--listen", "[::1]:9000", "--max-sessions", "5", "--max-sessions-per-address", "3",
               "--idle-timeout", "90s", "--page-timeout", "2m", "--directory", "/srv/tutor",
               "--allow-root"}));
    EXPECT_EQ(options.address, "::1");
    EXPECT_EQ(options.port, 9000);
    EXPECT_EQ(options.max_sessions, 5);
    EXPECT_EQ(options.max_sessions_per_address, 3);
    EXPECT_EQ(options.idle_timeout, std::chrono::seconds(90));
    EXPECT_EQ(options.page_timeout, std::chrono::minutes(2));
    EXPECT_EQ(options.directory, "/srv/tutor");
    EXPECT_TRUE(options.allow_root);
    EXPECT_EQ(std::get<Options>(parse({"--listen", "localhost:80"})).address, "127.0.0.1");
    EXPECT_EQ(std::get<Options>(parse({"--listen", "0.0.0.0:0"})).port, 0);
}

TEST(Options, RefusesWhatItCannotUse) {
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
    };
    for (const auto& arguments : wrong) {
        EXPECT_TRUE(std::holds_alternative<OptionError>(parse(arguments))) << arguments[0];
    }
    EXPECT_TRUE(std::holds_alternative<Usage>(parse({"--help"})));
}

TEST(Options, ATimeWithoutItsUnitIsRefusedNamingTheUnits) {
    for (const char* option : {"--idle-timeout", "--page-timeout"}) {
        const auto parsed = parse({option, "90"});
        ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << option;
        const std::string& message = std::get<OptionError>(parsed).message;
        EXPECT_NE(message.find(option), std::string::npos) << message;
        EXPECT_NE(message.find("s, m or h"), std::string::npos) << message;
    }
}

TEST(Options, DurationsAndLoopbackAddresses) {
    EXPECT_EQ(parse_duration("45s"), std::chrono::seconds(45));
    EXPECT_EQ(parse_duration("45"), std::chrono::seconds(0)) << "seconds or minutes?";
    EXPECT_EQ(parse_duration("30m"), std::chrono::minutes(30));
    EXPECT_EQ(parse_duration("2h"), std::chrono::hours(2));
    EXPECT_EQ(parse_duration("m"), std::chrono::seconds(0));
    for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
        EXPECT_TRUE(is_loopback(address)) << address;
    }
    for (const char* address : {"0.0.0.0", "::", "10.0.0.1", "127.example.org", "1.127.0.0"}) {
        EXPECT_FALSE(is_loopback(address)) << address;
    }
}

TEST(IdleMessage, SaysTheLimitAsItWasGiven) {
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
    const std::vector<boost::asio::ip::address> machine = {
        make_address("127.0.0.1"),    make_address("192.168.1.10"), make_address("::1"),
        make_address("fe80::1"),      make_address("10.8.0.2"),     make_address("2001:db8::5"),
        make_address("192.168.1.10"),  // a second interface with the same address
    };
    const std::vector<boost::asio::ip::address> loopback_only = {make_address("127.0.0.1"),
                                                                 make_address("::1")};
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
}

TEST(Origin, OnlyTheServersOwnPageOpensSessions) {
    const struct {
        const char* origin;
        const char* host;
        bool loopback_only;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8866", "127.0.0.1:8866", true, true},
        {"http://LOCALHOST:8866", "localhost:8866", true, true},
        {"http://[::1]:8866", "[::1]:8866", true, true},
        {"", "127.0.0.1:8866", true, false},
        {"null", "127.0.0.1:8866", true, false},
        {"http://127.0.0.1:8867", "127.0.0.1:8866", true, false},
        {"http://127.0.0.1:8866.evil.example", "127.0.0.1:8866", true, false},
        {"http://evil.example:8866", "evil.example:8866", true, false},  // rebound to loopback
        {"http://127.0.0.1.evil.example:8866", "127.0.0.1.evil.example:8866", true, false},
        {"http://classroom:8866", "classroom:8866", false, true},
        {"http://evil.example:8866", "classroom:8866", false, false},
        {"http://classroom:8866", "", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(origin_allowed(c.origin, c.host, c.loopback_only), c.allowed)
            << c.origin << " at " << c.host;
    }
}

}  // namespace
}  // namespace web
