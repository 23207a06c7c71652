// The shared furniture of the practice screens, the initial course's own: a cyan
// screen, the yellow frame, light magenta headings.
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

// Draws the shared header and prompt through the ud6 helpers, waits for the learner's answer, and
// turns scores and figures into text. The text functions format UTF-8 in a local buffer and
// convert to code page 866 last, since the screen takes those bytes.
constexpr auto HEADER = cp866(u8"ПРАКТИКА");

constexpr double FASTEST_SHOWN = 9999;

// A few keystrokes in a burst can make any figure: the screen keeps four digits.
int shown_speed(double chars_per_minute) {
    // The cap comes before rounding: 12000.0 gives 9999, 83.5 gives 84.
    return static_cast<int>(std::lround(std::min(chars_per_minute, FASTEST_SHOWN)));
}

}  // namespace

void draw_header() {
    ud6::draw_header_box();
    console::set_text_colour(console::LIGHT_MAGENTA);
    write_at(3, 66, HEADER);
}

void draw_space_prompt(int row, int column) {
    ud6::draw_space_prompt(row, column, console::LIGHT_RED + console::BLINK);
}

bool space_or_escape() {
    for (;;) {
        const int key = console::read_key();
        if (key == console::key::SPACE) {
            return true;
        }
        if (key == console::key::ESC) {
            return false;
        }
    }
}

// The pointer leads into `scores` and holds only while that vector lives unchanged; null means the
// key has no score.
const KeyScore* find_score(const std::vector<KeyScore>& scores, const std::string& key) {
    for (const KeyScore& score : scores) {
        if (score.key == key) {
            return &score;
        }
    }
    return nullptr;
}

std::string target_text(int target_cpm) {
    // Sized in bytes, not columns: the 31 Cyrillic letters alone take 62 bytes in UTF-8, and
    // snprintf cuts off what does not fit.
    char text[96];
    std::snprintf(text, sizeof text, "НОРМА: %d ЗН/МИН И НЕ МЕНЕЕ %d%% ВЕРНЫХ НАЖАТИЙ", target_cpm,
                  static_cast<int>(TARGET_ACCURACY_PERCENT));
    return to_cp866(text);
}

std::string short_score_text(const KeyScore* score) {
    // A missing score and one without presses read the same.
    if (score == nullptr || score->presses == 0) {
        return to_cp866("не печаталась");
    }
    char text[96];
    if (score->chars_per_minute <= 0) {
        // Only first keystrokes of lines, or keystrokes after pauses: no time.
        std::snprintf(text, sizeof text, "%3d%%    - зн/мин",
                      static_cast<int>(std::floor(score->accuracy_percent)));
    } else {
        // Accuracy is rounded down, so 94.9 shows as 94 and never looks like a target of 95
        // reached.
        std::snprintf(text, sizeof text, "%3d%%  %3d зн/мин",
                      static_cast<int>(std::floor(score->accuracy_percent)),
                      shown_speed(score->chars_per_minute));
    }
    return to_cp866(text);
}

std::string figures_text(const SessionFigures& figures) {
    char text[160];
    // Whole tenths keep the decimal comma independent of the locale: 973 is written as 97,3.
    const int tenths = session_accuracy_tenths(figures);
    std::snprintf(text, sizeof text,
                  "ЗНАКОВ %-5d  ОШИБОК %-4d  СКОРОСТЬ %4d ЗН/МИН  ТОЧНОСТЬ %3d,%d%%",
                  figures.characters, figures.errors, shown_speed(session_speed(figures)),
                  tenths / 10, tenths % 10);
    return to_cp866(text);
}

}  // namespace practice
