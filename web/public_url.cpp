// Parsing the public URL: only what a browser's address bar would show of a
// site's start page, so that the Origin and Host checks have one spelling.

#include "web/public_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace web {

namespace {

unsigned short own_port(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

// A DNS name or dotted IPv4 address, or an IPv6 address in brackets.
bool valid_host(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    if (host.front() == '[') {
        return host.size() > 2 && host.back() == ']' &&
               host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdef:.") ==
                   std::string_view::npos;
    }
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") ==
               std::string_view::npos &&
           host.front() != '.' && host.front() != '-';
}

// The path as pages are found under it: "/" or "/a/b/", without "." or
// ".." parts and without characters a proxy's location would spell otherwise.
bool valid_path(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find("//") != std::string_view::npos) {
        return false;
    }
    if (path.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/") !=
        std::string_view::npos) {
        return false;
    }
    const std::string framed = std::string(path) + (path.back() == '/' ? "" : "/");
    return framed.find("/./") == std::string::npos && framed.find("/../") == std::string::npos;
}

}  // namespace

std::string lower_case(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string PublicUrl::authority() const {
    return port == 0 || port == own_port(scheme) ? host : host + ":" + std::to_string(port);
}

std::string PublicUrl::origin() const {
    return scheme + "://" + authority();
}

std::string_view own_target(std::string_view target, const std::optional<PublicUrl>& url) {
    if (url && url->path != "/" && target.rfind(url->path, 0) == 0) {
        return target.substr(url->path.size() - 1);
    }
    return target;
}

std::optional<PublicUrl> parse_public_url(std::string_view text) {
    PublicUrl url;
    const std::size_t separator = text.find("://");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    url.scheme = lower_case(text.substr(0, separator));
    if (url.scheme != "http" && url.scheme != "https") {
        return std::nullopt;
    }
    std::string_view rest = text.substr(separator + 3);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    const std::string_view path =
        slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    std::string_view host = authority;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        const std::string_view digits = authority.substr(colon + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), url.port);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
            url.port == 0) {
            return std::nullopt;
        }
    }
    url.host = lower_case(host);
    if (!valid_host(url.host) || !valid_path(path)) {
        return std::nullopt;
    }
    url.path = std::string(path);
    if (url.path.back() != '/') {
        url.path += '/';
    }
    if (url.port == own_port(url.scheme)) {
        url.port = 0;
    }
    return url;
}

std::optional<boost::asio::ip::address> forwarded_for(std::string_view header) {
    const std::size_t comma = header.rfind(',');
    std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) {
        last.remove_prefix(1);
    }
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) {
        last.remove_suffix(1);
    }
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(last, error);
    if (error) {
        return std::nullopt;
    }
    return address;
}

std::optional<boost::asio::ip::address> forwarded_for(const boost::beast::http::fields& fields) {
    std::string_view last;
    const auto [first, end] = fields.equal_range("X-Forwarded-For");
    for (auto field = first; field != end; ++field) {
        last = field->value();
    }
    return forwarded_for(last);
}

}  // namespace web
