// Build tool: makes the page's script from its template, putting in for each
// name between at signs (@PALETTE@, @KEY_BASE@, @SPECIAL_KEYS@, @CONTROL_KEYS@,
// @CTRL_C@) the JavaScript value of the table the programs and the server use:
// the PC palette of console/palette.h and the keys of web/wire.h. A name it
// does not know, or a table the template leaves out, stops the build.
// Usage: page_script TEMPLATE.js.in OUT.js

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "console/palette.h"
#include "web/wire.h"

namespace {

std::string hex(unsigned value, int digits) {
    std::string text(static_cast<std::size_t>(digits) + 2, '0');
    text[1] = 'x';
    for (int at = digits + 1; at >= 2; --at, value >>= 4) {
        text[static_cast<std::size_t>(at)] = "0123456789abcdef"[value & 15];
    }
    return text;
}

// A JavaScript string literal; every byte outside printable ASCII as \xHH.
std::string js_string(std::string_view text) {
    std::string literal = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\'' || c == '\\') {
            literal += "\\x" + hex(byte, 2).substr(2);
        } else {
            literal += c;
        }
    }
    return literal + "'";
}

std::string palette() {
    std::string array = "[";
    for (const std::int32_t rgb : console::VGA_RGB) {
        array += (array.size() > 1 ? ", " : "") + hex(static_cast<unsigned>(rgb), 6);
    }
    return array + "]";
}

std::string special_keys() {
    std::string array = "[";
    for (const web::PageKey& key : web::SPECIAL_KEYS) {
        array += (array.size() > 1 ? ", " : "") + js_string(key.name);
    }
    return array + "]";
}

std::string control_keys() {
    std::string object = "{";
    for (const web::PageKey& key : web::CONTROL_KEYS) {
        object += (object.size() > 1 ? ", " : " ") + std::string(key.name) + ": " +
                  js_string(key.sequence);
    }
    return object + " }";
}

const std::map<std::string, std::string>& tables() {
    static const std::map<std::string, std::string> values = {
        {"PALETTE", palette()},
        {"KEY_BASE", hex(static_cast<unsigned>(web::KEY_BASE), 4)},
        {"SPECIAL_KEYS", special_keys()},
        {"CONTROL_KEYS", control_keys()},
        {"CTRL_C", js_string(std::string_view(&web::CTRL_C, 1))},
    };
    return values;
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || c == '_';
}

// The template with every name filled in; false with a message on stderr.
bool fill_in(const std::string& source, std::string& script) {
    std::set<std::string> used;
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t open = source.find('@', at);
        if (open == std::string::npos) {
            script.append(source, at);
            break;
        }
        std::size_t end = open + 1;
        while (end < source.size() && is_name_char(source[end])) {
            ++end;
        }
        if (end == open + 1 || end == source.size() || source[end] != '@') {
            script.append(source, at, end - at);  // an at sign of the script's own
            at = end;
            continue;
        }
        const std::string name = source.substr(open + 1, end - open - 1);
        const auto found = tables().find(name);
        if (found == tables().end()) {
            std::fprintf(stderr, "page_script: no table named %s\n", name.c_str());
            return false;
        }
        script.append(source, at, open - at);
        script += found->second;
        used.insert(name);
        at = end + 1;
    }
    for (const auto& [name, value] : tables()) {
        if (used.count(name) == 0) {
            std::fprintf(stderr, "page_script: the template leaves out @%s@\n", name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_script TEMPLATE.js.in OUT.js\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "page_script: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string script;
    if (!fill_in(source, script)) {
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out) {
        std::fprintf(stderr, "page_script: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
