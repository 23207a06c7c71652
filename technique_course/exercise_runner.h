// One exercise, frame by frame: the sample, the typed line, the error figures,
// the frame marks and the closing request for the space bar.
#pragma once

#include <cstdint>

namespace velta8 {

// Runs the frames of the open exercise file. course.last_key is 27 when the
// user left with ESC, 32 when the exercise ran to its end.
void run_exercise_frames(std::int16_t frame_count);
void show_sample(std::int16_t background, std::int16_t colour);
// Ends early with course.last_key 27 on ESC or 9 on TAB.
void collect_typed_line(std::int16_t background, std::int16_t colour);
// The blinking "НАЖМИТЕ ПРОБЕЛ" on a bar of the background on row 21; returns
// on the space bar alone.
void ask_for_space(std::int16_t background);

}  // namespace velta8
