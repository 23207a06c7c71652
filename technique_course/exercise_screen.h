// The exercise screen: statistics panel, exercise number, frame indicator,
// border and help line.
#pragma once

#include <cstdint>

namespace velta8 {

// The whole screen for an exercise of `frame_count` frames (at most 60).
void draw_exercise_screen(std::int16_t frame_count);

}  // namespace velta8
