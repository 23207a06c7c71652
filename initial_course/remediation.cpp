// Remedial mode: the notice at rows 8 to 14 of a framed screen, and the lesson
// frame on which each error is worked off by two cryptograms on frame screens of
// their own before the line is shown again, the typed part on row 14.
#include "initial_course/remediation.h"

#include <cstddef>
#include <optional>

#include "console/console.h"
#include "console/cp866.h"
#include "console/text_at.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/frame_screen.h"
#include "initial_course/screen_furniture.h"
#include "journal/key_recorder.h"

namespace ud6 {

namespace {

using console::cp866;

constexpr auto NOTICE_1 = cp866(u8"Ceйчас вы пеpеходите в такой pежим pаботы,");
constexpr auto NOTICE_2 = cp866(u8"когда после каждой ошибки необходимо будет");
constexpr auto NOTICE_3 = cp866(u8"выполнить pаботy над ошибками, т.e. напеча-");
constexpr auto NOTICE_4 = cp866(u8"тать пpедлагаемые кpиптогpаммы.");

constexpr std::array<console::TextAt<>, 4> notice_lines = {{
    {8, 20, NOTICE_1.c_str()},
    {10, 20, NOTICE_2.c_str()},
    {12, 20, NOTICE_3.c_str()},
    {14, 27, NOTICE_4.c_str()},
}};

// The first index k of the drill string that holds `c` as the first or middle
// character of an item, so that character k + 1 is its partner in that item.
// Nothing for a character the drills do not hold, the group mark included.
std::optional<std::int16_t> drill_index_of(char c, std::int16_t alphabet) {
    const auto& drills = drill_string(alphabet);
    for (std::size_t k = 0; k + 1 < drills.size() && drills[k + 1] != '\0'; ++k) {
        if (drills[k] == c && drills[k] != '|' && drills[k + 1] != '|') {
            return static_cast<std::int16_t>(k);
        }
    }
    return std::nullopt;
}

// The two cryptograms for the error at position p, then the interrupted line
// again; the frames-to-end bar stays silent meanwhile.
void work_off_error(CourseState& course, const FrameLine& line, std::int16_t p, std::int16_t k) {
    const auto& drills = drill_string(course.alphabet);
    const char partner = drills[static_cast<std::size_t>(k) + 1];
    course.counter_mode = COUNTER_SILENT;
    course.hint_pair = hint_pair_of(k, course.alphabet);
    ExerciseStats& stats = course.exercise_stats;
    stats.count_cryptogram(
        present_frame(course, make_drill_line(line[static_cast<std::size_t>(p)], partner)));
    stats.count_cryptogram(
        present_frame(course, make_drill_line(partner, drills[static_cast<std::size_t>(k)])));

    console::clear_screen();
    draw_typing_box();
    course.previous_hint_pair = course.hint_pair;
    course.hint_pair = NO_HINT;
    redraw_frame_counter(course);
    // The interrupted line again, as it stood before the error.
    show_frame_line(line, p);
    course.counter_mode = COUNTER_SHOW;
    redraw_frame_counter(course);
    if (course.key_recorder != nullptr) {
        // Its next key comes after the cryptograms: no time, no pair across them.
        course.key_recorder->start_line();
    }
}

}  // namespace

std::int16_t hint_pair_of(std::int16_t k, std::int16_t alphabet) {
    if (alphabet_row(alphabet) == alphabet_row(RUSSIAN)) {
        // The digit items (from 79) come after the blank pair 20.
        return static_cast<std::int16_t>(k >= 79 ? (k + 5) / 4 : (k + 1) / 4);
    }
    if (k <= 7) {
        return static_cast<std::int16_t>((k + 1) / 4);
    }
    if (k <= 43) {
        return static_cast<std::int16_t>((k + 2) / 4);
    }
    // The punctuation and digit items (from 53) come after the blank pair 14;
    // a plain (k + 3) / 4 would fall one pair short there.
    if (k >= 53) {
        return static_cast<std::int16_t>((k + 7) / 4);
    }
    return static_cast<std::int16_t>((k + 3) / 4);
}

void show_remedial_notice() {
    console::clear_screen();
    draw_screen_frame();
    console::set_text_colour(console::WHITE);
    console::write_texts(notice_lines);
    wait_for_space(33, 23, console::LIGHT_RED + console::BLINK);
    console::set_text_colour(console::YELLOW);
}

FrameEnd present_remedial_frame(CourseState& course, const FrameLine& line) {
    const std::int16_t length = line_length(line);
    if (length == 0) {
        return FrameEnd::typed;  // nothing to type: no screen for an empty line
    }
    std::int16_t position = 0;
    course.counter_mode = COUNTER_SHOW;
    console::clear_screen();
    draw_typing_box();
    redraw_frame_counter(course);
    draw_exercise_header(course.current_exercise);
    show_frame_line(line, 0);
    for (;;) {
        const LineTyped typed = type_line(line, position, course.key_recorder);
        position = typed.position;
        if (position >= length) {
            return typed.end;
        }
        ++course.exercise_stats.errors;
        const auto k = drill_index_of(line[static_cast<std::size_t>(position)], course.alphabet);
        if (!k) {
            // A character the drills do not hold has no cryptograms: the bell marks
            // the error, and the user types the right key as on an ordinary frame.
            console::beep();
            continue;
        }
        work_off_error(course, line, position, *k);
    }
}

}  // namespace ud6
