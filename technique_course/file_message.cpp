// The message for a data file that is missing, unreadable or empty: one line,
// centred in a blue panel over rows 8 to 14, columns 10 to 72, naming the file;
// below it the blinking request for the space bar on row 21.
#include "technique_course/file_message.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
#include "technique_course/drawing.h"
#include "technique_course/exercise_runner.h"

namespace velta8 {

namespace {

using console::cp866;

constexpr auto MISSING = cp866(u8"Не найден файл ");
constexpr auto UNREADABLE = cp866(u8"Не читается файл ");
constexpr auto EMPTY = cp866(u8"Пустой файл ");
constexpr auto OF_EXERCISE = cp866(u8"упpажнения ");
constexpr auto OF_SPEED_TEST = cp866(u8"текста для пpовеpки скоpости ");

constexpr std::int16_t PANEL_LEFT = 10;
constexpr std::int16_t PANEL_TOP = 8;
constexpr std::int16_t PANEL_RIGHT = 72;
constexpr std::int16_t PANEL_BOTTOM = 14;
constexpr std::int16_t MESSAGE_ROW = 11;

// The longest message, with a name of eight characters, fits inside the frame.
constexpr std::size_t NAME_LENGTH = 8;
constexpr std::size_t LONGEST_MESSAGE =
    std::max({MISSING.size(), UNREADABLE.size(), EMPTY.size()}) +
    std::max(OF_EXERCISE.size(), OF_SPEED_TEST.size()) + NAME_LENGTH;
static_assert(LONGEST_MESSAGE <= PANEL_RIGHT - PANEL_LEFT - 1);
using MessageText = std::array<char, LONGEST_MESSAGE + 1>;

void append(MessageText& text, std::size_t& length, std::string_view part) {
    for (const char c : part) {
        if (length + 1 < text.size()) {
            text[length++] = c;
        }
    }
}

}  // namespace

void show_file_problem(FileProblem problem, FileUse use, const char* padded_name) {
    MessageText text{};
    std::size_t length = 0;
    switch (problem) {
        case FileProblem::missing:
            append(text, length, MISSING.view());
            break;
        case FileProblem::empty:
            append(text, length, EMPTY.view());
            break;
        case FileProblem::unreadable:
        case FileProblem::none:
            append(text, length, UNREADABLE.view());
            break;
    }
    append(text, length, use == FileUse::exercise ? OF_EXERCISE.view() : OF_SPEED_TEST.view());
    // The name as the file is called, without the blank that pads it.
    std::string_view name(padded_name);
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    append(text, length, name);

    console::set_text_window(1, 1, console::SCREEN_ROWS, console::SCREEN_COLUMNS);
    console::set_background(console::BLACK);
    console::clear_screen();
    fill_block(console::BLUE, PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM);
    draw_frame(console::BLUE, console::LIGHT_CYAN, PANEL_LEFT, PANEL_TOP, PANEL_RIGHT,
               PANEL_BOTTOM);
    console::set_text_colour(console::YELLOW);
    const auto column = static_cast<int>((console::SCREEN_COLUMNS - length) / 2 + 1);
    console::move_to(MESSAGE_ROW, column);
    console::write_text(text.data());
    ask_for_space(console::BLACK);
}

}  // namespace velta8
