// The speed test: on a blue screen the title at (3, 26), the text in a window over
// rows 8 to 12, columns 4 to 76, the typing in a window over rows 15 to 19, the
// prompt at (21, 20); the result box over rows 11 to 15, columns 21 to 60.
#include "technique_course/typing_speed.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
#include "technique_course/course_state.h"
#include "technique_course/drawing.h"
#include "technique_course/error_count.h"
#include "technique_course/exercise_files.h"
#include "technique_course/exercise_runner.h"
#include "technique_course/file_message.h"
#include "technique_course/key_alignment.h"

namespace velta8 {

namespace {

using console::cp866;

constexpr auto TITLE = cp866(u8"ОПРЕДЕЛЕНИЕ СКОРОСТИ ПЕЧАТИ");
constexpr auto PROMPT = cp866(u8"Нажмите пpобел и сpазу же набиpайте текст");
constexpr auto SPEED_RESULT = cp866(u8"Ваша скоpость: %d знак/мин");
constexpr auto ERRORS_RESULT = cp866(u8"Вы сделали %d ошибок");

using console::key::ESC;
using console::key::SPACE;

// The clock is read at every tenth character typed; the test ends at the first
// reading three minutes or more after the start.
constexpr int CHARACTERS_PER_CHECK = 10;
constexpr std::int32_t TIME_LIMIT_SECONDS = 180;

void whole_screen() {
    console::set_text_window(1, 1, console::SCREEN_ROWS, console::SCREEN_COLUMNS);
}

void typing_window() {
    console::set_text_window(15, 4, 19, 76);
    console::move_to(1, 1);
}

// True when the text has a character that shows. A text of zeros, blanks and
// code 255 (the blank the reader puts past the file's end) would leave the box
// empty while asking for keys nobody can see.
bool shows_something(const SpeedText& text, std::int16_t length) {
    for (std::int16_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if (c != 0 && c != ' ' && c != 255) {
            return true;
        }
    }
    return false;
}

// A result line with its number in place of the %d.
template <std::size_t N>
void write_result(int row, const console::Cp866Text<N>& format, int value) {
    const std::string_view text = format.view();
    const std::size_t place = text.find("%d");
    std::array<char, N> part{};
    text.copy(part.data(), place);
    console::move_to(row, 26);
    console::write_text(part.data());
    write_number(value);
    part.fill('\0');
    text.copy(part.data(), text.size() - place - 2, place + 2);
    console::write_text(part.data());
}
static_assert(SPEED_RESULT.view().find("%d") != std::string_view::npos);
static_assert(ERRORS_RESULT.view().find("%d") != std::string_view::npos);

}  // namespace

std::optional<std::int16_t> run_speed_test(CourseState& course) {
    draw_speed_screen();
    course.unit_figures = UnitFigures{};
    SpeedText speed_text{};
    const std::int16_t text_length = show_speed_text(course.course_file, speed_text);
    if (!shows_something(speed_text, text_length)) {
        // Nothing visible before the first line end: no text to type.
        show_file_problem(FileProblem::empty, FileUse::speed_test, course.course_file_name.data());
        return std::nullopt;
    }
    for (;;) {
        const int key = console::read_key();
        if (key == ESC) {
            whole_screen();
            course.unit_figures.left = true;
            return std::nullopt;
        }
        if (key == SPACE) {
            break;
        }
    }
    console::beep();
    open_typing_window();
    const SpeedTyping typing = type_speed_text(course.speed_typed, text_length, key_times(course));
    course.unit_figures =
        UnitFigures{typing.typed, typing.seconds, typing.end == TypingEnd::escape};
    if (typing.end == TypingEnd::escape) {
        whole_screen();
        return std::nullopt;
    }
    course.typing_speed = typing.typing_speed;
    course.error_count = static_cast<std::int16_t>(
        course.error_count + count_errors(speed_text, course.speed_typed, typing.counted));
    if (course.key_recorder != nullptr) {
        // Stopped by the clock, the typed text covers only a beginning of the sample.
        record_typed_text(
            *course.key_recorder,
            std::span(speed_text).first(static_cast<std::size_t>(text_length)),
            std::span(course.speed_typed).first(static_cast<std::size_t>(typing.typed)),
            course.key_times_ms, typing.end == TypingEnd::stopped);
    }
    show_speed_result(course.typing_speed, course.error_count);
    ask_for_space(console::BLUE);
    return typing.counted;
}

void draw_speed_screen() {
    console::set_background(console::BLUE);
    console::clear_screen();
    console::set_text_colour(console::YELLOW);
    console::move_to(3, 26);
    console::write_text(TITLE);
    draw_frame(console::BLUE, console::YELLOW, 3, 7, 77, 13);
    draw_frame(console::BLUE, console::YELLOW, 3, 14, 77, 20);
    console::set_text_colour(console::GREEN);
    console::move_to(21, 20);
    console::write_text(PROMPT);
}

std::int16_t show_speed_text(CourseFile& file, SpeedText& text) {
    const std::int16_t length = read_speed_text(file, text);
    // The window wraps the text at its right edge, not between words.
    console::set_text_window(8, 4, 12, 76);
    console::move_to(1, 1);
    console::set_text_colour(console::LIGHT_GREY);
    console::write_text(text.data());
    typing_window();
    return length;
}

void open_typing_window() {
    whole_screen();
    fill_block(console::BLUE, 20, 21, 63, 22);
    typing_window();
}

SpeedTyping type_speed_text(SpeedTyped& typed, std::int16_t text_length,
                            std::span<std::int64_t> times_ms) {
    // 364 characters finish a whole text; one fewer is counted.
    SpeedTyping result;
    result.counted = static_cast<std::int16_t>(text_length - 1);
    console::set_text_colour(console::LIGHT_GREY);
    const std::int32_t start_time = console::monotonic_seconds();
    std::int32_t end_time = start_time;
    int tenth = 0;
    const auto show_and_time = [&tenth, &end_time, start_time](char c, std::int16_t) {
        // No mark follows; a 0 shows nothing.
        write_char(c);
        if (++tenth == CHARACTERS_PER_CHECK) {
            end_time = console::monotonic_seconds();
            tenth = 0;
            if (console::seconds_between(start_time, end_time) >= TIME_LIMIT_SECONDS) {
                return false;
            }
        }
        return true;
    };
    const Typed typing = type_text(typed, text_length, false, show_and_time, times_ms);
    result.end = typing.end;
    result.typed = typing.count;
    if (typing.end == TypingEnd::escape) {
        return result;
    }
    if (typing.end == TypingEnd::stopped) {
        result.counted = typing.count;
    } else {
        end_time = console::monotonic_seconds();
    }
    result.typing_speed = characters_per_minute(result.counted, start_time, end_time);
    result.seconds = console::seconds_between(start_time, end_time);
    return result;
}

std::int16_t characters_per_minute(float characters, std::int32_t start_time,
                                   std::int32_t end_time) {
    // A test finished within the second it started counts one second.
    std::int32_t seconds = console::seconds_between(start_time, end_time);
    if (seconds < 1) {
        seconds = 1;
    }
    // Worked out in double precision: a quotient rounded to single precision
    // would put an exact speed (363 characters in 110 seconds, 198) just below
    // its whole number, and the truncation would show one less.
    return static_cast<std::int16_t>(static_cast<double>(characters) / seconds * 60.0);
}

void show_speed_result(std::int16_t typing_speed, std::int16_t error_count) {
    whole_screen();
    fill_block(console::MAGENTA, 21, 11, 60, 15);
    console::set_text_colour(console::LIGHT_GREY);
    console::set_background(console::MAGENTA);
    write_result(12, SPEED_RESULT, typing_speed);
    write_result(14, ERRORS_RESULT, error_count);
}

}  // namespace velta8
