// The summary screen: the title on row 3, the table of focus keys from row 6 at
// column 6 (before and after), the session's figures on row 18, the prompt on
// row 21 and the keys on row 23.
#include "practice/summary_screen.h"

#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "practice/screen_texts.h"

namespace practice {

namespace {

using console::cp866;

// Draws the whole screen top to bottom, then waits on space_or_escape, whose answer is the result.
// Focus keys and then focus pairs go through draw_row with one running row counter, and each is
// looked up by its text in both score lists. The text colour is shared console state that draw_row
// leaves changed, so a colour is set again before the writes that follow.
constexpr auto TITLE = cp866(u8"ИТОГ ЗАНЯТИЯ");
constexpr auto BEFORE = cp866(u8"ДО ЗАНЯТИЯ");
constexpr auto AFTER = cp866(u8"ПОСЛЕ ЗАНЯТИЯ");
constexpr auto SUMMARY_KEYS = cp866(u8"ПРОБЕЛ - ЕЩЕ ОДНО ЗАНЯТИЕ    ESC - ВЫХОД");
constexpr auto AT_TARGET = cp866(u8"В НОРМЕ");
// The column headings stand two rows higher, on row 5. Rows 7 to 17 lie above the figures on row
// 18, which is room for eleven keys and pairs together.
constexpr int TABLE_ROW = 7;
constexpr int BEFORE_COLUMN = 10;
constexpr int AFTER_COLUMN = 36;

void draw_row(int row, const std::string& key, const std::vector<KeyScore>& before,
              const std::vector<KeyScore>& after, int target_cpm) {
    console::set_text_colour(console::WHITE);
    write_at(row, 4, key.c_str());
    console::set_text_colour(console::LIGHT_GREY);
    write_at(row, BEFORE_COLUMN, short_score_text(find_score(before, key)).c_str());
    console::set_text_colour(console::YELLOW);
    const KeyScore* now = find_score(after, key);
    write_at(row, AFTER_COLUMN, short_score_text(now).c_str());
    // The null test must come first, because confidence takes the score itself. The mark lands on
    // column 58, beside the later score.
    if (now != nullptr && confidence(*now, target_cpm) >= 1) {
        console::set_text_colour(console::LIGHT_GREEN);
        write_at(row, AFTER_COLUMN + 22, AT_TARGET);
    }
}

}  // namespace

bool show_summary(const Focus& focus, const std::vector<KeyScore>& before,
                  const std::vector<KeyScore>& after, const SessionFigures& figures,
                  int target_cpm) {
    console::clear_screen();
    draw_screen_frame();
    draw_header();
    console::set_text_colour(console::LIGHT_MAGENTA);
    write_at(3, 4, TITLE);
    console::set_text_colour(console::LIGHT_GREY);
    write_at(TABLE_ROW - 2, BEFORE_COLUMN, BEFORE);
    console::set_text_colour(console::YELLOW);
    write_at(TABLE_ROW - 2, AFTER_COLUMN, AFTER);
    int row = TABLE_ROW;
    for (const char key : focus.keys) {
        draw_row(row++, std::string(1, key), before, after, target_cpm);
    }
    for (const std::string& pair : focus.pairs) {
        draw_row(row++, pair, before, after, target_cpm);
    }
    console::set_text_colour(console::YELLOW);
    write_at(18, 4, figures_text(figures).c_str());
    draw_space_prompt(21, 32);
    console::set_text_colour(console::LIGHT_GREY);
    write_at(23, 20, SUMMARY_KEYS);
    // Done after the last write, so the cursor rests at column 48 of the prompt row during the
    // wait.
    console::move_to(21, 32 + 16);
    return space_or_escape();
}

}  // namespace practice
