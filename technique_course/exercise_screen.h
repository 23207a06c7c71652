// The exercise screen: statistics panel, exercise number, frame indicator,
// border and help line.
#pragma once

#include <cstdint>

#include "technique_course/course_state.h"

namespace velta8 {

// The whole screen for an exercise of `frame_count` frames (at most 60), with
// the course's speed, error figures and exercise number.
void draw_exercise_screen(const CourseState& course, std::int16_t frame_count);

}  // namespace velta8
