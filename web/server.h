// The server: accepts connections, serves the page's files, turns WebSocket
// upgrades from its own pages into sessions up to the limit, refuses the rest
// with a clear message, and reaps every process that ends under it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>

#include "web/options.h"
#include "web/origin.h"
#include "web/peer_limit.h"
#include "web/session.h"
#include "web/stream.h"

namespace classroom {
class Classroom;
}

namespace web {

class HttpConnection;

class Server {
  public:
    Server(boost::asio::io_context& io, const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    boost::asio::ip::tcp::endpoint endpoint() const { return acceptor_.local_endpoint(); }
    bool loopback_only() const { return origin_policy_.loopback_only; }
    const OriginPolicy& origin_policy() const { return origin_policy_; }
    // With --class: the classroom; nullptr otherwise.
    classroom::Classroom* classroom() const { return classroom_.get(); }

    // A WebSocket upgrade that has passed the checks; a refusal keeps its
    // peer's place until it is done.
    void open_session(Stream stream,
                      const boost::beast::http::request<boost::beast::http::empty_body>& request,
                      std::shared_ptr<PeerPlace> place, const std::string& learner = {},
                      const std::string& journal = {}, std::uint64_t sign_in = 0);
    // Stops accepting, ends every session and lets the io_context run out.
    void stop();

  private:
    void accept();
    void take_connection(boost::asio::ip::tcp::socket socket);
    // After an accept that failed for want of descriptors or memory.
    void accept_when_possible();
    void finish_stop(std::chrono::steady_clock::time_point deadline);
    void reap();
    void learner_came(const std::string& learner);
    void learner_left(const std::string& learner);
    // A classroom's roster is looked at every few seconds, so that a learner
    // taken off it (by the teacher's page or the class command) stops typing.
    void watch_roster();
    void end_sessions_of(const std::string& learner);
    // The sessions a learner's sign-in opened, when its sign-out ended it.
    void end_sessions_of_sign_in(std::uint64_t sign_in);
    struct LearnerSession;
    void end_learner_sessions(const std::function<bool(const LearnerSession&)>& which,
                              const std::string& message, std::string_view state,
                              std::string_view reason);
    void refuse(Stream stream,
                const boost::beast::http::request<boost::beast::http::empty_body>& request,
                std::shared_ptr<PeerPlace> place, std::string_view state,
                const std::string& message);
    // The connections that are not sessions, and the closing of the one
    // idle the longest among them (false when none is idle).
    std::size_t waiting();
    bool close_longest_idle();
    void session_ended(int number, const boost::asio::ip::address& peer, std::string_view reason);

    boost::asio::io_context& io_;
    Options options_;
    SessionSettings settings_;
    OriginPolicy origin_policy_;
    std::unique_ptr<boost::asio::ssl::context> tls_;  // with --tls-cert
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::signal_set children_;
    boost::asio::signal_set stop_signals_;
    boost::asio::steady_timer stop_timer_;
    boost::asio::steady_timer accept_timer_;  // the pause after running out of descriptors
    boost::asio::steady_timer roster_timer_;
    PeerLimit peers_;
    std::unique_ptr<classroom::Classroom> classroom_;
    std::list<std::weak_ptr<HttpConnection>> waiting_;  // the connections not yet sessions
    std::size_t max_waiting_ = 0;
    std::list<std::weak_ptr<Session>> sessions_;
    struct LearnerSession {
        std::string learner;
        std::uint64_t sign_in = 0;
        std::weak_ptr<Session> session;
    };
    std::list<LearnerSession> learner_sessions_;
    std::map<boost::asio::ip::address, int> sessions_per_address_;
    int active_ = 0;
    int sessions_started_ = 0;  // numbers the sessions in the log
    bool stopping_ = false;
};

}  // namespace web
