// The server as a page meets it, through a WebSocket client of our own: the
// screen arrives as cells, keys reach the programs, sessions end with their
// processes gone, and the server holds up under refusals, garbage and crashes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <boost/asio/write.hpp>

#include "tests/support/process_info.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/web_client.h"

namespace webtest {
namespace {

constexpr std::string_view TITLE = "Нажмите пробел или Enter";
constexpr std::string_view MENU_FIRST_COURSE = "НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ";
constexpr std::string_view UD6_RUSSIAN_LETTERS = "Русский шpифт";

// The live processes the server has started (its sessions' launchers).
std::vector<pid_t> launchers(const ServerProcess& server) {
    std::vector<pid_t> live;
    // A child may vanish between the listing and the reading of its state, which leaves the state
    // empty. A zombie (Z) has ended and only waits to be reaped, so it does not count as live
    // here, though expect_gone_within does count it.
    for (const pid_t child : all_children(server.pid())) {
        const auto state = test_support::process_state(child);
        if (state && state->state != 'Z') {
            live.push_back(child);
        }
    }
    return live;
}

// Nothing left of a session's group, and no zombie under the server.
void expect_gone_within(const ServerProcess& server, pid_t group, std::chrono::milliseconds limit) {
    // The result of the wait is dropped on purpose: the two checks below look again and tell which
    // of the two conditions failed.
    wait_until([&] { return group_members(group).empty() && all_children(server.pid()).empty(); },
               limit);
    EXPECT_EQ(group_members(group).size(), 0u) << "processes of the session remain";
    EXPECT_EQ(all_children(server.pid()).size(), 0u) << "a child of the server is left (a zombie?)";
}

TEST(WebServer, ShowsTheTitleAndTakesKeysAsATerminalSendsThem) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.output() << server.error_output();
    WebClient client(server.port());
    ASSERT_TRUE(shows(client, TITLE)) << client.dump();
    client.send(" ");
    ASSERT_TRUE(shows(client, MENU_FIRST_COURSE)) << client.dump();
    // The result of find() can be dereferenced because shows() has just seen the text.
    const auto [row, column] = *client.find(MENU_FIRST_COURSE);
    // The attribute of the item's first cell stands for the highlight. It is read from the screen,
    // so the test does not depend on the colours of the menu.
    const unsigned char highlighted = client.cell(row, column).attribute;
    client.send(DOWN);  // the highlight moves on to the second item
    // C++17 does not let a lambda capture structured bindings, so row and column are copied into
    // variables of the same names.
    EXPECT_TRUE(client.wait_for([&, row = row, column = column] {
        return client.cell(row, column).attribute != highlighted;
    })) << client.dump();
    // Going back up must restore exactly the attribute noted at first; some other change would not
    // do.
    client.send(UP);
    EXPECT_TRUE(client.wait_for([&, row = row, column = column] {
        return client.cell(row, column).attribute == highlighted;
    })) << client.dump();
}

// The page closes its connection, or the connection just drops.
enum class Leaving { close_frame, connection_drop };

// Carries the way of leaving, so that the same test body runs once with a close frame and once
// without.
class PageLeaving : public testing::TestWithParam<Leaving> {};

TEST_P(PageLeaving, HangsUpTheSessionsProcessesWithinTwoSeconds) {
    ServerProcess server;
    // Held by pointer so that the test can destroy the client, and its connection with it, before
    // the checks at the end.
    auto client = std::make_unique<WebClient>(server.port());
    ASSERT_TRUE(shows(*client, TITLE)) << client->dump();
    client->send(" ");
    ASSERT_TRUE(shows(*client, MENU_FIRST_COURSE)) << client->dump();
    client->send("\r");  // the initial course: a second process in the group
    ASSERT_TRUE(shows(*client, UD6_RUSSIAN_LETTERS)) << client->dump();
    // The launcher's pid also serves as the id of the session's process group. It has to be noted
    // while the session lives, as the launcher can no longer be found afterwards.
    const std::vector<pid_t> started = launchers(server);
    ASSERT_EQ(started.size(), 1u);
    const pid_t group = started[0];
    // The launcher and the course it has started. With two members the test shows that the whole
    // group is hung up and not just the launcher.
    ASSERT_EQ(group_members(group).size(), 2u);

    if (GetParam() == Leaving::close_frame) {
        client->close();
    }
    client.reset();  // without a close frame, the connection simply ends
    expect_gone_within(server, group, 2000ms);
}

INSTANTIATE_TEST_SUITE_P(WebServer, PageLeaving,
                         testing::Values(Leaving::close_frame, Leaving::connection_drop));

TEST(WebServer, RefusesSessionsBeyondTheLimitWithAMessage) {
    ServerProcess server({"--max-sessions", "2"});
    WebClient first(server.port());
    WebClient second(server.port());
    ASSERT_TRUE(shows(first, TITLE));
    ASSERT_TRUE(shows(second, TITLE));
    {
        WebClient third(server.port());
        // The refusal does not come as an HTTP error: the WebSocket opens, carries one status with
        // its message and is then closed, so the page has a text to show.
        EXPECT_TRUE(third.wait_for([&] { return third.closed(); })) << third.dump();
        EXPECT_TRUE(status_says(third, "full")) << third.dump();
        EXPECT_NE(third.dump().find("Нет мест"), std::string::npos) << third.dump();
    }
    // The refused page must not have started a launcher, not even for a moment that outlasts the
    // refusal.
    EXPECT_EQ(launchers(server).size(), 2u);
    first.close();
    // The place is free again once the first session has ended.
    ASSERT_TRUE(wait_until([&] { return launchers(server).size() == 1; }, 2000ms));
    WebClient fourth(server.port());
    EXPECT_TRUE(shows(fourth, TITLE)) << fourth.dump();
}

TEST(WebServer, EndsASessionWithoutKeysWithAMessage) {
    ServerProcess server({"--idle-timeout", "1s"});
    WebClient client(server.port());
    ASSERT_TRUE(shows(client, TITLE));
    // Taken while the session is open. If there were no launcher, at() would throw and fail the
    // test instead of reading past the end.
    const pid_t group = launchers(server).at(0);
    // Five seconds leave ample room above the limit of one second, so a slow machine does not fail
    // the test.
    ASSERT_TRUE(client.wait_for([&] { return client.closed(); }, 5s)) << client.dump();
    EXPECT_TRUE(status_says(client, "idle")) << client.dump();
    expect_gone_within(server, group, 2000ms);
}

TEST(WebServer, OnlyKeysThatReachTheProgramKeepASessionAlive) {
    ServerProcess server({"--idle-timeout", "2s"});
    WebClient typing(server.port());
    WebClient chatty(server.port());
    ASSERT_TRUE(shows(typing, TITLE));
    ASSERT_TRUE(shows(chatty, TITLE));
    // For twice the limit: one page types a key the title ignores, the other
    // sends empty messages and characters that are no key.
    for (int i = 0; i < 12; ++i) {
        typing.send("q");
        // The text changes with every round and the third argument with every third one. Over six
        // rounds both texts go out with both values: rounds 0 and 2 send the first text with true
        // and false, rounds 3 and 1 the second.
        chatty.send(i % 2 == 0 ? "" : "\x1a", i % 3 == 0);
        // The two polls give a round up to 300 ms, twelve rounds up to 3.6 s. That is past the
        // limit of 2 s, while the pause between two keys of the typing page stays far below it.
        typing.poll(150ms);
        chatty.poll(150ms);
    }
    EXPECT_TRUE(chatty.closed()) << chatty.dump();
    EXPECT_TRUE(status_says(chatty, "idle")) << chatty.dump();
    // The message names the limit that was configured: the 2s of the option appears as 2 seconds
    // in the text.
    EXPECT_NE(chatty.dump().find("2 сек без нажатия клавиш"), std::string::npos) << chatty.dump();
    // The title ignores the letter q, yet it counts as a key: what matters is that it reached the
    // program, not that the program did something with it.
    EXPECT_FALSE(typing.closed()) << typing.dump();
}

TEST(WebServer, RefusesSessionsBeyondTheLimitOfOneAddress) {
    ServerProcess server({"--max-sessions-per-address", "2"});
    WebClient first(server.port());
    WebClient second(server.port());
    ASSERT_TRUE(shows(first, TITLE));
    ASSERT_TRUE(shows(second, TITLE));
    {
        WebClient third(server.port());
        EXPECT_TRUE(third.wait_for([&] { return third.closed(); })) << third.dump();
        EXPECT_TRUE(status_says(third, "full")) << third.dump();
        // The state is "full" for both limits. Only the text tells the page that it is this
        // computer, and not the whole server, that has no place left.
        EXPECT_NE(third.dump().find("с этого компьютера"), std::string::npos) << third.dump();
    }
    // Another machine still has its own.
    WebClient elsewhere(server.port(), {}, {}, "127.0.0.2");
    EXPECT_TRUE(shows(elsewhere, TITLE)) << elsewhere.dump();
    // Two sessions of the first address and one of the second. The page refused in between has
    // added none.
    EXPECT_EQ(launchers(server).size(), 3u);
    first.close();
    // The count must fall from 3 to 2 before the next page connects, or the first address could
    // still be at its limit.
    ASSERT_TRUE(wait_until([&] { return launchers(server).size() == 2; }, 2000ms));
    WebClient again(server.port());
    EXPECT_TRUE(shows(again, TITLE)) << again.dump();
}

// The lines of the server's standard error that hold `part`.
std::vector<std::string> log_lines(ServerProcess& server, std::string_view part) {
    // The output is fetched anew on each call, so a wait_until around this function sees lines
    // that arrive later. The lines keep the order in which they were written.
    std::istringstream all(server.error_output());
    std::vector<std::string> lines;
    for (std::string line; std::getline(all, line);) {
        if (line.find(part) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(WebServer, LogsEverySessionsStartAndEndButNoKey) {
    ServerProcess server({"--max-sessions", "2", "--idle-timeout", "3s"});
    {
        WebClient first(server.port());
        WebClient second(server.port(), {}, {}, "127.0.0.3");
        ASSERT_TRUE(shows(first, TITLE));
        ASSERT_TRUE(shows(second, TITLE));
        // Opened only after both titles are on the screen. The two places are then surely taken,
        // and the refusal is logged after both starts.
        WebClient refused(server.port());
        EXPECT_TRUE(refused.wait_for([&] { return refused.closed(); })) << refused.dump();
        // Letters in an order that no ordinary message holds, so that finding "zqxj" in the log
        // could only mean that keys were written there.
        first.send("zqxjzqxj");
        // Gives the keys time to arrive before the page closes; otherwise the check that they are
        // not logged would prove little.
        first.poll(200ms);
        first.close();
        // The first end has to be in the log before the second session runs into its idle time.
        // This fixes the order of the lines and the count of open sessions in each.
        ASSERT_TRUE(wait_until([&] { return log_lines(server, "ended").size() == 1; }, WAIT));
        // The second page sends no key at all, so the idle limit of 3 s closes it. The 10 s are
        // only the upper bound of the wait.
        ASSERT_TRUE(second.wait_for([&] { return second.closed(); }, 10s)) << second.dump();
        ASSERT_TRUE(wait_until([&] { return log_lines(server, "ended").size() == 2; }, WAIT));
    }
    // The open count runs 1, 2, then 1 and 0. The refused page gets no session number and no line
    // for an end.
    const std::vector<std::string> expected = {
        "typing-tutor web: session 1 of 127.0.0.1 started (1 open)",
        "typing-tutor web: session 2 of 127.0.0.3 started (2 open)",
        "typing-tutor web: a page of 127.0.0.1 is refused: 2 sessions are open, as many as "
        "--max-sessions allows",
        "typing-tutor web: session 1 of 127.0.0.1 ended: the page closed (1 open)",
        "typing-tutor web: session 2 of 127.0.0.3 ended: no key for the idle time (0 open)",
    };
    // The whole list is compared, so an additional line with this prefix fails the test as much as
    // a missing one or a wrong order.
    EXPECT_EQ(log_lines(server, "typing-tutor web:"), expected) << server.error_output();
    EXPECT_EQ(server.error_output().find("zqxj"), std::string::npos) << server.error_output();
}

// The program was there when the server started and is gone when a page
// comes: the page is told it could not be started, not that it ended.
TEST(WebServer, TellsThePageWhenTheProgramCannotBeStarted) {
    const test_support::ScratchFolder folder("web-no-program");
    // A small script is enough here, as it is never run: the launcher only has to be there while
    // the server starts.
    std::ofstream(folder / "launcher") << "#!/bin/sh\nexit 0\n";
    // A newly written file is not executable, so the right to run it is added.
    std::filesystem::permissions(folder / "launcher", std::filesystem::perms::owner_all);
    ServerProcess server(
        {"--listen", "127.0.0.1:0", "--allow-root", "--directory", folder.path().string()}, {},
        false);
    ASSERT_NE(server.port(), 0) << server.error_output();
    // Removed only once the port is known. The server is up by then, and the failure falls on the
    // session and not on the start.
    std::filesystem::remove(folder / "launcher");
    WebClient page(server.port());
    EXPECT_TRUE(page.wait_for([&] { return page.closed(); })) << page.dump();
    // Exactly one status may arrive: an error followed by a second status for the end would tell
    // the page two different stories.
    ASSERT_EQ(page.statuses().size(), 1u) << page.dump();
    EXPECT_EQ(page.statuses()[0],
              R"({"state":"error","message":"Программу тренажера не удалось запустить."})");
    // In the log a session that could not start still has a line with "ended", and the reason
    // stands in that line.
    ASSERT_TRUE(wait_until([&] { return log_lines(server, "ended").size() == 1; }, WAIT));
    const std::string logged = log_lines(server, "ended")[0];
    EXPECT_NE(logged.find("the program could not be started: cannot start " +
                          (folder / "launcher").string()),
              std::string::npos)
        << logged;
    // The system's own reason belongs in the log. It is taken from strerror and not written out,
    // so the test does not depend on the wording of the C library.
    EXPECT_NE(logged.find(std::strerror(ENOENT)), std::string::npos) << logged;
    EXPECT_TRUE(all_children(server.pid()).empty());
    // A limit of 0 ms only asks whether the server has exited; no value means that it is still
    // running.
    EXPECT_FALSE(server.wait_exit(0ms).has_value()) << "the server ended";
}

TEST(WebServer, OpensSessionsOnlyForItsOwnPages) {
    ServerProcess server;
    // The system chooses the port, so the origins and hosts that should match are put together at
    // run time.
    const std::string here = "127.0.0.1:" + std::to_string(server.port());
    const std::string port = std::to_string(server.port());
    // An Origin that agrees with the Host is not enough. The loopback address and localhost are
    // accepted with 101, but a foreign name given in both headers gets 403, so the name itself has
    // to be one the server knows.
    const struct {
        std::string origin;
        std::string host;
        int status;
    } cases[] = {
        {"http://" + here, here, 101},
        {"http://localhost:" + port, "localhost:" + port, 101},
        {"", here, 403},                                               // no Origin at all
        {"http://evil.example", here, 403},                            // another site's page
        {"http://" + here + ".evil.example", here, 403},               // a look-alike prefix
        {"http://evil.example:" + port, "evil.example:" + port, 403},  // a name rebound to loopback
        {"http://127.0.0.1.evil.example:" + port, "127.0.0.1.evil.example:" + port, 403},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upgrade_status(server.port(), c.origin, c.host), c.status)
            << c.origin << " at " << c.host;
    }
}

TEST(WebServer, ServesOnlyItsOwnFiles) {
    ServerProcess server;
    // Paths are matched by name and not looked up on the disk: "/" gives the page while
    // "/index.html" is 404, and so is the launcher, which does lie in the server's directory. A
    // query after the path changes nothing, and methods other than GET and HEAD get 405.
    const struct {
        const char* method;
        const char* target;
        int status;
        const char* body_holds;
    } cases[] = {
        {"GET", "/", 200, "<canvas"},
        {"GET", "/?session=1", 200, "<canvas"},
        {"GET", "/tutor.js", 200, "WebSocket"},
        {"GET", "/tutor.css", 200, "#screen"},
        {"HEAD", "/", 200, ""},
        {"GET", "/index.html", 404, ""},
        {"GET", "/../../../../etc/passwd", 404, ""},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", 404, ""},
        {"GET", "/launcher", 404, ""},
        {"GET", "/session", 404, ""},  // not an upgrade
        {"POST", "/", 405, ""},
        {"DELETE", "/tutor.js", 405, ""},
    };
    for (const auto& c : cases) {
        const auto [status, body] = http_get(server.port(), c.method, c.target);
        EXPECT_EQ(status, c.status) << c.method << " " << c.target;
        EXPECT_NE(body.find(c.body_holds), std::string::npos) << c.method << " " << c.target;
        // HEAD must answer with the status of the GET but without the page itself.
        if (std::string_view(c.method) == "HEAD") {
            EXPECT_EQ(body, "");
        }
    }
    // The size has to be exact, 256 times 16 or 4096 bytes, so a font cut short or served as an
    // error text is noticed.
    EXPECT_EQ(http_get(server.port(), "GET", "/font.bin").second.size(), 256u * 16u);
}

TEST(WebServer, SurvivesGarbageOversizedMessagesAndACrashingProgram) {
    ServerProcess server;
    {
        // Stray UTF-8 continuation bytes and control characters that are no
        // key of the page's: none may reach the programs (Ctrl+Z would stop
        // them, Ctrl+\ kill them).
        WebClient garbage(server.port());
        ASSERT_TRUE(shows(garbage, TITLE));
        // With a fixed seed this generator gives the same sequence everywhere, so a failure can be
        // repeated.
        std::mt19937 random(866);
        std::string bytes;
        // Even places get a byte from 0x80 to 0xBF, which cannot begin a UTF-8 character; odd
        // places get a control character from 0 to 31. Tab, Enter, Esc and Ctrl+C are real keys of
        // the page and are replaced: a drawn 13 is Enter and becomes 0x1a.
        for (int i = 0; i < 2000; ++i) {
            const auto control = static_cast<char>(random() % 32);
            const bool a_key =
                control == '\t' || control == '\r' || control == '\x1b' || control == '\x03';
            bytes += i % 2 == 0 ? static_cast<char>(0x80 + random() % 64)
                     : a_key    ? '\x1a'
                                : control;
        }
        // Ctrl+Z, Ctrl+\, Ctrl+S and Ctrl+Q, which a terminal may take as stop, quit, hold output
        // and resume. They are added so that the test does not depend on chance to include them.
        bytes += "\x1a\x1c\x13\x11";
        // The 2004 bytes go out as ten messages of 200 and one of 4, where substr cuts the last
        // one short. Small messages keep the size limit, which the next block tests, out of this
        // one.
        for (std::size_t at = 0; at < bytes.size(); at += 200) {
            garbage.send(std::string_view(bytes).substr(at, 200), true);
        }
        garbage.poll(300ms);
        // The title goes away on a space or Enter, so its presence also shows that no stray byte
        // was turned into one of these.
        EXPECT_TRUE(garbage.has_text(TITLE)) << garbage.dump();
        const pid_t launcher = launchers(server).at(0);
        const auto state = test_support::process_state(launcher);
        ASSERT_TRUE(state.has_value());
        // T is the state of a stopped process, which is what Ctrl+Z would cause if it got through
        // to the terminal.
        EXPECT_NE(state->state, 'T') << "the launcher was stopped";
        EXPECT_FALSE(garbage.closed());
    }
    {
        WebClient oversized(server.port());
        ASSERT_TRUE(shows(oversized, TITLE));
        oversized.send(std::string(100000, 'a'));  // the server may close before all is sent
        EXPECT_TRUE(oversized.wait_for([&] { return oversized.closed(); }))
            << "an oversized message was taken";
    }
    {
        WebClient crashing(server.port());
        ASSERT_TRUE(shows(crashing, TITLE));
        // The sessions of the two blocks above may still be ending. Only when a single launcher is
        // left is the first in the list surely the one of this page.
        ASSERT_TRUE(wait_until([&] { return launchers(server).size() == 1; }, 2000ms));
        // Sending the signal from outside looks to the server like a crash of the launcher,
        // without a program built to fail.
        kill(launchers(server).at(0), SIGSEGV);
        EXPECT_TRUE(crashing.wait_for([&] { return crashing.closed(); })) << crashing.dump();
        // The page gets a status of its own and is not just cut off, so it can tell the end of the
        // program from a lost connection.
        EXPECT_TRUE(status_says(crashing, "ended")) << crashing.dump();
    }
    WebClient after(server.port());
    EXPECT_TRUE(shows(after, TITLE)) << after.dump();
    EXPECT_FALSE(server.wait_exit(0ms).has_value()) << "the server ended";
}

// On Linux this folder has one entry for each open descriptor, so counting entries counts
// descriptors. A process that is gone makes the iterator throw.
std::size_t open_descriptors(pid_t pid) {
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(fds),
                                                  std::filesystem::directory_iterator()));
}

TEST(WebServer, OutlastsThousandsOfConnectsAndDisconnects) {
    ServerProcess server({"--max-sessions", "32"});
    {
        // One complete session comes before the count, so that whatever the server opens on first
        // use and then keeps is part of the baseline and does not look like a leak.
        WebClient first(server.port());
        ASSERT_TRUE(shows(first, TITLE));
    }
    // The baseline may be taken only after this session's processes are gone, or it would be too
    // high and could hide a leak.
    ASSERT_TRUE(wait_until([&] { return all_children(server.pid()).empty(); }, 2000ms));
    const std::size_t descriptors = open_descriptors(server.pid());
    namespace net = boost::asio;
    net::io_context io;
    const net::ip::tcp::endpoint address(net::ip::make_address("127.0.0.1"), server.port());
    std::mt19937 random(25);
    // Twenty rounds of 50 plain sockets and 50 pages make 2000 connections.
    for (int round = 0; round < 20; ++round) {
        // Connections that go at once, that send a line of garbage, and pages
        // that open a session (or are refused) and drop it: fifty of each.
        for (int i = 0; i < 50; ++i) {
            net::ip::tcp::socket socket(io);
            socket.connect(address);
            if (i % 2 == 0) {
                // Between 0 and 299 arbitrary bytes. The blank line added below ends an HTTP
                // header, so the server has to judge what it got and cannot just go on reading.
                std::string garbage(static_cast<std::size_t>(random() % 300), '\0');
                for (char& c : garbage) {
                    c = static_cast<char>(random());
                }
                // The server may hang up in the middle of the write. That is a proper answer to
                // garbage, so the error is not looked at.
                boost::system::error_code ignored;
                net::write(socket, net::buffer(garbage + "\r\n\r\n"), ignored);
            }
        }
        // All fifty pages are held at once, more than the 32 sessions allowed, so openings and
        // refusals are mixed. The vector goes away at the end of the round and drops them
        // together, with no close().
        std::vector<std::unique_ptr<WebClient>> pages;
        for (int i = 0; i < 50; ++i) {
            pages.push_back(std::make_unique<WebClient>(server.port()));
        }
        for (auto& page : pages) {
            page->poll(1ms);
        }
    }
    WebClient after(server.port());
    EXPECT_TRUE(shows(after, TITLE)) << after.dump();
    after.close();
    EXPECT_TRUE(wait_until([&] { return all_children(server.pid()).empty(); }, 5000ms))
        << all_children(server.pid()).size() << " children left";
    // Fewer descriptors than before are fine, more are a leak. The wait is needed because the
    // server closes them some time after the pages have gone.
    EXPECT_TRUE(wait_until([&] { return open_descriptors(server.pid()) <= descriptors; }, 5000ms))
        << open_descriptors(server.pid()) << " descriptors open, " << descriptors << " before";
    EXPECT_FALSE(server.wait_exit(0ms).has_value()) << "the server ended";
}

TEST(WebServer, GivesTheProgramsOnlyWhatTheyNeedOfTheEnvironment) {
    // One variable with a made-up name, one that the dynamic loader reads, and a TERM that differs
    // from the terminal the page offers: the first two must disappear and the third must be
    // replaced.
    ServerProcess server({}, {"TUTOR_TEST_SECRET=do-not-pass", "LD_PRELOAD=", "TERM=dumb"});
    WebClient client(server.port());
    ASSERT_TRUE(shows(client, TITLE));
    const pid_t launcher = launchers(server).at(0);
    // The kernel shows here the environment a process was started with, as name=value entries that
    // each end in a zero byte.
    const std::string environ =
        test_support::read_small_file("/proc/" + std::to_string(launcher) + "/environ");
    std::set<std::string> names;
    std::size_t start = 0;
    // For "LANG=C" and its zero byte, end is 6, the entry is "LANG=C", the name "LANG", and the
    // next search starts at 7.
    for (std::size_t end = environ.find('\0'); end != std::string::npos;
         end = environ.find('\0', start)) {
        const std::string entry = environ.substr(start, end - start);
        names.insert(entry.substr(0, entry.find('=')));
        start = end + 1;
        if (entry.rfind("TERM=", 0) == 0) {
            EXPECT_EQ(entry, "TERM=xterm-256color");
        }
    }
    // The whole set is compared, so a variable newly passed on fails the test whatever its name,
    // not only the ones planted above.
    EXPECT_EQ(names, (std::set<std::string>{"LANG", "PATH", "TERM"}));
}

// Where each open descriptor of a process leads.
std::vector<std::string> descriptor_targets(pid_t pid) {
    std::vector<std::string> targets;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        // A descriptor may be closed between the listing and this call. With an error code that
        // gives an empty target and no exception.
        std::error_code error;
        targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
    }
    return targets;
}

