// The classroom's requests: the learner's sign-in, page, progress and
// sign-out; the teacher's login and pages. Every POST must come from the
// server's own page (its Origin), and every teacher's form carries the token
// of the teacher's session besides.

#include "web/classroom/classroom.h"

#include <sys/stat.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "journal/reader.h"
#include "web/classroom/html.h"
#include "web/classroom/pages.h"
#include "web/classroom/secrets.h"

namespace classroom {

namespace http = boost::beast::http;

namespace {

// Two names let one browser be signed in as a learner and as the teacher at once. The teacher's
// cookie is set for the path /teacher, so it does not travel with the learner's requests.
constexpr std::string_view LEARNER_COOKIE = "tt_learner";
constexpr std::string_view TEACHER_COOKIE = "tt_teacher";
// Counted from the login and not prolonged by use: teacher() compares the time and leaves it as it
// was.
constexpr auto TEACHER_SESSION = std::chrono::hours(8);
// Wrong passwords before the logins slow down, and the longest pause then.
constexpr int FREE_LOGIN_FAILURES = 3;
// The doubling in login_failed would reach 64 seconds; this cuts it to 60.
constexpr auto LONGEST_LOGIN_PAUSE = std::chrono::seconds(60);
// Wrong passwords in a row from all addresses before every login waits, and
// how long then: a second, enough to slow guessing from many addresses and
// too little to keep the teacher out.
constexpr int FREE_FAILURES_OF_ALL = 20;
constexpr auto ALL_LOGINS_PAUSE = std::chrono::seconds(1);
// Addresses whose wrong passwords are counted at once.
constexpr std::size_t MAX_COUNTED_PEERS = 4096;
// A learner's sign-in lasts a school day; each learner keeps a few at once
// (a few computers), so that no one's sign-ins end anyone else's.
constexpr auto LEARNER_SESSION = std::chrono::hours(8);
// At this number the sign-in that expires first makes room for the new one, so a learner stays at
// ten.
constexpr std::size_t MAX_SIGN_INS_PER_LEARNER = 10;
// The bound over all learners together, which keeps the table of sign-ins from growing without
// end.
constexpr std::size_t MAX_SIGNED_IN = 10000;
// The threads that read the learners' journals for the class table at most.
constexpr std::size_t MAX_TABLE_THREADS = 8;

Response html(http::status status, std::string body, unsigned version) {
    Response response{status, version};
    response.set(http::field::content_type, "text/html; charset=utf-8");
    response.body() = std::move(body);
    return response;
}

// Status 303 makes the browser fetch the next page with GET, so reloading that page does not send
// the form again.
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

// HttpOnly keeps the cookie from the page's scripts, and SameSite=Strict keeps the browser from
// sending it with requests that other sites start. To clear a cookie, the name and path must be
// those it was set with.
std::string cookie(std::string_view name, std::string_view value, std::string_view path,
                   bool secure, bool clear = false) {
    std::string text = std::string(name) + "=" + std::string(value) +
                       "; Path=" + std::string(path) + "; HttpOnly; SameSite=Strict";
    if (secure) {
        text += "; Secure";
    }
    if (clear) {
        // An age of zero makes the browser drop the cookie at once. Without it the cookie has no
        // age of its own, and the server's expiry decides how long the sign-in lasts.
        text += "; Max-Age=0";
    }
    return text;
}

// The pages' links are relative to the top of the site, which a base of
// "../" for every folder of the page's path leads back to: the pages work
// wherever a proxy puts that top (https://school.example/typing/).
void with_base(std::string& page, std::string_view path) {
    // The first slash is not a folder: "/" and "/teacher" have depth 0 and get "./", while
    // "/teacher/learner" has depth 1 and gets "../".
    const auto depth = std::count(path.begin(), path.end(), '/') - 1;
    std::string root = depth > 0 ? std::string() : "./";
    for (std::ptrdiff_t i = 0; i < depth; ++i) {
        root += "../";
    }
    static constexpr std::string_view HEAD = "<head>";
    const std::size_t head = page.find(HEAD);
    if (head != std::string::npos) {
        // The base goes in directly after the head's opening tag, before the links it has to apply
        // to.
        page.insert(head + HEAD.size(), "\n<base href=\"" + root + "\">");
    }
}

// Without a question mark find gives npos and the whole target is the path. The result is a view
// into the request and lives no longer than that.
std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find('?'));
}

std::map<std::string, std::string> query_of(std::string_view target) {
    const std::size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::map<std::string, std::string>{}
                                          : parse_form(target.substr(mark + 1));
}

