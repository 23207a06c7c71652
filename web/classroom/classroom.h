// The classroom behind `typing-tutor web --class DIR`: learners sign in by
// name (and code) and type with their own journal; a learner sees only their
// own progress; the teacher logs in at /teacher to the class table, each
// learner's page, the CSV reports, removing learners and resetting codes.
// Sign-ins live in the server's memory (cookies with random tokens): a
// restart signs everyone out.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "web/classroom/class_directory.h"
#include "web/classroom/class_table.h"
#include "web/classroom/code_hold.h"

namespace classroom {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

struct Signed {
    std::string name;
    std::filesystem::path journal;
};

class Classroom {
  public:
    // `tutor_page` is the page the sessions run in (the server's "/").
    Classroom(std::filesystem::path directory, std::string tutor_page);

    // The answer to a request for one of the classroom's pages ("/", /class/,
    // /teacher); nothing for the rest, which the server serves as ever.
    // `same_origin`: the request's Origin is the server's own (every POST needs it).
    std::optional<Response> answer(const Request& request, bool same_origin, bool secure);

    // The learner whose cookie the request carries; nothing when none.
    std::optional<Signed> learner(std::string_view cookie_header);
    // Who is typing: counted while a session of theirs runs.
    void session_started(const std::string& name);
    void session_ended(const std::string& name);

    using Clock = std::chrono::steady_clock;
    // For tests: the clock the hold and the login delay go by.
    void set_clock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  private:
    struct Teacher {
        std::string csrf;
        Clock::time_point expires;
    };

    Response learner_page(const Request& request);
    Response sign_in(const Request& request, bool secure);
    Response sign_out(const Request& request, bool secure);
    Response progress(const Request& request);
    Response teacher_page(const Request& request, std::string_view target, bool same_origin,
                          bool secure);
    Response teacher_login(const Request& request, bool secure);
    Response class_table(const Request& request, const Teacher& teacher);
    Response teacher_action(const Request& request, std::string_view target,
                            const Teacher& teacher);
    const Teacher* teacher(std::string_view cookie_header);
    const Learner* learner_by_id(std::string_view id);
    // The roster now; the lines it passes over are said on standard error
    // once each time it is read.
    const Roster& roster();
    // The learner's row, worked out again only when the journal has changed
    // (its size, time or file), since the table reads every learner's year.
    ClassRow row_of(const Learner& learner);

    ClassDirectory directory_;
    std::string tutor_page_;
    CodeHold hold_;
    std::map<std::string, std::string, std::less<>> learners_;  // token -> name
    std::map<std::string, Teacher, std::less<>> teachers_;      // token -> session
    std::map<std::string, int, std::less<>> typing_;            // name -> sessions
    struct CachedRow {
        ClassRow row;
        long long size = -1;
        long long mtime_ns = 0;
        unsigned long long inode = 0;
        std::string group;
    };
    std::map<std::string, CachedRow, std::less<>> rows_;  // by learner name
    int reported_reading_ = 0;
    int login_failures_ = 0;
    Clock::time_point next_login_{};
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

}  // namespace classroom