TEST(WebServer, GivesTheProgramsNoDescriptorOfTheServerOrOfOtherSessions) {
    ServerProcess server;
    WebClient first(server.port());
    WebClient second(server.port());
    ASSERT_TRUE(shows(first, TITLE));
    ASSERT_TRUE(shows(second, TITLE));
    const std::vector<pid_t> started = launchers(server);
    ASSERT_EQ(started.size(), 2u);
    std::set<std::string> terminals;
    for (const pid_t launcher : started) {
        // Descriptor 0 is the program's standard input, here the session's own terminal. It is the
        // one terminal that the launcher may hold.
        const std::string terminal =
            std::filesystem::read_symlink("/proc/" + std::to_string(launcher) + "/fd/0").string();
        EXPECT_EQ(terminal.rfind("/dev/pts/", 0), 0u) << terminal;
        terminals.insert(terminal);
        for (const std::string& target : descriptor_targets(launcher)) {
            // The listening socket, the pages' sockets, the terminals' master sides.
            EXPECT_EQ(target.find("socket:"), std::string::npos) << launcher << " holds " << target;
            EXPECT_EQ(target.find("ptmx"), std::string::npos) << launcher << " holds " << target;
            // Targets outside /dev/pts/ pass this check; one within it must be the launcher's own,
            // so a terminal inherited from the other session is found.
            EXPECT_TRUE(target.rfind("/dev/pts/", 0) != 0 || target == terminal)
                << launcher << " holds another session's terminal " << target;
        }
    }
    // A set drops duplicates: two entries mean that the two sessions do not share a terminal.
    EXPECT_EQ(terminals.size(), 2u);
}

