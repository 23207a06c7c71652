// The lesson text file: its section offsets per alphabet and the frame reader.
#pragma once

#include <cstdint>

namespace ud6 {

// Result codes of read_frame.
inline constexpr std::int16_t FRAME_MARK = 0;
inline constexpr std::int16_t REMEDIAL_MARK = 1;
inline constexpr std::int16_t EXERCISE_END_MARK = -1;
inline constexpr std::int16_t SECTION_MARK = -2;

// Loads the column of course.alphabet into course.lesson_offsets.
void load_lesson_offsets();

// read_frame(0) opens the file if needed and restarts sections; read_frame(e) puts
// the next frame of exercise e into course.frame_line and returns the code of its
// mark. At the end of the file it returns EXERCISE_END_MARK; when no character
// could be taken, frame_line is left empty (length 0) and is not to be shown.
// A frame keeps its first 25 characters; an exercise-5 word its first four, and
// a shorter word is repeated as it is ("ab ab ab ab").
// The file is read whole on first use, in binary with the text-mode rules: byte
// 26 ends it, and a carriage return before a line feed is stepped over, offsets
// still counting the bytes as stored. A lesson file that cannot be read shows a
// message naming it, waits for Space and throws ReturnToMenu; the next exercise
// that needs it tries again.
std::int16_t read_frame(std::int16_t exercise);

}  // namespace ud6
