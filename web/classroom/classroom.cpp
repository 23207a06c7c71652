// The classroom's requests: the learner's sign-in, page, progress and
// sign-out; the teacher's login and pages. Every POST must come from the
// server's own page (its Origin), and every teacher's form carries the token
// of the teacher's session besides.

#include "web/classroom/classroom.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "journal/reader.h"
#include "web/classroom/html.h"
#include "web/classroom/pages.h"
#include "web/classroom/secrets.h"

namespace classroom {

namespace http = boost::beast::http;

namespace {

constexpr std::string_view LEARNER_COOKIE = "tt_learner";
constexpr std::string_view TEACHER_COOKIE = "tt_teacher";
constexpr auto TEACHER_SESSION = std::chrono::hours(8);
// Wrong passwords before the logins slow down, and the longest pause then.
constexpr int FREE_LOGIN_FAILURES = 3;
constexpr auto LONGEST_LOGIN_PAUSE = std::chrono::seconds(60);
constexpr std::size_t MAX_SIGNED_IN = 10000;

Response html(http::status status, std::string body, unsigned version) {
    Response response{status, version};
    response.set(http::field::content_type, "text/html; charset=utf-8");
    response.body() = std::move(body);
    return response;
}

Response redirect(std::string_view where, unsigned version) {
    Response response{http::status::see_other, version};
    response.set(http::field::location, where);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string(where) + "\n";
    return response;
}

Response plain(http::status status, std::string_view text, unsigned version) {
    Response response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string(text) + "\n";
    return response;
}

std::string cookie(std::string_view name, std::string_view value, std::string_view path,
                   bool secure, bool clear = false) {
    std::string text = std::string(name) + "=" + std::string(value) +
                       "; Path=" + std::string(path) + "; HttpOnly; SameSite=Strict";
    if (secure) {
        text += "; Secure";
    }
    if (clear) {
        text += "; Max-Age=0";
    }
    return text;
}

// The pages' links are relative to the top of the site, which a base of
// "../" for every folder of the page's path leads back to: the pages work
// wherever a proxy puts that top (https://school.example/typing/).
void with_base(std::string& page, std::string_view path) {
    const auto depth = std::count(path.begin(), path.end(), '/') - 1;
    std::string root = depth > 0 ? std::string() : "./";
    for (std::ptrdiff_t i = 0; i < depth; ++i) {
        root += "../";
    }
    static constexpr std::string_view HEAD = "<head>";
    const std::size_t head = page.find(HEAD);
    if (head != std::string::npos) {
        page.insert(head + HEAD.size(), "\n<base href=\"" + root + "\">");
    }
}

std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find('?'));
}

std::map<std::string, std::string> query_of(std::string_view target) {
    const std::size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::map<std::string, std::string>{}
                                          : parse_form(target.substr(mark + 1));
}

std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

}  // namespace

Classroom::Classroom(std::filesystem::path directory, std::string tutor_page)
    : directory_(std::move(directory)), tutor_page_(std::move(tutor_page)) {
    secrets_ready();
}

std::optional<Signed> Classroom::learner(std::string_view cookie_header) {
    const std::string token = cookie_value(cookie_header, LEARNER_COOKIE);
    if (token.empty()) {
        return std::nullopt;
    }
    const auto found = learners_.find(token);
    if (found == learners_.end()) {
        return std::nullopt;
    }
    // Taken off the roster meanwhile: signed out.
    if (roster().find(found->second) == nullptr) {
        learners_.erase(found);
        return std::nullopt;
    }
    return Signed{found->second, directory_.journal_path(found->second)};
}

void Classroom::session_started(const std::string& name) {
    ++typing_[name];
}

void Classroom::session_ended(const std::string& name) {
    const auto found = typing_.find(name);
    if (found != typing_.end() && --found->second <= 0) {
        typing_.erase(found);
    }
}

