// Runs an exercise from its first frame to its last: drill groups from the drill
// string alternating with runs of lesson frames.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

// run_drill_group(0) restarts the drill string; run_drill_group(e) runs the
// next group of exercise e's drill items.
void run_drill_group(CourseState& course, std::int16_t exercise);
// Lesson frames of exercise e up to a section mark (-1) or the exercise's end
// (0). ESC throws ReturnToMenu.
std::int16_t run_lesson_frames(CourseState& course, std::int16_t exercise);
// The whole exercise; returns 1 at its end. ESC throws ReturnToMenu.
std::int16_t run_exercise(CourseState& course, std::int16_t exercise);

}  // namespace ud6
