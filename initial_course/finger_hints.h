// The finger hint at the top of the frame screen: hand, two red key boxes and
// the fingers; and the rule that brings a switched-off hint back.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

// Draws the hint of pair k; NO_HINT, or a pair past it, counts a hintless frame
// and brings the hint back into course.hint_pair when its time has come.
void show_finger_hint(CourseState& course, std::int16_t k);

}  // namespace ud6
