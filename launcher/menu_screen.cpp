// The course menu: the magenta band at rows 4 to 8 with the title at (5,8) and
// (7,13), the blue panel at rows 11 to 19, columns 22 to 61, with its light cyan
// double frame, the items at rows 13, 15 and 17 from column 25, and the menu loop.
#include "launcher/menu_screen.h"

#include <array>

#include "console/console.h"
#include "console/cp866.h"

namespace launcher {

namespace {

using console::key::DOWN;
using console::key::ENTER;
using console::key::SPACE;
using console::key::UP;

constexpr auto DOUBLE_TOP = console::cp866(u8"╔══════════════════════════════════════╗");
constexpr auto DOUBLE_BOTTOM = console::cp866(u8"╚══════════════════════════════════════╝");
constexpr auto DOUBLE_SIDE = console::cp866(u8"║");
// The frame is exactly as wide as the panel: 40 characters from column 22 end at column 61, which
// is PANEL_RIGHT, so the corners meet the sides drawn there.
static_assert(DOUBLE_TOP.size() == 40 && DOUBLE_BOTTOM.size() == 40);

constexpr int PANEL_TOP = 11;
constexpr int PANEL_BOTTOM = 19;
constexpr int PANEL_LEFT = 22;
constexpr int PANEL_RIGHT = 61;

constexpr std::array<console::TextAt<>, 2> TITLE_LINES = {{
    {5, 8, MENU_TITLE_FIRST.c_str()},
    {7, 13, MENU_TITLE_SECOND.c_str()},
}};
constexpr std::array<console::TextAt<>, 2> FRAME_LINES = {{
    {PANEL_TOP, PANEL_LEFT, DOUBLE_TOP.c_str()},
    {PANEL_BOTTOM, PANEL_LEFT, DOUBLE_BOTTOM.c_str()},
}};

// A run of forty full blocks: the unit the band and the panel are laid in.
constexpr auto FORTY_BLOCKS = [] {
    // The 41st byte is never filled and stays zero: it ends the string for write_text, which gets
    // only a pointer.
    std::array<char, 41> blocks{};
    for (std::size_t i = 0; i < 40; ++i) {
        blocks[i] = static_cast<char>(console::FULL_BLOCK);
    }
    return blocks;
}();

// Two runs of forty make a band of 77 columns: the first covers 3 to 42, the second 40 to 79,
// overlapping in three. The blocks take the text colour, so magenta is set as text colour for them
// and only then as background, for the titles to sit on the band.
void draw_band() {
    console::set_text_colour(console::MAGENTA);
    for (int row = 4; row <= 8; ++row) {
        console::move_to(row, 3);
        console::write_text(FORTY_BLOCKS.data());
        console::move_to(row, 40);
        console::write_text(FORTY_BLOCKS.data());
    }
    console::set_text_colour(console::LIGHT_GREY);
    console::set_background(console::MAGENTA);
    console::write_texts(TITLE_LINES);
}

void draw_panel() {
    console::set_text_colour(console::BLUE);
    for (int row = PANEL_TOP; row <= PANEL_BOTTOM; ++row) {
        console::move_to(row, PANEL_LEFT);
        console::write_text(FORTY_BLOCKS.data());
    }
    console::set_text_colour(console::LIGHT_CYAN);
    console::set_background(console::BLUE);
    console::write_texts(FRAME_LINES);
    // Rows 12 to 18 only; the corner rows are already complete from FRAME_LINES.
    for (int row = PANEL_TOP + 1; row < PANEL_BOTTOM; ++row) {
        console::move_to(row, PANEL_LEFT);
        console::write_text(DOUBLE_SIDE);
        console::move_to(row, PANEL_RIGHT);
        console::write_text(DOUBLE_SIDE);
    }
}

// The caller checks that the step stays within 1 to menu_items. The old item is repainted in plain
// colours before current_item changes, since afterwards its number is lost.
void move_highlight(LauncherState& state, int step) {
    console::set_background(console::LIGHT_CYAN);
    draw_launcher_item(state.current_item, console::BLACK, state.menu_items);
    state.current_item += step;
    console::set_background(console::RED);
    draw_launcher_item(state.current_item, console::LIGHT_GREY, state.menu_items);
}

}  // namespace

// Sets only the text colour; the caller must have set the background. `item` counts from 1 and is
// not checked. Every text is 34 characters wide, so a redraw covers the earlier one completely.
void draw_launcher_item(int item, int colour, int menu_items) {
    console::set_text_colour(colour);
    if (menu_items == PRACTICE_MENU_ITEMS) {
        // Four items start a row higher to fit the frame: rows 12, 14, 16 and 18, against 13, 15
        // and 17 for three. The last text, MENU_ITEMS[2], moves from item 3 to item 4.
        console::move_to(10 + 2 * item, 25);
        const FixedText<34>& text = item == 3   ? PRACTICE_ITEM
                                    : item == 4 ? MENU_ITEMS[2]
                                                : MENU_ITEMS[static_cast<std::size_t>(item - 1)];
        console::write_text(text.c_str());
        return;
    }
    console::move_to(11 + 2 * item, 25);
    console::write_text(MENU_ITEMS[static_cast<std::size_t>(item - 1)].c_str());
}

void draw_menu_screen(const LauncherState& state) {
    console::set_background(console::BLACK);
    console::reset_text_mode();
    draw_band();
    draw_panel();
    console::set_background(console::LIGHT_CYAN);
    for (int item = 1; item <= state.menu_items; ++item) {
        draw_launcher_item(item, console::BLACK, state.menu_items);
    }
    // The current item is painted a second time, over its plain form; after a course it is still
    // the one chosen before.
    console::set_background(console::RED);
    draw_launcher_item(state.current_item, console::LIGHT_GREY, state.menu_items);
}

// Expects the menu to be on the screen already, as a move repaints just two items. The highlight
// stops at both ends without wrapping, and other keys are ignored.
int choose_launcher_item(LauncherState& state) {
    for (;;) {
        const int key = console::read_key();
        if (key == ENTER || key == SPACE) {
            return state.current_item;
        }
        if (key == UP && state.current_item > 1) {
            move_highlight(state, -1);
        } else if (key == DOWN && state.current_item < state.menu_items) {
            move_highlight(state, +1);
        }
    }
}

}  // namespace launcher