// A field that was not sent reads the same as one sent empty.
std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// The address wrong passwords are counted by: an IPv4 address (also when
// written ::ffff:a.b.c.d), or the /64 network of an IPv6 one, since a host
// has the whole of that.
std::string counted_address(std::string_view peer) {
    namespace ip = boost::asio::ip;
    // The error code takes the place of an exception: a text that is no address is counted under
    // itself.
    boost::system::error_code error;
    const ip::address address = ip::make_address(std::string(peer), error);
    if (error || address.is_v4()) {
        return std::string(peer);
    }
    const ip::address_v6 v6 = address.to_v6();
    // One host then has one count, whichever way its IPv4 address is written.
    if (v6.is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, v6).to_string();
    }
    ip::address_v6::bytes_type bytes = v6.to_bytes();
    // The last eight bytes are the host's part; with them zeroed, every address of the network has
    // the same key.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::make_address_v6(bytes).to_string() + "/64";
}

// Does step(0) to step(count - 1), each once, on as many threads as there
// are cores (at most MAX_TABLE_THREADS), the calling one among them.
void on_threads(std::size_t count, const std::function<void(std::size_t)>& step) {
    // The counter hands each index to one thread, and a slow step holds up only its own thread
    // while the others take the rest.
    std::atomic<std::size_t> next{0};
    const auto work = [count, &step, &next] {
        for (std::size_t i = next++; i < count; i = next++) {
            step(i);
        }
    };
    // hardware_concurrency may answer 0, hence the 1. On 16 cores, 3 steps take 3 threads and 30
    // steps take 8.
    const std::size_t threads = std::min<std::size_t>(
        {count, std::max(1U, std::thread::hardware_concurrency()), MAX_TABLE_THREADS});
    // The helpers join when this vector is destroyed, which comes before next and work go, as they
    // were declared earlier. When the function returns, every step is done.
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(work);
    }
    // With a count of 0 or 1 no helper is started, and this call does what there is to do.
    work();
}

}  // namespace

Classroom::Classroom(std::filesystem::path directory, std::string tutor_page)
    : directory_(std::move(directory)), tutor_page_(std::move(tutor_page)) {
    secrets_ready();
}

// Waits for the checks already on the pool's threads before the members go.
Classroom::~Classroom() {
    checks_.join();
}

// Checking a secret is slow work, so it goes to the pool, and the outcome comes back to the
// executor. The tables of sign-ins and failures are changed there without a lock, so the executor
// must be the one on which the other calls run, and the Classroom must live until finish has run.
void Classroom::run_check(PendingCheck check, const boost::asio::any_io_executor& executor,
                          std::function<void(Response)> done) {
    boost::asio::post(checks_, [check = std::move(check), executor, done = std::move(done)] {
        // On the pool's thread nothing but the copied check is used, none of the Classroom's own
        // tables.
        const bool matches = secret_matches(check.stored, check.secret);
        boost::asio::post(executor,
                          [matches, finish = check.finish, done] { done(finish(matches)); });
    });
}

// The same answer in one call: a check that begin_answer leaves pending is made here on the
// calling thread, which waits for it. Empty when the path is not the classroom's.
std::optional<Response> Classroom::answer(const Request& request, bool same_origin, bool secure,
                                          std::string_view peer) {
    std::optional<Answer> answer = begin_answer(request, same_origin, secure, peer);
    if (!answer) {
        return std::nullopt;
    }
    if (PendingCheck* check = std::get_if<PendingCheck>(&*answer)) {
        return check->finish(secret_matches(check->stored, check->secret));
    }
    return std::get<Response>(std::move(*answer));
}

// Finds the learner by the cookie's token and holds the sign-in against the roster as it is now,
// so a removal or a new code takes effect at the very next request.
std::optional<Signed> Classroom::learner(std::string_view cookie_header) {
    const std::string token = cookie_value(cookie_header, LEARNER_COOKIE);
    if (token.empty()) {
        return std::nullopt;
    }
    // The roster first: a new reading of it may end sign-ins.
    const Roster& now = roster();
    const auto found = learners_.find(token);
    if (found == learners_.end()) {
        return std::nullopt;
    }
    // Taken off the roster meanwhile, given a new code (a code told to
    // someone else is reset for that), or signed in too long ago: signed out.
    const Learner* on_roster = now.find(found->second.name);
    if (found->second.expires <= now_() || on_roster == nullptr ||
        on_roster->code != found->second.code) {
        learners_.erase(found);
        return std::nullopt;
    }
    // The number names this sign-in for the caller: end_sign_in reports the same one when the
    // sign-in ends.
    return Signed{found->second.name, directory_.journal_path(found->second.name),
                  found->second.number};
}

