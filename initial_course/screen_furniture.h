// The common look of the course's screens: the screen frame, the menu selector,
// the space prompt, the exercise header and the frames-to-end counter.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

// A text at (row, column) in the current colours.
void write_at(int row, int column, const char* text);

void draw_screen_frame();
std::int16_t select_item(std::int16_t start_row, std::int16_t column, std::int16_t step,
                         std::int16_t last_index, std::int16_t first_row);
// Returns on Space; throws ReturnToMenu on ESC.
void wait_for_space(std::int16_t column, std::int16_t row, std::int16_t colour);
void draw_exercise_header(std::int16_t n);
// The frames-to-end bar as course.counter_mode has it answer: n an exercise
// number sets the count, 0 counts a frame down, any other value redraws it.
void update_frame_counter(CourseState& course, std::int16_t n);

}  // namespace ud6
