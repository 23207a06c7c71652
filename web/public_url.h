// The address the server's pages are served under when a reverse proxy
// stands before it: https://tutor.school.example/ or, under a path of the
// proxy's site, https://school.example/typing/.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/fields.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace web {

struct PublicUrl {
    std::string scheme;       // "http" or "https"
    std::string host;         // lower case; an IPv6 address in its brackets
    unsigned short port = 0;  // 0: the scheme's own (80, 443)
    std::string path = "/";   // begins and ends with "/"

    // As a browser names the page in Origin: scheme://host, and :port
    // unless it is the scheme's own.
    std::string origin() const;
    // As the Host header names it: host, and :port unless the scheme's own.
    std::string authority() const;
    std::string text() const { return origin() + path; }
};

// The text in lower case, as schemes and host names are compared.
std::string lower_case(std::string_view text);

// Scheme, host, optional port and optional path; nothing for anything else
// (no user, query or fragment: none of them names where pages are).
std::optional<PublicUrl> parse_public_url(std::string_view text);

// A request's path as the server's own: a proxy that passes the public
// path on (/typing/tutor.js) asks for what one that strips it asks for (/tutor.js).
std::string_view own_target(std::string_view target, const std::optional<PublicUrl>& url);

// The page's own address as the proxy tells it in X-Forwarded-For: the last
// one, the address the proxy itself saw (those before it come from the page
// and prove nothing). Nothing when the header names no address.
std::optional<boost::asio::ip::address> forwarded_for(std::string_view header);
// The same of a request's header fields: the last X-Forwarded-For field's,
// since a proxy may add a field of its own after those the page sent.
std::optional<boost::asio::ip::address> forwarded_for(const boost::beast::http::fields& fields);

}  // namespace web
