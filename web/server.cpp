// The acceptor, the session limit, the refusal of pages beyond it, the reaping
// of children (the server is their subreaper: a course whose launcher has gone
// is reaped here too), and an orderly stop on SIGINT or SIGTERM.

#include "web/server.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "web/assets.h"
#include "web/classroom/classroom.h"  // its type, for the server's pointer even without --class
#include "web/http_connection.h"

namespace web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Time for the sessions' programs to go, and for the last reaping, at a stop.
constexpr auto STOP_GRACE = std::chrono::milliseconds(2000);
constexpr auto STOP_POLL = std::chrono::milliseconds(20);
// Connections one peer may hold before they are sessions: far more than a
// browser opens, far fewer than the descriptors of the server.
constexpr int PLACES_PER_PEER = 128;
// After an accept that failed for want of descriptors or memory: the
// connection stays queued, and trying again at once would only spin.
constexpr auto ACCEPT_RETRY = std::chrono::milliseconds(100);

bool out_of_resources(const beast::error_code& error) {
    if (error.category() != boost::system::system_category()) {
        return false;
    }
    const int value = error.value();
    return value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM;
}

}  // namespace

Server::Server(net::io_context& io, const Options& options)
    : io_(io),
      options_(options),
      acceptor_(io),
      children_(io, SIGCHLD),
      stop_signals_(io, SIGINT, SIGTERM),
      stop_timer_(io),
      accept_timer_(io),
      peers_(PLACES_PER_PEER) {
    settings_.directory = options.directory;
    settings_.program = options.program;
    settings_.idle_timeout = options.idle_timeout;
    loopback_only_ = is_loopback(options.address);
#ifdef TUTOR_CLASSROOM
    if (!options.class_directory.empty()) {
        const Asset* page = find_asset("/");
        classroom_ = std::make_unique<classroom::Classroom>(
            options.class_directory, page ? std::string(page->bytes) : std::string());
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

    const tcp::endpoint endpoint(net::ip::make_address(options.address), options.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    if (endpoint.address().is_v6()) {
        acceptor_.set_option(net::ip::v6_only(true));
    }
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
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
            beast::error_code peer_error;
            const tcp::endpoint peer = socket.remote_endpoint(peer_error);
            if (std::shared_ptr<PeerPlace> place =
                    peer_error ? nullptr : peers_.take(peer.address())) {
                std::make_shared<HttpConnection>(std::move(socket), *this, std::move(place))->run();
            }  // otherwise closed at once: that peer holds all its places
        } else if (out_of_resources(error)) {
            accept_timer_.expires_after(ACCEPT_RETRY);
            accept_timer_.async_wait([this](beast::error_code timer_error) {
                if (!timer_error && !stopping_) {
                    accept();
                }
            });
            return;
        }
        accept();  // any other error is the one connection's
    });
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

void Server::open_session(beast::tcp_stream stream,
                          const beast::http::request<beast::http::empty_body>& request,
                          std::shared_ptr<PeerPlace> place, const std::string& learner,
                          const std::string& journal) {
    sessions_.remove_if([](const std::weak_ptr<Session>& session) { return session.expired(); });
    if (stopping_ || active_ >= options_.max_sessions) {
        refuse(std::move(stream), request, std::move(place));
        return;
    }
    ++active_;
    SessionSettings settings = settings_;
    settings.journal = journal;
    auto session = std::make_shared<Session>(Session::WebSocket(std::move(stream)), settings,
                                             [this, learner](pid_t) {
                                                 --active_;
                                                 learner_left(learner);
                                             });
    learner_came(learner);
    sessions_.push_back(session);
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

void Server::learner_left(const std::string& learner) {
#ifdef TUTOR_CLASSROOM
    if (classroom_ && !learner.empty()) {
        classroom_->session_ended(learner);
    }
#else
    (void)learner;
#endif
}

// The page learns why it has no session, in its own status line.
void Server::refuse(beast::tcp_stream stream,
                    const beast::http::request<beast::http::empty_body>& request,
                    std::shared_ptr<PeerPlace> place) {
    struct Refusal {
        Session::WebSocket socket;
        std::shared_ptr<PeerPlace> place;
        std::string message;
    };
    auto refusal = std::make_shared<Refusal>(
        Refusal{Session::WebSocket(std::move(stream)), std::move(place),
                status_message("full", "Нет мест: открыто наибольшее число сеансов (" +
                                           std::to_string(options_.max_sessions) +
                                           "). Попробуйте позже.")});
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
