// The server's TLS: its certificate and private key read once at start, and
// checked there, so that a wrong file is one line and not a failing page.
#pragma once

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace web {

// The context for the server's side of TLS 1.2 and later. Throws
// std::runtime_error with one line naming the file and what is wrong with it:
// unreadable, not PEM, a key with a passphrase, a key of another certificate.
// No line ever quotes what the key file holds.
std::unique_ptr<boost::asio::ssl::context> server_tls_context(const std::string& certificate_file,
                                                              const std::string& key_file);

}  // namespace web
