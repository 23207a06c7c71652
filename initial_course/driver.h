// The program ud6 as the user meets it: the alphabet screen, the Russian notice,
// the exercise menu and the instruction screens.
#pragma once

#include <cstdint>

namespace ud6 {

// The whole course; returns the exit status.
int run_ud6();

void show_russian_notice();
void exercise_menu();
void show_home_position();
void show_typing_rules();
void show_instructions(std::int16_t exercise);

}  // namespace ud6
