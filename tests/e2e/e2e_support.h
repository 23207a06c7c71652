// What the end-to-end tests share: the screens a program's own logic draws on
// the scripted backend for the same keys (the reference a real terminal must
// show cell for cell), and the comparison of a terminal with such a screen.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "tests/e2e/pty_terminal.h"

namespace e2e {

// The screen at every key wait of `program` run on the scripted backend with
// the keys `script` gives, until the keys run out.
inline std::vector<console::Screen> scripted_screens(
    int (*program)(), const std::function<void(console::ScriptedBackend&)>& script) {
    console::ScriptedBackend keys;
    script(keys);
    std::vector<console::Screen> screens;
    keys.on_wait([&](const console::Screen& screen) { screens.push_back(screen); });
    const console::BackendScope scope(keys);
    try {
        program();
    } catch (const console::InputEnded&) {
    }
    return screens;
}

// Empty when the terminal shows `expected` exactly (glyphs, colours, blink);
// otherwise the first cells that differ.
inline std::string screen_difference(const PtyTerminal& terminal, const console::Screen& expected) {
    std::ostringstream out;
    int differences = 0;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int column = 1; column <= console::SCREEN_COLUMNS; ++column) {
            const console::Cell& want = expected.cell(row, column);
            const ShownCell shown = terminal.cell(row, column);
            const char32_t glyph = console::CP866_GLYPHS[want.ch];
            const int colour = want.colour & 15;
            const bool blink = (want.colour & 16) != 0;
            // A blank shows no foreground: its colour cannot be seen, so it is not compared.
            const bool visible = glyph != U' ';
            if (shown.glyph != glyph || shown.background != (want.background & 7) ||
                (visible && (shown.colour != colour || shown.blink != blink))) {
                if (++differences <= 8) {
                    out << "(" << row << ", " << column << "): wanted U+" << std::hex
                        << static_cast<unsigned>(glyph) << std::dec << " colour " << colour
                        << (blink ? " blinking" : "") << " on " << int{want.background}
                        << ", shown U+" << std::hex << static_cast<unsigned>(shown.glyph)
                        << std::dec << " colour " << shown.colour
                        << (shown.blink ? " blinking" : "") << " on " << shown.background << "\n";
                }
            }
        }
    }
    if (differences > 0) {
        out << differences << " cells differ\n" << terminal.dump();
    }
    return out.str();
}

// Waits until the terminal shows `expected`; the difference when it does not.
inline std::string wait_for_screen(PtyTerminal& terminal, const console::Screen& expected,
                                   std::chrono::milliseconds timeout = WAIT_TIMEOUT) {
    terminal.wait_for([&] { return screen_difference(terminal, expected).empty(); }, timeout);
    return screen_difference(terminal, expected);
}

// The program has ended with status 0 and left the terminal's modes as they were.
inline void expect_clean_exit(PtyTerminal& terminal, int status = 0) {
    const std::optional<int> wait_status = terminal.wait_exit();
    ASSERT_TRUE(wait_status.has_value()) << "the program did not end\n" << terminal.dump();
    EXPECT_TRUE(WIFEXITED(*wait_status)) << "wait status " << *wait_status;
    EXPECT_EQ(WEXITSTATUS(*wait_status), status);
    EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
}

}  // namespace e2e