std::optional<Response> Classroom::answer(const Request& request, bool same_origin, bool secure) {
    const std::string_view target = request.target();
    const std::string_view path = path_of(target);
    const unsigned version = request.version();
    const bool post = request.method() == http::verb::post;
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    const bool ours = path == "/" || path.rfind("/class/", 0) == 0 || path == "/teacher" ||
                      path.rfind("/teacher/", 0) == 0;
    if (!ours) {
        return std::nullopt;
    }
    if (post && !same_origin) {
        return plain(http::status::forbidden, "Forms are taken only from this server's own pages",
                     version);
    }
    if (!post && !get) {
        Response response =
            plain(http::status::method_not_allowed, "Only GET, HEAD and POST", version);
        response.set(http::field::allow, "GET, HEAD, POST");
        return response;
    }
    Response response;
    if (path == "/class/class.css" && get) {
        response = Response{http::status::ok, version};
        response.set(http::field::content_type, "text/css; charset=utf-8");
        response.body() = std::string(CLASS_CSS);
    } else if (path == "/" && get) {
        response = learner_page(request);
    } else if (path == "/class/sign-in" && post) {
        response = sign_in(request, secure);
    } else if (path == "/class/sign-out" && post) {
        response = sign_out(request, secure);
    } else if (path == "/class/progress" && get) {
        response = progress(request);
    } else if (path == "/teacher" || path.rfind("/teacher/", 0) == 0) {
        response = teacher_page(request, path, same_origin, secure);
    } else {
        response = plain(http::status::not_found, "Not found", version);
    }
    if (response[http::field::content_type].starts_with("text/html")) {
        with_base(response.body(), path);
    }
    response.set(http::field::cache_control, "no-store");
    response.set("Referrer-Policy", "same-origin");  // no-referrer would make Origin null
    return response;
}

Response Classroom::learner_page(const Request& request) {
    const std::optional<Signed> signed_in = learner(request[http::field::cookie]);
    if (!signed_in) {
        return html(http::status::ok, sign_in_html(roster().learners, ""), request.version());
    }
    return html(http::status::ok, tutor_html(tutor_page_, signed_in->name), request.version());
}

Response Classroom::sign_in(const Request& request, bool secure) {
    const std::map<std::string, std::string> form = parse_form(request.body());
    const std::string name = field(form, "name");
    const std::string code = field(form, "code");
    const Learner* learner = roster().find(name);
    const auto refuse = [&](http::status status, const std::string& message) {
        return html(status, sign_in_html(roster().learners, message), request.version());
    };
    if (learner == nullptr) {
        return refuse(http::status::forbidden, "Такого имени нет в списке класса.");
    }
    const Clock::time_point now = now_();
    if (const auto held = hold_.held_for(name, now); held.count() > 0) {
        return refuse(http::status::too_many_requests, "Слишком много неверных кодов: подождите " +
                                                           std::to_string(held.count()) + " с.");
    }
    if (!learner->code.empty() && !secret_matches(learner->code, code)) {
        hold_.wrong(name, now);
        return refuse(http::status::forbidden, "Неверный код.");
    }
    hold_.right(name);
    if (learners_.size() >= MAX_SIGNED_IN) {
        learners_.erase(learners_.begin());  // an old sign-in of someone gone
    }
    const std::string token = random_token();
    learners_[token] = name;
    Response response = redirect("/", request.version());
    response.set(http::field::set_cookie, cookie(LEARNER_COOKIE, token, "/", secure));
    return response;
}

Response Classroom::sign_out(const Request& request, bool secure) {
    const std::string token = cookie_value(request[http::field::cookie], LEARNER_COOKIE);
    learners_.erase(token);
    Response response = redirect("/", request.version());
    response.set(http::field::set_cookie, cookie(LEARNER_COOKIE, "", "/", secure, true));
    return response;
}

Response Classroom::progress(const Request& request) {
    const std::optional<Signed> signed_in = learner(request[http::field::cookie]);
    if (!signed_in) {
        return redirect("/", request.version());
    }
    return html(
        http::status::ok,
        progress_html(signed_in->name, journal::read_journal(signed_in->journal.string()), "./"),
        request.version());
}

const Classroom::Teacher* Classroom::teacher(std::string_view cookie_header) {
    const std::string token = cookie_value(cookie_header, TEACHER_COOKIE);
    if (token.empty()) {
        return nullptr;
    }
    const auto found = teachers_.find(token);
    if (found == teachers_.end()) {
        return nullptr;
    }
    if (found->second.expires <= now_()) {
        teachers_.erase(found);
        return nullptr;
    }
    return &found->second;
}

