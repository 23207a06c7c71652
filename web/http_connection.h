// One HTTP connection: requests for the page's files answered from memory, a
// WebSocket upgrade to /session from the server's own page handed on.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/peer_limit.h"
#include "web/stream.h"

namespace web {

class Server;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(Stream stream, Server& server, std::shared_ptr<PeerPlace> place);
    void run();

    // Waiting for a request (or its header still coming), and since when:
    // such a connection may be closed when the server needs the room.
    bool idle() const { return idle_ && !closed_; }
    std::chrono::steady_clock::time_point idle_since() const { return idle_since_; }
    bool closed() const { return closed_; }
    void close();

  private:
    void handshake();
    void answer_plain_at_tls_port();
    void tls_handshake(std::size_t first_bytes);
    void read_request();
    void read_header_done(const boost::beast::error_code& error);
    void answer();
    // A form's body, read once its header has been let through.
    void read_body();
    bool signed_in_learner(
        const boost::beast::http::request<boost::beast::http::string_body>& request,
        boost::beast::http::response<boost::beast::http::string_body>& response);
    // The classroom's own pages: false when it has none for the request;
    // true with the answer in `response`, or with `pending` set when the
    // answer comes later, after a password or code has been checked.
    std::string peer_address(
        const boost::beast::http::request<boost::beast::http::string_body>& request);
    bool classroom_answer(
        const boost::beast::http::request<boost::beast::http::string_body>& request,
        boost::beast::http::response<boost::beast::http::string_body>& response, bool& pending);
    // Writes the answer, then reads the next request unless it ends the connection.
    void send_checked(boost::beast::http::response<boost::beast::http::string_body> response,
                      const std::string& public_path, bool keep_alive, bool head);
    void send(boost::beast::http::response<boost::beast::http::string_body> response,
              bool keep_alive, bool head);
    // Answers with `status` and ends the connection: what else the peer
    // sent is not read as a request.
    void answer_and_close(boost::beast::http::status status, std::string_view text);
    // After the last answer: what the peer still sends is read and dropped
    // for a while, so that closing does not reset the connection before the
    // peer has read the answer.
    void drain(std::size_t drained);
    // No more answers: the end of sending, TLS's close_notify first; then
    // (in TLS always) what still comes is dropped for a while.
    void end_sending(bool then_drain);

    Stream stream_;
    Server& server_;
    std::shared_ptr<PeerPlace> place_;
    boost::beast::flat_buffer buffer_;
    std::string learner_;  // in a classroom: who the session is for, and their journal
    std::string journal_;
    std::uint64_t sign_in_ = 0;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::array<char, 4096> drained_{};  // also the first bytes of a TLS connection
    std::chrono::steady_clock::time_point idle_since_{};
    bool idle_ = false;
    bool closed_ = false;
};

}  // namespace web
