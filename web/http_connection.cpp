// HTTP requests: GET and HEAD of the compiled-in files, the upgrade to a
// session after the Origin check, and short plain answers for everything else.

#include "web/http_connection.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>
#include <string>
#include <vector>

#include "web/assets.h"
#include "web/origin.h"
#include "web/server.h"
#ifdef TUTOR_CLASSROOM
#include "web/classroom/classroom.h"
#endif

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr auto REQUEST_TIMEOUT = std::chrono::seconds(30);
constexpr std::uint32_t MAX_HEADER_BYTES = 8192;
// What is kept of a connection's input at once: a request's header and the
// start of the next one sent behind it.
constexpr std::size_t MAX_BUFFERED_BYTES = std::size_t{2} * MAX_HEADER_BYTES;
// The classroom's forms are a few fields; nothing else has a body.
constexpr std::uint64_t MAX_BODY_BYTES = 16384;
// After an answer that ends the connection, what is read and dropped.
constexpr auto DRAIN_TIME = std::chrono::seconds(2);
constexpr std::size_t MAX_DRAINED_BYTES = std::size_t{64} * 1024;

http::response<http::string_body> plain(http::status status, std::string_view text,
                                        unsigned version) {
    http::response<http::string_body> response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string(text) + "\n";
    return response;
}

// The peer went, or was too slow: there is no one to answer.
bool nobody_to_answer(const beast::error_code& error) {
    return error == http::error::end_of_stream || error == http::error::partial_message ||
           error == beast::error::timeout || error == boost::asio::error::operation_aborted ||
           error.category() == boost::system::system_category() ||
           error.category() == boost::asio::error::get_misc_category() ||
           error.category() == boost::asio::error::get_ssl_category() ||
           error.category() == boost::asio::ssl::error::get_stream_category();
}

void set_common_fields(http::response<http::string_body>& response) {
    response.set(http::field::server, "typing-tutor");
    if (response.find(http::field::cache_control) == response.end()) {
        response.set(http::field::cache_control, "no-cache");
    }
    response.set("X-Content-Type-Options", "nosniff");
    response.set(
        "Content-Security-Policy",
        "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
}

#ifdef TUTOR_CLASSROOM
// Behind a proxy under a path (/typing/), the classroom's redirects and
// cookies are under that path: the browser's address, whether the proxy
// passes the path on or strips it.
void under_public_path(http::response<http::string_body>& response, std::string_view path) {
    const auto beneath = [&](std::string_view own) {
        return std::string(path) + std::string(own.substr(1));
    };
    if (const auto location = response.find(http::field::location);
        location != response.end() && location->value().starts_with("/")) {
        response.set(http::field::location, beneath(location->value()));
    }
    std::vector<std::string> cookies;
    const auto [first, last] = response.equal_range(http::field::set_cookie);
    for (auto field = first; field != last; ++field) {
        std::string cookie(field->value());
        static constexpr std::string_view PATH = "; Path=/";
        if (const std::size_t at = cookie.find(PATH); at != std::string::npos) {
            cookie.replace(at + PATH.size() - 1, 1, path);
        }
        cookies.push_back(std::move(cookie));
    }
    response.erase(http::field::set_cookie);
    for (const std::string& cookie : cookies) {
        response.insert(http::field::set_cookie, cookie);
    }
}
#endif

}  // namespace

HttpConnection::HttpConnection(Stream stream, Server& server, std::shared_ptr<PeerPlace> place)
    : stream_(std::move(stream)),
      server_(server),
      place_(std::move(place)),
      buffer_(MAX_BUFFERED_BYTES) {}

void HttpConnection::run() {
    if (stream_.tls()) {
        handshake();
    } else {
        read_request();
    }
}

// Like a request still to come: a connection in its handshake may be closed
// when the server needs the room. A browser sent to http:// of this server
// is told to use https:// instead of getting nothing.
void HttpConnection::handshake() {
    idle_ = true;
    idle_since_ = std::chrono::steady_clock::now();
    stream_.expires_after(REQUEST_TIMEOUT);
    // The first bytes are read here, under the timeout, and handed to TLS.
    stream_.tcp().async_read_some(
        boost::asio::buffer(drained_),
        [self = shared_from_this()](beast::error_code error, std::size_t got) {
            if (error || self->closed_) {
                self->idle_ = false;
                self->stream_.close();
                return;
            }
            // TLS begins with a handshake record (22); HTTP with a method's capitals.
            if (std::isupper(static_cast<unsigned char>(self->drained_[0])) != 0) {
                self->answer_plain_at_tls_port();
                return;
            }
            self->tls_handshake(got);
        });
}

