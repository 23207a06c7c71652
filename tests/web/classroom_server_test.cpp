// The classroom through the server: sign-in with codes and the hold, a
// session typing into the learner's own journal, each learner's progress
// apart, the teacher's login, table and reports, and the forms refused from
// other sites or without their token.

#include <gtest/gtest.h>

#include <sodium.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "journal/reader.h"
#include "tests/support/course_road.h"
#include "tests/support/web_client.h"
#include "web/classroom/class_command.h"
#include "web/classroom/html.h"
#include "web/classroom/roster.h"
#include "web/classroom/secrets.h"

namespace webtest {
namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

// What the tests look at in a response. A header the server did not send stays an empty string, so
// `set_cookie.empty()` means that no cookie was given.
struct Answer {
    int status = 0;
    std::string body;
    std::string set_cookie;
    std::string location;
};

// The defaults let a test write a request as a braced list: `{}` is a plain GET of "/", and a POST
// names its target and form. The order counts, since the cookie comes before the origin: a request
// with an origin and no cookie needs an empty string between them.
struct Ask {
    Ask(std::string method_ = "GET", std::string target_ = "/", std::string body_ = {},
        std::string cookie_ = {}, std::string origin_ = {})
        : method(std::move(method_)),
          target(std::move(target_)),
          body(std::move(body_)),
          cookie(std::move(cookie_)),
          origin(std::move(origin_)) {}
    std::string method;
    std::string target;
    std::string body;
    std::string cookie;
    std::string origin;  // empty: none; "self": the server's own
};

// `host`: the Host header, the server's address when empty.
Answer ask(unsigned short port, const Ask& what, const Route& route = {}, std::string host = {}) {
    // Locals are destroyed in reverse order, so the stream goes first, before the io_context and
    // the TLS context it was connected with.
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    web::Stream stream = connect_route(io, port, route, tls);
    if (host.empty()) {
        host = "127.0.0.1:" + std::to_string(port);
    }
    // A route with a certificate is taken as TLS, and the scheme goes into the "self" origin. The
    // proxy cases below connect in plain HTTP while the browser's address is https, so they pass
    // their origin in full.
    const std::string scheme = route.certificate.empty() ? "http://" : "https://";
    http::request<http::string_body> request{http::string_to_verb(what.method), what.target, 11};
    request.set(http::field::host, host);
    if (!what.cookie.empty()) {
        request.set(http::field::cookie, what.cookie);
    }
    if (!what.origin.empty()) {
        request.set(http::field::origin, what.origin == "self" ? scheme + host : what.origin);
    }
    // A body is sent with POST alone; one given with another method is dropped here.
    // `prepare_payload` works out Content-Length from the body, so it must come after the body is
    // set.
    if (what.method == "POST") {
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = what.body;
        request.prepare_payload();
    }
    const http::response<http::string_body> response = round_trip(stream, request);
    Answer answer;
    answer.status = static_cast<int>(response.result_int());
    answer.body = response.body();
    // Beast gives an empty string for a field that is absent, and the first value when a field is
    // repeated.
    answer.set_cookie = std::string(response[http::field::set_cookie]);
    answer.location = std::string(response[http::field::location]);
    return answer;
}

// A request written as it is, and the status of its answer (0: none).
int raw_status(unsigned short port, const std::string& request) {
    // For requests that `ask` cannot build: chunked bodies, a GET with a body, a repeated header.
    // It speaks plain TCP to the loopback address, and the caller writes each header itself, Host
    // included.
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    net::write(stream, net::buffer(request));
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code error;
    // The overload with an error code turns a connection closed without a whole answer into status
    // 0; the other overload would throw and end the test there. Connecting and writing above do
    // throw.
    http::read(stream, buffer, response, error);
    return error ? 0 : static_cast<int>(response.result_int());
}

// Builds an urlencoded body: the fields id=7 and csrf=ab give "id=7&csrf=ab". Values are encoded,
// so Cyrillic names and passwords may be passed as they are; field names are not, and must be
// plain ASCII words.
std::string form(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        text += (text.empty() ? "" : "&") + name + "=" + classroom::url_encode(value);
    }
    return text;
}

// "name=value" of a Set-Cookie header.
std::string cookie_of(const Answer& answer) {
    // "tt_learner=ab; Path=/; HttpOnly" gives "tt_learner=ab", the form a Cookie header wants.
    // With no semicolon `find` returns npos and the whole text is kept, so a missing cookie stays
    // an empty string.
    return answer.set_cookie.substr(0, answer.set_cookie.find(';'));
}

