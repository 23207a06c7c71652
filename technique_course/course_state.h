// The state of the technique course for one run: the course-wide variables that
// the driver owns and the exercise files, the runner, the exercise screen and the
// speed test read and write under the same names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "technique_course/course_file.h"

namespace velta8 {

// An exercise line holds at most 58 characters, its line feed and a zero. The
// error count looks two places past the last position it compares, so every
// buffer it reads is two bytes longer than the longest text compared in it.
inline constexpr std::size_t SAMPLE_LINE_SIZE = 60;
inline constexpr std::int16_t MAX_LINE_LENGTH = 58;
inline constexpr std::size_t TYPED_LINE_SIZE = 60;
// A speed-test text holds at most 364 characters; the two bytes after them are
// never written, so the text is always terminated.
inline constexpr std::size_t SPEED_TEXT_SIZE = 366;
inline constexpr std::int16_t SPEED_TEXT_LENGTH = 364;
inline constexpr std::size_t SPEED_TYPED_SIZE = 366;

static_assert(MAX_LINE_LENGTH + 2 <= static_cast<int>(SAMPLE_LINE_SIZE));
static_assert(MAX_LINE_LENGTH + 2 <= static_cast<int>(TYPED_LINE_SIZE));
static_assert(SPEED_TEXT_LENGTH + 2 <= static_cast<int>(SPEED_TEXT_SIZE));
static_assert(SPEED_TEXT_LENGTH + 2 <= static_cast<int>(SPEED_TYPED_SIZE));

// The eight characters of a data file name and a zero; the first three are "upr".
using FileName = std::array<char, 9>;

struct CourseState {
    // Driver and menus.
    std::int16_t mode_choice = 1;      // main menu: 1 exercises, 2 speed test, 3 exit
    std::int16_t exercise_choice = 1;  // exercise menu: 1 to 16, 17 exit
    std::int16_t last_key = 0;         // 27 ESC, 9 TAB while a frame is skipped, 32 Space
    std::int16_t typing_speed = 0;     // characters per minute, latest speed test
    std::int16_t error_count = 0;
    std::int16_t errors_per_line = 0;
    CourseFile course_file;
    FileName course_file_name = {'u', 'p', 'r', ' ', ' ', ' ', ' ', ' ', '\0'};

    // Exercise files.
    std::array<char, SAMPLE_LINE_SIZE> sample_line{};
    std::int16_t line_length = 0;
    std::array<char, SPEED_TEXT_SIZE> speed_text{};
    std::int16_t speed_text_length = 0;  // characters of speed_text to type

    // Exercise runner.
    std::array<char, TYPED_LINE_SIZE> typed_line{};

    // Speed test.
    std::array<char, SPEED_TYPED_SIZE> speed_typed{};
    std::int32_t start_time = 0;
    std::int32_t end_time = 0;
};

// The one instance for the run; tests reset it by assigning CourseState{}.
extern CourseState course;

}  // namespace velta8
