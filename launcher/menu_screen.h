// The course menu: a magenta band with the course title at rows 4 to 8, a blue
// panel framed in light cyan at rows 11 to 19, columns 22 to 61, and the three
// items at rows 13, 15 and 17 from column 25, the current one on red.
#pragma once

#include <array>
#include <cstddef>

#include "console/cp866.h"
#include "launcher/launcher_state.h"

namespace launcher {

inline constexpr int EXIT_ITEM = 3;
// With the practice program the menu has four items, the way out the last.
inline constexpr int PRACTICE_MENU_ITEMS = 4;

constexpr int exit_item(const LauncherState& state) {
    return state.menu_items;
}

// A text that fills its place of WIDTH characters, as the menu's items do.
template <std::size_t WIDTH>
using FixedText = console::Cp866Text<WIDTH + 1>;

// Spaced capitals: letters one blank apart, words three.
inline constexpr auto MENU_TITLE_FIRST = console::cp866_width<67>(
    u8"К Л А В И А Т У Р Н Ы Й   Т Р Е Н А Ж Е Р   Д Л Я   О Б У Ч Е Н И Я");
inline constexpr auto MENU_TITLE_SECOND =
    console::cp866_width<59>(u8"С Л Е П О Й   П Е Ч А Т И   Д Е С Я Т Ь Ю   П А Л Ь Ц А М И");

inline constexpr std::array MENU_ITEMS = {
    console::cp866_width<34>(u8"  НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ   "),
    console::cp866_width<34>(u8" СОВЕРШЕНСТВОВАНИЕ ТЕХНИКИ ПЕЧАТИ "),
    console::cp866_width<34>(u8"              ВЫХОД               "),
};
inline constexpr auto PRACTICE_ITEM =
    console::cp866_width<34>(u8"   ПРАКТИКА ПО СЛАБЫМ КЛАВИШАМ    ");

// The whole menu screen, from a reset display, with state.current_item highlighted.
void draw_menu_screen(const LauncherState& state);

// Writes the item's text at row 11 + 2 * item, column 25 in `colour` on the
// background the caller has set; the text position stays on the blue panel.
// In the four-item menu the items stand at rows 12, 14, 16 and 18.
void draw_launcher_item(int item, int colour, int menu_items = 3);

// Reads keys until Enter or Space, moving the highlight with the arrows (or the
// letters H and P), and returns the item chosen; state.current_item follows
// the highlight.
int choose_launcher_item(LauncherState& state);

}  // namespace launcher