// Gives each test a class directory of its own with two learners in different groups and a running
// server over it. The tests then work from both sides: requests go to the server, while the class
// command and `set_password` change the files beneath it as it runs.
class Classroom : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests run side by side in separate directories.
        directory_ = fs::temp_directory_path() /
                     ("classroom_server_" + std::to_string(getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a directory left by a run that was cut short may bear
        // this very name.
        fs::remove_all(directory_);
        // A learner's code is known only from what the command prints when adding them, so it is
        // kept here for the sign-ins that follow.
        codes_["Аня"] = add({"Аня", "5А"});
        codes_["Боря"] = add({"Боря", "5Б"});
        start({});
    }
    // The server of the class, again, with `more` options.
    void start(std::vector<std::string> more) {
        // The old process is stopped before the new one starts, so two servers never work on one
        // class directory.
        server_.reset();
        // The fixture's `--class` goes in front of `more`, so a test that passes a `--class` of
        // its own has it come later on the command line. The test of a fresh directory counts on
        // that later one being used.
        more.insert(more.begin(), {"--class", directory_.string()});
        server_ = std::make_unique<ServerProcess>(more);
        // Port 0 means the server did not come up, and its error output says why. ASSERT leaves
        // this function alone: a failure during SetUp keeps the test body from running, but a test
        // that calls `start` itself goes on after it.
        ASSERT_NE(port(), 0) << server_->error_output();
    }
    void TearDown() override {
        // The server goes first, so nothing writes into the directory while it is being removed.
        server_.reset();
        fs::remove_all(directory_);
    }

    // Adds a learner by the class command; the code it printed.
    std::string add(const std::vector<std::string>& name_and_group) {
        // The command takes its own name first and then the learner's name and group, as on a
        // command line.
        std::vector<std::string> arguments = {"add"};
        arguments.insert(arguments.end(), name_and_group.begin(), name_and_group.end());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(classroom::run_class_command(directory_.string(), arguments, out, err), 0)
            << err.str();
        // The code is cut out by position: the printed line begins with the name, then two
        // characters, then four digits. The size is in bytes, so "Аня" in UTF-8 counts 6 and the
        // code is read from byte 8. A change in the command's wording has to be followed here.
        return out.str().substr(name_and_group[0].size() + 2, 4);
    }

    // Signs in as a browser that holds no cookie yet, so it ends no earlier sign-in. The server's
    // own origin is sent because a form from another origin is answered 403 whatever the code.
    Answer sign_in(const std::string& name, const std::string& code) {
        return ask(port(),
                   {"POST", "/class/sign-in", form({{"name", name}, {"code", code}}), "", "self"});
    }
    // Signs in with the code kept in `codes_` and returns the cookie ready to be sent back. The
    // name must be in the map already: `operator[]` would add an unknown one with an empty code,
    // and the sign-in would fail.
    std::string signed_in(const std::string& name) {
        const Answer answer = sign_in(name, codes_[name]);
        EXPECT_EQ(answer.status, 303) << answer.body;
        // HttpOnly keeps the cookie from the page's scripts, and SameSite=Strict keeps the browser
        // from sending it with requests that come from other sites.
        EXPECT_NE(answer.set_cookie.find("HttpOnly"), std::string::npos);
        EXPECT_NE(answer.set_cookie.find("SameSite=Strict"), std::string::npos);
        return cookie_of(answer);
    }
    void set_password(const std::string& password) {
        // The stream is a temporary, closed at the end of the statement, so the whole hash is on
        // disk before the next request. The tests call this while the server runs and expect the
        // password to hold at once, with no restart.
        std::ofstream(directory_ / "teacher.pass") << *classroom::hash_password(password) << '\n';
    }
    // Sets the teacher's password and logs in with it, so a test needs no step before this one.
    // The cookie's path is under /teacher, so a browser does not send it with the learners' pages.
    std::string teacher_cookie() {
        set_password("учитель-2026");
        const Answer answer = ask(
            port(), {"POST", "/teacher/login", form({{"password", "учитель-2026"}}), "", "self"});
        EXPECT_EQ(answer.status, 303) << answer.body;
        EXPECT_NE(answer.set_cookie.find("Path=/teacher"), std::string::npos);
        return cookie_of(answer);
    }
    // A learner's journal lies under an id made from the name, the same id that the teacher's
    // links and forms carry.
    fs::path journal_of(const std::string& name) const {
        return directory_ / "journals" / classroom::learner_id(name);
    }
    // Each `start` may bring another port, so tests ask for it at every request and do not keep
    // it. `server_` must not be null here.
    unsigned short port() const { return server_->port(); }

    // Holds roster.csv, teacher.pass and the journals folder, shared by the server and the test.
    fs::path directory_;
    // Codes by learner's name, as first printed. A code reset by the teacher is not written back
    // here, which lets a test try the old one afterwards.
    std::map<std::string, std::string> codes_;
    // Null between a stop and the next start; resetting it stops the process.
    std::unique_ptr<ServerProcess> server_;
};

// The roster is changed by the class command while the server runs, and the next request must show
// it.
TEST_F(Classroom, TheSignInPageListsTheRosterAndTakesChangesWithoutARestart) {
    Answer page = ask(port(), {});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<optgroup label=\"5А\"><option value=\"Аня\">"), std::string::npos)
        << page.body;
    // She must be missing first, or finding her later would prove nothing.
    EXPECT_EQ(page.body.find("Вика"), std::string::npos);
    codes_["Вика"] = add({"Вика", "5А"});
    page = ask(port(), {});
    EXPECT_NE(page.body.find("Вика"), std::string::npos) << page.body;
    // `rfind` with position 0 looks only at the start of the string, so this is a test for a
    // prefix.
    EXPECT_EQ(signed_in("Вика").rfind("tt_learner=", 0), 0u);
}

