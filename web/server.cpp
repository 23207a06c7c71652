// The acceptor, the session limit, the refusal of pages beyond it, the reaping
// of children (the server is their subreaper: a course whose launcher has gone
// is reaped here too), and an orderly stop on SIGINT or SIGTERM.

#include "web/server.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "installation/messages.h"
#include "web/assets.h"
#include "web/classroom/classroom.h"  // its type, for the server's pointer even without --class
#include "web/http_connection.h"
#include "web/tls.h"

namespace web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Time for the sessions' programs to go, and for the last reaping, at a stop.
constexpr auto STOP_GRACE = std::chrono::milliseconds(2000);
constexpr auto STOP_POLL = std::chrono::milliseconds(20);
// How often a classroom's roster is looked at for learners taken off it.
constexpr auto ROSTER_POLL = std::chrono::seconds(2);
// Connections one peer may hold before they are sessions: far more than a
// browser opens, far fewer than the descriptors of the server.
constexpr int PLACES_PER_PEER = 128;
// After an accept that failed for want of descriptors or memory: the
// connection stays queued, and trying again at once would only spin.
constexpr auto ACCEPT_RETRY = std::chrono::milliseconds(100);
// Connections of all peers that are not sessions: what a school's pages
// open at once with room to spare, and at most a quarter of the server's
// descriptors, so that the rest are the sessions'.
constexpr std::size_t MAX_WAITING = 1024;
constexpr std::size_t MIN_WAITING = 16;

std::size_t waiting_limit() {
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY) {
        return MAX_WAITING;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(descriptors.rlim_cur / 4), MIN_WAITING,
                                   MAX_WAITING);
}

// An IPv4 peer seen through a dual-stack socket as itself.
net::ip::address plain_address(const net::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    }
    return address;
}

std::string host_and_port(const tcp::endpoint& endpoint) {
    const std::string host = endpoint.address().to_string();
    return (endpoint.address().is_v6() ? "[" + host + "]" : host) + ":" +
           std::to_string(endpoint.port());
}

// Why the server cannot listen, in terms of its option.
std::string listen_failure(const tcp::endpoint& endpoint, const beast::error_code& error) {
    const std::string where = host_and_port(endpoint);
    using tutor_install::fill;
    const std::string port = std::to_string(endpoint.port());
    if (error == net::error::address_in_use) {
        return fill(gettext("port {} is in use ({}): another server has it; give another port "
                            "with --listen ADDRESS:PORT"),
                    {port, where});
    }
    if (error == net::error::access_denied) {
        return fill(
            gettext("port {} needs privileges: give one above 1023 with --listen ADDRESS:PORT"),
            {port});
    }
    if (error == boost::system::errc::address_not_available) {
        return fill(gettext("{} is no address of this machine: give one of its own with --listen "
                            "ADDRESS:PORT"),
                    {endpoint.address().to_string()});
    }
    return fill(gettext("cannot listen on {} ({}): give another address with --listen "
                        "ADDRESS:PORT"),
                {where, error.message()});
}

// One line of the server's log on standard error (the journal, under its
// service): sessions and refusals, never what is typed in them.
void log(const std::string& line) {
    const std::string whole = "typing-tutor web: " + line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

bool out_of_resources(const beast::error_code& error) {
    if (error.category() != boost::system::system_category()) {
        return false;
    }
    const int value = error.value();
    return value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM;
}

// Opens, binds and listens at the address of --listen; throws what it cannot.
void listen_at(tcp::acceptor& acceptor, const Options& options) {
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(options.address, error);
    if (error) {
        throw std::runtime_error(tutor_install::fill(
            gettext("--listen takes an IP address or localhost, not {}"), {options.address}));
    }
    const tcp::endpoint endpoint(address, options.port);
    acceptor.open(endpoint.protocol(), error);
    if (!error) {
        acceptor.set_option(net::socket_base::reuse_address(true), error);
    }
    if (!error && endpoint.address().is_v6()) {
        acceptor.set_option(net::ip::v6_only(true), error);
    }
    if (!error) {
        acceptor.bind(endpoint, error);
    }
    if (!error) {
        acceptor.listen(net::socket_base::max_listen_connections, error);
    }
    if (error) {
        throw std::runtime_error(listen_failure(endpoint, error));
    }
}

// The peer's address; behind the proxy on this machine, the page's address is the one it names.
net::ip::address page_address(Stream& stream,
                              const beast::http::request<beast::http::empty_body>& request,
                              bool behind_proxy) {
    beast::error_code error;
    net::ip::address peer = plain_address(stream.socket().remote_endpoint(error).address());
    if (behind_proxy && peer.is_loopback()) {
        return plain_address(forwarded_for(request.base()).value_or(peer));
    }
    return peer;
}

}  // namespace