const Roster& Classroom::roster() {
    const Roster& now = directory_.roster();
    if (directory_.readings() != reported_reading_) {
        reported_reading_ = directory_.readings();
        for (const std::string& problem : now.problems) {
            std::fprintf(stderr, "typing-tutor web: %s\n", problem.c_str());
        }
    }
    return now;
}

ClassRow Classroom::row_of(const Learner& learner) {
    const std::filesystem::path journal = directory_.journal_path(learner.name);
    struct stat now {};
    const bool exists = stat(journal.c_str(), &now) == 0;
    CachedRow& cached = rows_[learner.name];
    const long long size = exists ? static_cast<long long>(now.st_size) : -1;
    const long long mtime_ns =
        exists ? static_cast<long long>(now.st_mtim.tv_sec) * 1'000'000'000LL + now.st_mtim.tv_nsec
               : 0;
    const unsigned long long inode = exists ? static_cast<unsigned long long>(now.st_ino) : 0;
    if (cached.size != size || cached.mtime_ns != mtime_ns || cached.inode != inode ||
        cached.group != learner.group || cached.row.name.empty()) {
        cached.row = class_row(learner, journal::read_journal(journal.string()).records);
        cached.size = size;
        cached.mtime_ns = mtime_ns;
        cached.inode = inode;
        cached.group = learner.group;
    }
    ClassRow row = cached.row;
    row.typing_now = typing_.count(learner.name) > 0;
    return row;
}

const Learner* Classroom::learner_by_id(std::string_view id) {
    for (const Learner& learner : roster().learners) {
        if (learner_id(learner.name) == id) {
            return &learner;
        }
    }
    return nullptr;
}

Response Classroom::teacher_page(const Request& request, std::string_view target,
                                 bool /*same_origin*/, bool secure) {
    const unsigned version = request.version();
    if (target == "/teacher/login" && request.method() == http::verb::post) {
        return teacher_login(request, secure);
    }
    const Teacher* signed_in = teacher(request[http::field::cookie]);
    if (signed_in == nullptr) {
        if (target != "/teacher") {
            return request.method() == http::verb::post
                       ? plain(http::status::forbidden, "Not logged in", version)
                       : redirect("/teacher", version);
        }
        return html(http::status::ok, login_html("", directory_.password_hash().has_value()),
                    version);
    }
    if (request.method() == http::verb::post) {
        const std::map<std::string, std::string> form = parse_form(request.body());
        if (!same_token(field(form, "csrf"), signed_in->csrf)) {
            return plain(http::status::forbidden, "The form's token is not this session's",
                         version);
        }
        if (target == "/teacher/logout") {
            teachers_.erase(cookie_value(request[http::field::cookie], TEACHER_COOKIE));
            Response response = redirect("/teacher", version);
            response.set(http::field::set_cookie,
                         cookie(TEACHER_COOKIE, "", "/teacher", secure, true));
            return response;
        }
        return teacher_action(request, target, *signed_in);
    }
    if (target == "/teacher") {
        return class_table(request, *signed_in);
    }
    const std::string id = field(query_of(request.target()), "id");
    if (target == "/teacher/learner" || target == "/teacher/remove") {
        const Learner* learner = learner_by_id(id);
        if (learner == nullptr) {
            return plain(http::status::not_found, "No such learner", version);
        }
        const journal::JournalContents contents =
            journal::read_journal(directory_.journal_path(learner->name).string());
        if (target == "/teacher/remove") {
            return html(http::status::ok,
                        confirm_remove_html(class_row(*learner, contents.records), signed_in->csrf),
                        version);
        }
        return html(http::status::ok, progress_html(learner->name, contents, "teacher"), version);
    }
    if (target == "/teacher/class.csv" || target == "/teacher/records.csv") {
        Response response{http::status::ok, version};
        response.set(http::field::content_type, "text/csv; charset=utf-8");
        const bool records = target == "/teacher/records.csv";
        response.set(http::field::content_disposition, records
                                                           ? "attachment; filename=\"records.csv\""
                                                           : "attachment; filename=\"class.csv\"");
        std::vector<ClassRow> rows;
        std::string body = records ? records_csv_header() : std::string();
        for (const Learner& learner : roster().learners) {
            if (records) {
                body += records_csv_rows(
                    learner,
                    journal::read_journal(directory_.journal_path(learner.name).string()).records);
            } else {
                rows.push_back(row_of(learner));
            }
        }
        if (!records) {
            sort_rows(rows, SortColumn::name);
            body = class_csv(rows);
        }
        response.body() = std::move(body);
        return response;
    }
    return plain(http::status::not_found, "Not found", version);
}

