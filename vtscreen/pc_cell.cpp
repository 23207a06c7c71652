// Maps libvterm's cells to PC cells: colours from the ANSI order and the
// terminal's palette back to the PC's, code points back to code page 866.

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

int pc_colour(const VTermState* state, VTermColor colour, bool foreground, bool bold) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return bold ? 15 : 7;
    }
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return 0;
    }
    int index = -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        index = colour.indexed.idx;
    } else {
        // An RGB colour: the nearest of the sixteen.
        int best = 1 << 30;
        for (int candidate = 0; candidate < 16; ++candidate) {
            VTermColor entry{};
            vterm_state_get_palette_color(state, candidate, &entry);
            const int dr = entry.rgb.red - colour.rgb.red;
            const int dg = entry.rgb.green - colour.rgb.green;
            const int db = entry.rgb.blue - colour.rgb.blue;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                index = candidate;
            }
        }
    }
    if (index < 0 || index > 15) {
        return -1;  // none of the sixteen: no PC colour shows so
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

PcCell pc_cell(const VTermState* state, const VTermScreenCell& cell) {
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
        shown.colour = fg_default ? 0 : pc_colour(state, foreground, true, shown.bold);
        shown.background = bg_default ? 7 : pc_colour(state, background, false, false);
        return shown;
    }
    shown.colour = pc_colour(state, foreground, true, shown.bold);
    shown.background = pc_colour(state, background, false, false);
    return shown;
}

}  // namespace vtscreen