Server::Server(net::io_context& io, const Options& options)
    : io_(io),
      options_(options),
      origin_policy_{is_loopback(options.address), !options.tls_certificate.empty(),
                     options.public_url},
      acceptor_(io),
      children_(io, SIGCHLD),
      stop_signals_(io, SIGINT, SIGTERM),
      stop_timer_(io),
      accept_timer_(io),
      roster_timer_(io),
      peers_(PLACES_PER_PEER) {
    settings_.directory = options.directory;
    settings_.program = options.program;
    settings_.idle_timeout = options.idle_timeout;
    settings_.page_timeout = options.page_timeout;
    if (!options.tls_certificate.empty()) {
        tls_ = server_tls_context(options.tls_certificate, options.tls_key);
    }
#ifdef TUTOR_CLASSROOM
    if (!options.class_directory.empty()) {
        const Asset* page = find_asset("/");
        classroom_ = std::make_unique<classroom::Classroom>(
            options.class_directory, page ? std::string(page->bytes) : std::string());
        classroom_->on_removed([this](const std::string& learner) { end_sessions_of(learner); });
        classroom_->on_signed_out(
            [this](std::uint64_t sign_in) { end_sessions_of_sign_in(sign_in); });
        watch_roster();
    }
#endif
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Every connection and session holds descriptors: as many as the system
    // allows this server, the programs keep the limit they would have had.
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 &&
        descriptors.rlim_cur < descriptors.rlim_max) {
        settings_.descriptor_limit = descriptors.rlim_cur;
        descriptors.rlim_cur = descriptors.rlim_max;
        setrlimit(RLIMIT_NOFILE, &descriptors);
    }

    max_waiting_ = waiting_limit();

    listen_at(acceptor_, options);
    accept();
    reap();
    stop_signals_.async_wait([this](beast::error_code error, int) {
        if (!error) {
            stop();
        }
    });
}

Server::~Server() = default;

void Server::accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (stopping_) {
            return;
        }
        if (!error) {
            take_connection(std::move(socket));
        } else if (out_of_resources(error)) {
            accept_when_possible();
            return;
        }
        accept();  // any other error is the one connection's
    });
}

// Closed at once where its peer holds all its places, or where every connection
// is busy with an answer.
void Server::take_connection(tcp::socket socket) {
    beast::error_code peer_error;
    const tcp::endpoint peer = socket.remote_endpoint(peer_error);
    std::shared_ptr<PeerPlace> place = peer_error ? nullptr : peers_.take(peer.address());
    if (place && (waiting() < max_waiting_ || close_longest_idle())) {
        Stream stream = tls_ ? Stream(std::move(socket), *tls_) : Stream(std::move(socket));
        auto connection =
            std::make_shared<HttpConnection>(std::move(stream), *this, std::move(place));
        waiting_.push_back(connection);
        connection->run();
    }
}

// The kernel takes a descriptor for the connection before it looks at the
// queue: an accept fails for want of one even when no connection is there,
// and then no idle connection is given up for nobody. (poll fails when not
// even one descriptor is allowed: the queue is taken to hold one then.)
void Server::accept_when_possible() {
    pollfd listening{acceptor_.native_handle(), POLLIN, 0};
    if (::poll(&listening, 1, 0) == 0) {
        acceptor_.async_wait(tcp::acceptor::wait_read, [this](beast::error_code error) {
            if (!error && !stopping_) {
                accept();
            }
        });
        return;
    }
    if (close_longest_idle()) {
        accept();  // the idle connection's descriptor is the queued one's
        return;
    }
    accept_timer_.expires_after(ACCEPT_RETRY);
    accept_timer_.async_wait([this](beast::error_code error) {
        if (!error && !stopping_) {
            accept();
        }
    });
}

