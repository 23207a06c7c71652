// The shared furniture of the practice screens, in the initial course's colours:
// a cyan screen, the yellow frame, light magenta headings.
#include "practice/screen_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/cp866.h"
#include "practice/letters.h"

namespace practice {

namespace {

using console::cp866;

constexpr auto FRAME_TOP =
    cp866(u8"╔═════════════════════════════════════════════════════════════════════════════╗");
constexpr auto FRAME_SIDE = cp866(u8"║");
constexpr auto FRAME_BOTTOM =
    cp866(u8"╚═════════════════════════════════════════════════════════════════════════════╝");
static_assert(FRAME_TOP.size() == 79 && FRAME_BOTTOM.size() == 79);
constexpr auto HEADER_CORNER = cp866(u8"╚════════════════");
constexpr auto HEADER = cp866(u8"ПРАКТИКА");
constexpr auto PROMPT_BLOCKS = cp866(u8"█████████████████");
constexpr auto PROMPT = cp866(u8"НАЖМИТЕ ПРОБЕЛ");

constexpr double FASTEST_SHOWN = 9999;

// A few keystrokes in a burst can make any figure: the screen keeps four digits.
int shown_speed(double chars_per_minute) {
    return static_cast<int>(std::lround(std::min(chars_per_minute, FASTEST_SHOWN)));
}

}  // namespace

void write_at(int row, int column, const char* text) {
    console::move_to(row, column);
    console::write_text(text);
}

void draw_frame() {
    console::set_text_colour(console::YELLOW);
    write_at(1, 1, FRAME_TOP);
    for (int row = 2; row <= 24; ++row) {
        write_at(row, 1, FRAME_SIDE);
        write_at(row, 79, FRAME_SIDE);
    }
    // Ends at column 79 of the bottom row, so the screen does not scroll.
    write_at(25, 1, FRAME_BOTTOM);
}

void draw_header() {
    console::set_text_colour(console::YELLOW);
    write_at(5, 62, HEADER_CORNER);
    for (int row = 2; row <= 4; ++row) {
        write_at(row, 62, FRAME_SIDE);
    }
    console::set_text_colour(console::LIGHT_MAGENTA);
    write_at(3, 66, HEADER);
}

void draw_space_prompt(int row, int column) {
    console::set_text_colour(console::CYAN);
    write_at(row, column, PROMPT_BLOCKS);
    console::set_text_colour(console::LIGHT_RED + console::BLINK);
    write_at(row, column, PROMPT);
}

const KeyScore* find_score(const std::vector<KeyScore>& scores, const std::string& key) {
    for (const KeyScore& score : scores) {
        if (score.key == key) {
            return &score;
        }
    }
    return nullptr;
}

std::string target_text(int target_cpm) {
    char text[96];
    std::snprintf(text, sizeof text, "НОРМА: %d ЗН/МИН И НЕ МЕНЕЕ %d%% ВЕРНЫХ НАЖАТИЙ", target_cpm,
                  static_cast<int>(TARGET_ACCURACY_PERCENT));
    return to_cp866(text);
}

std::string short_score_text(const KeyScore* score) {
    if (score == nullptr || score->presses == 0) {
        return to_cp866("не печаталась");
    }
    char text[96];
    if (score->chars_per_minute <= 0) {
        // Only first keystrokes of lines, or keystrokes after pauses: no time.
        std::snprintf(text, sizeof text, "%3d%%    - зн/мин",
                      static_cast<int>(std::floor(score->accuracy_percent)));
    } else {
        std::snprintf(text, sizeof text, "%3d%%  %3d зн/мин",
                      static_cast<int>(std::floor(score->accuracy_percent)),
                      shown_speed(score->chars_per_minute));
    }
    return to_cp866(text);
}

std::string figures_text(const SessionFigures& figures) {
    char text[160];
    const int tenths = session_accuracy_tenths(figures);
    std::snprintf(text, sizeof text,
                  "ЗНАКОВ %-5d  ОШИБОК %-4d  СКОРОСТЬ %4d ЗН/МИН  ТОЧНОСТЬ %3d,%d%%",
                  figures.characters, figures.errors, shown_speed(session_speed(figures)),
                  tenths / 10, tenths % 10);
    return to_cp866(text);
}

}  // namespace practice
