// Escaping, decoding and the formula-safe CSV cell.

#include "web/classroom/html.h"

#include <array>

namespace classroom {

namespace {

// Turns text into and out of the forms the classroom's pages exchange with browsers and
// spreadsheets. Incoming text goes through parse_form, which cuts a form body or query into pairs
// and hands both halves to url_decode, itself built on hex_value; cookie_value picks one value out
// of a header as it stands. Outgoing text goes through escape_html, url_encode or safe_csv_cell,
// by where it will land. The functions share no state and report no errors: a malformed piece is
// kept as text or skipped.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Both digits must lie inside the text and be hex: "%41" becomes "A", while "%4" and "%zz" fall
// through to the last branch and stay as written.
std::string url_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// One pass over the input, so the & of an entity just written is not escaped again. Both kinds of
// quote are covered, which lets the result stand in an attribute value as well as between tags.
std::string escape_html(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::map<std::string, std::string> parse_form(std::string_view text) {
    std::map<std::string, std::string> fields;
    while (!text.empty()) {
        // Cut first, decoded after: an encoded %26 or %3D inside a value is then not taken for a
        // separator.
        const std::size_t end = text.find('&');
        const std::string_view pair = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // emplace leaves a name already there alone: "a=1&a=2" gives a the value "1".
        fields.emplace(url_decode(pair.substr(0, equals)), url_decode(pair.substr(equals + 1)));
    }
    return fields;
}

std::string cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
        while (!pair.empty() && pair.front() == ' ') {
            pair.remove_prefix(1);
        }
        // The '=' must follow the name at once, or "id" would match "id2=x". The value is returned
        // undecoded.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
            pair[name.size()] == '=') {
            return std::string(pair.substr(name.size() + 1));
        }
    }
    return {};
}

std::string safe_csv_cell(std::string_view text) {
    std::string cell(text);
    if (!cell.empty() && (cell.front() == '=' || cell.front() == '+' || cell.front() == '-' ||
                          cell.front() == '@' || cell.front() == '\t' || cell.front() == '\r')) {
        // Before the check for quoting, so that the ' ends up inside the quotes: =1;2 becomes
        // "'=1;2".
        cell.insert(cell.begin(), '\'');
    }
    // Quoted with a ';' too: a spreadsheet set for Russian takes that for the
    // separator, and what follows one for a cell of its own.
    if (cell.find_first_of(",;\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string url_encode(std::string_view text) {
    static constexpr std::array<char, 16> HEX = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string out;
    for (const char c : text) {
        // Unsigned, as a byte above 127 may be a negative char and its shift would index outside
        // HEX. The letter ш, bytes D1 88, gives %D1%88.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.') {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
    }
    return out;
}

}  // namespace classroom
