// The terminal painter: keeps a record of what the terminal shows (every cell,
// the attributes in force, the cursor) and turns a PC screen into the bytes that
// change only what differs, by the cheapest moves its terminfo description offers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/screen.h"
#include "console/terminal_caps.h"
#include "console/terminal_style.h"
#include "console/text_at.h"

namespace console {

// Text at a place of the terminal, in the terminal's character set.
using PlacedText = TextAt<std::string>;

class Painter {
  public:
    // `glyph_bytes` are the bytes the terminal's character set sends for each
    // PC byte (one glyph each, one cell wide).
    Painter(TerminalCaps caps, const std::array<std::string, 256>& glyph_bytes);

    int colours() const { return colours_; }

    // The terminal's size; the 80x25 screen is centred in it. Everything is
    // painted afresh next time.
    void resize(int rows, int columns);
    // The terminal's contents and modes are unknown (a child ran, the process
    // was stopped): everything is painted afresh next time.
    void invalidate();

    // The bytes that bring the terminal from what it shows to `screen`.
    std::string paint(const Screen& screen);
    // The terminal cleared and `lines` on it in its own colours, the cursor
    // hidden; each must fit its row.
    std::string paint_notice(const std::vector<PlacedText>& lines);

    // Taking the terminal: the alternate screen; the next paint is a full one.
    // The terminal must hold the screen for paint() to write anything.
    std::string enter();
    // Giving it back as it was: cursor to the bottom-left, attributes and
    // colours off, cursor shown, the alternate screen left. Also what a signal
    // handler writes, so the same bytes whatever the record says.
    std::string exit_sequence() const;

  private:
    struct Shown {
        Cell cell{};
        bool known = false;
    };

    void start_full_paint(const Screen& screen);
    void paint_row(const Screen& screen, int row);
    bool erase_rest_of_row(const Screen& screen, int row, int column);
    int erase_blanks(const Screen& screen, int row, int column);
    bool erases_in(const Cell& blank) const;
    void put_cell(int row, int column, const Cell& cell);
    int put_cells(const Screen& screen, int row, int column);
    void rewrite_gap(const Screen& screen, int row, int column);
    bool shows_in_current_style(const Cell& cell) const;
    void move_cursor(int row, int column);
    void keep_shorter_relative_move(std::optional<std::string>& best, int row, int column) const;
    const std::string* one_byte_move(int row, int column) const;
    std::optional<std::string> steps(const std::string& parameterised, const std::string& one,
                                     int count) const;
    const std::string& format(const std::string& capability, int first, int second = 0) const;
    int blank_tail(const Screen& screen, int row) const;
    std::optional<std::string> horizontal_move(int from, int to) const;
    std::optional<std::string> vertical_move(int from, int to) const;
    TerminalStyle effective_style(const Cell& cell) const;
    void set_style(const Cell& cell);
    void reset_attributes();
    void put_attributes(std::string_view sequence);
    void begin_output();
    void show_cursor(bool visible);
    bool looks_the_same(const Cell& a, const Cell& b) const;
    bool bottom_right(int row, int column) const;

    TerminalCaps caps_;
    int colours_ = NO_COLOURS;
    std::array<std::string, 256> glyph_bytes_{};
    int rows_ = SCREEN_ROWS;
    int columns_ = SCREEN_COLUMNS;
    int top_ = 0;  // where the screen's first row and column stand
    int left_ = 0;
    std::array<std::array<Shown, SCREEN_COLUMNS>, SCREEN_ROWS> shown_{};
    std::array<std::uint64_t, SCREEN_ROWS> painted_stamps_{};
    bool full_paint_ = true;
    std::optional<TerminalStyle> style_;  // nothing: not known
    int cursor_row_ = -1;                 // -1: not known
    int cursor_column_ = -1;
    int cursor_visible_ = -1;
    std::string out_;
    // Where the last SGR in out_ begins, while nothing has followed it (out_
    // then ends at sgr_end_): the next attribute change can join it.
    std::size_t sgr_tail_ = std::string::npos;
    std::size_t sgr_end_ = 0;

    struct FormatKey {
        const std::string* capability = nullptr;
        int first = 0;
        int second = 0;
        friend bool operator==(const FormatKey&, const FormatKey&) = default;
    };
    struct FormatKeyHash {
        std::size_t operator()(const FormatKey& key) const {
            const auto first = static_cast<std::size_t>(static_cast<unsigned>(key.first));
            const auto second = static_cast<std::size_t>(static_cast<unsigned>(key.second));
            return std::hash<const void*>{}(key.capability) ^ (first * 0x9E3779B1U) ^
                   (second * 0x85EBCA77U);
        }
    };
    mutable std::unordered_map<FormatKey, std::string, FormatKeyHash> formatted_;
};

}  // namespace console