std::size_t Server::waiting() {
    waiting_.remove_if([](const std::weak_ptr<HttpConnection>& weak) {
        const std::shared_ptr<HttpConnection> connection = weak.lock();
        return !connection || connection->closed();
    });
    return waiting_.size();
}

bool Server::close_longest_idle() {
    std::shared_ptr<HttpConnection> oldest;
    for (const std::weak_ptr<HttpConnection>& weak : waiting_) {
        const std::shared_ptr<HttpConnection> connection = weak.lock();
        if (connection && connection->idle() &&
            (!oldest || connection->idle_since() < oldest->idle_since())) {
            oldest = connection;
        }
    }
    if (!oldest) {
        return false;
    }
    oldest->close();
    return true;
}

void Server::reap() {
    children_.async_wait([this](beast::error_code error, int) {
        if (error) {
            return;
        }
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
        reap();
    });
}

void Server::open_session(Stream stream,
                          const beast::http::request<beast::http::empty_body>& request,
                          std::shared_ptr<PeerPlace> place, const std::string& learner,
                          const std::string& journal, std::uint64_t sign_in) {
    sessions_.remove_if([](const std::weak_ptr<Session>& session) { return session.expired(); });
    const net::ip::address peer = page_address(stream, request, options_.public_url.has_value());
    if (stopping_) {
        refuse(std::move(stream), request, std::move(place), "stopped",
               "Сервер тренажера остановлен.");
        return;
    }
    if (active_ >= options_.max_sessions) {
        log("a page of " + peer.to_string() + " is refused: " + std::to_string(active_) +
            " sessions are open, as many as --max-sessions allows");
        refuse(std::move(stream), request, std::move(place), "full",
               "Нет мест: открыто наибольшее число сеансов (" +
                   std::to_string(options_.max_sessions) + "). Попробуйте позже.");
        return;
    }
    int& of_peer = sessions_per_address_[peer];
    if (of_peer >= options_.max_sessions_per_address) {
        log("a page of " + peer.to_string() + " is refused: " + std::to_string(of_peer) +
            " sessions are open from its address, as many as --max-sessions-per-address allows");
        refuse(std::move(stream), request, std::move(place), "full",
               "Нет мест: с этого компьютера открыто наибольшее число сеансов (" +
                   std::to_string(options_.max_sessions_per_address) +
                   "). Закройте лишние вкладки или попробуйте позже.");
        return;
    }
    ++active_;
    ++of_peer;
    const int number = ++sessions_started_;
    // A classroom's session names its learner (as the roster has it), never a code or a key.
    const std::string whose = learner.empty() ? std::string() : " for learner \"" + learner + "\"";
    log("session " + std::to_string(number) + " of " + peer.to_string() + whose + " started (" +
        std::to_string(active_) + " open)");
    SessionSettings settings = settings_;
    settings.journal = journal;
    auto session =
        std::make_shared<Session>(Session::WebSocket(std::move(stream)), settings,
                                  [this, number, peer, learner](std::string_view reason) {
                                      session_ended(number, peer, reason);
                                      learner_left(learner);
                                  });
    learner_came(learner);
    sessions_.push_back(session);
    if (!learner.empty()) {
        learner_sessions_.remove_if([](const auto& entry) { return entry.session.expired(); });
        learner_sessions_.push_back(LearnerSession{learner, sign_in, session});
    }
    session->start(request);
}

void Server::learner_came(const std::string& learner) {
#ifdef TUTOR_CLASSROOM
    if (classroom_ && !learner.empty()) {
        classroom_->session_started(learner);
    }
#else
    (void)learner;
#endif
}

