// The session screen: the yellow double frame on rows 1 and 25 and columns 1 and
// 79, the header at rows 2 to 5 from column 62, the focus panel at rows 3 to 9
// from column 4, the blue typing box over rows 12 to 15, columns 3 to 77, with the
// model line on row 13 and the typed line on row 14, the figures on row 18 and the
// keys on row 23.
#include "practice/session_screen.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/cp866.h"
#include "practice/screen_texts.h"

namespace practice {

namespace {

using console::cp866;
using console::key::ESC;
using console::key::SPACE;
using console::key::TAB;

constexpr auto BOX_TOP =
    cp866(u8"┌─────────────────────────────────────────────────────────────────────────┐");
constexpr auto BOX_MIDDLE =
    cp866(u8"│                                                                         │");
constexpr auto BOX_BOTTOM =
    cp866(u8"└─────────────────────────────────────────────────────────────────────────┘");
constexpr auto BOX_INSIDE =
    cp866(u8"                                                                         ");
static_assert(BOX_TOP.size() == 75 && BOX_MIDDLE.size() == 75 && BOX_BOTTOM.size() == 75);
static_assert(BOX_INSIDE.size() == 73 && LINE_WIDTH < 73);
constexpr int BOX_LEFT = 3;
constexpr int MODEL_ROW = 13;
constexpr int TYPED_ROW = 14;
constexpr auto FOCUS_TITLE = cp866(u8"КЛАВИШИ В РАБОТЕ");
constexpr auto PAIRS_TITLE = cp866(u8"СОЧЕТАНИЯ");
constexpr auto SESSION_KEYS = cp866(u8"TAB - СЛЕДУЮЩАЯ СТРОКА    ESC - КОНЕЦ ЗАНЯТИЯ");
constexpr auto AT_TARGET = cp866(u8"В НОРМЕ");
constexpr int FOCUS_ROW = 4;
constexpr int PAIRS_COLUMN = 34;
constexpr int FIGURES_ROW = 18;
constexpr std::uint8_t RIGHT_BRACKET = 93;
constexpr std::uint8_t HARD_SIGN = 234;

int line_column(std::size_t length) {
    return 40 - static_cast<int>(length) / 2;
}

void draw_typing_box() {
    console::set_text_colour(console::BLUE);
    write_at(12, BOX_LEFT, BOX_TOP);
    write_at(MODEL_ROW, BOX_LEFT, BOX_MIDDLE);
    write_at(TYPED_ROW, BOX_LEFT, BOX_MIDDLE);
    write_at(15, BOX_LEFT, BOX_BOTTOM);
}

// One focus key or pair: the letters in white, the figures in yellow.
void draw_focus_entry(int row, int column, const std::string& key,
                      const std::vector<KeyScore>& scores, int target_cpm) {
    const KeyScore* score = find_score(scores, key);
    console::set_text_colour(console::WHITE);
    write_at(row, column, key.c_str());
    console::set_text_colour(console::YELLOW);
    write_at(row, column + 4, short_score_text(score).c_str());
    if (score != nullptr && confidence(*score, target_cpm) >= 1) {
        console::set_text_colour(console::LIGHT_GREEN);
        write_at(row, column + 23, AT_TARGET);
    }
}

// The key as it is compared: in a line of Russian letters the bracket key is the
// hard sign, as in the courses; a line of Latin letters takes the bracket as it is.
std::uint8_t read_practice_key(bool russian) {
    int key = 0;
    do {
        key = console::read_key();
    } while (key == 0);
    return russian && key == RIGHT_BRACKET ? HARD_SIGN : static_cast<std::uint8_t>(key);
}

bool holds_russian_letters(const std::string& line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void write_char(int row, int column, char c) {
    const char text[2] = {c, '\0'};
    write_at(row, column, text);
}

}  // namespace

void draw_session_screen(const Focus& focus, const std::vector<KeyScore>& scores, int target_cpm) {
    console::clear_screen();
    draw_screen_frame();
    draw_header();
    console::set_text_colour(console::LIGHT_MAGENTA);
    write_at(FOCUS_ROW - 1, 4, FOCUS_TITLE);
    int row = FOCUS_ROW;
    for (const char key : focus.keys) {
        draw_focus_entry(row++, 6, std::string(1, key), scores, target_cpm);
    }
    if (!focus.pairs.empty()) {
        console::set_text_colour(console::LIGHT_MAGENTA);
        write_at(FOCUS_ROW - 1, PAIRS_COLUMN, PAIRS_TITLE);
        int pair_row = FOCUS_ROW;
        for (const std::string& pair : focus.pairs) {
            draw_focus_entry(pair_row++, PAIRS_COLUMN + 2, pair, scores, target_cpm);
        }
    }
    console::set_text_colour(console::LIGHT_GREY);
    write_at(FOCUS_ROW + 4, 4, target_text(target_cpm).c_str());
    draw_typing_box();
    console::set_text_colour(console::LIGHT_GREY);
    write_at(23, 17, SESSION_KEYS);
}

void show_session_figures(const SessionFigures& figures) {
    console::set_text_colour(console::YELLOW);
    write_at(FIGURES_ROW, 4, figures_text(figures).c_str());
}

LineEnd type_practice_line(const std::string& line, journal::KeyRecorder& recorder,
                           SessionFigures& figures) {
    const int column = line_column(line.size());
    console::set_text_colour(console::LIGHT_CYAN);
    write_at(MODEL_ROW, BOX_LEFT + 1, BOX_INSIDE);
    write_at(TYPED_ROW, BOX_LEFT + 1, BOX_INSIDE);
    console::set_text_colour(console::WHITE);
    write_at(MODEL_ROW, column, line.c_str());
    console::move_to(TYPED_ROW, column);
    // Keys typed before the line was shown were not typed at it.
    while (console::key_waiting()) {
        console::read_key();
    }
    // The first key of a line comes after reading it: not timed.
    recorder.start_line();
    const bool russian = holds_russian_letters(line);
    std::size_t i = 0;
    while (i < line.size()) {
        const std::uint8_t key = read_practice_key(russian);
        if (key == ESC) {
            // Leaving types nothing: the session's time ends at its last keystroke,
            // so that a pause before ESC lowers neither the speed nor the record's.
            return LineEnd::left;
        }
        const std::int64_t now = console::now_milliseconds();
        if (figures.first_key_ms < 0) {
            figures.first_key_ms = now;
        }
        figures.milliseconds = now - figures.first_key_ms;
        if (key == TAB) {
            return LineEnd::skipped;
        }
        const char wanted = line[i];
        if (key == static_cast<unsigned char>(wanted)) {
            recorder.right(wanted, now);
            ++figures.characters;
            console::set_text_colour(console::LIGHT_CYAN);
            write_char(TYPED_ROW, column + static_cast<int>(i), wanted);
            ++i;
        } else {
            recorder.wrong(wanted, static_cast<char>(key), now);
            ++figures.errors;
            // The wrong key stands at the typing place until the right one replaces it.
            console::set_text_colour(console::LIGHT_RED);
            write_char(TYPED_ROW, column + static_cast<int>(i),
                       key == SPACE ? '_' : static_cast<char>(key));
            console::move_to(TYPED_ROW, column + static_cast<int>(i));
            console::beep();
        }
    }
    return LineEnd::typed;
}

}  // namespace practice