// A count and not a flag, since a learner may have several sessions open, one in each tab.
void Classroom::session_started(const std::string& name) {
    ++typing_[name];
}

// The entry must go when the last session ends: rows_of and roster() take a name's presence in the
// table for typing now. An end for a name not counted changes nothing.
void Classroom::session_ended(const std::string& name) {
    const auto found = typing_.find(name);
    if (found != typing_.end() && --found->second <= 0) {
        typing_.erase(found);
    }
}

// The one way in for requests. It refuses wrong methods and foreign forms before route sees them,
// and gives whatever comes back, at once or after a check, its base link and headers. An empty
// result leaves the request to the caller.
std::optional<Classroom::Answer> Classroom::begin_answer(const Request& request, bool same_origin,
                                                         bool secure, std::string_view peer) {
    const std::string_view target = request.target();
    const std::string_view path = path_of(target);
    const unsigned version = request.version();
    const bool post = request.method() == http::verb::post;
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    // The slash at the end of the prefixes matters: "/teachers" and "/classes" are not taken.
    const bool ours = path == "/" || path.rfind("/class/", 0) == 0 || path == "/teacher" ||
                      path.rfind("/teacher/", 0) == 0;
    if (!ours) {
        return std::nullopt;
    }
    // Tested before routing, so no form handler has to ask for it, and a new one is covered too.
    if (post && !same_origin) {
        return plain(http::status::forbidden, "Forms are taken only from this server's own pages",
                     version);
    }
    // From here on a request that is not a POST is a GET or a HEAD; route relies on it.
    if (!post && !get) {
        Response response =
            plain(http::status::method_not_allowed, "Only GET, HEAD and POST", version);
        response.set(http::field::allow, "GET, HEAD, POST");
        return response;
    }
    Answer answer = route(request, path, secure, peer);
    // The path is copied, because for a pending check this function runs after the request, into
    // which the view points, may be gone.
    const auto finish = [path = std::string(path)](Response& done) {
        // Stylesheets, CSV files and plain messages pass without a base link.
        if (done[http::field::content_type].starts_with("text/html")) {
            with_base(done.body(), path);
        }
        // The pages hold names, results and form tokens; the browser is told to keep no copy for
        // whoever uses the computer next.
        done.set(http::field::cache_control, "no-store");
        done.set("Referrer-Policy", "same-origin");  // no-referrer would make Origin null
    };
    if (PendingCheck* check = std::get_if<PendingCheck>(&answer)) {
        // A page made after a check must get the same base and headers as one made at once, so the
        // handler's own finish is wrapped: it runs first, then the additions.
        check->finish = [finish, then = std::move(check->finish)](bool matches) {
            Response done = then(matches);
            finish(done);
            return done;
        };
    } else {
        finish(std::get<Response>(answer));
    }
    return answer;
}

Classroom::Answer Classroom::route(const Request& request, std::string_view path, bool secure,
                                   std::string_view peer) {
    const unsigned version = request.version();
    const bool post = request.method() == http::verb::post;
    const bool get = !post;  // the other methods are refused before
    Answer answer;
    // A new Answer must hold a Response from the start, or std::get would throw. The branches that
    // assign to answer itself may put a PendingCheck there, after which this reference must not be
    // used.
    Response& response = std::get<Response>(answer);
    if (path == "/class/class.css" && get) {
        response = Response{http::status::ok, version};
        response.set(http::field::content_type, "text/css; charset=utf-8");
        response.body() = std::string(CLASS_CSS);
    } else if (path == "/" && get) {
        response = learner_page(request);
    } else if (path == "/class/sign-in" && post) {
        answer = sign_in(request, secure);
    } else if (path == "/class/sign-out" && post) {
        response = sign_out(request, secure);
    } else if (path == "/class/progress" && get) {
        // Everything under /teacher goes on, unknown paths too: teacher_page asks for the session
        // before it says what exists.
        response = progress(request);
    } else if (path == "/teacher" || path.rfind("/teacher/", 0) == 0) {
        answer = teacher_page(request, path, secure, peer);
    } else {
        response = plain(http::status::not_found, "Not found", version);
    }
    return answer;
}

// One address serves both: the sign-in form without a valid sign-in, the tutor with one.
Response Classroom::learner_page(const Request& request) {
    const std::optional<Signed> signed_in = learner(request[http::field::cookie]);
    if (!signed_in) {
        return html(http::status::ok, sign_in_html(roster().learners, ""), request.version());
    }
    return html(http::status::ok, tutor_html(tutor_page_, signed_in->name), request.version());
}

