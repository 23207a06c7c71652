// The title screen: the yellow logo outline at rows 7 to 15 from column 16, its
// magenta strokes, the black block at row 22, column 78 that hides the cursor,
// and the grey caption box at rows 19 to 22 from column 5.
#include "launcher/title_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "console/console.h"
#include "console/cp866.h"
#include "launcher/logo.h"

namespace launcher {

namespace {

constexpr char BLOCK[] = {static_cast<char>(console::FULL_BLOCK), '\0'};
using console::key::ENTER;
using console::key::SPACE;

constexpr auto LOGO_LINES = console::rows_at(LOGO_TOP_ROW, LOGO_LEFT_COLUMN, LOGO);
// The box's top row, then its body with the shadow.
constexpr auto CAPTION_LINES = [] {
    std::array<console::TextAt<>, 1 + CAPTION_BODY.size()> lines{};
    lines[0] = {CAPTION_TOP_ROW, CAPTION_LEFT_COLUMN, CAPTION_TOP.c_str()};
    const auto body = console::rows_at(CAPTION_TOP_ROW + 1, CAPTION_LEFT_COLUMN, CAPTION_BODY);
    std::copy(body.begin(), body.end(), lines.begin() + 1);
    return lines;
}();

void draw_logo() {
    console::set_text_colour(console::YELLOW);
    console::write_texts(LOGO_LINES);
    console::set_text_colour(console::MAGENTA);
    for (const LogoCell& cell : logo_fill_cells) {
        console::move_to(cell.row, cell.column);
        console::write_text(BLOCK);
    }
}

void draw_caption() {
    console::set_text_colour(console::LIGHT_GREY);
    console::write_texts(CAPTION_LINES);
}

}  // namespace

void show_title_screen(LauncherState& state) {
    state.saved_text_colour = console::get_text_colour();
    state.saved_background = console::get_background();

    console::set_background(console::BLACK);
    console::clear_screen();
    draw_logo();
    console::set_text_colour(console::BLACK);
    console::move_to(22, 78);
    console::write_text(BLOCK);
    // Drawn last: its last row leaves the text position on the black block.
    draw_caption();

    int key = 0;
    do {
        key = console::read_key();
    } while (key != SPACE && key != ENTER);
}

}  // namespace launcher
