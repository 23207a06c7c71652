// The exercise screen: three magenta statistics boxes over rows 2 to 6 (columns
// 1-18, 20-38, 40-58) with their figures on row 5, the cyan exercise box over
// columns 60 to 79 with one blinking "*" per frame on rows 4 to 6, the border
// over rows 1 to 24 and the help line on row 23.
#include "technique_course/exercise_screen.h"

#include "console/console.h"
#include "console/cp866.h"
#include "console/text_at.h"
#include "technique_course/drawing.h"

namespace velta8 {

namespace {

using console::cp866;

constexpr auto SPEED_LABEL_1 = cp866(u8"Сpедняя");
constexpr auto SPEED_LABEL_2 = cp866(u8"скоpость");
constexpr auto ERRORS_LABEL_1 = cp866(u8"Сделано ошибок");
constexpr auto ERRORS_LABEL_2 = cp866(u8"в упpажнении");
constexpr auto PER_LINE_LABEL_1 = cp866(u8"Сpеднее количество");
constexpr auto PER_LINE_LABEL_2 = cp866(u8"ошибок в стpоке");
constexpr auto SPEED_UNIT = cp866(u8"знак/мин");
constexpr auto EXERCISE_TITLE = cp866(u8"   Упpажнение N     ");
constexpr auto HELP_LINE = cp866(u8"ESC - выход в меню    ТАВ - следующий кадp");
constexpr auto FRAME_MARK = cp866(u8"*");

constexpr console::TextAt<> LABELS[] = {
    {3, 5, SPEED_LABEL_1},   {4, 5, SPEED_LABEL_2},     {3, 23, ERRORS_LABEL_1},
    {4, 23, ERRORS_LABEL_2}, {3, 40, PER_LINE_LABEL_1}, {4, 41, PER_LINE_LABEL_2},
};

constexpr int INDICATOR_ROWS = 3;
constexpr int INDICATOR_COLUMNS = 20;

void write_at(int row, int column, const char* text) {
    console::move_to(row, column);
    console::write_text(text);
}

void write_number_at(int row, int column, int value) {
    console::move_to(row, column);
    write_number(value);
}

}  // namespace

void draw_exercise_screen(const CourseState& course, std::int16_t frame_count) {
    console::set_background(console::BLACK);
    console::clear_screen();

    fill_block(console::MAGENTA, 1, 2, 18, 6);
    fill_block(console::MAGENTA, 20, 2, 38, 6);
    fill_block(console::MAGENTA, 40, 2, 58, 6);
    console::set_text_colour(console::LIGHT_GREY);
    console::set_background(console::MAGENTA);
    console::write_texts(LABELS);
    write_number_at(5, 3, course.typing_speed);
    write_at(5, 7, SPEED_UNIT);
    write_number_at(5, 28, course.error_count);
    write_number_at(5, 48, course.errors_per_line);

    fill_block(console::CYAN, 60, 2, 79, 6);
    console::set_text_colour(console::BLACK);
    console::set_background(console::CYAN);
    write_at(3, 60, EXERCISE_TITLE);
    write_number_at(3, 76, course.exercise_choice);

    // Frame k has its mark at row 4 + k / 20, column 60 + k mod 20.
    console::set_text_colour(console::YELLOW + console::BLINK);
    for (int r = 0; r < INDICATOR_ROWS && 19 * r < frame_count; ++r) {
        for (int c = 0; c < INDICATOR_COLUMNS && c < frame_count - INDICATOR_COLUMNS * r; ++c) {
            write_at(4 + r, 60 + c, FRAME_MARK);
        }
    }

    // Over column 1 of the first box too, which therefore shows from column 2.
    draw_frame(console::BLACK, console::LIGHT_GREY, 1, 1, 80, 24);
    write_at(23, 3, HELP_LINE);
}

}  // namespace velta8
