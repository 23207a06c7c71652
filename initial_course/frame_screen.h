// The frame screen: the model line, the typed line under it, the error reserve,
// and the keystroke check; also the drill lines.
#pragma once

#include <array>
#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

// The drill line of two characters: 20 letter places in groups of five.
FrameLine make_drill_line(char a, char b);
// Where typing a line stopped: the position of the first wrong key, or the line's
// length when it was typed to its end or TAB skipped it.
struct LineTyped {
    std::int16_t position = 0;
    FrameEnd end = FrameEnd::typed;
};
// Lets the user type `line` from position `start`, telling `keys` (where there is
// one) every keystroke checked. Throws ReturnToMenu on ESC.
LineTyped type_line(const FrameLine& line, std::int16_t start,
                    journal::KeyRecorder* keys = nullptr);
// The frame screen for `line` until it is typed; four errors start it afresh.
// The hint shown is course.hint_pair's; the errors and restarts are counted in
// course.exercise_stats. ESC throws ReturnToMenu.
FrameEnd present_frame(CourseState& course, const FrameLine& line);
void draw_error_reserve();
void draw_typing_box();

// Column of the first character of a line of `length` characters, centred on
// column 40 of rows 13 and 14.
std::int16_t line_column(std::int16_t length);
// The model line on row 13 in white and, in light cyan under it, its first
// `typed` characters as typed; light cyan stays set.
void show_frame_line(const FrameLine& line, std::int16_t typed);

}  // namespace ud6
