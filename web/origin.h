// Which pages may open a session: the server's own, as the browser names it.
// A page elsewhere that rebinds its name to a loopback address names the
// server by that name, which a loopback server does not answer to.
#pragma once

#include <string_view>

namespace web {

// `host` is the request's Host header, `origin` its Origin header (empty when
// missing). With `loopback_only`, the host must be a loopback name or address.
bool origin_allowed(std::string_view origin, std::string_view host, bool loopback_only);

}  // namespace web