TEST_F(Classroom, WrongCodesAreRefusedAndTheFifthHoldsTheName) {
    // The real code may itself be 0000; then 1111 is the wrong one. Without this the test would
    // fail now and then.
    const std::string wrong = codes_["Аня"] == "0000" ? "1111" : "0000";
    // A name that is not on the roster gets the same status as a wrong code.
    EXPECT_EQ(sign_in("Никто", "1234").status, 403);
    for (int i = 0; i < 4; ++i) {
        const Answer answer = sign_in("Аня", wrong);
        EXPECT_EQ(answer.status, 403);
        EXPECT_NE(answer.body.find("Неверный код"), std::string::npos);
        EXPECT_TRUE(answer.set_cookie.empty());
    }
    EXPECT_EQ(sign_in("Аня", codes_["Аня"]).status, 303) << "four wrong codes hold nothing";
    // The sign-in just before must have cleared the count. Had the four earlier failures still
    // counted, the first one here would be the fifth, and those after it would get 429. The fifth
    // wrong code is itself answered 403; the hold shows from the next try on.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sign_in("Аня", wrong).status, 403);
    }
    const Answer held = sign_in("Аня", codes_["Аня"]);
    EXPECT_EQ(held.status, 429) << "held: even the right code is refused";
    EXPECT_NE(held.body.find("подождите"), std::string::npos) << held.body;
    EXPECT_TRUE(held.set_cookie.empty());
    EXPECT_EQ(sign_in("Боря", codes_["Боря"]).status, 303) << "another name is not held";
}