// A refusal shows the form again with its message, so the learner can try once more from the same
// page.
Response Classroom::sign_in_refused(http::status status, const std::string& message,
                                    unsigned version) {
    return html(status, sign_in_html(roster().learners, message), version);
}

// Refusals that need no hashing come first: an unknown name, a pause, a check under way. The code
// itself is left to a PendingCheck.
Classroom::Answer Classroom::sign_in(const Request& request, bool secure) {
    const std::map<std::string, std::string> form = parse_form(request.body());
    const std::string name = field(form, "name");
    // Read now, since the request is no longer at hand when the check ends.
    const std::string earlier = cookie_value(request[http::field::cookie], LEARNER_COOKIE);
    const unsigned version = request.version();
    const Learner* learner = roster().find(name);
    if (learner == nullptr) {
        return sign_in_refused(http::status::forbidden, "Такого имени нет в списке класса.",
                               version);
    }
    // Asked before the code is looked at, so during the pause even a right code is refused.
    const auto held = hold_.held_for(name, now_());
    if (held.count() > 0) {
        return sign_in_refused(
            http::status::too_many_requests,
            "Слишком много неверных кодов: подождите " + std::to_string(held.count()) + " с.",
            version);
    }
    // One check at a time for a name: otherwise many codes sent together would all get past the
    // pause above before the first was counted as wrong.
    if (checking_names_.count(name) != 0) {
        return sign_in_refused(http::status::too_many_requests,
                               "Код для этого имени уже проверяется: подождите 1 с.", version);
    }
    // A learner whose code on the roster is empty signs in by name alone.
    if (learner->code.empty()) {
        return signed_in_as(name, earlier, version, secure);
    }
    // Taken out again first thing in finish. Whoever takes a PendingCheck must therefore run its
    // finish, or the name stays barred.
    checking_names_.insert(name);
    // A copy, since the learner points into the roster, which may be read anew before the check
    // ends.
    const std::string stored = learner->code;
    return PendingCheck{
        stored, field(form, "code"), [this, name, earlier, stored, version, secure](bool matches) {
            checking_names_.erase(name);
            // The roster may have changed while the code was checked: a learner removed meanwhile
            // is refused, though the code matched.
            const Learner* now_on = roster().find(name);
            if (now_on == nullptr) {
                return sign_in_refused(http::status::forbidden, "Такого имени нет в списке класса.",
                                       version);
            }
            // A code reset during the check counts as wrong as well: what matched was the old one.
            if (!matches || now_on->code != stored) {
                hold_.wrong(name, now_());
                return sign_in_refused(http::status::forbidden, "Неверный код.", version);
            }
            return signed_in_as(name, earlier, version, secure);
        }};
}

void Classroom::make_room_for_sign_in(const std::string& name, Clock::time_point now) {
    // Expired sign-ins go first, so that they use up no one's places below.
    std::erase_if(learners_, [now](const auto& entry) { return entry.second.expires <= now; });
    const auto older = [](const auto& a, const auto& b) {
        return a.second.expires < b.second.expires;
    };
    std::vector<decltype(learners_)::iterator> theirs;
    for (auto entry = learners_.begin(); entry != learners_.end(); ++entry) {
        if (entry->second.name == name) {
            theirs.push_back(entry);
        }
    }
    // Sign-ins last equally long, so the one expiring first is the oldest. With ten there, it goes
    // and the new one makes ten again.
    if (theirs.size() >= MAX_SIGN_INS_PER_LEARNER) {
        learners_.erase(*std::min_element(theirs.begin(), theirs.end(),
                                          [&](auto a, auto b) { return older(*a, *b); }));
    }
    // The bound for the whole class, looked at after the learner's own: here the oldest sign-in of
    // anyone goes.
    if (learners_.size() >= MAX_SIGNED_IN) {
        learners_.erase(std::min_element(learners_.begin(), learners_.end(), older));
    }
}

Response Classroom::signed_in_as(const std::string& name, const std::string& earlier,
                                 unsigned version, bool secure) {
    hold_.right(name);
    // The browser's sign-in before ends here and now, and its sessions with it:
    // the next pupil at the computer types into no one else's journal.
    if (const auto found = learners_.find(earlier); found != learners_.end()) {
        end_sign_in(found);
    }
    // Room is made after the browser's earlier sign-in has ended, so that one no longer counts
    // towards the learner's ten.
    const Clock::time_point now = now_();
    make_room_for_sign_in(name, now);
    const std::string token = random_token();
    const Learner* on_roster = roster().find(name);
    // The code's hash as it is now goes into the sign-in; learner() compares it with the roster,
    // which is how a reset code ends sign-ins made with the old one. The number rises with each
    // sign-in and is not used twice while the server runs.
    learners_[token] = SignIn{name, now + LEARNER_SESSION, ++sign_ins_,
                              on_roster == nullptr ? std::string() : on_roster->code};
    Response response = redirect("/", version);
    response.set(http::field::set_cookie, cookie(LEARNER_COOKIE, token, "/", secure));
    return response;
}

