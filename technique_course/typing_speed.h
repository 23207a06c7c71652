// The speed test: a text drawn at random, typed against the clock, the speed in
// characters per minute and the errors.
#pragma once

#include <cstdint>
#include <optional>

#include "technique_course/course_state.h"
#include "technique_course/typing.h"

namespace velta8 {

// The whole test on the open file course.course_file, from its screen to the
// closing wait. When it runs to its result, the speed and the errors are in
// course.typing_speed and course.error_count and the characters they cover are
// returned; on ESC, or for a file with no text, nothing is. How far it got is in
// course.unit_figures.
std::optional<std::int16_t> run_speed_test(CourseState& course);
void draw_speed_screen();
// Reads the text into `text` and shows it; returns its length.
std::int16_t show_speed_text(CourseFile& file, SpeedText& text);
void open_typing_window();

struct SpeedTyping {
    TypingEnd end = TypingEnd::done;
    std::int16_t counted = 0;       // characters the speed and the comparison cover
    std::int16_t typing_speed = 0;  // characters per minute; not set on ESC
    std::int16_t typed = 0;         // characters stored, up to ESC too
    std::int32_t seconds = 0;       // from the start to the last time check; not set on ESC
};
// Typing of a text of `text_length` characters into `typed`, timed; keystroke
// times go to `times_ms` where it has room.
SpeedTyping type_speed_text(SpeedTyped& typed, std::int16_t text_length,
                            std::span<std::int64_t> times_ms = {});
void show_speed_result(std::int16_t typing_speed, std::int16_t error_count);

// Characters per minute: `characters` in the whole seconds from start to end,
// at least one second.
std::int16_t characters_per_minute(float characters, std::int32_t start_time,
                                   std::int32_t end_time);

}  // namespace velta8
