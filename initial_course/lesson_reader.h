// The lesson text file: its section offsets per alphabet and the frame reader.
#pragma once

#include <cstdint>

#include "initial_course/course_state.h"

namespace ud6 {

// Result codes of read_frame.
inline constexpr std::int16_t FRAME_MARK = 0;
inline constexpr std::int16_t REMEDIAL_MARK = 1;
inline constexpr std::int16_t EXERCISE_END_MARK = -1;
inline constexpr std::int16_t SECTION_MARK = -2;

// A frame as the reader hands it out, and the code of the mark that ends it.
struct LessonFrame {
    FrameLine line{};
    std::int16_t mark = FRAME_MARK;
};

// Loads the column of course.alphabet into course.lesson_offsets.
void load_lesson_offsets(CourseState& course);

// read_frame(0) opens the file if needed and restarts sections; read_frame(e)
// returns the next frame of exercise e with the code of its mark. At the end of
// the file the mark is EXERCISE_END_MARK; when no character could be taken, the
// line is empty (length 0) and is not to be shown. The reading position and the
// file's bytes stay in the course state.
// A frame keeps its first 25 characters; an exercise-5 word its first four, and
// a shorter word is repeated as it is ("ab ab ab ab"). No frame holds a line
// feed: one ends a frame as a frame mark does, and those before a frame are
// passed over.
// The file is read whole on first use, in binary with the text-mode rules: byte
// 26 ends it, and a carriage return before a line feed is stepped over, offsets
// still counting the bytes as stored. A lesson file that cannot be read shows a
// message naming it, waits for Space and throws ReturnToMenu; the next exercise
// that needs it tries again.
LessonFrame read_frame(CourseState& course, std::int16_t exercise);

// A run of lesson frames that found none: the file is damaged. Shows a message
// naming it, waits for Space and throws ReturnToMenu; the next exercise reads
// the file again.
[[noreturn]] void report_damaged_lesson_file(CourseState& course);

}  // namespace ud6