void Classroom::end_sign_in(SignIns::iterator sign_in) {
    // Copied before the erase, which makes the iterator invalid. The sign-in is gone before the
    // callback runs, so a look-up from there no longer finds it.
    const std::uint64_t number = sign_in->second.number;
    learners_.erase(sign_in);
    if (signed_out_) {
        signed_out_(number);  // its sessions in other tabs end too
    }
}

// A missing or unknown token is no error: the cookie is cleared and the learner sent to the
// sign-in form all the same.
Response Classroom::sign_out(const Request& request, bool secure) {
    const std::string token = cookie_value(request[http::field::cookie], LEARNER_COOKIE);
    if (const auto found = learners_.find(token); found != learners_.end()) {
        end_sign_in(found);
    }
    Response response = redirect("/", request.version());
    response.set(http::field::set_cookie, cookie(LEARNER_COOKIE, "", "/", secure, true));
    return response;
}

Response Classroom::progress(const Request& request) {
    const std::optional<Signed> signed_in = learner(request[http::field::cookie]);
    if (!signed_in) {
        return redirect("/", request.version());
    }
    // The stamp is taken before the journal is read. A record added in between leaves an old stamp
    // beside the new page, and the next request merely reads again; taken afterwards, the stamp
    // could hide that record.
    const JournalStamp stamp = stamp_of(signed_in->journal);
    // A name seen for the first time gets an empty entry here, which the test for empty html
    // recognises.
    CachedPage& cached = pages_[signed_in->name];
    if (cached.html.empty() || !(cached.stamp == stamp)) {
        cached.html = progress_html(signed_in->name,
                                    journal::read_journal(signed_in->journal.string()), "./");
        cached.stamp = stamp;
    }
    return html(http::status::ok, cached.html, request.version());
}

// The pointer leads into the table of sessions and holds until that session is erased, as a logout
// does. An expired session is erased when it is next asked for.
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

// The classroom's code reads the roster through here and not from the directory directly, so
// whichever request first meets a changed file also ends the sessions and sign-ins of those
// removed.
const Roster& Classroom::roster() {
    const Roster& now = directory_.roster();
    if (directory_.readings() != reported_reading_) {
        // Noted before the callbacks below, so that one of them asking for the roster does not
        // start the same work again.
        reported_reading_ = directory_.readings();
        // Printed once for each reading and not at each request.
        for (const std::string& problem : now.problems) {
            std::fprintf(stderr, "typing-tutor web: %s\n", problem.c_str());
        }
        // Whoever was taken off while typing: their sessions end (which
        // changes typing_, so the names are gathered first).
        std::vector<std::string> removed;
        for (const auto& [name, sessions] : typing_) {
            if (now.find(name) == nullptr) {
                removed.push_back(name);
            }
        }
        for (const std::string& name : removed) {
            if (removed_) {
                removed_(name);
            }
        }
        // Their sign-ins end too: the same name added again is someone
        // signing in anew. Their pages go.
        std::erase_if(learners_,
                      [&now](const auto& entry) { return now.find(entry.second.name) == nullptr; });
        std::erase_if(pages_,
                      [&now](const auto& entry) { return now.find(entry.first) == nullptr; });
    }
    return now;
}

// Called for what roster() does on a changed file, without a request having to come; the roster
// itself is not used.
void Classroom::notice_roster() {
    roster();
}

Classroom::JournalStamp Classroom::stamp_of(const std::filesystem::path& journal) {
    struct stat now {};
    // A journal that is not there keeps the stamp's initial values, and so a file that appears
    // later is seen as a change.
    JournalStamp stamp;
    if (stat(journal.c_str(), &now) == 0) {
        stamp.size = static_cast<long long>(now.st_size);
        // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
        stamp.mtime_ns =
            static_cast<long long>(now.st_mtim.tv_sec) * 1'000'000'000LL + now.st_mtim.tv_nsec;
        stamp.inode = static_cast<unsigned long long>(now.st_ino);
    }
    return stamp;
}