// The soft and the hard limit of open files of a process.
std::pair<std::string, std::string> descriptor_limits(pid_t pid) {
    std::istringstream limits(
        test_support::read_small_file("/proc/" + std::to_string(pid) + "/limits"));
    std::string line;
    while (std::getline(limits, line)) {
        // rfind with position 0 looks only at the start of the line and so asks whether the line
        // begins with this text.
        if (line.rfind("Max open files", 0) == 0) {
            // The name of the limit has spaces in it, so it is cut off before the figures are
            // read. From "Max open files 1000 4000 files" this leaves 1000 and 4000. They stay
            // text because a limit can also read "unlimited".
            std::istringstream figures(line.substr(std::string_view("Max open files").size()));
            std::string soft;
            std::string hard;
            figures >> soft >> hard;
            return {soft, hard};
        }
    }
    return {};
}

TEST(WebServer, TakesAllTheDescriptorsItMayAndLeavesTheProgramsTheirLimit) {
    // prlimit sets a soft limit of 1000 and a hard one of 4000 and then turns into the server,
    // under the same pid. So server.pid() is the server itself.
    ServerProcess server({"--nofile=1000:4000", WEB_SERVER, "--listen", "127.0.0.1:0",
                          "--allow-root", "--directory", run_directory()},
                         {}, false, "/usr/bin/prlimit");
    ASSERT_NE(server.port(), 0) << server.error_output();
    // A process may raise its soft limit as far as the hard one, and the server has done so for
    // its many connections.
    EXPECT_EQ(descriptor_limits(server.pid()),
              std::make_pair(std::string("4000"), std::string("4000")));
    WebClient client(server.port());
    ASSERT_TRUE(shows(client, TITLE));
    // The launcher has the soft limit of 1000 back. If it inherited the raised one, the programs
    // would run under a limit that nobody had set for them.
    EXPECT_EQ(descriptor_limits(launchers(server).at(0)),
              std::make_pair(std::string("1000"), std::string("4000")));
}

