// The technique course as the user meets it: the main menu, the exercise menu and
// the way between them, the exercises and the speed tests.
#pragma once

#include <cstdint>

#include "technique_course/course_state.h"

namespace velta8 {

inline constexpr std::int16_t EXERCISE_MENU = 0;
inline constexpr std::int16_t MAIN_MENU = 1;
inline constexpr std::int16_t EXERCISE_MENU_ITEMS = 17;  // sixteen exercises and "Выход"
inline constexpr std::int16_t MAIN_MENU_ITEMS = 3;

// The whole course on a fresh state, as the program starts it; returns the
// exit status.
int run_velta8();
// The whole course on the given state, which it hands down by reference.
int run_velta8(CourseState& course);

void seed_from_clock();
// Shows a menu with `current` highlighted; returns the item chosen, 1 to item_count.
std::int16_t run_menu(std::int16_t item_count, std::int16_t menu_kind, std::int16_t current);
void draw_menu_item(std::int16_t index, std::int16_t colour, std::int16_t menu_kind);

}  // namespace velta8