void Server::watch_roster() {
#ifdef TUTOR_CLASSROOM
    roster_timer_.expires_after(ROSTER_POLL);
    roster_timer_.async_wait([this](beast::error_code error) {
        if (error || stopping_ || !classroom_) {
            return;
        }
        classroom_->notice_roster();
        watch_roster();
    });
#endif
}

void Server::end_learner_sessions(const std::function<bool(const LearnerSession&)>& which,
                                  const std::string& message, std::string_view state,
                                  std::string_view reason) {
    std::vector<std::shared_ptr<Session>> ending;
    for (const LearnerSession& entry : learner_sessions_) {
        if (which(entry)) {
            if (std::shared_ptr<Session> session = entry.session.lock()) {
                ending.push_back(std::move(session));
            }
        }
    }
    for (const std::shared_ptr<Session>& session : ending) {
        session->stop(message, state, reason);
    }
}

void Server::end_sessions_of(const std::string& learner) {
    end_learner_sessions([&](const LearnerSession& entry) { return entry.learner == learner; },
                         "Сеанс завершён: учитель убрал вас из списка класса.", "removed",
                         "the learner was taken off the roster");
}

void Server::end_sessions_of_sign_in(std::uint64_t sign_in) {
    end_learner_sessions([&](const LearnerSession& entry) { return entry.sign_in == sign_in; },
                         "Сеанс завершён: вы вышли из класса.", "signed-out",
                         "the learner signed out");
}

void Server::learner_left(const std::string& learner) {
#ifdef TUTOR_CLASSROOM
    if (classroom_ && !learner.empty()) {
        classroom_->session_ended(learner);
    }
#else
    (void)learner;
#endif
}

void Server::session_ended(int number, const net::ip::address& peer, std::string_view reason) {
    --active_;
    if (const auto it = sessions_per_address_.find(peer);
        it != sessions_per_address_.end() && --it->second <= 0) {
        sessions_per_address_.erase(it);
    }
    log("session " + std::to_string(number) + " of " + peer.to_string() +
        " ended: " + std::string(reason) + " (" + std::to_string(active_) + " open)");
}

// The page learns why it has no session, in its own status line.
void Server::refuse(Stream stream, const beast::http::request<beast::http::empty_body>& request,
                    std::shared_ptr<PeerPlace> place, std::string_view state,
                    const std::string& message) {
    struct Refusal {
        Session::WebSocket socket;
        std::shared_ptr<PeerPlace> place;
        std::string message;
    };
    auto refusal = std::make_shared<Refusal>(Refusal{
        Session::WebSocket(std::move(stream)), std::move(place), status_message(state, message)});
    beast::get_lowest_layer(refusal->socket).expires_after(std::chrono::seconds(10));
    refusal->socket.async_accept(request, [refusal](beast::error_code error) {
        if (error) {
            return;
        }
        refusal->socket.text(true);
        refusal->socket.async_write(
            net::buffer(refusal->message), [refusal](beast::error_code error, std::size_t) {
                if (error) {
                    return;
                }
                refusal->socket.async_close(websocket::close_code::try_again_later,
                                            [refusal](beast::error_code) {});
            });
    });
}

void Server::stop() {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    accept_timer_.cancel();
    roster_timer_.cancel();
    stop_signals_.cancel();
    for (const std::weak_ptr<Session>& weak : sessions_) {
        if (const std::shared_ptr<Session> session = weak.lock()) {
            session->stop("Сервер тренажера остановлен.");
        }
    }
    finish_stop(std::chrono::steady_clock::now() + STOP_GRACE);
}

// Done once every session's processes have gone and been reaped, or at the deadline.
void Server::finish_stop(std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    const bool all_gone =
        std::all_of(sessions_.begin(), sessions_.end(), [](const std::weak_ptr<Session>& weak) {
            const std::shared_ptr<Session> session = weak.lock();
            return !session || session->processes_gone();
        });
    if (all_gone || std::chrono::steady_clock::now() >= deadline) {
        io_.stop();
        return;
    }
    stop_timer_.expires_after(STOP_POLL);
    stop_timer_.async_wait([this, deadline](beast::error_code) { finish_stop(deadline); });
}

}  // namespace web