Response Classroom::teacher_login(const Request& request, bool secure) {
    const unsigned version = request.version();
    const std::optional<std::string> stored = directory_.password_hash();
    if (!stored) {
        return html(http::status::forbidden, login_html("", false), version);
    }
    const Clock::time_point now = now_();
    if (now < next_login_) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(next_login_ - now);
        return html(http::status::too_many_requests,
                    login_html("Слишком много неверных паролей: подождите " +
                                   std::to_string(wait.count()) + " с.",
                               true),
                    version);
    }
    const std::map<std::string, std::string> form = parse_form(request.body());
    if (!secret_matches(*stored, field(form, "password"))) {
        ++login_failures_;
        if (login_failures_ >= FREE_LOGIN_FAILURES) {
            const int doublings = std::min(login_failures_ - FREE_LOGIN_FAILURES, 6);
            next_login_ = now + std::min<Clock::duration>(std::chrono::seconds(1 << doublings),
                                                          LONGEST_LOGIN_PAUSE);
        }
        return html(http::status::forbidden, login_html("Неверный пароль.", true), version);
    }
    login_failures_ = 0;
    std::erase_if(teachers_, [now](const auto& entry) { return entry.second.expires <= now; });
    const std::string token = random_token();
    teachers_[token] = Teacher{random_token(), now + TEACHER_SESSION};
    Response response = redirect("/teacher", version);
    response.set(http::field::set_cookie, cookie(TEACHER_COOKIE, token, "/teacher", secure));
    return response;
}

Response Classroom::class_table(const Request& request, const Teacher& teacher) {
    std::vector<ClassRow> rows;
    for (const Learner& learner : roster().learners) {
        rows.push_back(row_of(learner));
    }
    // Rows of learners no longer on the roster are not kept.
    std::erase_if(rows_, [&](const auto& entry) { return roster().find(entry.first) == nullptr; });
    const SortColumn column = sort_column(field(query_of(request.target()), "sort"));
    sort_rows(rows, column);
    return html(http::status::ok, table_html(rows, column, teacher.csrf), request.version());
}

Response Classroom::teacher_action(const Request& request, std::string_view target,
                                   const Teacher& /*teacher*/) {
    const unsigned version = request.version();
    const std::map<std::string, std::string> form = parse_form(request.body());
    const Learner* learner = learner_by_id(field(form, "id"));
    if (learner == nullptr) {
        return plain(http::status::not_found, "No such learner", version);
    }
    const std::string name = learner->name;
    if (!roster().problems.empty()) {
        return plain(http::status::conflict,
                     "roster.csv has lines that are passed over (" + roster().problems.front() +
                         "): mend the file first, or the change would lose them",
                     version);
    }
    std::vector<Learner> learners = roster().learners;
    std::string error;
    if (target == "/teacher/remove") {
        std::erase_if(learners, [&](const Learner& l) { return l.name == name; });
        if (!directory_.save_roster(learners, error)) {
            return plain(http::status::internal_server_error, error, version);
        }
        return redirect("/teacher", version);
    }
    if (target == "/teacher/reset-code") {
        const std::string code = random_code();
        const std::optional<std::string> hashed = hash_code(code);
        auto found = std::find_if(learners.begin(), learners.end(),
                                  [&](const Learner& l) { return l.name == name; });
        if (!hashed || found == learners.end()) {
            return plain(http::status::internal_server_error, "No code made", version);
        }
        found->code = *hashed;
        if (!directory_.save_roster(learners, error)) {
            return plain(http::status::internal_server_error, error, version);
        }
        return html(http::status::ok, new_code_html(name, code), version);
    }
    return plain(http::status::not_found, "Not found", version);
}

}  // namespace classroom
