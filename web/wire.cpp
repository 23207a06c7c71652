// Encoding of screen updates for the page and decoding of the page's keys.

#include "web/wire.h"

#include <optional>

#include "console/cp866.h"
#include "vtscreen/vt_screen.h"

namespace web {

namespace {

// A gap this short inside a run costs less than a new run's three bytes.
constexpr int JOINED_GAP = 1;

// Not a control, a surrogate, a private use code point or beyond Unicode.
bool printable(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool surrogate_or_private = c >= 0xD800 && c <= 0xF8FF;
    return !control && !surrogate_or_private && c <= 0x10FFFF;
}

// A control the page sends as itself.
bool control_key(char32_t c) {
    if (c == static_cast<unsigned char>(CTRL_C)) {
        return true;
    }
    for (const PageKey& key : CONTROL_KEYS) {
        if (c == static_cast<unsigned char>(key.sequence[0])) {
            return true;
        }
    }
    return false;
}

// A run of changed cells from `column` to the last changed cell with no longer
// gap: one past that cell.
int run_end(const WireScreen& shown, const WireScreen& now, std::size_t base, int column) {
    int end = column + 1;  // one past the last changed cell
    for (int next = end; next < COLUMNS && next <= end + JOINED_GAP; ++next) {
        if (shown[base + static_cast<std::size_t>(next)] !=
            now[base + static_cast<std::size_t>(next)]) {
            end = next + 1;
        }
    }
    return end;
}

// The run's row, column, length and cells, now shown.
void add_run(std::string& message, WireScreen& shown, const WireScreen& now, int row, int column,
             int end) {
    const std::size_t base = static_cast<std::size_t>(row) * COLUMNS;
    message += static_cast<char>(row);
    message += static_cast<char>(column);
    message += static_cast<char>(end - column);
    for (int c = column; c < end; ++c) {
        const WireCell& cell = now[base + static_cast<std::size_t>(c)];
        message += static_cast<char>(cell.glyph);
        message += static_cast<char>(cell.attribute);
        shown[base + static_cast<std::size_t>(c)] = cell;
    }
}

}  // namespace

std::string screen_update(WireScreen& shown, const WireScreen& now, const Cursor& cursor,
                          bool bell) {
    std::string message;
    message += static_cast<char>((cursor.shown ? CURSOR_SHOWN : 0) | (bell ? BELL_RANG : 0));
    message += static_cast<char>(cursor.row);
    message += static_cast<char>(cursor.column);
    for (int row = 0; row < ROWS; ++row) {
        const std::size_t base = static_cast<std::size_t>(row) * COLUMNS;
        int column = 0;
        while (column < COLUMNS) {
            if (shown[base + static_cast<std::size_t>(column)] ==
                now[base + static_cast<std::size_t>(column)]) {
                ++column;
                continue;
            }
            const int end = run_end(shown, now, base, column);
            add_run(message, shown, now, row, column, end);
            column = end;
        }
    }
    return message;
}

std::vector<std::string> terminal_keys(std::string_view message) {
    std::vector<std::string> keys;
    const std::u8string_view text(reinterpret_cast<const char8_t*>(message.data()), message.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> code_point = console::decode_utf8(text, pos);
        if (!code_point) {
            continue;
        }
        const char32_t c = *code_point;
        if (control_key(c)) {
            keys.emplace_back(1, static_cast<char>(c));
        } else if (c == U'\b') {
            keys.emplace_back(1, '\x7f');  // Backspace as terminals send it
        } else if (c >= KEY_BASE && c < KEY_BASE + SPECIAL_KEYS.size()) {
            keys.emplace_back(SPECIAL_KEYS[c - KEY_BASE].sequence);
        } else if (printable(c)) {
            std::string key;
            vtscreen::append_utf8(key, c);
            keys.push_back(key);
        }
    }
    return keys;
}

}  // namespace web
