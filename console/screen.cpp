/*
 * Holds the grid of cells and a text position that stays inside the current window. Text goes byte
 * by byte through write_byte, which stores a cell in the current colours, steps right, and wraps
 * or scrolls at the window's edge. Clearing, scrolling and storing a differing cell stamp the rows
 * involved through touch_rows, so a reader can skip rows whose stamp has not moved.
 */
#include "console/screen.h"

#include <algorithm>

#include "console/cp866.h"

namespace console {

namespace {

// One counter serves all screens, so two changes never share a stamp; it starts at 1, leaving 0
// for untouched rows.
std::uint64_t next_stamp() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

Screen::Screen() {
    for (auto& line : cells_) {
        line.fill(Cell{});
    }
}

void Screen::reset() {
    colour_ = 7;
    background_ = 0;
    // The window goes back to full size before clear, which takes the text position from it.
    window_ = Window{};
    clear();
}

void Screen::set_text_colour(int colour) {
    colour_ = colour & 0x1F;
}

void Screen::set_background(int colour) {
    background_ = colour & 0x07;
}

Cell Screen::blank() const {
    return Cell{' ', static_cast<std::uint8_t>(colour_), static_cast<std::uint8_t>(background_)};
}

void Screen::touch_rows(int first, int last) {
    const std::uint64_t stamp = next_stamp();
    for (int row = first; row <= last; ++row) {
        row_stamps_[static_cast<std::size_t>(row - 1)] = stamp;
    }
}

// Blanks the whole grid in the current colours, even outside the window.
void Screen::clear() {
    for (auto& line : cells_) {
        line.fill(blank());
    }
    touch_rows(1, SCREEN_ROWS);
    row_ = window_.top;
    column_ = window_.left;
}

void Screen::move_to(int row, int column) {
    const int height = window_.bottom - window_.top + 1;
    const int width = window_.right - window_.left + 1;
    // With a window from row 5 to 10, row 3 gives 5 + 3 - 1 = 7, and row 99 is clamped to 6 and
    // gives 10.
    row_ = window_.top + std::clamp(row, 1, height) - 1;
    column_ = window_.left + std::clamp(column, 1, width) - 1;
}

void Screen::set_window(int top, int left, int bottom, int right) {
    top = std::clamp(top, 1, SCREEN_ROWS);
    // The clamped top is the lower limit here, so the window keeps at least one row.
    bottom = std::clamp(bottom, top, SCREEN_ROWS);
    left = std::clamp(left, 1, SCREEN_COLUMNS);
    right = std::clamp(right, left, SCREEN_COLUMNS);
    window_ = Window{top, left, bottom, right};
    row_ = top;
    column_ = left;
}

void Screen::scroll_window_up() {
    for (int row = window_.top; row < window_.bottom; ++row) {
        auto& to = cells_[static_cast<std::size_t>(row - 1)];
        // Rows count from 1, so index row is the line below; going downwards reads each line
        // before it is overwritten.
        const auto& from = cells_[static_cast<std::size_t>(row)];
        std::copy(from.begin() + window_.left - 1, from.begin() + window_.right,
                  to.begin() + window_.left - 1);
    }
    auto& last = cells_[static_cast<std::size_t>(window_.bottom - 1)];
    std::fill(last.begin() + window_.left - 1, last.begin() + window_.right, blank());
    touch_rows(window_.top, window_.bottom);
}

void Screen::new_line() {
    column_ = window_.left;
    if (row_ < window_.bottom) {
        ++row_;
    } else {
        scroll_window_up();
    }
}

void Screen::write_byte(std::uint8_t byte) {
    switch (byte) {
        case 10:
            new_line();
            return;
        case 13:
            column_ = window_.left;
            return;
        default:
            break;
    }
    Cell& cell = cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)];
    const Cell written{byte, static_cast<std::uint8_t>(colour_),
                       static_cast<std::uint8_t>(background_)};
    if (cell != written) {  // the same cell again is no change for a painter to look at
        cell = written;
        touch_rows(row_, row_);
    }
    // The wrap happens at once, so a byte in the bottom right corner already scrolls the window.
    if (column_ < window_.right) {
        ++column_;
    } else {
        new_line();
    }
}

void Screen::write(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        write_byte(static_cast<std::uint8_t>(*p));
    }
}

std::string Screen::text(int row, int column, int length) const {
    std::string out;
    for (int i = 0; i < length && column + i <= SCREEN_COLUMNS; ++i) {
        out += glyph_utf8(cell(row, column + i).ch);
    }
    return out;
}

}  // namespace console
