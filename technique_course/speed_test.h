// The speed test: a text drawn at random, typed against the clock, the speed in
// characters per minute and the errors.
#pragma once

#include <cstdint>

namespace velta8 {

// The whole test, from its screen to the closing wait. Results in
// course.typing_speed, course.error_count and, on ESC, course.last_key.
void run_speed_test();
void draw_speed_screen();
void show_speed_text();
void open_typing_window();
void type_speed_text();
void show_speed_result();

// Characters per minute: `characters` in the whole seconds from start to end,
// at least one second.
std::int16_t characters_per_minute(float characters, std::int32_t start_time,
                                   std::int32_t end_time);

}  // namespace velta8