TEST(WebServer, StopsOnSigtermTellingThePagesAndEndingTheirSessions) {
    ServerProcess server;
    WebClient client(server.port());
    ASSERT_TRUE(shows(client, TITLE));
    // Noted before the signal, as the launcher cannot be found through the server once that has
    // ended.
    const pid_t group = launchers(server).at(0);
    kill(server.pid(), SIGTERM);
    EXPECT_TRUE(client.wait_for([&] { return client.closed(); })) << client.dump();
    EXPECT_TRUE(status_says(client, "stopped")) << client.dump();
    const std::optional<int> status = server.wait_exit();
    ASSERT_TRUE(status.has_value());
    // WEXITSTATUS means something only after WIFEXITED. Together they ask for an orderly exit with
    // 0, where a server simply killed by SIGTERM would fail.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    // Checked without a wait: the server must not exit before the processes of its sessions are
    // gone.
    EXPECT_TRUE(group_members(group).empty());
}

TEST(WebServerStart, FindsTheDataOfItsInstallationWithoutADirectoryGiven) {
    // <prefix>/lib/typing-tutor/ holds the server and the programs,
    // <prefix>/share/typing-tutor/ the data files, as they are installed.
    char pattern[] = "/tmp/tutor-web-prefix-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why the pattern is a writable array
    // and the prefix is taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path prefix = pattern;
    const std::filesystem::path programs = prefix / "lib/typing-tutor";
    const std::filesystem::path data = prefix / "share/typing-tutor";
    std::filesystem::create_directories(programs);
    std::filesystem::create_directories(data);
    // The server is copied, not linked like the programs, so that the file being run really lies
    // below the prefix.
    std::filesystem::copy_file(WEB_SERVER, programs / "typing-tutor-web");
    for (const auto& entry : std::filesystem::directory_iterator(run_directory())) {
        const std::string name = entry.path().filename().string();
        // Only the programs and the .ud files are taken over, each into the folder where an
        // installation has it. Other files of the run directory are left out.
        if (name == "launcher" || name == "ud6" || name == "velta8") {
            std::filesystem::create_symlink(entry.path(), programs / name);
        } else if (entry.path().extension() == ".ud") {
            std::filesystem::copy_file(entry.path(), data / name);
        }
    }
    {
        // No --directory is given, so the server has to find both folders by itself. The block
        // ends it before the prefix is deleted.
        ServerProcess server({"--listen", "127.0.0.1:0", "--allow-root"}, {}, false,
                             (programs / "typing-tutor-web").string());
        ASSERT_NE(server.port(), 0) << server.error_output();
        WebClient client(server.port());
        ASSERT_TRUE(shows(client, TITLE)) << client.dump();
        client.send(" ");
        ASSERT_TRUE(shows(client, MENU_FIRST_COURSE)) << client.dump();
        client.send("\r");  // the course reads its data files from the run directory
        EXPECT_TRUE(shows(client, UD6_RUSSIAN_LETTERS)) << client.dump();
    }
    std::filesystem::remove_all(prefix);
}

