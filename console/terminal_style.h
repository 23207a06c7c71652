// How a cell of the PC screen shows on a curses terminal: its colours as the
// terminal numbers them, and the attributes that stand in for what the terminal
// lacks. Pure, so that the terminal backend's choices can be tested.
#pragma once

#include <array>
#include <cstdint>

#include "console/cp866.h"
#include "console/screen.h"

namespace console {

// The terminal's colour number (the ANSI order) of each PC colour 0-7: the PC
// counts blue, green, red as bits 0, 1, 2, ANSI counts red, green, blue.
inline constexpr std::array<std::int16_t, 8> ANSI_OF_PC_COLOUR = {
    0,  // black
    4,  // blue
    2,  // green
    6,  // cyan
    1,  // red
    5,  // magenta
    3,  // brown: ANSI yellow, which most terminals show dark yellow
    7,  // light grey
};

struct TerminalStyle {
    std::int16_t foreground = 7;
    std::int16_t background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;

    friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// How many colours the screen uses of a terminal with `colours` colours and
// `pairs` colour pairs (curses' COLORS and COLOR_PAIRS). The bright colours need
// a pair for each of the 16 x 8 combinations (pair 0 standing for one of them);
// with fewer pairs the dark ones in bold, which 64 pairs hold, are used instead.
constexpr int usable_colours(int colours, int pairs) {
    if (colours >= 16 && pairs >= 16 * 8) {
        return 16;
    }
    return colours >= 8 ? 8 : 0;
}

// `colours` is how many colours the screen uses (usable_colours); 0 for none.
// With 16 or more, the bright colours 8-15 are the terminal's 8-15; with 8 they
// are the dark ones in bold. Without colours, the PC's monochrome rules stand
// in: bright is bold, a light grey background is reverse video.
constexpr TerminalStyle terminal_style(const Cell& cell, int colours) {
    TerminalStyle style;
    const int colour = cell.colour & 15;
    const bool bright = colour >= 8;
    style.blink = (cell.colour & 16) != 0;
    if (colours < 8) {
        style.bold = bright;
        style.reverse = (cell.background & 7) == 7;
        return style;
    }
    style.foreground = ANSI_OF_PC_COLOUR[static_cast<std::size_t>(colour & 7)];
    if (bright && colours >= 16) {
        style.foreground = static_cast<std::int16_t>(style.foreground + 8);
    } else {
        style.bold = bright;
    }
    style.background = ANSI_OF_PC_COLOUR[static_cast<std::size_t>(cell.background & 7)];
    return style;
}

// What stands in for a glyph the terminal's character set cannot show.
constexpr char32_t glyph_stand_in(unsigned char byte) {
    return byte == RING ? U'o' : U'?';
}

// The character to show for each byte: its code page 866 glyph where the
// terminal can show it (`can_show`), else a stand-in.
template <typename CanShow>
std::array<char32_t, 256> terminal_glyphs(CanShow can_show) {
    std::array<char32_t, 256> glyphs{};
    for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
        const char32_t glyph = CP866_GLYPHS[byte];
        glyphs[byte] = can_show(glyph) ? glyph : glyph_stand_in(static_cast<unsigned char>(byte));
    }
    return glyphs;
}

}  // namespace console
