// The frame screen: the model line, the typed line under it, the error reserve,
// and the keystroke check; also the drill strings and drill lines.
#pragma once

#include <array>
#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

inline constexpr std::size_t DRILL_SLOT = 120;

// Applies the start-of-course substitution (the blank of the colon and
// exclamation items becomes the double quote). Called once by the driver at start.
void prepare_drill_strings();
// The drill string of an alphabet as the course uses it, zero-terminated.
const std::array<char, DRILL_SLOT>& drill_string(std::int16_t alphabet);

void make_drill_line(char a, char b);
std::int16_t type_line(std::int16_t start);
void present_frame();
void draw_error_reserve();
void draw_typing_box();

// Column of the first character of a line of `length` characters, centred on
// column 40 of rows 13 and 14.
std::int16_t line_column(std::int16_t length);
// The model line of course.frame_line on row 13 in white and, in light cyan
// under it, its first `typed` characters as typed; light cyan stays set.
void show_frame_line(std::int16_t typed);

}  // namespace ud6
