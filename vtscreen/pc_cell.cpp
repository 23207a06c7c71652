// Maps libvterm's cells to PC cells: colours from the ANSI order, the 256-colour
// palette and 24-bit values back to the PC's, code points back to code page 866.

#include "vtscreen/pc_cell.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "console/cp866.h"
#include "console/palette.h"

namespace vtscreen {

namespace {

int pc_colour(VTermColor colour, bool foreground, bool bold) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return bold ? 15 : 7;
    }
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return 0;
    }
    // Where a terminal has 256 or direct colours the programs paint the VGA
    // values themselves: the nearest VGA colour is the one they sent.
    if (!VTERM_COLOR_IS_INDEXED(&colour)) {
        return console::nearest_vga_colour((colour.rgb.red << 16) | (colour.rgb.green << 8) |
                                           colour.rgb.blue);
    }
    const int index = colour.indexed.idx;
    if (index >= 16) {
        return console::nearest_vga_colour(console::xterm_palette_rgb(index));
    }
    const int pc =
        (index >= 8 ? 8 : 0) + console::PC_OF_ANSI_COLOUR[static_cast<std::size_t>(index & 7)];
    return foreground && bold && pc < 8 ? pc + 8 : pc;
}

// Code points of the glyphs outside ASCII, sorted, with their bytes.
std::array<std::pair<char32_t, unsigned char>, 256> sorted_glyphs() {
    std::array<std::pair<char32_t, unsigned char>, 256> glyphs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        glyphs[byte] = {console::CP866_GLYPHS[byte], static_cast<unsigned char>(byte)};
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

}  // namespace

unsigned char glyph_byte(char32_t code_point) {
    // ASCII maps to itself: a space is 32, not the blank picture of byte 0.
    if (code_point >= 32 && code_point < 127) {
        return static_cast<unsigned char>(code_point);
    }
    static const std::array<std::pair<char32_t, unsigned char>, 256> glyphs = sorted_glyphs();
    const auto found = std::lower_bound(glyphs.begin(), glyphs.end(),
                                        std::pair<char32_t, unsigned char>{code_point, 0});
    return found != glyphs.end() && found->first == code_point ? found->second : '?';
}

PcCell pc_cell(const VTermScreenCell& cell) {
    PcCell shown;
    shown.code_point = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    shown.glyph = glyph_byte(shown.code_point);
    shown.bold = cell.attrs.bold != 0;
    shown.blink = cell.attrs.blink != 0;
    VTermColor foreground = cell.fg;
    VTermColor background = cell.bg;
    if (cell.attrs.reverse != 0) {
        std::swap(foreground, background);
        // Swapped, each default still names its own side.
        const bool fg_default = VTERM_COLOR_IS_DEFAULT_BG(&foreground);
        const bool bg_default = VTERM_COLOR_IS_DEFAULT_FG(&background);
        shown.colour = fg_default ? 0 : pc_colour(foreground, true, shown.bold);
        shown.background = bg_default ? 7 : pc_colour(background, false, false);
        return shown;
    }
    shown.colour = pc_colour(foreground, true, shown.bold);
    shown.background = pc_colour(background, false, false);
    return shown;
}

}  // namespace vtscreen