// Works in passes: the calling thread finds the rows out of date, several threads read their
// journals, and the calling thread stores the results and copies the rows out in the order of the
// learners given.
std::vector<ClassRow> Classroom::rows_of(const std::vector<Learner>& learners) {
    struct Stale {
        const Learner* learner;
        std::string journal;
        JournalStamp stamp;
        ClassRow row;
    };
    std::vector<Stale> stale;
    for (const Learner& learner : learners) {
        const std::filesystem::path journal = directory_.journal_path(learner.name);
        // Taken before the reading, as in progress(): a record written meanwhile makes the row
        // stale again at the next look.
        const JournalStamp stamp = stamp_of(journal);
        const CachedRow& cached = rows_[learner.name];
        // The group comes from the roster and not from the journal, so it is compared apart. The
        // empty name marks an entry just created, whose stamp may equal that of a missing journal.
        if (!(cached.stamp == stamp) || cached.group != learner.group || cached.row.name.empty()) {
            stale.push_back(Stale{&learner, journal.string(), stamp, {}});
        }
    }
    // Each journal is read and summed up on its own: on the cores there are.
    on_threads(stale.size(), [&stale](std::size_t i) {
        // Each thread writes to its own element, and the vector does not grow meanwhile; the
        // shared table rows_ is left alone until all are done. So no lock is needed.
        stale[i].row = read_class_row(*stale[i].learner, stale[i].journal);
    });
    for (Stale& done : stale) {
        CachedRow& cached = rows_[done.learner->name];
        cached.row = std::move(done.row);
        cached.stamp = done.stamp;
        cached.group = done.learner->group;
    }
    std::vector<ClassRow> rows;
    rows.reserve(learners.size());
    for (const Learner& learner : learners) {
        rows.push_back(rows_[learner.name].row);
        // Set on the copy and not in the table: a learner starts and stops typing without the
        // journal's stamp telling it.
        rows.back().typing_now = typing_.count(learner.name) > 0;
    }
    return rows;
}

// The id is worked out anew for each learner until one matches. The pointer leads into the roster
// and must not be used after the file has been read again.
const Learner* Classroom::learner_by_id(std::string_view id) {
    for (const Learner& learner : roster().learners) {
        if (learner_id(learner.name) == id) {
            return &learner;
        }
    }
    return nullptr;
}

Classroom::Answer Classroom::teacher_page(const Request& request, std::string_view target,
                                          bool secure, std::string_view peer) {
    const unsigned version = request.version();
    // Taken before the session is looked up, being the one form that is sent without a session.
    if (target == "/teacher/login" && request.method() == http::verb::post) {
        return teacher_login(request, secure, peer);
    }
    const Teacher* signed_in = teacher(request[http::field::cookie]);
    if (signed_in == nullptr) {
        // Without a session a form gets a plain refusal, while a page leads to /teacher, where the
        // login form is.
        if (target != "/teacher") {
            return request.method() == http::verb::post
                       ? plain(http::status::forbidden, "Not logged in", version)
                       : redirect("/teacher", version);
        }
        return html(http::status::ok, login_html("", directory_.password_hash().has_value()),
                    version);
    }
    // A path can mean two things: /teacher/remove sent as a form removes the learner, while
    // fetched as a page, below, it asks for confirmation.
    if (request.method() == http::verb::post) {
        return teacher_post(request, target, secure, *signed_in);
    }
    if (target == "/teacher") {
        return class_table(request, *signed_in);
    }
    if (target == "/teacher/learner" || target == "/teacher/remove") {
        return teacher_learner(request, target, *signed_in);
    }
    if (target == "/teacher/class.csv" || target == "/teacher/records.csv") {
        return teacher_csv(request, target);
    }
    return plain(http::status::not_found, "Not found", version);
}

Classroom::Answer Classroom::teacher_post(const Request& request, std::string_view target,
                                          bool secure, const Teacher& teacher) {
    const unsigned version = request.version();
    const std::map<std::string, std::string> form = parse_form(request.body());
    // Stands before every action, the logout included. A form without the field gives an empty
    // token to compare.
    if (!same_token(field(form, "csrf"), teacher.csrf)) {
        return plain(http::status::forbidden, "The form's token is not this session's", version);
    }
    if (target == "/teacher/logout") {
        // This erases the session that teacher refers to, so the reference must not be used after
        // it.
        teachers_.erase(cookie_value(request[http::field::cookie], TEACHER_COOKIE));
        Response response = redirect("/teacher", version);
        response.set(http::field::set_cookie, cookie(TEACHER_COOKIE, "", "/teacher", secure, true));
        return response;
    }
    return teacher_action(request, target, teacher);
}

