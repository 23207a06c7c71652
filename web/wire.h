// What goes over the WebSocket between the server and the page. To the page, a
// binary message: a flags byte (bit 0 the cursor shows, bit 1 the bell rang),
// the cursor's row and column, then runs of changed cells, each its row, first
// column and count, then a glyph byte and an attribute byte per cell, as the
// PC's text memory holds them. From the page, UTF-8 text: typed characters,
// the controls of CONTROL_KEYS and Ctrl+C, and the keys of SPECIAL_KEYS as
// code points of the private use area (KEY_BASE onwards).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace web {

inline constexpr int ROWS = 25;
inline constexpr int COLUMNS = 80;

struct WireCell {
    unsigned char glyph = ' ';
    unsigned char attribute = 0x07;
    friend bool operator==(const WireCell&, const WireCell&) = default;
};
using WireScreen = std::array<WireCell, static_cast<std::size_t>(ROWS* COLUMNS)>;

inline constexpr unsigned char CURSOR_SHOWN = 1;
inline constexpr unsigned char BELL_RANG = 2;

struct Cursor {
    int row = 0;
    int column = 0;
    bool shown = true;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// The message that turns `shown` (what the page has) into `now` and updates
// `shown` to match. Runs join cells of a row that are at most two cells apart,
// which costs fewer bytes than starting a new run.
std::string screen_update(WireScreen& shown, const WireScreen& now, const Cursor& cursor,
                          bool bell);

// A key the page may send: its name in the browser (KeyboardEvent.key) and
// what a terminal sends for it. The page's script is made from these tables.
struct PageKey {
    std::string_view name;
    std::string_view sequence;
};

// The keys without a character, sent as code points KEY_BASE + their index here.
inline constexpr char32_t KEY_BASE = 0xE000;
inline constexpr std::array<PageKey, 22> SPECIAL_KEYS = {{
    {"ArrowUp", "\x1b[A"},   {"ArrowDown", "\x1b[B"}, {"ArrowRight", "\x1b[C"},
    {"ArrowLeft", "\x1b[D"}, {"Home", "\x1b[H"},      {"End", "\x1b[F"},
    {"PageUp", "\x1b[5~"},   {"PageDown", "\x1b[6~"}, {"Insert", "\x1b[2~"},
    {"Delete", "\x1b[3~"},   {"F1", "\x1bOP"},        {"F2", "\x1bOQ"},
    {"F3", "\x1bOR"},        {"F4", "\x1bOS"},        {"F5", "\x1b[15~"},
    {"F6", "\x1b[17~"},      {"F7", "\x1b[18~"},      {"F8", "\x1b[19~"},
    {"F9", "\x1b[20~"},      {"F10", "\x1b[21~"},     {"F11", "\x1b[23~"},
    {"F12", "\x1b[24~"},
}};

// The controls the page sends as themselves, as terminals send them.
inline constexpr std::array<PageKey, 4> CONTROL_KEYS = {{
    {"Enter", "\r"},
    {"Tab", "\t"},
    {"Escape", "\x1b"},
    {"Backspace", "\x7f"},
}};
// Ctrl+C, which the page sends for the key C held with Ctrl.
inline constexpr char CTRL_C = '\x03';

// The keys of a message from the page, each as a terminal sends it. Anything
// else (other control characters, ill-formed UTF-8, unknown code points) is
// dropped: a control such as Ctrl+Z or Ctrl+\ would stop or kill the programs.
std::vector<std::string> terminal_keys(std::string_view message);

inline constexpr std::string_view LONE_ESCAPE = "\x1b";

}  // namespace web
