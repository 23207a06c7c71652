// The frame screen: the model line on row 13 and the typed line on row 14 in a
// box over rows 12 to 15, columns 25 to 56; the error reserve at column 7 of rows
// 20 to 23; the blank reminder on row 21 and the warning on row 19.
#include "initial_course/frame_screen.h"

#include "console/console.h"
#include "console/cp866.h"
#include "initial_course/course_state.h"
#include "initial_course/finger_hints.h"
#include "initial_course/screen_furniture.h"
#include "journal/key_recorder.h"

namespace ud6 {

namespace {

using console::cp866;

// Which of the two characters fills each letter place of a drill line: 0 the
// first, 1 the second.
constexpr std::array<std::int16_t, 20> line_pattern = {1, 1, 0, 0, 1, 0, 0, 1, 0, 1,
                                                       0, 1, 1, 0, 1, 1, 0, 1, 0, 1};
constexpr std::size_t DRILL_LINE_LENGTH = 23;

constexpr auto BLANK_REMINDER = cp866(u8"НЕ ЗАБЫВАЙТЕ ПЕЧАТАТЬ ПРОБЕЛ");
constexpr auto BLANK_REMINDER_ERASER = cp866(u8"                            ");
static_assert(BLANK_REMINDER.size() == BLANK_REMINDER_ERASER.size());
constexpr auto FOURTH_ERROR_WARNING = cp866(u8"БУДЬТЕ ВНИМАТЕЛЬНЕЙ, ПОПРОБУЙТЕ ЕЩЕ РАЗ!");
constexpr auto RESERVE_LABEL_1 = cp866(u8"ЗАПАС");
constexpr auto RESERVE_LABEL_2 = cp866(u8"ОШИБОК");
constexpr auto BOX_TOP = cp866(u8"                        ┌──────────────────────────────┐");
constexpr auto BOX_MIDDLE = cp866(u8"                        │                              │");
constexpr auto BOX_BOTTOM = cp866(u8"                        └──────────────────────────────┘");
static_assert(BOX_TOP.size() == 56 && BOX_MIDDLE.size() == 56 && BOX_BOTTOM.size() == 56);

using console::key::ESC;
using console::key::SPACE;
using console::key::TAB;
constexpr std::int16_t RIGHT_BRACKET = 93;
constexpr std::int16_t HARD_SIGN = 234;
constexpr std::int16_t RESERVE = 4;

void write_char(std::int16_t code) {
    const char text[2] = {static_cast<char>(code), '\0'};
    console::write_text(text);
}

// The key as the course compares it: a key without a character counts as its
// scan code, the bracket key is the hard sign and the Cyrillic er the stored "p".
std::int16_t read_course_key() {
    std::int16_t key = 0;
    do {
        key = static_cast<std::int16_t>(console::read_key());
    } while (key == 0);
    if (key == RIGHT_BRACKET) {
        return HARD_SIGN;
    }
    return static_cast<std::int16_t>(console::er_as_latin_p(key));
}

std::int16_t char_code(char c) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(c));
}

// Writes an end-marked line at the text position. A copy with room for the end
// mark, so that even a line filling the whole buffer is written without reading
// past it.
void write_frame_line(const FrameLine& line) {
    std::array<char, FRAME_LINE_SIZE + 1> text{};
    for (std::size_t i = 0; i < line.size() && line[i] != '\0'; ++i) {
        text[i] = line[i];
    }
    console::write_text(text.data());
}

// Waits for Space at a blank the user skipped; every other key is ignored.
void await_forgotten_blank(std::int16_t column) {
    console::move_to(21, 26);
    console::write_text(BLANK_REMINDER);
    console::move_to(14, column);
    while (console::read_key() != SPACE) {
    }
    console::move_to(21, 26);
    console::write_text(BLANK_REMINDER_ERASER);
}

void record_key(journal::KeyRecorder& keys, std::int16_t model, std::int16_t key) {
    const std::int64_t now = console::now_milliseconds();
    if (key == model) {
        keys.right(static_cast<char>(model), now);
    } else {
        keys.wrong(static_cast<char>(model), static_cast<char>(key), now);
    }
}

// A right key in light cyan over its model character; the line goes on in yellow.
void show_right_key(std::int16_t column, std::int16_t key) {
    console::set_text_colour(console::LIGHT_CYAN);
    console::move_to(14, column);
    write_char(key);
    console::set_text_colour(console::YELLOW);
}

// The wrong key stays under its model character until the right one overwrites it.
void show_wrong_key(std::int16_t column, std::int16_t key) {
    console::set_text_colour(console::LIGHT_CYAN);
    console::move_to(14, column);
    write_char(key);
    console::move_to(14, column);
}

}  // namespace