TEST_F(Classroom, ASessionNeedsASignInAndTypesIntoTheLearnersOwnJournal) {
    // The origin and the host are right and only the cookie is missing, so the 403 comes from the
    // lack of a sign-in.
    EXPECT_EQ(upgrade_status(port(), "http://127.0.0.1:" + std::to_string(port()),
                             "127.0.0.1:" + std::to_string(port())),
              403);
    const std::string anna = signed_in("Аня");
    // Boris signs in but types nothing: further down, his progress must be empty and no journal
    // folder made for him.
    const std::string borya = signed_in("Боря");
    const Answer page = ask(port(), {"GET", "/", "", anna});
    EXPECT_NE(page.body.find("Печатает: Аня"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("src=\"tutor.js\""), std::string::npos);

    WebClient client(port(), {}, {}, {}, anna);
    // The helper returns an empty string when the first frame arrived, and otherwise what went
    // wrong.
    ASSERT_EQ(open_first_frame(client, true), "");
    const Model model = model_line(client);
    std::string expected;
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string& c = model.characters.at(k);
        // The model writes this letter as a Latin p, but the pupil's key gives the Cyrillic one,
        // so that is what is sent. `expected` keeps the model's spelling, since the typed row is
        // read back in it.
        client.send(c == "p" ? "р" : c);  // the Latin p stands for er
        expected += c;
    }
    ASSERT_TRUE(client.wait_for([&] {
        return client.text(TYPED_ROW, model.column, 5) == expected;
    })) << client.dump();
    client.send("\x1b");  // the exercise left: a record in the journal
    // The record is written by another process some time after the key is sent, so the journal is
    // read again and again until it appears or the time is up.
    ASSERT_TRUE(wait_until(
        [&] { return !journal::read_journal(journal_of("Аня").string()).records.empty(); }, WAIT))
        << "no record in " << journal_of("Аня");
    EXPECT_FALSE(fs::exists(journal_of("Боря")));

    const Answer mine = ask(port(), {"GET", "/class/progress", "", anna});
    EXPECT_EQ(mine.status, 200);
    EXPECT_NE(mine.body.find("Успехи: Аня"), std::string::npos);
    EXPECT_NE(mine.body.find("<pre id=\"report\">"), std::string::npos) << mine.body;
    EXPECT_NE(mine.body.find("<svg id=\"keyboard\""), std::string::npos) << "the keys typed";
    const Answer his = ask(port(), {"GET", "/class/progress", "", borya});
    EXPECT_NE(his.body.find("Успехи: Боря"), std::string::npos);
    EXPECT_NE(his.body.find("Записей пока нет"), std::string::npos) << his.body;
    // Neither her name nor anything carrying it may show up on his page.
    EXPECT_EQ(his.body.find("Аня"), std::string::npos);

    // The teacher sees her typing, and her records.
    const std::string teacher = teacher_cookie();
    // The row is marked "now" because her session is still open; the client must not be closed
    // before this page is fetched.
    const Answer table = ask(port(), {"GET", "/teacher", "", teacher});
    EXPECT_EQ(table.status, 200);
    EXPECT_NE(table.body.find("<tr class=\"now\"><td><a href=\"teacher/learner?id=" +
                              classroom::learner_id("Аня") + "\">Аня</a>"),
              std::string::npos)
        << table.body;
    const Answer records = ask(port(), {"GET", "/teacher/records.csv", "", teacher});
    EXPECT_EQ(records.status, 200);
    // The file opens with the UTF-8 byte order mark, by which spreadsheet programs know the
    // encoding, and the header row follows it directly.
    EXPECT_EQ(records.body.rfind("\xef\xbb\xbfname,group,date,", 0), 0u);
    // The line break before the name ties the match to the start of a row.
    EXPECT_NE(records.body.find("\r\nАня,5А,"), std::string::npos) << records.body;
    EXPECT_EQ(records.body.find("Боря"), std::string::npos);
    client.close();

    // The log names whose session it was, never the code.
    ASSERT_TRUE(wait_until(
        [&] { return server_->error_output().find(" ended: ") != std::string::npos; }, WAIT));
    // This is session 1 although an upgrade was tried at the top of the test: the one refused with
    // 403 was not counted.
    const std::string log = server_->error_output();
    EXPECT_NE(log.find("typing-tutor web: session 1 of 127.0.0.1 for learner \"Аня\" started (1 "
                       "open)"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(codes_["Аня"]), std::string::npos) << log;
}

// A password is checked off the server's own thread: while one is, the
// server answers everyone else.
TEST_F(Classroom, APasswordBeingCheckedKeepsNoOneElseWaiting) {
    // A hash far slower to check than the teacher's usual one: a second or more.
    const std::string password = "учитель-2026";
    // The hash text carries its own cost, here 30 passes over 64 MiB, so checking a password
    // against it takes as long as making it did. The array is filled with zeros and libsodium ends
    // the text with a zero byte, so `data()` can be written out as a C string below.
    std::array<char, crypto_pwhash_STRBYTES> slow{};
    ASSERT_EQ(crypto_pwhash_str_alg(slow.data(), password.data(), password.size(), 30,
                                    std::size_t{64} * 1024 * 1024, crypto_pwhash_ALG_ARGON2ID13),
              0);
    std::ofstream(directory_ / "teacher.pass") << slow.data() << '\n';
    // The flag is read while the other thread may be setting it, so it is atomic. `login` is a
    // plain object and may be read only after the join.
    std::atomic<bool> logged_in{false};
    Answer login;
    std::thread teacher([&] {
        login = ask(port(), {"POST", "/teacher/login", form({{"password", password}}), "", "self"});
        logged_in = true;
    });
    // The pause gives the login time to reach the server and start its check, and must stay well
    // below the time the check takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its check under way
    const Answer page = ask(port(), {"GET", "/class/class.css"});
    // The checks before the join are EXPECT and not ASSERT: an early return would destroy a thread
    // still joinable, which ends the whole program.
    EXPECT_EQ(page.status, 200);
    // Still false means that the stylesheet came back while the password was being checked. On a
    // server that did both in one thread, the page would have waited and the flag would be true by
    // now.
    EXPECT_FALSE(logged_in) << "the page was answered only after the password's check";
    teacher.join();
    EXPECT_EQ(login.status, 303) << login.body;
}

// A learner taken off the roster while typing: the session ends with a
// message on the page; the others type on.
TEST_F(Classroom, RemovingALearnerEndsTheirSessionsWithAMessage) {
    WebClient anna(port(), {}, {}, {}, signed_in("Аня"));
    ASSERT_EQ(open_first_frame(anna, true), "");
    WebClient borya(port(), {}, {}, {}, signed_in("Боря"));
    ASSERT_EQ(open_first_frame(borya, true), "");
    std::ostringstream out;
    std::ostringstream err;
    // The command runs in the test's own process and changes only files, so the server has to
    // notice the removal by itself.
    ASSERT_EQ(classroom::run_class_command(directory_.string(), {"remove", "Аня"}, out, err), 0)
        << err.str();
    // The message has to reach the page before the connection closes, or the pupil would see a
    // session that just stopped. The wait is therefore for the status first and for the close
    // after it.
    ASSERT_TRUE(anna.wait_for([&] { return !anna.statuses().empty(); })) << anna.dump();
    EXPECT_NE(anna.statuses()[0].find("\"state\":\"removed\""), std::string::npos)
        << anna.statuses()[0];
    EXPECT_NE(anna.statuses()[0].find("убрал вас из списка класса"), std::string::npos);
    EXPECT_TRUE(anna.wait_for([&] { return anna.closed(); }));
    // Looked at after her session has ended, when the server has already dealt with the removal; a
    // check made earlier could pass merely by being too soon.
    EXPECT_TRUE(borya.statuses().empty());
    EXPECT_FALSE(borya.closed());
}

// Signing out ends the sessions that sign-in opened in other tabs too: no one
// after at the computer types on into the learner's journal. Her sign-in on
// another computer goes on.
TEST_F(Classroom, SigningOutEndsTheSignInsSessionsInOtherTabs) {
    // Two sign-ins of one learner give two separate cookies, as from two computers. Signing out
    // with the first must leave the second alone, so the sessions are ended by sign-in and not by
    // learner.
    const std::string here = signed_in("Аня");
    const std::string elsewhere = signed_in("Аня");
    WebClient tab(port(), {}, {}, {}, here);
    ASSERT_EQ(open_first_frame(tab, true), "");
    WebClient other(port(), {}, {}, {}, elsewhere);
    ASSERT_EQ(open_first_frame(other, true), "");
    EXPECT_EQ(ask(port(), {"POST", "/class/sign-out", "", here, "self"}).status, 303);
    ASSERT_TRUE(tab.wait_for([&] { return !tab.statuses().empty(); })) << tab.dump();
    EXPECT_NE(tab.statuses()[0].find("\"state\":\"signed-out\""), std::string::npos)
        << tab.statuses()[0];
    EXPECT_TRUE(tab.wait_for([&] { return tab.closed(); }));
    // The cookie is sent again as if the browser had kept it. The redirect shows that the server
    // itself has forgotten the sign-in and does not rely on the browser dropping the cookie.
    EXPECT_EQ(ask(port(), {"GET", "/class/progress", "", here}).status, 303);
    EXPECT_TRUE(other.statuses().empty());
    EXPECT_FALSE(other.closed());
}

// The next pupil at the same computer signs in over the one before: that
// sign-in's tabs end, so nobody types into another learner's journal.
TEST_F(Classroom, ASignInOverTheBrowsersLastEndsItsSessions) {
    const std::string anna = signed_in("Аня");
    WebClient tab(port(), {}, {}, {}, anna);
    ASSERT_EQ(open_first_frame(tab, true), "");
    // Written out because `sign_in` sends no cookie. The cookie of the pupil before is what tells
    // the server which sign-in is being replaced.
    const Answer borya =
        ask(port(), {"POST", "/class/sign-in", form({{"name", "Боря"}, {"code", codes_["Боря"]}}),
                     anna, "self"});
    ASSERT_EQ(borya.status, 303) << borya.body;
    ASSERT_TRUE(tab.wait_for([&] { return !tab.statuses().empty(); })) << tab.dump();
    EXPECT_NE(tab.statuses()[0].find("\"state\":\"signed-out\""), std::string::npos)
        << tab.statuses()[0];
    EXPECT_TRUE(tab.wait_for([&] { return tab.closed(); }));
    // The replaced cookie no longer opens anything, while the new one, on the next line, does.
    EXPECT_EQ(ask(port(), {"GET", "/class/progress", "", anna}).status, 303);
    EXPECT_EQ(ask(port(), {"GET", "/class/progress", "", cookie_of(borya)}).status, 200);
}

TEST_F(Classroom, AFormIsReadOnlyWithItsLengthFirstAndUpTo16KiB) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    const std::string origin = "Origin: http://127.0.0.1:" + std::to_string(port()) + "\r\n";
    // Builds the request by hand so that Content-Length is exactly the body's size. The origin
    // matches the host, so a refusal here is about the form's size or shape and not about where it
    // came from.
    const auto post = [&](const std::string& target, const std::string& body) {
        return "POST " + target + " HTTP/1.1\r\n" + host + origin +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    };
    const std::string sign_in = form({{"name", "Аня"}, {"code", codes_["Аня"]}});
    const auto padded = [&](std::size_t size) {
        // The 5 is the length of "&pad=", so the body comes to exactly `size` bytes. `size` must
        // be at least the sign-in's length plus 5, since the subtraction is unsigned and would
        // wrap round to a huge number.
        return sign_in + "&pad=" + std::string(size - sign_in.size() - 5, 'x');
    };
    // 16 KiB is 16 * 1024 = 16384 bytes: a body of that size is still read and signs the learner
    // in, with the unknown field ignored. One byte more, on the next line, gets 413.
    EXPECT_EQ(raw_status(port(), post("/class/sign-in", padded(16384))), 303);
    EXPECT_EQ(raw_status(port(), post("/class/sign-in", padded(16385))), 413);
    // A chunked body is well-formed HTTP but does not say its length beforehand, so it is refused
    // however small it is; this one holds four bytes.
    EXPECT_EQ(
        raw_status(port(), "POST /class/sign-in HTTP/1.1\r\n" + host + origin +
                               "Transfer-Encoding: chunked\r\n\r\n" + "4\r\nname\r\n0\r\n\r\n"),
        400);
    EXPECT_EQ(raw_status(port(), post("/tutor.js", "a=b")), 405) << "no form but the classroom's";
    // A body on a GET is refused too, even with its length given.
    EXPECT_EQ(raw_status(port(), "GET / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc"),
              400);
}

