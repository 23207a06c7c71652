// Loading the certificate chain and the key with OpenSSL, each failure told
// in the server's words: OpenSSL's own queue of errors is emptied unread, as
// its texts may come from the file.

#include "web/tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace web {

namespace ssl = boost::asio::ssl;

namespace {

void need_readable(const std::string& option, const std::string& file) {
    std::FILE* opened = std::fopen(file.c_str(), "rb");
    if (opened == nullptr) {
        throw std::runtime_error(option + " " + file + ": cannot read it (" + std::strerror(errno) +
                                 ")");
    }
    std::fclose(opened);
}

[[noreturn]] void refuse(const std::string& line) {
    ERR_clear_error();
    throw std::runtime_error(line);
}

}  // namespace

std::unique_ptr<ssl::context> server_tls_context(const std::string& certificate_file,
                                                 const std::string& key_file) {
    need_readable("--tls-cert", certificate_file);
    need_readable("--tls-key", key_file);
    auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
    SSL_CTX* native = context->native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    context->set_options(ssl::context::default_workarounds | ssl::context::single_dh_use);
    // A key with a passphrase is refused, never asked for on the terminal.
    SSL_CTX_set_default_passwd_cb(native, [](char*, int, int, void*) { return 0; });
    if (SSL_CTX_use_certificate_chain_file(native, certificate_file.c_str()) != 1) {
        refuse("--tls-cert " + certificate_file + " holds no certificate in PEM form");
    }
    if (SSL_CTX_use_PrivateKey_file(native, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
        const unsigned long error = ERR_peek_last_error();
        if (ERR_GET_REASON(error) == X509_R_KEY_VALUES_MISMATCH) {
            refuse("--tls-key " + key_file + " is not the key of the certificate in " +
                   certificate_file);
        }
        refuse("--tls-key " + key_file +
               " holds no private key in PEM form that opens without a passphrase");
    }
    if (SSL_CTX_check_private_key(native) != 1) {
        refuse("--tls-key " + key_file + " is not the key of the certificate in " +
               certificate_file);
    }
    ERR_clear_error();
    return context;
}

}  // namespace web
