// The drawing primitives every screen of the technique course uses: filled
// blocks, double-line frames, numbers and single characters.
#pragma once

#include <cstdint>

namespace velta8 {

// Coordinates in the order column, row, column, row; both corners inclusive.
void fill_block(std::int16_t colour, std::int16_t left, std::int16_t top, std::int16_t right,
                std::int16_t bottom);
void draw_frame(std::int16_t background, std::int16_t colour, std::int16_t left, std::int16_t top,
                std::int16_t right, std::int16_t bottom);

// A number in decimal, or one byte, at the text position in the current colours.
void write_number(int value);
void write_char(char c);

}  // namespace velta8
