// The classroom behind `typing-tutor web --class DIR`: learners sign in by
// name (and code) and type with their own journal; a learner sees only their
// own progress; the teacher logs in at /teacher to the class table, each
// learner's page, the CSV reports, removing learners and resetting codes.
// Sign-ins live in the server's memory (cookies with random tokens): a
// restart signs everyone out.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "web/classroom/class_directory.h"
#include "web/classroom/class_table.h"
#include "web/classroom/code_hold.h"

namespace classroom {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

struct Signed {
    std::string name;
    std::filesystem::path journal;
    std::uint64_t sign_in = 0;  // the sign-in's number (no secret), for its sign-out
};

// A password or code to check before the answer can be given. The check is
// slow on purpose, so the server runs it on a worker thread and hands its
// result to `finish` back on its own thread.
struct PendingCheck {
    std::string stored;
    std::string secret;
    std::function<Response(bool matches)> finish;
};

class Classroom {
  public:
    // `tutor_page` is the page the sessions run in (the server's "/").
    Classroom(std::filesystem::path directory, std::string tutor_page);
    ~Classroom();
    Classroom(const Classroom&) = delete;
    Classroom& operator=(const Classroom&) = delete;

    // The answer to a request for one of the classroom's pages ("/", /class/,
    // /teacher); nothing for the rest, which the server serves as ever.
    // `same_origin`: the request's Origin is the server's own (every POST
    // needs it); `peer`: the address it came from (wrong passwords count per
    // address). A sign-in or login gives the check it waits for.
    using Answer = std::variant<Response, PendingCheck>;
    std::optional<Answer> begin_answer(const Request& request, bool same_origin, bool secure,
                                       std::string_view peer = {});
    // The same with any check run here and now.
    std::optional<Response> answer(const Request& request, bool same_origin, bool secure,
                                   std::string_view peer = {});
    // Runs the check on the classroom's worker thread, then `done` with the
    // answer on `executor` (the connection's).
    void run_check(PendingCheck check, const boost::asio::any_io_executor& executor,
                   std::function<void(Response)> done);

    // The learner whose cookie the request carries; nothing when none.
    std::optional<Signed> learner(std::string_view cookie_header);
    // Who is typing: counted while a session of theirs runs.
    void session_started(const std::string& name);
    void session_ended(const std::string& name);

    // Reads the roster again when it has changed; `removed` is then called
    // with each learner typing now who is no longer on it.
    void notice_roster();
    void on_removed(std::function<void(const std::string& name)> removed) {
        removed_ = std::move(removed);
    }
    // `signed_out` is called with the number of a sign-in that a sign-out
    // ended, so that the sessions it opened (in other tabs) end too.
    void on_signed_out(std::function<void(std::uint64_t sign_in)> signed_out) {
        signed_out_ = std::move(signed_out);
    }

    using Clock = std::chrono::steady_clock;
    // For tests: the clock the hold and the login delay go by.
    void set_clock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  private:
    struct Teacher {
        std::string csrf;
        Clock::time_point expires;
    };

    Response learner_page(const Request& request);
    Answer sign_in(const Request& request, bool secure);
    Response sign_in_refused(boost::beast::http::status status, const std::string& message,
                             unsigned version);
    // `earlier`: the token of the browser's sign-in before, which ends.
    Response signed_in_as(const std::string& name, const std::string& earlier, unsigned version,
                          bool secure);
    // Room for one more sign-in of `name`: the oldest of theirs goes when
    // they have as many as a learner keeps, the oldest of all when the
    // server holds as many as it keeps.
    void make_room_for_sign_in(const std::string& name, Clock::time_point now);
    Response sign_out(const Request& request, bool secure);
    Response progress(const Request& request);
    // The answer to one of the classroom's own paths, the method checked.
    Answer route(const Request& request, std::string_view path, bool secure, std::string_view peer);
    Answer teacher_page(const Request& request, std::string_view target, bool secure,
                        std::string_view peer);
    Answer teacher_post(const Request& request, std::string_view target, bool secure,
                        const Teacher& teacher);
    Response teacher_learner(const Request& request, std::string_view target,
                             const Teacher& teacher);
    Response teacher_csv(const Request& request, std::string_view target);
    Answer teacher_login(const Request& request, bool secure, std::string_view peer);
    Response login_checked(bool matches, unsigned version, bool secure, const std::string& peer);
    // How long logins from `peer` wait still; zero when they need not.
    Clock::duration login_wait(const std::string& peer, Clock::time_point now) const;
    void login_failed(const std::string& peer, Clock::time_point now);
    Response class_table(const Request& request, const Teacher& teacher);
    Response teacher_action(const Request& request, std::string_view target,
                            const Teacher& teacher);
    const Teacher* teacher(std::string_view cookie_header);
    const Learner* learner_by_id(std::string_view id);
    // The roster now; the lines it passes over are said on standard error
    // once each time it is read.
    const Roster& roster();
    // The learners' rows, each worked out again only when the journal has
    // changed (its size, time or file), since the table reads every
    // learner's year; the journals to read are read on several threads.
    std::vector<ClassRow> rows_of(const std::vector<Learner>& learners);

    ClassDirectory directory_;
    std::string tutor_page_;
    CodeHold hold_;
    struct SignIn {
        std::string name;
        Clock::time_point expires;
        std::uint64_t number = 0;
        std::string code;  // the roster's (hash of the) code then: a new one ends the sign-in
    };
    using SignIns = std::map<std::string, SignIn, std::less<>>;
    SignIns learners_;  // token -> sign-in
    // Ends a sign-in and the sessions it has open.
    void end_sign_in(SignIns::iterator sign_in);
    std::map<std::string, Teacher, std::less<>> teachers_;  // token -> session
    std::map<std::string, int, std::less<>> typing_;        // name -> sessions
    struct JournalStamp {
        long long size = -1;
        long long mtime_ns = 0;
        unsigned long long inode = 0;
        bool operator==(const JournalStamp&) const = default;
    };
    static JournalStamp stamp_of(const std::filesystem::path& journal);
    struct CachedRow {
        ClassRow row;
        JournalStamp stamp;
        std::string group;
    };
    std::map<std::string, CachedRow, std::less<>> rows_;  // by learner name
    // Each learner's own progress page, made again only when the journal has
    // changed: a year's journal takes the server's thread some 10 ms, which
    // a page asked for again and again would take from everyone's typing.
    struct CachedPage {
        JournalStamp stamp;
        std::string html;
    };
    std::map<std::string, CachedPage, std::less<>> pages_;  // by learner name
    int reported_reading_ = 0;
    // Wrong passwords in a row and the next login they allow: per address,
    // and (only mildly slowed, so that no one locks the teacher out) for all.
    struct Failures {
        int count = 0;
        Clock::time_point next{};
    };
    std::map<std::string, Failures, std::less<>> login_failures_;  // by peer address
    Failures all_failures_;
    // Checks under way: one at a time per learner's name and per peer's login.
    std::set<std::string, std::less<>> checking_names_;
    std::set<std::string, std::less<>> checking_peers_;
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
    std::function<void(const std::string&)> removed_;
    std::function<void(std::uint64_t)> signed_out_;
    std::uint64_t sign_ins_ = 0;
    boost::asio::thread_pool checks_{1};  // last: its thread ends before the rest goes
};

}  // namespace classroom
