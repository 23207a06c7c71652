// The Origin check of WebSocket upgrades.

#include "web/origin.h"

#include <string>

namespace web {

namespace {

// The host of "name:port", "[v6]:port" or "name".
std::string_view host_name(std::string_view host) {
    // The brackets stay, since loopback_name compares with "[::1]". An unclosed bracket gives an
    // empty name, which is not loopback.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        return close == std::string_view::npos ? std::string_view() : host.substr(0, close + 1);
    }
    return host.substr(0, host.find(':'));
}

bool loopback_name(std::string_view name) {
    const bool dotted_numbers = name.find_first_not_of("0123456789.") == std::string_view::npos;
    return name == "localhost" || name == "[::1]" || (dotted_numbers && name.rfind("127.", 0) == 0);
}

}  // namespace

bool origin_allowed(std::string_view origin, std::string_view host, const OriginPolicy& policy) {
    if (origin.empty() || host.empty()) {
        return false;
    }
    const std::string wanted_host = lower_case(host);
    const std::string wanted_origin = lower_case(origin);
    if (policy.public_url) {
        // The proxy passes the Host the browser sent; a port the scheme
        // implies may be spelt out or not.
        const PublicUrl& url = *policy.public_url;
        const std::string with_port = url.host + ":" +
                                      std::to_string(url.port != 0           ? url.port
                                                     : url.scheme == "https" ? 443
                                                                             : 80);
        return wanted_origin == url.origin() &&
               (wanted_host == url.authority() || wanted_host == with_port);
    }
    const bool https = wanted_origin == "https://" + wanted_host;
    if (!https && (policy.tls || wanted_origin != "http://" + wanted_host)) {
        return false;
    }
    return !policy.loopback_only || loopback_name(host_name(wanted_host));
}

}  // namespace web
