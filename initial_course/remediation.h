// Remedial mode: the notice that announces it and the frame on which every error
// is worked off by two cryptograms.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

void show_remedial_notice();
// The lesson frame `line` in remedial mode: every error is worked off by two
// cryptograms before the line goes on from where it stood. ESC throws ReturnToMenu.
FrameEnd present_remedial_frame(CourseState& course, const FrameLine& line);
// The key pair shown for drill-string index k of an alphabet.
std::int16_t hint_pair_of(std::int16_t k, std::int16_t alphabet);

}  // namespace ud6
