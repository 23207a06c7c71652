// The program ud6 as the user meets it: the alphabet screen, the Russian notice,
// the exercise menu and the instruction screens.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace journal {
class Writer;
}

namespace ud6 {

// The whole course on a fresh state, as the program starts it; returns the
// exit status.
int run_ud6();
// The whole course on the given state, which it hands down by reference.
int run_ud6(CourseState& course);

// The menu and the exercises chosen there until its exit item; the one place
// that catches ReturnToMenu. Each exercise is recorded in `journal` when there is one.
void exercise_menu(CourseState& course, journal::Writer* journal = nullptr);

// The screens before an exercise; each returns on Space and throws
// ReturnToMenu on ESC.
void show_russian_notice();
void show_home_position(std::int16_t alphabet);
void show_typing_rules();
void show_instructions(std::int16_t exercise);

}  // namespace ud6
