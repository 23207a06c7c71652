// Runs an exercise from its first frame to its last: drill groups from the drill
// string alternating with runs of lesson frames.
#pragma once

#include <cstdint>

namespace ud6 {

void run_drill_group(std::int16_t exercise);
std::int16_t run_lesson_frames(std::int16_t exercise);
std::int16_t run_exercise(std::int16_t exercise);

}  // namespace ud6
