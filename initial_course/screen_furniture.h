// The common look of the course's screens: the screen frame, the menu selector,
// the space prompt, the exercise header and the frames-to-end counter.
#pragma once

#include <cstdint>

namespace ud6 {

// A text at (row, column) in the current colours.
void write_at(int row, int column, const char* text);

void draw_screen_frame();
std::int16_t select_item(std::int16_t start_row, std::int16_t column, std::int16_t step,
                         std::int16_t last_index, std::int16_t first_row);
// Returns on Space; throws ReturnToMenu on ESC.
void wait_for_space(std::int16_t column, std::int16_t row, std::int16_t colour);
void draw_exercise_header(std::int16_t n);
void update_frame_counter(std::int16_t n);

}  // namespace ud6
