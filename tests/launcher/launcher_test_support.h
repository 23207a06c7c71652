// What the launcher tests share: a scripted keyboard with the launcher started
// afresh, snapshots of the screen at every key wait, and readers for the menu.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "launcher/launcher.h"

namespace launcher::testing {

inline constexpr std::uint8_t UP_SCAN = console::key::UP;
inline constexpr std::uint8_t DOWN_SCAN = console::key::DOWN;

template <class Keys>
class LauncherTestWith : public ::testing::Test {
  protected:
    LauncherTestWith() {
        keys.on_wait([this](const console::Screen& screen) { waits.push_back(screen); });
    }

    // Runs the launcher until the key script runs out at a key wait.
    void run_until_script_ends() { EXPECT_THROW(run_launcher(state), console::InputEnded); }

    LauncherState state;
    Keys keys;
    console::BackendScope scope{keys};
    std::vector<console::Screen> waits;  // the screen at every key wait, in order
};

using LauncherTest = LauncherTestWith<console::ScriptedBackend>;

// The item shown in the highlight colours (light grey on red), after checking
// that the others show in black on cyan; 0 when there is none.
inline int highlighted_item(const console::Screen& screen) {
    int highlighted = 0;
    for (int item = 1; item <= 3; ++item) {
        const console::Cell& first = screen.cell(11 + 2 * item, 25);
        if (first.background == console::RED && first.colour == console::LIGHT_GREY) {
            EXPECT_EQ(highlighted, 0) << "two items highlighted";
            highlighted = item;
        } else {
            EXPECT_EQ(first.background, console::CYAN) << "item " << item;
            EXPECT_EQ(first.colour, console::BLACK) << "item " << item;
        }
    }
    return highlighted;
}

// Two screens alike in every cell, the text position, the colours and the window.
inline ::testing::AssertionResult same_screen(const console::Screen& a, const console::Screen& b) {
    for (int r = 1; r <= console::SCREEN_ROWS; ++r) {
        for (int c = 1; c <= console::SCREEN_COLUMNS; ++c) {
            if (!(a.cell(r, c) == b.cell(r, c))) {
                return ::testing::AssertionFailure() << "cells differ at " << r << "," << c;
            }
        }
    }
    const console::Window& wa = a.window();
    const console::Window& wb = b.window();
    if (wa.top != wb.top || wa.left != wb.left || wa.bottom != wb.bottom || wa.right != wb.right) {
        return ::testing::AssertionFailure() << "windows differ";
    }
    if (a.cursor_row() != b.cursor_row() || a.cursor_column() != b.cursor_column()) {
        return ::testing::AssertionFailure() << "text positions differ";
    }
    if (a.text_colour() != b.text_colour() || a.background() != b.background()) {
        return ::testing::AssertionFailure() << "colours differ";
    }
    return ::testing::AssertionSuccess();
}

inline bool shows_menu(const console::Screen& screen) {
    return screen.cell(4, 3) ==
           console::Cell{console::FULL_BLOCK, console::MAGENTA, console::BLACK};
}

}  // namespace launcher::testing
