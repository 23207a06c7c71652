// The page's files compiled into the server (web/page/ and the font table made
// from the console font at build time), found by the exact URL path.
#pragma once

#include <string_view>

namespace web {

struct Asset {
    std::string_view path;  // "/", "/tutor.js", ...
    std::string_view content_type;
    std::string_view bytes;
};

// The file served at `path`, or nullptr: there is no other way to a file.
const Asset* find_asset(std::string_view path);

}  // namespace web