Response Classroom::teacher_learner(const Request& request, std::string_view target,
                                    const Teacher& teacher) {
    const unsigned version = request.version();
    // The id is read from the request's own target, since the one passed in is the path without
    // its query.
    const std::string id = field(query_of(request.target()), "id");
    const Learner* learner = learner_by_id(id);
    if (learner == nullptr) {
        return plain(http::status::not_found, "No such learner", version);
    }
    const journal::JournalContents contents =
        journal::read_journal(directory_.journal_path(learner->name).string());
    if (target == "/teacher/remove") {
        // Nothing is changed yet: the page shows the learner's row and carries the session's token
        // for the form that does the removal.
        return html(http::status::ok,
                    confirm_remove_html(class_row(*learner, contents.records), teacher.csrf),
                    version);
    }
    return html(http::status::ok, progress_html(learner->name, contents, "teacher"), version);
}

Response Classroom::teacher_csv(const Request& request, std::string_view target) {
    const unsigned version = request.version();
    Response response{http::status::ok, version};
    response.set(http::field::content_type, "text/csv; charset=utf-8");
    const bool records = target == "/teacher/records.csv";
    response.set(http::field::content_disposition, records ? "attachment; filename=\"records.csv\""
                                                           : "attachment; filename=\"class.csv\"");
    std::string body = records ? records_csv_header() : std::string();
    if (records) {
        // Journals are read one after another, so the records of one learner at a time are in
        // memory beside the growing text.
        for (const Learner& learner : roster().learners) {
            body += records_csv_rows(
                learner,
                journal::read_journal(directory_.journal_path(learner.name).string()).records);
        }
    } else {
        // The same cached rows as the class table's, sorted by name within each group.
        std::vector<ClassRow> rows = rows_of(roster().learners);
        sort_rows(rows, SortColumn::name);
        body = class_csv(rows);
    }
    response.body() = std::move(body);
    return response;
}

// The pauses are looked at before the password, so during one even the right password is refused.
// What passes becomes a PendingCheck, counted by its address until login_checked takes over.
Classroom::Answer Classroom::teacher_login(const Request& request, bool secure,
                                           std::string_view peer_address) {
    const unsigned version = request.version();
    const std::optional<std::string> stored = directory_.password_hash();
    if (!stored) {
        return html(http::status::forbidden, login_html("", false), version);
    }
    const std::string peer = counted_address(peer_address);
    const Clock::duration wait = login_wait(peer, now_());
    // Checks under way count as wrong passwords to come: many sent at once
    // from many addresses get no more checks than the pause would let by.
    const bool all_slowed =
        all_failures_.count + static_cast<int>(checking_peers_.size()) >= FREE_FAILURES_OF_ALL;
    // One check at a time for an address, so that a burst from it cannot run ahead of its own
    // count of failures.
    if (wait == Clock::duration::zero() && checking_peers_.count(peer) != 0) {
        return html(http::status::too_many_requests,
                    login_html("Пароль с этого адреса уже проверяется: подождите 1 с.", true),
                    version);
    }
    // When all are slowed, one check may still run as long as no other is under way, so the
    // teacher can get in between the guesses.
    if (wait > Clock::duration::zero() || (all_slowed && !checking_peers_.empty())) {
        // Rounded up, so that the time told is not too short: 1.2 s is shown as 2. If the wait is
        // zero and only the checks under way stand in the way, 1 is shown.
        const auto seconds =
            std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(wait).count());
        return html(http::status::too_many_requests,
                    login_html("Слишком много неверных паролей: подождите " +
                                   std::to_string(seconds) + " с.",
                               true),
                    version);
    }
    const std::map<std::string, std::string> form = parse_form(request.body());
    // As with the learners' names, finish takes the address out again and so must be run for every
    // check.
    checking_peers_.insert(peer);
    return PendingCheck{*stored, field(form, "password"),
                        [this, version, secure, peer](bool matches) {
                            checking_peers_.erase(peer);
                            return login_checked(matches, version, secure, peer);
                        }};
}

Classroom::Clock::duration Classroom::login_wait(const std::string& peer,
                                                 Clock::time_point now) const {
    // The later of the two pauses counts: the one for all addresses and this address's own.
    Clock::time_point next = all_failures_.next;
    if (const auto found = login_failures_.find(peer); found != login_failures_.end()) {
        next = std::max(next, found->second.next);
    }
    return next > now ? next - now : Clock::duration::zero();
}