TEST_F(Classroom, ALearnerReachesNoOtherLearnerAndNoTeacherPage) {
    const std::string anna = signed_in("Аня");
    // With a password set the teacher's pages are in use, so what turns the learner away is her
    // cookie and not a missing password.
    set_password("учитель-2026");
    const std::string borya_id = classroom::learner_id("Боря");
    // The last target spells the name Боря in percent-encoded UTF-8. An id or a name in the query
    // must not choose whose progress is shown: /class/progress goes by the cookie alone.
    for (const std::string& target : std::vector<std::string>{
             "/teacher/learner?id=" + borya_id, "/teacher/class.csv", "/teacher/records.csv",
             "/teacher/remove?id=" + borya_id, "/class/progress?id=" + borya_id,
             "/class/progress?name=%D0%91%D0%BE%D1%80%D1%8F"}) {
        const Answer answer = ask(port(), {"GET", target, "", anna});
        EXPECT_EQ(answer.body.find("Боря"), std::string::npos) << target << ": " << answer.body;
        if (target.rfind("/teacher", 0) == 0) {
            EXPECT_EQ(answer.status, 303) << target;
        } else {
            EXPECT_NE(answer.body.find("Успехи: Аня"), std::string::npos) << "only her own";
        }
    }
    // The table's own address answers with the login form, where the pages beneath it answered
    // with a redirect.
    const Answer teacher = ask(port(), {"GET", "/teacher", "", anna});
    EXPECT_NE(teacher.body.find("id=\"password\""), std::string::npos) << "only the login";
    // The learner's own cookie under the teacher's name is no login either.
    const std::string forged = "tt_teacher=" + anna.substr(anna.find('=') + 1);
    // "tt_learner=ab" was turned into "tt_teacher=ab": a real session value under the other
    // cookie's name. The two kinds of sign-in must be looked up apart, or this would open the
    // table.
    EXPECT_NE(ask(port(), {"GET", "/teacher", "", forged}).body.find("id=\"password\""),
              std::string::npos);
    EXPECT_EQ(ask(port(), {"GET", "/class/progress"}).status, 303) << "no sign-in, no progress";
}

