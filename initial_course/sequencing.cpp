// An exercise from its first frame to its last: the drill groups built from the
// drill string, each followed by lesson frames up to a section mark, and the
// frames-to-end count and the finger hint kept in step with them.
#include "initial_course/sequencing.h"

#include <array>
#include <cstddef>
#include <optional>

#include "console/console.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/frame_screen.h"
#include "initial_course/lesson_reader.h"
#include "initial_course/remediation.h"
#include "initial_course/screen_furniture.h"

namespace ud6 {

namespace {

struct DrillStart {
    std::int16_t position = 0;
    // The pair before the exercise's first item: each item advances it by one.
    std::int16_t hint_pair = 0;
};

// Where the items of an exercise begin; nothing for an exercise without drills.
std::optional<DrillStart> drill_start_of(std::int16_t exercise, std::int16_t alphabet) {
    const std::optional<std::int16_t> position = drill_start_index(alphabet, exercise);
    if (!position) {
        return std::nullopt;
    }
    switch (exercise) {
        case 1:
            return DrillStart{*position, -1};
        case 2:
            return DrillStart{*position, 3};
        case 3:
            return DrillStart{*position, 8};
        case 4:
            return DrillStart{*position, static_cast<std::int16_t>(11 + alphabet)};
        case 8:
            return DrillStart{*position, static_cast<std::int16_t>(14 + alphabet)};
        default:  // 9: the pair before the first digit pair, past the blank pair
            return DrillStart{*position, static_cast<std::int16_t>(19 + alphabet)};
    }
}

// Two frames for one drill item, the pair of characters in both orders.
void run_drill_item(CourseState& course, char x, char y) {
    ++course.hint_pair;
    course.exercise_stats.count_frame(present_frame(course, make_drill_line(x, y)));
    count_down_frame(course);
    course.exercise_stats.count_frame(present_frame(course, make_drill_line(y, x)));
    count_down_frame(course);
}

}  // namespace

void run_drill_group(CourseState& course, std::int16_t exercise) {
    if (exercise == 0) {
        course.drill_exercise = 0;
        return;
    }
    if (exercise != course.drill_exercise) {
        const auto start = drill_start_of(exercise, course.alphabet);
        if (!start) {
            return;
        }
        course.counter_mode = COUNTER_SHOW;
        start_frame_count(course, exercise);
        course.drill_exercise = exercise;
        course.drill_position = start->position;
        course.hint_pair = start->hint_pair;
        course.previous_hint_pair = start->hint_pair;
    }
    const auto& drills = drill_string(course.alphabet);
    // Stays inside the string even when asked for more groups than it holds:
    // past its end a group is empty.
    const auto at = [&drills](std::int16_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < drills.size()
                   ? drills[static_cast<std::size_t>(i)]
                   : '\0';
    };
    while (at(course.drill_position) != '|' && at(course.drill_position) != '\0' &&
           at(static_cast<std::int16_t>(course.drill_position + 1)) != '\0') {
        run_drill_item(course, at(course.drill_position),
                       at(static_cast<std::int16_t>(course.drill_position + 1)));
        course.drill_position = static_cast<std::int16_t>(course.drill_position + 3);
    }
    if (at(course.drill_position) == '|') {
        ++course.drill_position;
    }
}

std::int16_t run_lesson_frames(CourseState& course, std::int16_t exercise) {
    if (exercise == 5 || exercise == 6 || exercise == 7) {
        course.counter_mode = COUNTER_PRESET;
        start_frame_count(course, exercise);
        course.counter_mode = COUNTER_SHOW;
    }
    std::int16_t result = 0;
    bool any_frame = false;
    do {
        const LessonFrame frame = read_frame(course, exercise);
        result = frame.mark;
        if (line_length(frame.line) == 0) {
            if (!any_frame) {
                report_damaged_lesson_file(course);
            }
            break;  // the file ended: there is no frame to show or count
        }
        any_frame = true;
        if (result == REMEDIAL_MARK) {
            show_remedial_notice();
            course.remedial_mode = true;
        }
        if (course.current_exercise == 7) {
            course.remedial_mode = false;
        }
        course.exercise_stats.count_frame(course.remedial_mode
                                              ? present_remedial_frame(course, frame.line)
                                              : present_frame(course, frame.line));
        count_down_frame(course);
    } while (result >= 0);
    return result == SECTION_MARK ? -1 : 0;
}

std::int16_t run_exercise(CourseState& course, std::int16_t exercise) {
    read_frame(course, 0);
    run_drill_group(course, 0);
    std::int16_t result = 0;
    do {
        run_drill_group(course, exercise);
        console::clear_screen();
        course.previous_hint_pair = course.hint_pair;
        course.hint_pair = NO_HINT;
        result = run_lesson_frames(course, exercise);
    } while (result == -1);
    return static_cast<std::int16_t>(result + 1);
}

}  // namespace ud6
