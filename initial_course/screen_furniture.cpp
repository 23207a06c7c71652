// The common look of the course's screens: the double-line frame along rows 1
// and 25 and columns 1 and 79, the highlight box of the menus, the space prompt,
// the exercise header at rows 2 to 5 from column 62, and the frames-to-end bar
// with its label on rows 22 and 23 from column 55 to 77.
#include "initial_course/screen_furniture.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "console/console.h"
#include "console/cp866.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"

namespace ud6 {

namespace {

using console::cp866;

constexpr auto FRAME_TOP =
    cp866(u8"╔═════════════════════════════════════════════════════════════════════════════╗");
constexpr auto FRAME_SIDE = cp866(u8"║");
constexpr auto FRAME_BOTTOM =
    cp866(u8"╚═════════════════════════════════════════════════════════════════════════════╝");
// The sizes count one byte per screen cell, so a border string of 79 fills columns 1 to 79
// exactly, and the right corner lands on the column where the sides are drawn.
static_assert(FRAME_TOP.size() == 79 && FRAME_BOTTOM.size() == 79);

constexpr auto BOX_TOP = cp866(u8"╔═══╗");
constexpr auto BOX_SIDE = cp866(u8"║");
constexpr auto BOX_BOTTOM = cp866(u8"╚═══╝");
constexpr auto BOX_BLOCK = cp866(u8"█");
constexpr auto BOX_ERASER = cp866(u8"     ");
constexpr auto BOX_SIDE_ERASER = cp866(u8" ");

constexpr auto PROMPT_BLOCKS = cp866(u8"█████████████████");
constexpr auto PROMPT = cp866(u8"НАЖМИТЕ ПРОБЕЛ");
static_assert(PROMPT_BLOCKS.size() == 17 && PROMPT.size() == 14);

constexpr auto HEADER_FORMAT = cp866(u8"УПРАЖНЕНИЕ N %d");
constexpr auto HEADER_CORNER = cp866(u8"╚════════════════");
constexpr auto HEADER_SIDE = FRAME_SIDE;
static_assert(HEADER_CORNER.size() == 17);

constexpr auto COUNTER_LABEL = cp866(u8"ЧИСЛО КАДРОВ ДО КОНЦА");

using console::key::DOWN;
using console::key::ENTER;
using console::key::ESC;
using console::key::SPACE;
using console::key::UP;

constexpr int BAR_RIGHT_COLUMN = 77;

// Uses the exercise directly as an index, so callers must test is_exercise first.
std::int16_t frame_count(std::int16_t alphabet, std::int16_t exercise) {
    return frame_count_table[alphabet_row(alphabet)][static_cast<std::size_t>(exercise)];
}

bool is_exercise(std::int16_t n) {
    return n >= 1 && n <= 9;
}

// The row and column are those of the box's top left corner. Only the border cells are written, so
// a menu text in the three cells between the sides stays as it was.
void draw_highlight_box(int row, int column) {
    console::set_text_colour(console::CYAN);
    write_at(row + 2, column + 5, BOX_BLOCK);
    console::set_text_colour(console::LIGHT_MAGENTA);
    write_at(row, column, BOX_TOP);
    write_at(row + 1, column, BOX_SIDE);
    write_at(row + 1, column + 4, BOX_SIDE);
    write_at(row + 2, column, BOX_BOTTOM);
    // The text position rests on the block, cyan on cyan, so no cursor is seen.
    console::move_to(row + 2, column + 5);
}

// The block beside the old box stays: it shows as background.
void erase_highlight_box(int row, int column) {
    console::set_text_colour(console::LIGHT_MAGENTA);
    // Five blanks cover the top border; on the middle row only the two side cells are blanked,
    // which keeps the item's text.
    write_at(row, column, BOX_ERASER);
    write_at(row + 1, column, BOX_SIDE_ERASER);
    write_at(row + 1, column + 4, BOX_SIDE_ERASER);
    write_at(row + 2, column, BOX_ERASER);
}

}  // namespace

void write_at(int row, int column, const char* text) {
    console::move_to(row, column);
    console::write_text(text);
}

void draw_screen_frame() {
    console::set_text_colour(console::YELLOW);
    write_at(1, 1, FRAME_TOP);
    for (int row = 2; row <= 24; ++row) {
        write_at(row, 1, FRAME_SIDE);
        write_at(row, 79, FRAME_SIDE);
    }
    // Ends at column 79 of the bottom row, so the screen does not scroll.
    write_at(25, 1, FRAME_BOTTOM);
    console::set_text_colour(console::WHITE);
}

// Returns the index of the chosen row, counted from 0. The start row must be first_row plus a
// multiple of step, and step must not be zero because the result is divided by it. With first_row
// 8, step 3 and last_index 4 the last row is 20, and Enter on row 14 gives (14 - 8) / 3 = 2. Keys
// other than Enter, Space, Up and Down are ignored, ESC included.
std::int16_t select_item(std::int16_t start_row, std::int16_t column, std::int16_t step,
                         std::int16_t last_index, std::int16_t first_row) {
    const int last_row = step * last_index + first_row;
    int row = start_row;
    for (;;) {
        draw_highlight_box(row, column);
        const int old_row = row;
        for (;;) {
            const int key = console::read_key();
            if (key == ENTER || key == SPACE) {
                return static_cast<std::int16_t>((row - first_row) / step);
            }
            if (key == UP) {
                row -= step;
                break;
            }
            if (key == DOWN) {
                row += step;
                break;
            }
        }
        // The selection wraps at both ends: in the example above, Up from row 8 gives 5 and so
        // becomes 20, and Down from 20 gives 23 and so becomes 8.
        if (row < first_row) {
            row = last_row;
        }
        if (row > last_row) {
            row = first_row;
        }
        // The old row was saved before the move, since after a wrap it can't be worked out from
        // the new one by a single step.
        erase_highlight_box(old_row, column);
    }
}

void draw_space_prompt(int row, int column, int colour) {
    console::set_text_colour(console::CYAN);
    write_at(row, column, PROMPT_BLOCKS);
    console::set_text_colour(colour);
    // Starts at the same cell as the blocks and replaces the first 14 of them; the last three stay
    // visible to its right.
    write_at(row, column, PROMPT);
}

// Takes the column before the row, the reverse of draw_space_prompt: the arguments 33, 23 put the
// prompt on row 23. The text colour is left at the prompt's, so a caller that goes on writing sets
// its own.
void wait_for_space(std::int16_t column, std::int16_t row, std::int16_t colour) {
    draw_space_prompt(row, column, colour);
    for (;;) {
        const int key = console::read_key();
        if (key == SPACE) {
            return;
        }
        if (key == ESC) {
            throw ReturnToMenu{};
        }
    }
}

void draw_header_box() {
    console::set_text_colour(console::YELLOW);
    // The 17 characters run from column 62 to 78 and stop just short of the screen frame's right
    // side.
    write_at(5, 62, HEADER_CORNER);
    for (int row = 2; row <= 4; ++row) {
        write_at(row, 62, HEADER_SIDE);
    }
}

void draw_exercise_header(std::int16_t n) {
    static_assert(HEADER_FORMAT.view().ends_with("%d"));
    constexpr std::size_t PREFIX_LENGTH = HEADER_FORMAT.size() - 2;
    // The prefix, then n in decimal in place of the %d: room for "-32768" and the end.
    std::array<char, PREFIX_LENGTH + 7> text{};
    for (std::size_t i = 0; i < PREFIX_LENGTH; ++i) {
        text[i] = HEADER_FORMAT.view()[i];
    }
    // to_chars writes no terminator. The zero-filled array supplies it, and the end passed here
    // keeps the last byte out of reach.
    std::to_chars(text.data() + PREFIX_LENGTH, text.data() + text.size() - 1, n);

    draw_header_box();
    console::set_text_colour(console::LIGHT_MAGENTA);
    write_at(3, 64, text.data());
}

namespace {

enum class CounterStep : std::uint8_t { start, count_down, redraw };

// The mode is tested before the step, so a count-down in silent mode is dropped, not postponed.
// The mode must be back at COUNTER_SHOW before a finished frame is counted.
void answer_frame_counter(CourseState& course, CounterStep step, std::int16_t exercise) {
    if (course.counter_mode == COUNTER_SILENT) {
        return;
    }
    if (course.counter_mode == COUNTER_PRESET) {
        // Only an exercise's start sets the count; no caller presets anything else.
        if (step == CounterStep::start && is_exercise(exercise)) {
            // For a table count of 10 this stores 11, and the count-down after the first frame
            // then draws 10.
            course.frames_to_end =
                static_cast<std::int16_t>(frame_count(course.alphabet, exercise) + 1);
        }
        return;
    }
    console::set_text_colour(console::YELLOW);
    write_at(22, 55, COUNTER_LABEL);
    console::set_text_colour(console::WHITE);
    console::set_background(console::LIGHT_MAGENTA);
    // The count changes before the bar is drawn, so the rings show the new value; a redraw leaves
    // it alone.
    if (step == CounterStep::count_down) {
        course.frames_to_end = static_cast<std::int16_t>(course.frames_to_end - 1);
    } else if (step == CounterStep::start && is_exercise(exercise)) {
        course.frames_to_end = frame_count(course.alphabet, exercise);
    }
    constexpr char RING_TEXT[2] = {static_cast<char>(console::RING), '\0'};
    // One ring per frame, from column 77 leftwards: a count of 5 fills columns 77 to 73, and zero
    // or less draws none. Nothing is blanked here, so rings of a longer bar stay until the screen
    // is cleared.
    for (int i = 0; i < course.frames_to_end; ++i) {
        write_at(23, BAR_RIGHT_COLUMN - i, RING_TEXT);
    }
    // The bar's background must not leak into later writes; cyan is put back whatever was set
    // before.
    console::set_background(console::CYAN);
}

}  // namespace

void start_frame_count(CourseState& course, std::int16_t exercise) {
    answer_frame_counter(course, CounterStep::start, exercise);
}

void count_down_frame(CourseState& course) {
    answer_frame_counter(course, CounterStep::count_down, 0);
}

void redraw_frame_counter(CourseState& course) {
    answer_frame_counter(course, CounterStep::redraw, 0);
}

void update_frame_counter(CourseState& course, std::int16_t n) {
    if (n == 0) {
        count_down_frame(course);
    } else if (is_exercise(n)) {
        start_frame_count(course, n);
    } else {
        redraw_frame_counter(course);
    }
}

}  // namespace ud6