TEST(WebServerStart, StartsTheProgramsFromADirectoryGivenRelatively) {
    const std::string relative = std::filesystem::relative(run_directory()).string();
    // Makes sure that the path really is relative; an absolute one would pass without testing
    // anything.
    ASSERT_NE(relative.front(), '/');
    ServerProcess server({"--listen", "127.0.0.1:0", "--allow-root", "--directory", relative}, {},
                         false);
    ASSERT_NE(server.port(), 0) << server.error_output();
    WebClient client(server.port());
    EXPECT_TRUE(shows(client, TITLE)) << client.dump();
}

TEST(WebServerStart, RefusesRootUnlessAllowed) {
    // The refusal can be seen only by root, so for an ordinary user the test is skipped and not
    // counted as passed.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    ServerProcess server({"--listen", "127.0.0.1:0", "--directory", run_directory()}, {}, false);
    const std::optional<int> status = server.wait_exit();
    ASSERT_TRUE(status.has_value()) << "it ran as root";
    // The refusal ends with 1, as a busy port does, while a wrong option ends with 2.
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(server.error_output().find("root"), std::string::npos) << server.error_output();
}

TEST(WebServerStart, WarnsThatAnAddressBeyondLoopbackIsOpenToAll) {
    ServerProcess open_server({"--listen", "0.0.0.0:0"});
    ASSERT_NE(open_server.port(), 0) << open_server.error_output();
    EXPECT_NE(open_server.error_output().find("anyone who can reach"), std::string::npos);
    ServerProcess loopback_server;
    // The other half of the rule: on loopback a start prints nothing at all to standard error, so
    // the warning keeps its weight.
    EXPECT_EQ(loopback_server.error_output(), "");
}

