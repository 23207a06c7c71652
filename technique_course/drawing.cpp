// Filled blocks of full-block characters, double-line frames drawn corner first,
// and numbers and single bytes written at the text position.
#include "technique_course/drawing.h"

#include <array>
#include <charconv>

#include "console/console.h"
#include "console/cp866.h"

namespace velta8 {

namespace {

// The closing zero makes the single block character a string that write_text can take through
// data().
constexpr auto FULL_BLOCK_TEXT = std::array<char, 2>{static_cast<char>(console::FULL_BLOCK), '\0'};
constexpr auto TOP_LEFT = console::cp866(u8"╔");
constexpr auto BOTTOM_LEFT = console::cp866(u8"╚");
constexpr auto TOP_RIGHT = console::cp866(u8"╗");
constexpr auto BOTTOM_RIGHT = console::cp866(u8"╝");
constexpr auto VERTICAL = console::cp866(u8"║");
constexpr auto HORIZONTAL = console::cp866(u8"═");

}  // namespace

// Corners come as column, row, while move_to takes row, column, so the loops swap them. The main
// menu's 24, 8, 60, 16 fills 9 rows of 37 cells; a right below left or a bottom above top draws
// nothing.
void fill_block(std::int16_t colour, std::int16_t left, std::int16_t top, std::int16_t right,
                std::int16_t bottom) {
    console::set_text_colour(colour);
    for (std::int16_t row = top; row <= bottom; ++row) {
        for (std::int16_t column = left; column <= right; ++column) {
            console::move_to(row, column);
            console::write_text(FULL_BLOCK_TEXT.data());
        }
    }
}

// Leaves the inside untouched, so run_menu fills the panel first and frames it after. Both colours
// stay set on return.
void draw_frame(std::int16_t background, std::int16_t colour, std::int16_t left, std::int16_t top,
                std::int16_t right, std::int16_t bottom) {
    console::set_background(background);
    console::set_text_colour(colour);
    console::move_to(top, left);
    console::write_text(TOP_LEFT);
    console::move_to(bottom, left);
    console::write_text(BOTTOM_LEFT);
    console::move_to(top, right);
    console::write_text(TOP_RIGHT);
    console::move_to(bottom, right);
    console::write_text(BOTTOM_RIGHT);
    // The sides stop one cell short of the corners already drawn: for 24, 8, 60, 16 they take rows
    // 9 to 15, and the edges below columns 25 to 59.
    for (std::int16_t row = top + 1; row <= bottom - 1; ++row) {
        console::move_to(row, left);
        console::write_text(VERTICAL);
        console::move_to(row, right);
        console::write_text(VERTICAL);
    }
    for (std::int16_t column = left + 1; column <= right - 1; ++column) {
        console::move_to(top, column);
        console::write_text(HORIZONTAL);
        console::move_to(bottom, column);
        console::write_text(HORIZONTAL);
    }
}

void write_number(int value) {
    std::array<char, 16> digits{};
    // to_chars adds no terminator; holding back the last byte of the zeroed array guarantees one.
    // The longest 32-bit value, -2147483648, needs 11 of the 15 places.
    std::to_chars(digits.data(), digits.data() + digits.size() - 1, value);
    console::write_text(digits.data());
}

void write_char(char c) {
    // A zero byte as c gives an empty string.
    const std::array<char, 2> text = {c, '\0'};
    console::write_text(text.data());
}

}  // namespace velta8
