// The floor of the benchmarks: the least a curses program can do for a typing
// tutor's screen. It draws a coloured 80x25 screen with box drawing and
// Cyrillic text, then echoes each key on a typing line with one refresh.
#include <clocale>
#include <cwchar>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace {

constexpr int ROWS = 25;
constexpr int COLUMNS = 80;
constexpr int TYPING_ROW = 13;  // 0-based
constexpr int FIRST_TYPING_COLUMN = 15;
constexpr int LAST_TYPING_COLUMN = 64;

void draw_screen() {
    for (short pair = 1; pair < 8; ++pair) {
        init_pair(pair, static_cast<short>(pair == 7 ? COLOR_BLACK : COLOR_WHITE), pair);
    }
    for (int row = 0; row < ROWS; ++row) {
        attrset(COLOR_PAIR(1 + row % 7));
        for (int column = 0; column < COLUMNS; ++column) {
            const wchar_t glyph = row == 0 || row == ROWS - 1 ? L'═'
                                  : column == 0 || column == COLUMNS - 1
                                      ? L'║'
                                      : static_cast<wchar_t>(L'а' + (row + column) % 32);
            mvaddnwstr(row, column, &glyph, 1);
        }
    }
    attrset(COLOR_PAIR(1) | A_BOLD);
    mvaddwstr(TYPING_ROW - 1, FIRST_TYPING_COLUMN, L"мама мыла раму, папа читал газету");
    attrset(COLOR_PAIR(4));
    move(TYPING_ROW, FIRST_TYPING_COLUMN);
    refresh();
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    start_color();
    draw_screen();
    int column = FIRST_TYPING_COLUMN;
    for (;;) {
        wint_t key = 0;
        const int kind = get_wch(&key);
        if (kind == ERR) {
            break;
        }
        if (kind == OK && key == 27) {
            break;
        }
        if (kind == OK) {
            const wchar_t glyph = static_cast<wchar_t>(key);
            mvaddnwstr(TYPING_ROW, column, &glyph, 1);
            column = column < LAST_TYPING_COLUMN ? column + 1 : FIRST_TYPING_COLUMN;
            move(TYPING_ROW, column);
            refresh();
        }
    }
    endwin();
    return 0;
}
