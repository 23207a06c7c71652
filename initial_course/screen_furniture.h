// The common look of the course's screens: the screen frame, the menu selector,
// the space prompt, the exercise header and the frames-to-end counter.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

// A text at (row, column) in the current colours.
void write_at(int row, int column, const char* text);

// The yellow double frame along rows 1 and 25 and columns 1 and 79; white after it.
void draw_screen_frame();
std::int16_t select_item(std::int16_t start_row, std::int16_t column, std::int16_t step,
                         std::int16_t last_index, std::int16_t first_row);
// "НАЖМИТЕ ПРОБЕЛ" in `colour` over its cyan blocks at (row, column).
void draw_space_prompt(int row, int column, int colour);
// The prompt at (row, column); returns on Space, throws ReturnToMenu on ESC.
void wait_for_space(std::int16_t column, std::int16_t row, std::int16_t colour);
// The yellow corner box at rows 2 to 5 from column 62 that holds a heading.
void draw_header_box();
void draw_exercise_header(std::int16_t n);

// The frames-to-end bar. course.counter_mode decides how it answers: SILENT not
// at all, PRESET only by setting a start's count, one more than the exercise's
// frames and not drawn, any other mode by counting and drawing.
//
// Exercise 1 to 9 starts its count; any other number only draws the bar again.
void start_frame_count(CourseState& course, std::int16_t exercise);
// One frame fewer to the end.
void count_down_frame(CourseState& course);
// The bar again as it stands, on a fresh screen.
void redraw_frame_counter(CourseState& course);
// The three by one number: 1 to 9 starts that exercise's count, 0 counts a frame
// down, any other value draws the bar again.
void update_frame_counter(CourseState& course, std::int16_t n);

}  // namespace ud6
