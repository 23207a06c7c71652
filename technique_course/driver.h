// The technique course as the user meets it: the main menu, the exercise menu and
// the way between them, the exercises and the speed tests; and the two drawing
// primitives every screen of the course uses.
#pragma once

#include <cstdint>

namespace velta8 {

inline constexpr std::int16_t EXERCISE_MENU = 0;
inline constexpr std::int16_t MAIN_MENU = 1;
inline constexpr std::int16_t EXERCISE_MENU_ITEMS = 17;  // sixteen exercises and "Выход"
inline constexpr std::int16_t MAIN_MENU_ITEMS = 3;

// The whole course; returns the exit status.
int run_velta8();

void seed_from_clock();
std::int16_t run_menu(std::int16_t item_count, std::int16_t menu_kind);
void draw_menu_item(std::int16_t index, std::int16_t colour, std::int16_t menu_kind);

// Coordinates in the order column, row, column, row; both corners inclusive.
void fill_block(std::int16_t colour, std::int16_t left, std::int16_t top, std::int16_t right,
                std::int16_t bottom);
void draw_frame(std::int16_t background, std::int16_t colour, std::int16_t left, std::int16_t top,
                std::int16_t right, std::int16_t bottom);

// A number in decimal, or one byte, at the text position in the current colours.
void write_number(int value);
void write_char(char c);

}  // namespace velta8
