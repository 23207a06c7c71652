// Maps libvterm's cells to PC cells: colours from the ANSI order, the 256-colour
// palette and 24-bit values back to the PC's, code points back to code page 866.

#include "vtscreen/pc_cell.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "console/cp866.h"

namespace vtscreen {

namespace {

// PC colour of each ANSI colour 0-7: ANSI counts red, green, blue as bits 0-2,
// the PC counts blue, green, red.
constexpr std::array<int, 8> PC_OF_ANSI = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC colour nearest a 24-bit colour: where a terminal has 256 or direct
// colours the programs paint the VGA values themselves.
int nearest_vga_colour(int red, int green, int blue) {
    constexpr std::array<int, 16> VGA = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    int best = 1 << 30;
    int nearest = 0;
    for (int pc = 0; pc < 16; ++pc) {
        const int rgb = VGA[static_cast<std::size_t>(pc)];
        const int dr = ((rgb >> 16) & 255) - red;
        const int dg = ((rgb >> 8) & 255) - green;
        const int db = (rgb & 255) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            nearest = pc;
        }
    }
    return nearest;
}

// The PC colour of an entry of xterm's 256-colour palette past the sixteen: a
// 6x6x6 cube, then 24 greys.
int pc_colour_of_palette(int index) {
    constexpr std::array<int, 6> LEVELS = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        return nearest_vga_colour(grey, grey, grey);
    }
    const int cube = index - 16;
    return nearest_vga_colour(LEVELS[static_cast<std::size_t>(cube / 36)],
                              LEVELS[static_cast<std::size_t>(cube / 6 % 6)],
                              LEVELS[static_cast<std::size_t>(cube % 6)]);
}

int pc_colour(VTermColor colour, bool foreground, bool bold) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return bold ? 15 : 7;
    }
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return 0;
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour)) {
        return nearest_vga_colour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
    }
    const int index = colour.indexed.idx;
    if (index >= 16) {
        return pc_colour_of_palette(index);
    }
    const int pc = (index >= 8 ? 8 : 0) + PC_OF_ANSI[static_cast<std::size_t>(index & 7)];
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