void HttpConnection::answer_plain_at_tls_port() {
    static constexpr std::string_view TEXT =
        "This server speaks HTTPS: open its address as https://\n";
    static const std::string answer =
        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(TEXT.size()) + "\r\n\r\n" + std::string(TEXT);
    // Plain, as asked; what else comes is dropped, as after any last answer.
    boost::asio::async_write(stream_.tcp(), boost::asio::buffer(answer),
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 if (error || self->closed_) {
                                     self->stream_.close();
                                     return;
                                 }
                                 beast::error_code ignored;
                                 self->stream_.socket().shutdown(
                                     boost::asio::ip::tcp::socket::shutdown_send, ignored);
                                 self->stream_.expires_after(DRAIN_TIME);
                                 self->drain(0);
                             });
}

void HttpConnection::tls_handshake(std::size_t first_bytes) {
    stream_.tls_stream().async_handshake(
        boost::asio::ssl::stream_base::server, boost::asio::buffer(drained_.data(), first_bytes),
        [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->idle_ = false;
            if (error || self->closed_) {
                self->stream_.close();
                return;
            }
            self->read_request();
        });
}

void HttpConnection::close() {
    closed_ = true;
    stream_.close();
}

void HttpConnection::read_request() {
    parser_.emplace();
    parser_->header_limit(MAX_HEADER_BYTES);
    // Any length is let through the header: what has a body is decided after it.
    parser_->body_limit(boost::none);
    idle_ = true;
    idle_since_ = std::chrono::steady_clock::now();
    stream_.expires_after(REQUEST_TIMEOUT);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->idle_ = false;
                                self->read_header_done(error);
                            });
}

void HttpConnection::read_header_done(const beast::error_code& error) {
    if (closed_) {
        return;
    }
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        answer_and_close(http::status::request_header_fields_too_large, "Request header too large");
        return;
    }
    if (error && nobody_to_answer(error)) {
        beast::error_code ignored;
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        return;
    }
    if (error) {
        answer_and_close(http::status::bad_request, "Bad request");
        return;
    }
    const http::request<http::string_body>& request = parser_->get();
    const bool get_or_head =
        request.method() == http::verb::get || request.method() == http::verb::head;
    // Only the classroom's forms are posted, and their length is said first.
    const bool form = request.method() == http::verb::post && server_.classroom() != nullptr;
    if (!get_or_head && !form) {
        answer_and_close(http::status::method_not_allowed, "Only GET and HEAD");
        return;
    }
    if (request.count(http::field::transfer_encoding) != 0) {
        answer_and_close(http::status::bad_request, get_or_head
                                                        ? "A GET or HEAD request carries no body"
                                                        : "A form's length comes first");
        return;
    }
    if (parser_->is_done()) {
        answer();
    } else if (get_or_head) {
        // The server reads no body here: one announced would be taken for the next request.
        answer_and_close(http::status::bad_request, "A GET or HEAD request carries no body");
    } else if (parser_->content_length().value_or(0) > MAX_BODY_BYTES) {
        answer_and_close(http::status::payload_too_large, "Form too large");
    } else {
        parser_->body_limit(MAX_BODY_BYTES);
        read_body();
    }
}

void HttpConnection::read_body() {
    idle_ = true;
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                         self->idle_ = false;
                         if (self->closed_) {
                             return;
                         }
                         if (error == http::error::body_limit) {
                             self->answer_and_close(http::status::payload_too_large,
                                                    "Form too large");
                         } else if (error && nobody_to_answer(error)) {
                             beast::error_code ignored;
                             self->stream_.socket().shutdown(
                                 boost::asio::ip::tcp::socket::shutdown_both, ignored);
                         } else if (error) {
                             self->answer_and_close(http::status::bad_request, "Bad request");
                         } else {
                             self->answer();
                         }
                     });
}

void HttpConnection::answer_and_close(http::status status, std::string_view text) {
    const unsigned version = parser_->is_header_done() ? parser_->get().version() : 11;
    auto response = std::make_shared<http::response<http::string_body>>(
        plain(status, text, version < 11 ? 10 : 11));
    if (status == http::status::method_not_allowed) {
        response->set(http::field::allow, "GET, HEAD");
    }
    set_common_fields(*response);
    response->keep_alive(false);
    response->prepare_payload();
    stream_.expires_after(REQUEST_TIMEOUT);
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                          if (error || self->closed_) {
                              return;
                          }
                          self->end_sending(true);
                      });
}

void HttpConnection::end_sending(bool then_drain) {
    if (stream_.tls()) {
        stream_.expires_after(DRAIN_TIME);
        idle_ = true;
        idle_since_ = std::chrono::steady_clock::now();
        // Sends close_notify and reads, dropping it, what comes until the
        // peer's own: TLS's way of draining.
        stream_.tls_stream().async_shutdown(
            [self = shared_from_this()](beast::error_code) { self->stream_.close(); });
        return;
    }
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    if (then_drain) {
        stream_.expires_after(DRAIN_TIME);
        idle_ = true;
        drain(0);
    }
}

void HttpConnection::drain(std::size_t drained) {
    stream_.tcp().async_read_some(
        boost::asio::buffer(drained_),
        [self = shared_from_this(), drained](beast::error_code error, std::size_t got) {
            if (!error && !self->closed_ && drained + got <= MAX_DRAINED_BYTES) {
                self->drain(drained + got);
            }
        });
}

