// How a cell of the PC screen shows on a terminal: its colours as the terminal
// numbers them (ANSI, the 256-colour palette or direct VGA values), and the
// attributes that stand in for what the terminal lacks. Pure, for the tests.
#pragma once

#include <array>
#include <cstdint>

#include "console/cp866.h"
#include "console/palette.h"
#include "console/screen.h"

namespace console {

// How many colours the painter gives the screen (usable_colours).
inline constexpr int NO_COLOURS = 0;
inline constexpr int EIGHT_COLOURS = 8;
inline constexpr int SIXTEEN_COLOURS = 16;
inline constexpr int PALETTE_256 = 256;
inline constexpr int DIRECT_COLOURS = 1 << 24;

// The terminal's own colour, whatever its theme makes of it (after sgr0).
inline constexpr std::int32_t DEFAULT_COLOUR = -1;

struct TerminalStyle {
    // A terminal colour number (setaf/setab), 0xRRGGBB with direct colours, or
    // DEFAULT_COLOUR.
    std::int32_t foreground = DEFAULT_COLOUR;
    std::int32_t background = DEFAULT_COLOUR;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;

    friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// How many colours the screen uses of a terminal with `colours` colours (the
// terminfo number) that takes direct colours or not. With 256 or direct colours
// the PC's own VGA colours are painted, which no theme of the terminal's first
// sixteen can wash out; 16 gives the bright colours, 8 the dark ones in bold.
constexpr int usable_colours(int colours, bool direct) {
    if (direct) {
        return DIRECT_COLOURS;
    }
    if (colours >= 256) {
        return PALETTE_256;
    }
    if (colours >= 16) {
        return SIXTEEN_COLOURS;
    }
    return colours >= 8 ? EIGHT_COLOURS : NO_COLOURS;
}

namespace style_detail {

// Perceived brightness, 0 to 255000.
constexpr int luminance(std::int32_t rgb) {
    return 299 * ((rgb >> 16) & 255) + 587 * ((rgb >> 8) & 255) + 114 * (rgb & 255);
}

}  // namespace style_detail

// The entry of the 256-colour palette nearest each VGA colour. Only entries
// 16-255 count: 0-15 are the ones a theme changes.
inline constexpr std::array<std::int16_t, 16> PALETTE_OF_PC_COLOUR = [] {
    std::array<std::int16_t, 16> nearest{};
    for (std::size_t pc = 0; pc < nearest.size(); ++pc) {
        int best = 1 << 30;
        for (int index = 16; index < 256; ++index) {
            const int distance = rgb_distance(xterm_palette_rgb(index), VGA_RGB[pc]);
            if (distance < best) {
                best = distance;
                nearest[pc] = static_cast<std::int16_t>(index);
            }
        }
    }
    return nearest;
}();

// The direct colour sent for a PC colour. xterm-direct's setaf takes the values
// 0-7 for the terminal's own eight colours, so black goes as a black just above them.
constexpr std::int32_t direct_colour(int pc) {
    const std::int32_t rgb = VGA_RGB[static_cast<std::size_t>(pc & 15)];
    return rgb < 8 ? 0x010101 : rgb;
}

// `colours` is how many colours the screen uses (usable_colours). With 16 the
// bright colours 8-15 are the terminal's 8-15; with 8 they are the dark ones in
// bold. Without colours, the attributes stand in: a cell whose background is
// brighter than its text is reverse video (so a light menu bar with a dark
// current item shows the item plain among reversed ones), bright text is bold,
// and blinking text blinks.
constexpr TerminalStyle terminal_style(const Cell& cell, int colours) {
    TerminalStyle style;
    const int colour = cell.colour & 15;
    const int background = cell.background & 7;
    const bool bright = colour >= 8;
    style.blink = (cell.colour & 16) != 0;
    if (colours < EIGHT_COLOURS) {
        style.bold = bright;
        style.reverse = style_detail::luminance(VGA_RGB[static_cast<std::size_t>(background)]) >
                        style_detail::luminance(VGA_RGB[static_cast<std::size_t>(colour)]);
        return style;
    }
    if (colours >= DIRECT_COLOURS) {
        style.foreground = direct_colour(colour);
        style.background = direct_colour(background);
        return style;
    }
    if (colours >= PALETTE_256) {
        style.foreground = PALETTE_OF_PC_COLOUR[static_cast<std::size_t>(colour)];
        style.background = PALETTE_OF_PC_COLOUR[static_cast<std::size_t>(background)];
        return style;
    }
    style.foreground = ANSI_OF_PC_COLOUR[static_cast<std::size_t>(colour & 7)];
    if (bright && colours >= SIXTEEN_COLOURS) {
        style.foreground += 8;
    } else {
        style.bold = bright;
    }
    style.background = ANSI_OF_PC_COLOUR[static_cast<std::size_t>(background)];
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
