// HTTP requests: GET and HEAD of the compiled-in files, the upgrade to a
// session after the Origin check, and short plain answers for everything else.

#include "web/http_connection.h"

#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "web/assets.h"
#include "web/origin.h"
#include "web/server.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Serves one TCP connection, one request at a time: a read fills a fresh parser, answer() chooses
// and writes the response, and the finished write starts the next read if the connection stays
// open. Each pending operation's handler holds a shared pointer to the connection and so keeps it
// alive; the object must therefore belong to a shared_ptr before run(). An accepted upgrade moves
// the stream and the place to the server and ends the cycle.
constexpr auto REQUEST_TIMEOUT = std::chrono::seconds(30);
// A longer header fails the read, and the connection closes without an answer.
constexpr std::uint32_t MAX_HEADER_BYTES = 8192;

http::response<http::string_body> plain(http::status status, std::string_view text,
                                        unsigned version) {
    http::response<http::string_body> response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string(text) + "\n";
    return response;
}

}  // namespace

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, Server& server,
                               std::shared_ptr<PeerPlace> place)
    : stream_(std::move(socket)), server_(server), place_(std::move(place)) {}

void HttpConnection::run() {
    read_request();
}

void HttpConnection::read_request() {
    // A parser serves a single message, so each request gets a new one. buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(MAX_HEADER_BYTES);
    // Not renewed before the write, so the 30 seconds cover waiting for the request, reading it
    // and sending the answer. An idle kept-alive connection ends the same way.
    stream_.expires_after(REQUEST_TIMEOUT);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                         if (error) {
                             beast::error_code ignored;
                             self->stream_.socket().shutdown(
                                 boost::asio::ip::tcp::socket::shutdown_both, ignored);
                             return;
                         }
                         self->answer();
                     });
}

void HttpConnection::answer() {
    http::request<http::empty_body> request = parser_->release();
    const unsigned version = request.version();
    std::string_view target = request.target();
    // "/tutor.js?v=2" becomes "/tutor.js"; without a '?' find gives npos and the whole target
    // stays. The view points into `request`, which must outlive it.
    target = target.substr(0, target.find('?'));
    http::response<http::string_body> response;

    // A plain GET of /session is no upgrade and is looked up below like any other path.
    if (beast::websocket::is_upgrade(request)) {
        if (target != "/session") {
            response = plain(http::status::not_found, "Not found", version);
        } else if (!origin_allowed(request[http::field::origin], request[http::field::host],
                                   server_.loopback_only())) {
            response = plain(http::status::forbidden,
                             "Sessions open only from this server's own page", version);
        } else {
            // stream_ and place_ are given away here, so nothing below may run for this request.
            server_.open_session(std::move(stream_), request, std::move(place_));
            return;
        }
    } else if (request.method() != http::verb::get && request.method() != http::verb::head) {
        response = plain(http::status::method_not_allowed, "Only GET and HEAD", version);
        response.set(http::field::allow, "GET, HEAD");
    } else if (const Asset* asset = find_asset(target); asset == nullptr) {
        response = plain(http::status::not_found, "Not found", version);
    } else {
        response = http::response<http::string_body>{http::status::ok, version};
        response.set(http::field::content_type, asset->content_type);
        response.body() = std::string(asset->bytes);
    }
    response.set(http::field::server, "typing-tutor");
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    response.set(
        "Content-Security-Policy",
        "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    response.keep_alive(request.keep_alive());
    // Takes Content-Length from the body, so it must follow the choice of body and precede its
    // clearing: HEAD of a 500-byte file announces 500 and sends none of them.
    response.prepare_payload();
    // HEAD: the length of what GET would send, and no body, whatever the
    // answer; a body here would be read as the start of the next answer.
    if (request.method() == http::verb::head) {
        response.body().clear();
    }
    // async_write only refers to the response; the handler's copy of the pointer keeps it alive
    // until the write is done.
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
                          if (error || !shared->keep_alive()) {
                              beast::error_code ignored;
                              // Closes the sending side alone, after the whole answer has been
                              // written. With no new read started, the handler's reference to the
                              // connection is then let go.
                              self->stream_.socket().shutdown(
                                  boost::asio::ip::tcp::socket::shutdown_send, ignored);
                              return;
                          }
                          // Started only after the write has finished, so requests sent back to
                          // back are answered in order.
                          self->read_request();
                      });
}

}  // namespace web
