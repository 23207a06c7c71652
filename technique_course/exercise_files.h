// The names of the exercise and speed-test files, the frame count of every
// exercise, and the readers of exercise lines and speed-test texts.
#pragma once

#include <cstdint>

#include "technique_course/course_state.h"

namespace velta8 {

// Fills characters 4 to 8 of the name for exercise 1 to 16 and returns its
// frame count.
std::int16_t name_exercise_file(FileName& name, std::int16_t exercise);
// Fills characters 4 to 8 of the name with a speed-test file drawn at random.
void name_speed_file(FileName& name);
// The speed-test file of a draw of random_int (0 to 32767): 0 to 5.
std::int16_t speed_file_digit(int draw);

// The next line of the file into `line`; returns its length, the characters
// before its line feed. Past the last line, `line` keeps the previous one and
// its length is returned again.
std::int16_t read_frame_line(CourseFile& file, SampleLine& line);
// The speed-test text of the file into `text`; returns its length.
std::int16_t read_speed_text(CourseFile& file, SpeedText& text);

}  // namespace velta8