TEST_F(Classroom, TheTeachersFormsNeedTheSameOriginAndTheSessionsToken) {
    set_password("учитель-2026");
    // The password is right, so the refusal can only come from the foreign origin.
    EXPECT_EQ(ask(port(), {"POST", "/teacher/login", form({{"password", "учитель-2026"}}), "",
                           "http://evil.example"})
                  .status,
              403);
    EXPECT_EQ(ask(port(), {"POST", "/teacher/login", form({{"password", "учитель-2026"}})}).status,
              403)
        << "a POST without Origin";
    EXPECT_EQ(
        ask(port(), {"POST", "/class/sign-in", form({{"name", "Боря"}, {"code", codes_["Боря"]}}),
                     "", "http://evil.example"})
            .status,
        403);
    // One wrong guess and no more: the login slows down after a few, as a later test shows, and
    // the teacher's real login just below must still go through.
    const Answer wrong =
        ask(port(), {"POST", "/teacher/login", form({{"password", "guess"}}), "", "self"});
    EXPECT_EQ(wrong.status, 403);
    EXPECT_TRUE(wrong.set_cookie.empty());

    const std::string teacher = teacher_cookie();
    const Answer table = ask(port(), {"GET", "/teacher?sort=speed", "", teacher});
    std::smatch found;
    // The token is 64 hex digits in a hidden field of the teacher's page. `found` points into
    // `table.body`, so the token is copied out before `found` is used again for the new code.
    ASSERT_TRUE(
        std::regex_search(table.body, found, std::regex("name=\"csrf\" value=\"([0-9a-f]{64})\"")))
        << table.body;
    const std::string csrf = found[1];
    const std::string borya_id = classroom::learner_id("Боря");

    // Here the cookie and the origin are right and the token is missing; the next request has the
    // token but a foreign origin. Each check is thus shown to refuse by itself, before the request
    // that passes both.
    EXPECT_EQ(
        ask(port(), {"POST", "/teacher/reset-code", form({{"id", borya_id}}), teacher, "self"})
            .status,
        403)
        << "no token";
    EXPECT_EQ(ask(port(), {"POST", "/teacher/reset-code", form({{"id", borya_id}, {"csrf", csrf}}),
                           teacher, "http://evil.example"})
                  .status,
              403)
        << "another site";
    const Answer reset = ask(port(), {"POST", "/teacher/reset-code",
                                      form({{"id", borya_id}, {"csrf", csrf}}), teacher, "self"});
    ASSERT_EQ(reset.status, 200);
    ASSERT_TRUE(std::regex_search(reset.body, found, std::regex("id=\"new-code\">([0-9]{4})<")));
    const std::string new_code = found[1];
    EXPECT_EQ(sign_in("Боря", new_code).status, 303);
    // The new code is drawn without regard to the old one and may turn out the same; then there is
    // no old code left to refuse.
    if (new_code != codes_["Боря"]) {
        EXPECT_EQ(sign_in("Боря", codes_["Боря"]).status, 403) << "the old code is gone";
    }

    // The GET only asks for confirmation. He is still on the roster after it, as the sign-in on
    // the next lines shows; the POST is what removes him.
    const Answer confirm = ask(port(), {"GET", "/teacher/remove?id=" + borya_id, "", teacher});
    EXPECT_NE(confirm.body.find("Удалить Боря?"), std::string::npos) << confirm.body;
    // This cookie is taken before the removal, so that the redirect further down shows a live
    // sign-in being ended.
    const std::string borya = cookie_of(sign_in("Боря", new_code));
    EXPECT_EQ(ask(port(), {"POST", "/teacher/remove", form({{"id", borya_id}, {"csrf", csrf}}),
                           teacher, "self"})
                  .status,
              303);
    EXPECT_EQ(ask(port(), {}).body.find("Боря"), std::string::npos);
    EXPECT_EQ(ask(port(), {"GET", "/class/progress", "", borya}).status, 303)
        << "a learner taken off the roster is signed out";

    const Answer class_csv = ask(port(), {"GET", "/teacher/class.csv", "", teacher});
    EXPECT_EQ(class_csv.body.rfind("\xef\xbb\xbfname,group,last_day,", 0), 0u);
    // She has typed nothing in this test and still has her row: this table lists learners, where
    // records.csv lists what was typed.
    EXPECT_NE(class_csv.body.find("\r\nАня,5А,"), std::string::npos) << class_csv.body;
}