TEST(WebServerStart, OnEveryAddressNamesTheMachinesOwnAddresses) {
    // The wildcard of IPv4 and that of IPv6. Neither is an address that can be opened in a
    // browser, so neither may appear in the output.
    for (const char* wildcard : {"0.0.0.0:0", "[::]:0"}) {
        ServerProcess server({"--listen", wildcard});
        ASSERT_NE(server.port(), 0) << wildcard << ": " << server.output() << server.error_output();
        // Only the text is looked at: the tests send nothing beyond loopback.
        std::this_thread::sleep_for(100ms);
        const std::string printed = server.output();
        EXPECT_EQ(printed.find("0.0.0.0"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("[::]"), std::string::npos) << printed;
        std::istringstream lines(printed);
        std::string line;
        std::getline(lines, line);
        const std::string first = "The tutor is at http://";
        EXPECT_EQ(line.rfind(first, 0), 0u) << printed;
        // Every address printed must end in the real port: for port 8080 the tail is ":8080/".
        std::string tail = ":";
        tail += std::to_string(server.port());
        tail += '/';
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << printed;
        for (; std::getline(lines, line);) {
            // The indentation puts "or" below the "at" of the first line, so the addresses stand
            // in one column.
            EXPECT_EQ(line.rfind("             or http://", 0), 0u) << printed;
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << printed;
        }
    }
}

TEST(WebServerStart, ABusyPortIsOneLineNamingItAndTheOption) {
    // Keeps its port until the end of the test, so the second server is sure to find it taken.
    ServerProcess first;
    ASSERT_NE(first.port(), 0);
    ServerProcess second({"--listen", "127.0.0.1:" + std::to_string(first.port())}, {}, true);
    const std::optional<int> status = second.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::string said = second.error_output();
    // One newline means one line: the message may not be followed by a second one from a library.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("port " + std::to_string(first.port()) + " is in use"), std::string::npos)
        << said;
    EXPECT_NE(said.find("--listen"), std::string::npos) << said;
    // Pieces of a raw library error: the name of the system call, the error category, the system's
    // text and a source file. The user should read the port and the option instead.
    for (const char* internal : {"bind", "system:", "Address already in use", ".hpp"}) {
        EXPECT_EQ(said.find(internal), std::string::npos) << said;
    }
}

TEST(WebServerStart, NamesAWrongOptionAndEnds) {
    ServerProcess server({"--max-sessions", "lots"});
    const std::optional<int> status = server.wait_exit();
    ASSERT_TRUE(status.has_value());
    // A wrong command line has a status of its own, 2, so a script can tell it from a start that
    // failed with 1.
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_NE(server.error_output().find("--max-sessions"), std::string::npos)
        << server.error_output();
}

}  // namespace
}  // namespace webtest
