// A connection's bytes: plain TCP, or TLS over it. Either way it is read,
// written, timed and closed alike, so that the HTTP and WebSocket code that
// uses it is one; the TLS layer is set up in web/tls.*.
#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace web {

class Stream {
  public:
    using executor_type = boost::beast::tcp_stream::executor_type;
    using TlsStream = boost::asio::ssl::stream<boost::beast::tcp_stream>;

    explicit Stream(boost::asio::ip::tcp::socket socket) : plain_(std::move(socket)) {}
    // TLS with `context`, which must outlive the stream.
    Stream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& context)
        : tls_(std::make_unique<TlsStream>(std::move(socket), context)) {}

    bool tls() const { return tls_ != nullptr; }
    TlsStream& tls_stream() { return *tls_; }

    // The TCP layer under TLS: its timer bounds every operation, TLS's too.
    boost::beast::tcp_stream& tcp() { return tls_ ? tls_->next_layer() : *plain_; }
    boost::asio::ip::tcp::socket& socket() { return tcp().socket(); }
    executor_type get_executor() { return tcp().get_executor(); }
    void expires_after(std::chrono::steady_clock::duration duration) {
        tcp().expires_after(duration);
    }
    void expires_never() { tcp().expires_never(); }
    void close() {
        if (plain_ || tls_) {  // not after a move
            tcp().close();
        }
    }

    template <typename MutableBuffers, typename Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
            [this](auto handler, const MutableBuffers& buffers) {
                if (tls_) {
                    tls_->async_read_some(buffers, std::move(handler));
                } else {
                    plain_->async_read_some(buffers, std::move(handler));
                }
            },
            token, buffers);
    }

    template <typename ConstBuffers, typename Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
            [this](auto handler, const ConstBuffers& buffers) {
                if (tls_) {
                    tls_->async_write_some(buffers, std::move(handler));
                } else {
                    plain_->async_write_some(buffers, std::move(handler));
                }
            },
            token, buffers);
    }

    template <typename MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers, boost::beast::error_code& error) {
        return tls_ ? tls_->read_some(buffers, error) : plain_->read_some(buffers, error);
    }
    template <typename MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers) {
        return tls_ ? tls_->read_some(buffers) : plain_->read_some(buffers);
    }
    template <typename ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers, boost::beast::error_code& error) {
        return tls_ ? tls_->write_some(buffers, error) : plain_->write_some(buffers, error);
    }
    template <typename ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers) {
        return tls_ ? tls_->write_some(buffers) : plain_->write_some(buffers);
    }

    // The TLS handshake (nothing to do in plain TCP).
    template <typename Handler>
    void async_handshake(boost::asio::ssl::stream_base::handshake_type type, Handler&& handler) {
        if (tls_) {
            tls_->async_handshake(type, std::forward<Handler>(handler));
        } else {
            boost::asio::post(get_executor(), [handler = std::forward<Handler>(handler)]() mutable {
                handler(boost::beast::error_code());
            });
        }
    }

    // The end of the WebSocket connection: TLS's close_notify, then TCP's.
    template <typename Handler>
    void async_teardown(boost::beast::role_type role, Handler&& handler) {
        using boost::beast::websocket::async_teardown;
        if (tls_) {
            async_teardown(role, *tls_, std::forward<Handler>(handler));
        } else {
            async_teardown(role, *plain_, std::forward<Handler>(handler));
        }
    }
    void teardown(boost::beast::role_type role, boost::beast::error_code& error) {
        using boost::beast::websocket::teardown;
        if (tls_) {
            teardown(role, *tls_, error);
        } else {
            teardown(role, *plain_, error);
        }
    }

  private:
    std::optional<boost::beast::tcp_stream> plain_;
    std::unique_ptr<TlsStream> tls_;  // stays where it is when the Stream moves
};

// Found by the WebSocket stream when it closes its connection.
template <typename Handler>
void async_teardown(boost::beast::role_type role, Stream& stream, Handler&& handler) {
    stream.async_teardown(role, std::forward<Handler>(handler));
}
inline void teardown(boost::beast::role_type role, Stream& stream,
                     boost::beast::error_code& error) {
    stream.teardown(role, error);
}
// And when it gives up on a connection.
inline void beast_close_socket(Stream& stream) {
    stream.close();
}

}  // namespace web
