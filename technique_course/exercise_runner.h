// One exercise, frame by frame: the sample, the typed line, the error figures,
// the frame marks and the closing request for the space bar.
#pragma once

#include <cstdint>

#include "technique_course/course_state.h"
#include "technique_course/typing.h"

namespace velta8 {

enum class ExerciseEnd : std::uint8_t {
    completed,  // every frame done and the space bar pressed at the closing request
    left,       // ESC in a typing step
};

// Runs the frames of the open exercise file course.course_file; the error
// figures grow in course.error_count and course.errors_per_line.
ExerciseEnd run_exercise_frames(CourseState& course, std::int16_t frame_count);
void show_sample(const SampleLine& sample_line, std::int16_t background, std::int16_t colour);
// Lets the user type `line_length` characters into `typed_line`; ends early on
// ESC or TAB. Keystroke times go to `times_ms` where it has room.
TypingEnd collect_typed_line(TypedLine& typed_line, std::int16_t line_length,
                             std::int16_t background, std::int16_t colour,
                             std::span<std::int64_t> times_ms = {});
// The blinking "НАЖМИТЕ ПРОБЕЛ" on a bar of the background on row 21; returns
// on the space bar alone.
void ask_for_space(std::int16_t background);

}  // namespace velta8
