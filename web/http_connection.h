// One HTTP connection: requests for the page's files answered from memory, a
// WebSocket upgrade to /session from the server's own page handed on.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>
#include <optional>
#include <string>

#include "web/peer_limit.h"

namespace web {

class Server;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(boost::asio::ip::tcp::socket socket, Server& server,
                   std::shared_ptr<PeerPlace> place);
    void run();

  private:
    void read_request();
    void answer();
    bool signed_in_learner(
        const boost::beast::http::request<boost::beast::http::string_body>& request,
        boost::beast::http::response<boost::beast::http::string_body>& response);
    bool classroom_answer(
        const boost::beast::http::request<boost::beast::http::string_body>& request,
        boost::beast::http::response<boost::beast::http::string_body>& response);

    boost::beast::tcp_stream stream_;
    Server& server_;
    std::shared_ptr<PeerPlace> place_;
    boost::beast::flat_buffer buffer_;
    std::string learner_;  // in a classroom: who the session is for, and their journal
    std::string journal_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
};

}  // namespace web
