// The state of the technique course for one run: what the driver keeps between
// menus, exercises and speed tests, and hands down to the parts that need it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "technique_course/course_file.h"

namespace journal {
class KeyRecorder;
}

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

using SampleLine = std::array<char, SAMPLE_LINE_SIZE>;
using TypedLine = std::array<char, TYPED_LINE_SIZE>;
using SpeedText = std::array<char, SPEED_TEXT_SIZE>;
using SpeedTyped = std::array<char, SPEED_TYPED_SIZE>;

// How far the exercise or speed test under way got, for the learner's journal;
// no screen depends on it.
struct UnitFigures {
    std::int16_t done = 0;     // frames marked, or characters of a speed test stored
    std::int32_t seconds = 0;  // an exercise's from its start to its last frame; a test's as timed
    bool left = false;         // ended by ESC
    std::int16_t skipped = 0;  // frames of an exercise skipped with TAB, among those done
};

// What the course keeps from one step to the next: the menus' choices, the
// figures the screens show, the open data file and the text buffers. The
// typed buffers are never cleared: the error count looks past what was typed
// into what earlier lines left there. run_velta8 owns the one instance of a
// run and hands it down by reference.
struct CourseState {
    // Driver and menus.
    std::int16_t mode_choice = 1;      // main menu: 1 exercises, 2 speed test, 3 exit
    std::int16_t exercise_choice = 1;  // exercise menu: 1 to 16, 17 exit
    std::int16_t typing_speed = 0;     // characters per minute, latest speed test
    std::int16_t error_count = 0;
    std::int16_t errors_per_line = 0;
    CourseFile course_file;
    FileName course_file_name = {'u', 'p', 'r', ' ', ' ', ' ', ' ', ' ', '\0'};

    // Exercise lines: the sample stays when the file has no more lines, and is
    // offered again.
    SampleLine sample_line{};
    TypedLine typed_line{};

    // Speed test.
    SpeedTyped speed_typed{};

    // The exercise or speed test under way.
    UnitFigures unit_figures;

    // The keys typed in the unit under way, for the journal; none without one.
    // Then each typed character's keystroke time is kept, for the line's keys.
    journal::KeyRecorder* key_recorder = nullptr;
    std::array<std::int64_t, SPEED_TYPED_SIZE> key_times_ms{};
};

// Where the typing loop keeps the keystroke times: nowhere without a recorder.
inline std::span<std::int64_t> key_times(CourseState& course) {
    return course.key_recorder == nullptr ? std::span<std::int64_t>{}
                                          : std::span<std::int64_t>(course.key_times_ms);
}

}  // namespace velta8
