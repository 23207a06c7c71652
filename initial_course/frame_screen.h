// The frame screen: the model line, the typed line under it, the error reserve,
// and the keystroke check; also the drill strings and drill lines.
#pragma once

#include <array>
#include <cstdint>

namespace ud6 {

inline constexpr std::size_t DRILL_SLOT = 120;

// Applies the start-of-course substitution (the blank of the colon and
// exclamation items becomes the double quote). Called once by the driver at start.
void prepare_drill_strings();
// The drill string of an alphabet as the course uses it, zero-terminated.
const std::array<char, DRILL_SLOT>& drill_string(std::int16_t alphabet);

void make_drill_line(char a, char b);
std::int16_t type_line(std::int16_t start);
void present_frame();
void draw_error_reserve();
void draw_typing_box();

}  // namespace ud6