// In a classroom only a learner signed in opens a session: false with that
// learner's name and journal kept, true with the refusal in `response`.
bool HttpConnection::signed_in_learner(const http::request<http::string_body>& request,
                                       http::response<http::string_body>& response) {
#ifdef TUTOR_CLASSROOM
    if (classroom::Classroom* room = server_.classroom()) {
        const std::optional<classroom::Signed> signed_in =
            room->learner(request[http::field::cookie]);
        if (!signed_in) {
            response = plain(http::status::forbidden, "Sign in first", request.version());
            return true;
        }
        learner_ = signed_in->name;
        journal_ = signed_in->journal.string();
        sign_in_ = signed_in->sign_in;
    }
#else
    (void)request;
    (void)response;
#endif
    return false;
}

// The page's address: the peer's, or behind the proxy on this machine the one it names.
std::string HttpConnection::peer_address(const http::request<http::string_body>& request) {
    beast::error_code error;
    const boost::asio::ip::tcp::endpoint peer = stream_.socket().remote_endpoint(error);
    if (error) {
        return {};
    }
    boost::asio::ip::address address = peer.address();
    if (server_.origin_policy().public_url && address.is_loopback()) {
        address = forwarded_for(request.base()).value_or(address);
    }
    return address.to_string();
}

bool HttpConnection::classroom_answer(const http::request<http::string_body>& request,
                                      http::response<http::string_body>& response, bool& pending) {
    pending = false;
#ifdef TUTOR_CLASSROOM
    if (classroom::Classroom* room = server_.classroom()) {
        const OriginPolicy& policy = server_.origin_policy();
        const bool same_origin =
            origin_allowed(request[http::field::origin], request[http::field::host], policy);
        // Over TLS, here or at the proxy before the server, cookies go only over TLS.
        const bool secure =
            policy.tls || (policy.public_url && policy.public_url->scheme == "https");
        std::optional<classroom::Classroom::Answer> answer =
            room->begin_answer(request, same_origin, secure, peer_address(request));
        if (!answer) {
            return false;
        }
        const std::string public_path = policy.public_url ? policy.public_url->path : "/";
        if (auto* check = std::get_if<classroom::PendingCheck>(&*answer)) {
            // The check runs on the classroom's worker: sessions go on meanwhile.
            pending = true;
            idle_ = false;
            const bool keep_alive = request.keep_alive();
            const bool head = request.method() == http::verb::head;
            room->run_check(std::move(*check), stream_.get_executor(),
                            [self = shared_from_this(), keep_alive, head,
                             public_path](classroom::Response done) {
                                self->send_checked(std::move(done), public_path, keep_alive, head);
                            });
            return true;
        }
        response = std::get<classroom::Response>(std::move(*answer));
        under_public_path(response, public_path);
        return true;
    }
#else
    (void)request;
    (void)response;
#endif
    return false;
}

void HttpConnection::answer() {
    http::request<http::string_body> request = parser_->release();
    const unsigned version = request.version();
    // Behind a proxy that passes its path on: the request as the server's own.
    request.target(std::string(own_target(request.target(), server_.origin_policy().public_url)));
    std::string_view target = request.target();
    target = target.substr(0, target.find('?'));
    http::response<http::string_body> response;
    if (beast::websocket::is_upgrade(request)) {
        if (target != "/session") {
            response = plain(http::status::not_found, "Not found", version);
        } else if (!origin_allowed(request[http::field::origin], request[http::field::host],
                                   server_.origin_policy())) {
            response = plain(http::status::forbidden,
                             "Sessions open only from this server's own page", version);
        } else if (!signed_in_learner(request, response)) {
            server_.open_session(std::move(stream_),
                                 http::request<http::empty_body>(request.base()), std::move(place_),
                                 learner_, journal_, sign_in_);
            return;
        }
    } else if (bool pending = false; classroom_answer(request, response, pending)) {
        if (pending) {
            return;  // answered once the check is done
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
    send(std::move(response), request.keep_alive(), request.method() == http::verb::head);
}

#ifdef TUTOR_CLASSROOM
// A classroom's answer that came after its check, when the page is still there.
void HttpConnection::send_checked(http::response<http::string_body> response,
                                  const std::string& public_path, bool keep_alive, bool head) {
    if (!closed_) {
        under_public_path(response, public_path);
        send(std::move(response), keep_alive, head);
    }
}
#endif

void HttpConnection::send(http::response<http::string_body> response, bool keep_alive, bool head) {
    set_common_fields(response);
    response.keep_alive(keep_alive);
    response.prepare_payload();
    // HEAD: the length of what GET would send, and no body, whatever the
    // answer; a body here would be read as the start of the next answer.
    if (head) {
        response.body().clear();
    }
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
                          if (error || !shared->keep_alive()) {
                              self->end_sending(false);
                              return;
                          }
                          self->read_request();
                      });
}

}  // namespace web