std::int16_t line_column(std::int16_t length) {
    return static_cast<std::int16_t>(40 - length / 2);
}

void show_frame_line(const FrameLine& line, std::int16_t typed) {
    const std::int16_t column = line_column(line_length(line));
    console::move_to(13, column);
    console::set_text_colour(console::WHITE);
    write_frame_line(line);
    console::set_text_colour(console::LIGHT_CYAN);
    for (std::int16_t j = 0; j < typed; ++j) {
        console::move_to(14, column + j);
        write_char(char_code(line[static_cast<std::size_t>(j)]));
    }
}

FrameLine make_drill_line(char a, char b) {
    FrameLine line{};
    std::size_t out = 0;
    for (std::size_t place = 0; place < line_pattern.size(); ++place) {
        if (place > 0 && place % 5 == 0) {
            line[out++] = ' ';
        }
        line[out++] = line_pattern[place] == 1 ? b : a;
    }
    line[out] = '\0';
    static_assert(DRILL_LINE_LENGTH < FRAME_LINE_SIZE);
    return line;
}

LineTyped type_line(const FrameLine& line, std::int16_t start, journal::KeyRecorder* keys) {
    const std::int16_t length = line_length(line);
    std::int16_t column = static_cast<std::int16_t>(line_column(length) + start);
    // The cursor at the typing place first: the paint that shows the line
    // once the keys typed ahead are dropped puts it there too.
    console::move_to(14, column);
    while (console::key_waiting()) {
        console::read_key();
    }
    if (keys != nullptr && start == 0) {
        keys->start_line();
    }
    std::int16_t i = start;
    while (i < length) {
        const std::int16_t key = read_course_key();
        if (key == TAB) {
            return {length, FrameEnd::skipped};
        }
        if (key == ESC) {
            throw ReturnToMenu{};
        }
        const std::int16_t model = char_code(line[static_cast<std::size_t>(i)]);
        if (keys != nullptr) {
            record_key(*keys, model, key);
        }
        if (key == model) {
            show_right_key(column, key);
            ++column;
            ++i;
        } else if (model == SPACE) {
            await_forgotten_blank(column);
            if (keys != nullptr) {
                // The blank comes after the reminder was read: no time of its own.
                keys->pause();
                keys->right(static_cast<char>(SPACE), console::now_milliseconds());
            }
            ++column;
            console::move_to(14, column);
            ++i;
        } else {
            show_wrong_key(column, key);
            return {i, FrameEnd::typed};
        }
    }
    return {i, FrameEnd::typed};
}

void draw_error_reserve() {
    console::set_text_colour(console::YELLOW);
    for (int row = 20; row <= 23; ++row) {
        console::move_to(row, 7);
        write_char(console::RING);
    }
    console::move_to(24, 2);
    console::write_text(RESERVE_LABEL_1);
    console::move_to(24, 8);
    console::write_text(RESERVE_LABEL_2);
}

void draw_typing_box() {
    console::set_text_colour(console::BLUE);
    console::move_to(12, 1);
    console::write_text(BOX_TOP);
    console::move_to(13, 1);
    console::write_text(BOX_MIDDLE);
    console::move_to(14, 1);
    console::write_text(BOX_MIDDLE);
    console::move_to(15, 1);
    console::write_text(BOX_BOTTOM);
    draw_screen_frame();
}

FrameEnd present_frame(CourseState& course, const FrameLine& line) {
    const std::int16_t length = line_length(line);
    if (length == 0) {
        return FrameEnd::typed;  // nothing to type: no screen for an empty line
    }
    for (;;) {
        std::int16_t errors = 0;
        std::int16_t position = 0;
        console::clear_screen();
        redraw_frame_counter(course);
        draw_exercise_header(course.current_exercise);
        draw_error_reserve();
        if (course.current_exercise != 7) {
            show_finger_hint(course, course.hint_pair);
        }
        draw_typing_box();
        show_frame_line(line, 0);
        for (;;) {
            const LineTyped typed = type_line(line, position, course.key_recorder);
            position = typed.position;
            if (position >= length) {
                return typed.end;
            }
            ++course.exercise_stats.errors;
            ++errors;
            console::set_text_colour(console::LIGHT_RED + console::BLINK);
            console::move_to(19 + errors, 7);
            write_char(console::RING);
            console::beep();
            console::set_text_colour(console::LIGHT_CYAN);
            if (errors >= RESERVE) {
                break;
            }
        }
        ++course.exercise_stats.restarted;
        console::move_to(19, 20);
        console::write_text(FOURTH_ERROR_WARNING);
        wait_for_space(33, 21, console::LIGHT_RED + console::BLINK);
        console::set_text_colour(console::YELLOW);
        console::clear_screen();
    }
}

}  // namespace ud6
