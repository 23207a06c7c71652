// A text at a row and column: the lines of a screen's layout, written as a
// table and drawn by one call (write_texts in console/console.h), the lines of
// the too-small notice and the painter's placed terminal text. `Text` is what
// the text is held as: code page 866 bytes for the screen, wide characters for
// the notice, the terminal's bytes for the painter.
#pragma once

#include <array>
#include <cstddef>

namespace console {

template <typename Text = const char*>
struct TextAt {
    int row = 0;     // counted as where the text goes: from 1 on the PC's
    int column = 0;  // screen (move_to), from 0 in the terminal's window
    Text text{};

    friend bool operator==(const TextAt&, const TextAt&) = default;
};

// The texts of a block (each with c_str()), one row under the other from
// (top, left): a logo, a box.
template <std::size_t ROWS, typename Text>
constexpr std::array<TextAt<>, ROWS> rows_at(int top, int left,
                                             const std::array<Text, ROWS>& rows) {
    std::array<TextAt<>, ROWS> lines{};
    for (std::size_t i = 0; i < ROWS; ++i) {
        lines[i] = {top + static_cast<int>(i), left, rows[i].c_str()};
    }
    return lines;
}

}  // namespace console
