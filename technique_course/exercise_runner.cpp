// The exercise runner: the sample box over rows 11 to 15, columns 10 to 73, with
// the sample at (12, 15) and the typed line at (14, 15); the error figures at
// (5, 28) and (5, 48); the frame marks over rows 4 to 6 from column 60.
#include "technique_course/exercise_runner.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "console/cp866.h"
#include "technique_course/course_state.h"
#include "technique_course/drawing.h"
#include "technique_course/error_count.h"
#include "technique_course/exercise_files.h"
#include "technique_course/exercise_screen.h"
#include "technique_course/key_alignment.h"

namespace velta8 {

namespace {

using console::cp866;

constexpr auto SPACE_REQUEST = cp866(u8"НАЖМИТЕ ПРОБЕЛ");
constexpr auto TYPING_MARK = cp866(u8"_");
constexpr auto FRAME_MARK = cp866(u8"*");
constexpr auto BLANK = cp866(u8" ");

constexpr int TYPED_ROW = 14;
constexpr int TYPED_COLUMN = 15;
constexpr int INDICATOR_COLUMNS = 20;

void show_error_figures(const CourseState& course) {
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

// The keys of a line typed to its end, for the journal.
void record_line_keys(CourseState& course, std::int16_t line_length) {
    if (course.key_recorder == nullptr) {
        return;
    }
    const auto length = static_cast<std::size_t>(std::min(line_length, MAX_LINE_LENGTH));
    record_typed_text(*course.key_recorder, std::span(course.sample_line).first(length),
                      std::span(course.typed_line).first(length), course.key_times_ms, false);
}

}  // namespace

ExerciseEnd run_exercise_frames(CourseState& course, std::int16_t frame_count) {
    draw_exercise_screen(course, frame_count);
    course.unit_figures = UnitFigures{};
    const std::int32_t start_time = console::now_seconds();
    IndicatorPlace place;
    for (std::int16_t k = 0; k < frame_count; ++k) {
        const std::int16_t line_length = read_frame_line(course.course_file, course.sample_line);
        show_sample(course.sample_line, console::BLUE, console::LIGHT_GREY);
        const TypingEnd end = collect_typed_line(course.typed_line, line_length, console::BLUE,
                                                 console::LIGHT_GREY, key_times(course));
        if (end == TypingEnd::escape) {
            course.unit_figures.left = true;
            return ExerciseEnd::left;
        }
        // A frame skipped with TAB is not compared, but counted among the frames done.
        if (end != TypingEnd::skipped) {
            course.error_count = static_cast<std::int16_t>(
                course.error_count +
                count_errors(course.sample_line, course.typed_line, line_length));
            course.errors_per_line = static_cast<std::int16_t>(course.error_count / (k + 1));
            show_error_figures(course);
            record_line_keys(course, line_length);
        } else {
            ++course.unit_figures.skipped;
        }
        mark_frame(place);
        course.unit_figures.done = static_cast<std::int16_t>(k + 1);
    }
    course.unit_figures.seconds = console::seconds_between(start_time, console::now_seconds());
    ask_for_space(console::BLACK);
    return ExerciseEnd::completed;
}

void show_sample(const SampleLine& sample_line, std::int16_t background, std::int16_t colour) {
    console::set_background(background);
    fill_block(background, 10, 11, 73, 15);
    console::set_text_colour(colour);
    console::move_to(12, 15);
    // The line feed at its end only moves the output position.
    console::write_text(sample_line.data());
}

TypingEnd collect_typed_line(TypedLine& typed_line, std::int16_t line_length,
                             std::int16_t background, std::int16_t colour,
                             std::span<std::int64_t> times_ms) {
    console::set_text_colour(colour);
    console::set_background(background);
    console::move_to(TYPED_ROW, TYPED_COLUMN);
    console::write_text(TYPING_MARK);
    console::move_to(TYPED_ROW, TYPED_COLUMN);
    // Keys pressed before the line was shown are not meant for it.
    while (console::key_waiting()) {
        console::read_key();
    }
    const auto echo = [](char c, std::int16_t count) {
        // The mark moves along behind the text; a 0 (the first code of an
        // extended key) shows nothing and leaves the earlier mark standing.
        const std::array<char, 3> text = {c, '_', '\0'};
        console::write_text(text.data());
        console::move_to(TYPED_ROW, TYPED_COLUMN + count);
        return true;
    };
    return type_text(typed_line, std::min(line_length, MAX_LINE_LENGTH), true, echo, times_ms).end;
}

void ask_for_space(std::int16_t background) {
    fill_block(background, 31, 21, 49, 21);
    console::set_text_colour(console::YELLOW + console::BLINK);
    console::set_background(background);
    console::move_to(21, 33);
    console::write_text(SPACE_REQUEST);
    while (console::read_key() != console::key::SPACE) {
    }
}

}  // namespace velta8
