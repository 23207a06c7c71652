// The names of the exercise and speed-test files, the frame count of every
// exercise, and the readers of exercise lines and speed-test texts.
#pragma once

#include <cstdint>

#include "technique_course/course_state.h"

namespace velta8 {

// Fills characters 4 to 8 of the name for exercise course.exercise_choice and
// returns its frame count.
std::int16_t name_exercise_file(FileName& name);
// Fills characters 4 to 8 of the name with a speed-test file drawn at random.
void name_speed_file(FileName& name);
// The speed-test file of a draw of random_int (0 to 32767): 0 to 5.
std::int16_t speed_file_digit(int draw);

// The next line of course_file into sample_line, its length into line_length.
void read_frame_line();
// The speed-test text of course_file into speed_text; returns its length, also
// kept in speed_text_length.
std::int16_t read_speed_text();

}  // namespace velta8
