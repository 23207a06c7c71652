// The state of the initial course for one run: what the course keeps from one
// frame, drill group and exercise to the next. run_ud6 owns the one instance of
// a run and hands it down by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace journal {
class KeyRecorder;
}

namespace ud6 {

// The value of hint_pair that shows no finger hint.
inline constexpr std::int16_t NO_HINT = 40;

// How the frames-to-end bar answers (start_frame_count and the others); any
// value but PRESET and SILENT acts as SHOW.
inline constexpr std::int16_t COUNTER_SHOW = 1;
inline constexpr std::int16_t COUNTER_PRESET = 2;
inline constexpr std::int16_t COUNTER_SILENT = 8;

// A frame holds at most 25 characters and its end mark.
inline constexpr std::size_t FRAME_LINE_SIZE = 26;
using FrameLine = std::array<char, FRAME_LINE_SIZE>;

// ESC at a typing line or a space prompt: thrown there, caught only by the
// exercise menu loop, which abandons everything that ran for the exercise.
struct ReturnToMenu {};

// How a frame screen was left: typed to its end, or skipped with TAB.
enum class FrameEnd : std::uint8_t { typed, skipped };

// What the exercise under way has come to, for the learner's journal; no screen
// depends on it. The driver starts it afresh for every exercise.
struct ExerciseStats {
    std::int32_t frames = 0;       // lesson and drill frames typed to their end
    std::int32_t skipped = 0;      // frames skipped with TAB, cryptograms included
    std::int32_t errors = 0;       // wrong keys
    std::int32_t restarted = 0;    // frames started afresh after the fourth error
    std::int32_t cryptograms = 0;  // cryptograms typed to their end
    std::int32_t frames_done = 0;  // lesson and drill frames typed or skipped

    void count_frame(FrameEnd end) {
        ++(end == FrameEnd::typed ? frames : skipped);
        ++frames_done;
    }
    void count_cryptogram(FrameEnd end) { ++(end == FrameEnd::typed ? cryptograms : skipped); }
};

struct CourseState {
    // Driver and exercise menu.
    std::int16_t current_exercise = 1;
    std::int16_t alphabet = 0;  // 0 Latin letters, 1 Russian letters
    std::array<char, 9> lesson_file_name = {'t', 'e', 'x', 't', '2', '.', 'u', 'd', '\0'};
    std::int16_t hint_base = 1;
    bool remedial_mode = false;
    std::int16_t hint_pair = 0;
    std::int16_t previous_hint_pair = 0;
    std::int16_t counter_mode = 0;  // how the frames-to-end bar answers a frame
    ExerciseStats exercise_stats;
    // The keys typed in the exercise under way, for the journal; none without one.
    journal::KeyRecorder* key_recorder = nullptr;

    // Lesson reader.
    bool lesson_file_open = false;
    std::string lesson_bytes;  // the whole lesson file, read once when it is opened
    std::int16_t reader_exercise = 0;
    std::int32_t lesson_position = 0;
    char frame_end_char = '`';
    std::array<std::int16_t, 10> lesson_offsets{};  // indexed by exercise 1 to 9

    // Finger hints.
    std::int16_t hintless_frames = 0;

    // Screen furniture.
    std::int16_t frames_to_end = 0;

    // Exercise sequencing.
    std::int16_t drill_position = 0;
    std::int16_t drill_exercise = 0;
};

// Length of an end-marked frame line.
inline std::int16_t line_length(const FrameLine& line) {
    std::int16_t length = 0;
    while (static_cast<std::size_t>(length) < line.size() &&
           line[static_cast<std::size_t>(length)] != '\0') {
        ++length;
    }
    return length;
}

}  // namespace ud6
