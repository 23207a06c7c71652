// What goes over the WebSocket between the server and the page. To the page, a
// binary message: a flags byte (bit 0 the cursor shows, bit 1 the bell rang),
// the cursor's row and column, then runs of changed cells, each its row, first
// column and count, then a glyph byte and an attribute byte per cell, as the
// PC's text memory holds them. From the page, UTF-8 text: typed characters,
// the controls Enter, TAB, ESC, Backspace and Ctrl+C, and the other keys as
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

// The special keys of the page, as code points KEY_BASE + their index here.
inline constexpr char32_t KEY_BASE = 0xE000;
inline constexpr std::array<std::string_view, 22> SPECIAL_KEYS = {
    "\x1b[A",   "\x1b[B",   "\x1b[C",   "\x1b[D",    // up, down, right, left
    "\x1b[H",   "\x1b[F",   "\x1b[5~",  "\x1b[6~",   // home, end, page up, page down
    "\x1b[2~",  "\x1b[3~",                           // insert, delete
    "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",    // F1-F4
    "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",  // F5-F8
    "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",  // F9-F12
};

// The keys of a message from the page, each as a terminal sends it. Anything
// else (other control characters, ill-formed UTF-8, unknown code points) is
// dropped: a control such as Ctrl+Z or Ctrl+\ would stop or kill the programs.
std::vector<std::string> terminal_keys(std::string_view message);

inline constexpr std::string_view LONE_ESCAPE = "\x1b";

}  // namespace web