// Behind a proxy that adds an X-Forwarded-For field of its own after the one
// the page sent, the page's field is no way around the login's slow-down.
TEST_F(Classroom, AForwardedForOfThePagesOwnIsNoWayAroundTheLoginsSlowDown) {
    set_password("учитель-2026");
    start({"--public-url", "http://tutor.school.example/"});
    // Sends two X-Forwarded-For fields, which `ask` cannot do. The first, as if from the page,
    // changes with `made_up`; the second, as if added by the proxy, stays the same. Host and
    // Origin are those of the public address.
    const auto login = [&](int made_up, const std::string& password) {
        const std::string body = form({{"password", password}});
        return raw_status(port(),
                          "POST /teacher/login HTTP/1.1\r\nHost: tutor.school.example\r\n"
                          "Origin: http://tutor.school.example\r\nX-Forwarded-For: 10.1.1." +
                              std::to_string(made_up) +
                              "\r\nX-Forwarded-For: 192.0.2.7\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(login(i, "guess"), 403);
    }
    // Even the right password gets 429, so the answer comes from the slow-down and tells nothing
    // about the password.
    EXPECT_EQ(login(4, "учитель-2026"), 429) << "the proxy's field names the same address";
}

// A class directory the server's user cannot write in (made by root, say,
// for a server that runs as another user) is said at the start, not found
// out by a class whose typing is kept nowhere.
TEST_F(Classroom, AClassTheServersUserCannotWriteInIsRefusedAtTheStart) {
    // The fixture's server is stopped before the directory's permissions are changed; the one
    // under test is started by hand below, as it is expected to fail.
    server_.reset();
    std::vector<std::string> arguments = {"--listen",      "127.0.0.1:0", "--directory",
                                          run_directory(), "--class",     directory_.string()};
    std::string program = WEB_SERVER;
    if (geteuid() == 0) {
        // Root may write anywhere: the server runs as nobody, as a service would.
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "needs setpriv";
        }
        // setpriv takes its own options first, then the program to run, then that program's
        // arguments, so these go in front of the server's. `program` must still be the server's
        // path here; it is changed only afterwards.
        arguments.insert(arguments.begin(),
                         {"--reuid=nobody", "--regid=nogroup", "--clear-groups", program});
        program = "/usr/bin/setpriv";
        // Mode 0755: the other user may enter and list the directory but not write in it. The
        // roster is made readable below, so that the start fails over writing and not over
        // reading.
        fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        fs::permissions(directory_ / "roster.csv", fs::perms::others_read, fs::perm_options::add);
    } else {
        // For an ordinary user it is enough to take the owner's write permission from the journals
        // folder, leaving 0500.
        fs::permissions(directory_ / "journals", fs::perms::owner_read | fs::perms::owner_exec);
    }
    ServerProcess server(arguments, {}, false, program);
    EXPECT_EQ(server.port(), 0);
    const std::optional<int> status = server.wait_exit();
    ASSERT_TRUE(status);
    // The exit code has a meaning only if the process ended by itself, so that is tested first; a
    // crash by a signal does not count as a refusal.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    EXPECT_NE(server.error_output().find("cannot write in " + directory_.string()),
              std::string::npos)
        << server.error_output();
    // The write permission is given back so that TearDown can clear the folder.
    fs::permissions(directory_ / "journals", fs::perms::owner_all, fs::perm_options::add);
}

// A class directory the server makes is its user's alone, as the class
// commands make one.
TEST_F(Classroom, AClassDirectoryTheServerMakesIsItsUsersAlone) {
    // It lies inside the fixture's directory, so TearDown removes it too.
    const fs::path fresh = directory_ / "fresh";
    // A child process inherits the umask. Under 022 a folder made with the usual mode comes out as
    // 0755, so the 0700 expected below must be the server's own doing and not a strict setting of
    // whoever runs the tests. The umask belongs to the whole process, so it is put back as soon as
    // the server has started.
    const mode_t before = umask(022);
    start({"--class", fresh.string()});
    umask(before);
    for (const fs::path& folder : {fresh, fresh / "journals"}) {
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    }
}

