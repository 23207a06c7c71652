// The PC's sixteen text colours as a VGA card shows them, and how terminals
// number colours: the one statement of the palette that the painter, the
// reading back of a terminal's cells and the page's script all take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

// The 24-bit values of the PC's sixteen colours on a VGA card, 0xRRGGBB, in the
// PC's order (blue is 1, brown is 6).
inline constexpr std::array<std::int32_t, 16> VGA_RGB = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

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

// The PC colour of each ANSI colour 0-7: the table above read backwards.
inline constexpr std::array<std::int16_t, 8> PC_OF_ANSI_COLOUR = [] {
    std::array<std::int16_t, 8> pc{};
    for (std::size_t colour = 0; colour < pc.size(); ++colour) {
        pc[static_cast<std::size_t>(ANSI_OF_PC_COLOUR[colour])] = static_cast<std::int16_t>(colour);
    }
    return pc;
}();

// The colour of xterm's 256-colour palette entry 16-255: a 6x6x6 cube, then 24 greys.
constexpr std::int32_t xterm_palette_rgb(int index) {
    constexpr std::array<int, 6> levels = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        return (grey << 16) | (grey << 8) | grey;
    }
    const int cube = index - 16;
    return (levels[static_cast<std::size_t>(cube / 36)] << 16) |
           (levels[static_cast<std::size_t>(cube / 6 % 6)] << 8) |
           levels[static_cast<std::size_t>(cube % 6)];
}

// The square of the distance between two 0xRRGGBB colours.
constexpr int rgb_distance(std::int32_t a, std::int32_t b) {
    const int red = ((a >> 16) & 255) - ((b >> 16) & 255);
    const int green = ((a >> 8) & 255) - ((b >> 8) & 255);
    const int blue = (a & 255) - (b & 255);
    return red * red + green * green + blue * blue;
}

// The PC colour whose VGA value is nearest a 0xRRGGBB colour (the first of equals).
constexpr int nearest_vga_colour(std::int32_t rgb) {
    int best = 1 << 30;
    int nearest = 0;
    for (std::size_t pc = 0; pc < VGA_RGB.size(); ++pc) {
        const int distance = rgb_distance(VGA_RGB[pc], rgb);
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(pc);
        }
    }
    return nearest;
}

}  // namespace console
