// Which pages may open a session: the server's own, as the browser names it.
// A page elsewhere that rebinds its name to a loopback address names the
// server by that name, which a loopback server does not answer to. Behind a
// proxy the server's own pages are those of its public URL, and only those.
#pragma once

#include <optional>
#include <string_view>

#include "web/public_url.h"

namespace web {

struct OriginPolicy {
    bool loopback_only = true;            // the host must be a loopback name or address
    bool tls = false;                     // the pages come over TLS: an https:// origin only
    std::optional<PublicUrl> public_url;  // when given, the one origin and host
};

// `host` is the request's Host header, `origin` its Origin header (empty when missing).
bool origin_allowed(std::string_view origin, std::string_view host, const OriginPolicy& policy);

}  // namespace web
