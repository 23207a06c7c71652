// The 80x25 text screen as a grid of cells (character byte and colours), with the
// writer that owns the text position, the colours and the text window: writing,
// wrapping, scrolling and clearing. Knows nothing of terminals.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace console {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t colour = 7;      // text colour 0-15, plus 16 when it blinks
    std::uint8_t background = 0;  // 0-7

    friend bool operator==(const Cell&, const Cell&) = default;
};

// A window in screen coordinates, 1-based and inclusive.
struct Window {
    int top = 1;
    int left = 1;
    int bottom = SCREEN_ROWS;
    int right = SCREEN_COLUMNS;

    friend bool operator==(const Window&, const Window&) = default;
};

class Screen {
  public:
    Screen();

    void reset();
    void set_text_colour(int colour);
    int text_colour() const { return colour_; }
    void set_background(int colour);
    int background() const { return background_; }
    void clear();
    // Row and column relative to the window, clamped to it.
    void move_to(int row, int column);
    void write(const char* text);
    void write_byte(std::uint8_t byte);
    void set_window(int top, int left, int bottom, int right);
    const Window& window() const { return window_; }

    // The text position in screen coordinates.
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    // Screen coordinates, 1-based, clamped to the screen.
    const Cell& cell(int row, int column) const {
        row = std::clamp(row, 1, SCREEN_ROWS);
        column = std::clamp(column, 1, SCREEN_COLUMNS);
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }

    // A stamp of the last change to a row's cells (screen coordinates), unique
    // in the process; 0 while the row is as a new screen has it. A backend
    // looks again only at the rows whose stamp moved since it last painted.
    std::uint64_t row_stamp(int row) const {
        return row_stamps_[static_cast<std::size_t>(std::clamp(row, 1, SCREEN_ROWS) - 1)];
    }

    // For tests: `length` cells from (row, column) as UTF-8 glyphs.
    std::string text(int row, int column, int length) const;
    std::string row_text(int row) const { return text(row, 1, SCREEN_COLUMNS); }

    // What the screen shows and its state; the stamps say only how it got there.
    friend bool operator==(const Screen& a, const Screen& b) {
        return a.cells_ == b.cells_ && a.window_ == b.window_ && a.row_ == b.row_ &&
               a.column_ == b.column_ && a.colour_ == b.colour_ && a.background_ == b.background_;
    }

  private:
    void new_line();
    void scroll_window_up();
    void touch_rows(int first, int last);
    Cell blank() const;

    std::array<std::array<Cell, SCREEN_COLUMNS>, SCREEN_ROWS> cells_{};
    std::array<std::uint64_t, SCREEN_ROWS> row_stamps_{};
    Window window_{};
    int row_ = 1;
    int column_ = 1;
    int colour_ = 7;
    int background_ = 0;
};

}  // namespace console
