// The exercise runner: the sample box over rows 11 to 15, columns 10 to 73, with
// the sample at (12, 15) and the typed line at (14, 15); the error figures at
// (5, 28) and (5, 48); the frame marks over rows 4 to 6 from column 60.
#include "technique_course/exercise_runner.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "console/cp866.h"
#include "technique_course/course_state.h"
#include "technique_course/driver.h"
#include "technique_course/error_count.h"
#include "technique_course/exercise_files.h"
#include "technique_course/exercise_screen.h"

namespace velta8 {

namespace {

using console::cp866;

constexpr auto SPACE_REQUEST = cp866(u8"НАЖМИТЕ ПРОБЕЛ");
constexpr auto TYPING_MARK = cp866(u8"_");
constexpr auto FRAME_MARK = cp866(u8"*");
constexpr auto BLANK = cp866(u8" ");

using console::key::ENTER;
using console::key::ESC;
using console::key::SPACE;
using console::key::TAB;
constexpr std::uint8_t CYRILLIC_ER = 224;
constexpr std::uint8_t LATIN_P = 112;

constexpr int TYPED_ROW = 14;
constexpr int TYPED_COLUMN = 15;
constexpr int INDICATOR_COLUMNS = 20;

void show_error_figures() {
    console::set_background(console::MAGENTA);
    console::move_to(5, 28);
    write_number(course.error_count);
    // The blank wipes the last digit of a longer figure drawn before.
    console::move_to(5, 48);
    write_number(course.errors_per_line);
    console::write_text(BLANK);
}

struct IndicatorPlace {
    std::int16_t row = 0;
    std::int16_t column = 0;
};

// The steady mark of a finished frame, over the blinking one of the screen.
void mark_frame(IndicatorPlace& place) {
    console::set_text_colour(console::YELLOW);
    console::set_background(console::CYAN);
    if (place.column > INDICATOR_COLUMNS - 1) {
        ++place.row;
        place.column = 0;
    }
    ++place.column;
    console::move_to(4 + place.row, 59 + place.column);
    console::write_text(FRAME_MARK);
}

}  // namespace

void run_exercise_frames(std::int16_t frame_count) {
    draw_exercise_screen(frame_count);
    IndicatorPlace place;
    for (std::int16_t k = 0; k < frame_count; ++k) {
        read_frame_line();
        show_sample(console::BLUE, console::LIGHT_GREY);
        collect_typed_line(console::BLUE, console::LIGHT_GREY);
        if (course.last_key == ESC) {
            return;
        }
        if (course.last_key == TAB) {
            // Skipped: not compared, but counted among the frames done.
            course.last_key = 0;
        } else {
            count_errors(course.sample_line, course.typed_line);
            course.errors_per_line = static_cast<std::int16_t>(course.error_count / (k + 1));
            show_error_figures();
        }
        mark_frame(place);
    }
    ask_for_space(console::BLACK);
}

void show_sample(std::int16_t background, std::int16_t colour) {
    console::set_background(background);
    fill_block(background, 10, 11, 73, 15);
    console::set_text_colour(colour);
    console::move_to(12, 15);
    // The line feed at its end only moves the output position.
    console::write_text(course.sample_line.data());
}

void collect_typed_line(std::int16_t background, std::int16_t colour) {
    console::set_text_colour(colour);
    console::set_background(background);
    console::move_to(TYPED_ROW, TYPED_COLUMN);
    console::write_text(TYPING_MARK);
    console::move_to(TYPED_ROW, TYPED_COLUMN);
    // Keys pressed before the line was shown are not meant for it.
    while (console::key_waiting()) {
        console::read_key();
    }
    const std::int16_t length = std::min(course.line_length, MAX_LINE_LENGTH);
    std::int16_t position = 0;
    while (position < length) {
        auto c = static_cast<std::uint8_t>(console::read_key());
        if (c == ESC) {
            course.last_key = ESC;
            return;
        }
        if (c == TAB) {
            course.last_key = TAB;
            return;
        }
        if (c == CYRILLIC_ER) {
            c = LATIN_P;
        }
        if (c == ENTER) {
            continue;
        }
        course.typed_line[static_cast<std::size_t>(position)] = static_cast<char>(c);
        ++position;
        // The mark moves along behind the text; a 0 (the first code of an
        // extended key) shows nothing and leaves the earlier mark standing.
        const std::array<char, 3> echo = {static_cast<char>(c), '_', '\0'};
        console::write_text(echo.data());
        console::move_to(TYPED_ROW, TYPED_COLUMN + position);
    }
}

void ask_for_space(std::int16_t background) {
    fill_block(background, 31, 21, 49, 21);
    console::set_text_colour(console::YELLOW + console::BLINK);
    console::set_background(background);
    console::move_to(21, 33);
    console::write_text(SPACE_REQUEST);
    do {
        course.last_key = static_cast<std::int16_t>(console::read_key());
    } while (course.last_key != SPACE);
}

}  // namespace velta8