void Classroom::login_failed(const std::string& peer, Clock::time_point now) {
    // Room is needed only for an address not counted yet. Entries with no pause running go first;
    // if every one is still paused, the first in the table goes.
    if (login_failures_.size() >= MAX_COUNTED_PEERS && login_failures_.count(peer) == 0) {
        std::erase_if(login_failures_,
                      [now](const auto& entry) { return entry.second.next <= now; });
        if (login_failures_.size() >= MAX_COUNTED_PEERS) {
            login_failures_.erase(login_failures_.begin());
        }
    }
    Failures& mine = login_failures_[peer];
    // The third wrong password brings a pause of 1 s, the fourth 2 s, the fifth 4 s, up to 32 s
    // for the eighth; from the ninth on it is 64 s cut to 60. The bound of 6 also keeps the shift
    // small however high the count goes.
    if (++mine.count >= FREE_LOGIN_FAILURES) {
        const int doublings = std::min(mine.count - FREE_LOGIN_FAILURES, 6);
        mine.next = now + std::min<Clock::duration>(std::chrono::seconds(1 << doublings),
                                                    LONGEST_LOGIN_PAUSE);
    }
    // From the twentieth wrong password on, each further one starts this pause anew. It does not
    // double, and a right password sets the count back to none.
    if (++all_failures_.count >= FREE_FAILURES_OF_ALL) {
        all_failures_.next = now + ALL_LOGINS_PAUSE;
    }
}

Response Classroom::login_checked(bool matches, unsigned version, bool secure,
                                  const std::string& peer) {
    const Clock::time_point now = now_();
    if (!matches) {
        login_failed(peer, now);
        return html(http::status::forbidden, login_html("Неверный пароль.", true), version);
    }
    login_failures_.erase(peer);
    all_failures_ = Failures{};
    // Sessions that ran out without being asked for again are cleared here, at each successful
    // login.
    std::erase_if(teachers_, [now](const auto& entry) { return entry.second.expires <= now; });
    const std::string token = random_token();
    // Two tokens for a session: the one in the cookie finds it, the other goes into the pages'
    // forms and comes back for teacher_post to compare.
    teachers_[token] = Teacher{random_token(), now + TEACHER_SESSION};
    Response response = redirect("/teacher", version);
    response.set(http::field::set_cookie, cookie(TEACHER_COOKIE, token, "/teacher", secure));
    return response;
}

Response Classroom::class_table(const Request& request, const Teacher& teacher) {
    std::vector<ClassRow> rows = rows_of(roster().learners);
    // Rows of learners no longer on the roster are not kept.
    std::erase_if(rows_, [&](const auto& entry) { return roster().find(entry.first) == nullptr; });
    // Without a sort in the query the field is empty, and sort_column takes that as the name.
    const SortColumn column = sort_column(field(query_of(request.target()), "sort"));
    sort_rows(rows, column);
    return html(http::status::ok, table_html(rows, column, teacher.csrf), request.version());
}

Response Classroom::teacher_action(const Request& request, std::string_view target,
                                   const Teacher& /*teacher*/) {
    const unsigned version = request.version();
    // A class command changing the roster just now: its change is not written over.
    const RosterLock lock(directory_.path(), false);
    // The lock is not waited for, as waiting would hold up the thread's other requests; the
    // teacher is asked to try again instead.
    if (!lock.held()) {
        Response busy = plain(http::status::service_unavailable,
                              "The roster is being changed just now: try again", version);
        busy.set(http::field::retry_after, "1");
        return busy;
    }
    const std::map<std::string, std::string> form = parse_form(request.body());
    const Learner* learner = learner_by_id(field(form, "id"));
    if (learner == nullptr) {
        return plain(http::status::not_found, "No such learner", version);
    }
    // A copy, since the calls of roster() below may read the file again and leave the pointer
    // without its learner.
    const std::string name = learner->name;
    if (!roster().problems.empty()) {
        return plain(http::status::conflict,
                     "roster.csv has lines that are passed over (" + roster().problems.front() +
                         "): mend the file first, or the change would lose them",
                     version);
    }
    // The change is made on a copy. The roster in memory follows when the saved file is next read,
    // and that reading ends the sessions of a learner removed here.
    std::vector<Learner> learners = roster().learners;
    std::string error;
    if (target == "/teacher/remove") {
        // The roster's line goes; the learner's journal is not touched.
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
        // Without a hash the file is left as it was, and the old code goes on working.
        if (!hashed || found == learners.end()) {
            return plain(http::status::internal_server_error, "No code made", version);
        }
        // The roster gets the hash; the code itself is kept nowhere. Sign-ins made with the old
        // code end when learner() next compares them.
        found->code = *hashed;
        if (!directory_.save_roster(learners, error)) {
            return plain(http::status::internal_server_error, error, version);
        }
        // Answered with the page itself and not a redirect, because the code could not be shown by
        // a later request.
        return html(http::status::ok, new_code_html(name, code), version);
    }
    return plain(http::status::not_found, "Not found", version);
}

}  // namespace classroom
