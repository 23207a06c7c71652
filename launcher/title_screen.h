// The title screen: the logo at rows 7 to 15, the caption at rows 19 to 22, and
// the wait for Space or Enter.
#pragma once

#include <array>

#include "console/cp866.h"
#include "launcher/launcher_state.h"

namespace launcher {

inline constexpr int CAPTION_TOP_ROW = 19;
inline constexpr int CAPTION_LEFT_COLUMN = 5;

// A box naming the system, with its shadow to the right one row down; the last
// row runs to column 77 so that the text position ends on the black block at
// row 22, column 78, and no cursor shows while the screen waits.
inline constexpr auto CAPTION_TOP = console::cp866_width<69>(
    u8"┌────────────────────── КЛАВИАТУРНЫЙ ТРЕНАЖЕР ──────────────────────┐");
inline constexpr std::array CAPTION_BODY = {
    console::cp866_width<73>(
        u8"│     Слепой десятипальцевый набор текста на русской клавиатуре     │░░░░"),
    console::cp866_width<73>(
        u8"│ Два курса: освоение клавиатуры и совершенствование техники печати │░░░░"),
    console::cp866_width<73>(
        u8"└──────────────────── Нажмите пробел или Enter ─────────────────────┘░░░░"),
};

// Saves the colours in force into the state, draws the title screen and returns
// once Space or Enter is pressed; every other key is ignored.
void show_title_screen(LauncherState& state);

}  // namespace launcher