TEST_F(Classroom, CookiesAreSecureOverTlsAndThePagesLiveUnderAProxysPath) {
    const std::string password = "учитель-2026";
    set_password(password);
    // Over plain HTTP the cookie must not be marked Secure, or the browser would not send it back
    // and nobody could stay signed in.
    EXPECT_EQ(sign_in("Аня", codes_["Аня"]).set_cookie.find("Secure"), std::string::npos);

    const TestCertificate certificate;
    start({"--tls-cert", certificate.certificate(), "--tls-key", certificate.key()});
    // The certificate in the route makes `ask` connect over TLS and write "self" as an https
    // origin, which is what the server must compare with here.
    const Route tls{certificate.certificate(), "/", "", ""};
    const Answer learner = ask(
        port(),
        {"POST", "/class/sign-in", form({{"name", "Аня"}, {"code", codes_["Аня"]}}), "", "self"},
        tls);
    EXPECT_EQ(learner.status, 303) << learner.body;
    EXPECT_NE(learner.set_cookie.find("; Secure"), std::string::npos) << learner.set_cookie;
    const Answer teacher =
        ask(port(), {"POST", "/teacher/login", form({{"password", password}}), "", "self"}, tls);
    EXPECT_EQ(teacher.status, 303) << teacher.body;
    EXPECT_NE(teacher.set_cookie.find("; Secure"), std::string::npos) << teacher.set_cookie;

    // Behind a proxy, which passes its path on or strips it: what the browser
    // is given lies under that path, and is Secure when the proxy speaks TLS.
    struct Case {
        // The address the browser uses, ending in a slash; it is given to the server as
        // `--public-url`.
        std::string url;
        bool secure;
        std::string passed;  // the path the proxy passes on
    };
    // The second case strips the path, so the server sees "/class/sign-in" where the first sees
    // "/typing/class/sign-in". What it gives the browser must be the same in both.
    for (const Case& c : {Case{"https://tutor.school.example/typing/", true, "/typing/"},
                          Case{"https://tutor.school.example/typing/", true, "/"},
                          Case{"http://tutor.school.example/typing/", false, "/typing/"}}) {
        SCOPED_TRACE(c.url + " passing " + c.passed);
        start({"--public-url", c.url});
        const std::string host = "tutor.school.example";
        const std::string origin = c.url.substr(0, c.url.find(host) + host.size());
        const auto here = [&](const Ask& what) { return ask(port(), what, {}, host); };
        const Answer signed_in =
            here({"POST", c.passed + "class/sign-in",
                  form({{"name", "Аня"}, {"code", codes_["Аня"]}}), "", origin});
        EXPECT_EQ(signed_in.status, 303) << signed_in.body;
        EXPECT_EQ(signed_in.location, "/typing/");
        EXPECT_NE(signed_in.set_cookie.find("; Path=/typing/;"), std::string::npos)
            << signed_in.set_cookie;
        // Both ways are checked: Secure must be there for https and absent for http, whatever the
        // connection between the proxy and the server.
        EXPECT_EQ(signed_in.set_cookie.find("Secure") != std::string::npos, c.secure)
            << signed_in.set_cookie;
        const Answer progress =
            here({"GET", c.passed + "class/progress", "", cookie_of(signed_in)});
        EXPECT_EQ(progress.status, 200);
        // This page lies one level down, at /typing/class/progress, so "../" makes the base
        // /typing/ and the link "class/class.css" leads to /typing/class/class.css. The tutor's
        // page is at the top already and has "./". Relative links thus work whether the proxy
        // passes the path on or not.
        EXPECT_NE(progress.body.find("<head>\n<base href=\"../\">"), std::string::npos)
            << progress.body;
        EXPECT_NE(progress.body.find("href=\"class/class.css\""), std::string::npos);
        const Answer tutor = here({"GET", c.passed, "", cookie_of(signed_in)});
        EXPECT_NE(tutor.body.find("<head>\n<base href=\"./\">"), std::string::npos) << tutor.body;
        EXPECT_NE(tutor.body.find("src=\"tutor.js\""), std::string::npos);

        const Answer login =
            here({"POST", c.passed + "teacher/login", form({{"password", password}}), "", origin});
        EXPECT_EQ(login.status, 303) << login.body;
        EXPECT_EQ(login.location, "/typing/teacher");
        // The teacher's cookie is kept to the teacher's pages under the proxy's path, where the
        // learner's covers all of /typing/.
        EXPECT_NE(login.set_cookie.find("; Path=/typing/teacher;"), std::string::npos)
            << login.set_cookie;
        // The table is at /typing/teacher with no slash at the end, so its links are written
        // "teacher/learner" to come out under /typing/teacher/.
        const Answer table = here({"GET", c.passed + "teacher", "", cookie_of(login)});
        EXPECT_NE(table.body.find("<a href=\"teacher/learner?id="), std::string::npos)
            << table.body;
    }
}

}  // namespace
}  // namespace webtest
