// What the end-to-end tests share: the screens a program's own logic draws on
// the scripted backend for the same keys (the reference a real terminal must
// show cell for cell), the comparison of a terminal with such a screen, the
// lines of an exercise file and the speed-test text as a terminal shows it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/working_directory.h"

namespace e2e {

struct ScriptedRun {
    std::vector<console::Screen> screens;  // the screen at every key wait
    int bells = 0;
};

// `program` run on the scripted backend in `directory` with the keys `script`
// gives, until the keys run out.
inline ScriptedRun run_scripted(int (*program)(),
                                const std::function<void(console::ScriptedBackend&)>& script,
                                const std::string& directory = run_directory()) {
    const WorkingDirectory here(directory);
    console::ScriptedBackend keys;
    script(keys);
    ScriptedRun run;
    keys.on_wait([&](const console::Screen& screen) { run.screens.push_back(screen); });
    {
        const console::BackendScope scope(keys);
        try {
            program();
        } catch (const console::InputEnded&) {
        }
    }
    run.bells = keys.bell_count();
    return run;
}

inline std::vector<console::Screen> scripted_screens(
    int (*program)(), const std::function<void(console::ScriptedBackend&)>& script) {
    return run_scripted(program, script).screens;
}

// The key a scripted backend gets for the bytes a terminal sends.
inline void add_key(console::ScriptedBackend& keys, std::string_view bytes) {
    struct Sequence {
        std::string_view bytes;
        std::uint8_t code;
        bool extended;
    };
    constexpr Sequence SEQUENCES[] = {
        {keys::ESC, 27, false},
        {keys::ENTER, 13, false},
        {keys::TAB, 9, false},
        {keys::UP, 72, true},
        {keys::DOWN, 80, true},
        {keys::RIGHT, 77, true},
        {keys::LEFT, 75, true},
        {keys::UP_APPLICATION, 72, true},
        {keys::DOWN_APPLICATION, 80, true},
        {keys::F1, 59, true},
        {keys::F5, 63, true},
        {keys::HOME, 71, true},
        {keys::DELETE, 83, true},
    };
    for (const Sequence& sequence : SEQUENCES) {
        if (bytes == sequence.bytes) {
            if (sequence.extended) {
                keys.press_extended(sequence.code);
            } else {
                keys.press(sequence.code);
            }
            return;
        }
    }
    keys.type(bytes);
}

// Where the 80x25 screen stands in the terminal: rows and columns before it.
struct Offset {
    int rows = 0;
    int columns = 0;
};

// A terminal's cell at (row, column), 1-based.
using CellAt = std::function<ShownCell(int row, int column)>;

// Empty when the cells show `expected` exactly (glyphs, colours, blink) at
// `offset`; otherwise the first cells that differ.
inline std::string cells_difference(const CellAt& shown_at, const console::Screen& expected,
                                    Offset offset = {}) {
    std::ostringstream out;
    int differences = 0;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int column = 1; column <= console::SCREEN_COLUMNS; ++column) {
            const console::Cell& want = expected.cell(row, column);
            const ShownCell shown = shown_at(row + offset.rows, column + offset.columns);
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
        out << differences << " cells differ\n";
    }
    return out.str();
}

// The same for what a pseudo-terminal shows, with the whole screen where it differs.
inline std::string screen_difference(const PtyTerminal& terminal, const console::Screen& expected,
                                     Offset offset = {}) {
    std::string difference = cells_difference(
        [&](int row, int column) { return terminal.cell(row, column); }, expected, offset);
    if (!difference.empty()) {
        difference += terminal.dump();
    }
    return difference;
}

// Success for no difference between two screens, else a failure that shows it.
inline testing::AssertionResult same_screen(const std::string& difference) {
    if (difference.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << difference;
}

// Waits until the terminal shows `expected`; the difference when it does not.
inline std::string wait_for_screen(PtyTerminal& terminal, const console::Screen& expected,
                                   std::chrono::milliseconds timeout = WAIT_TIMEOUT,
                                   Offset offset = {}) {
    terminal.wait_for([&] { return screen_difference(terminal, expected, offset).empty(); },
                      timeout);
    return screen_difference(terminal, expected, offset);
}

// The first `count` lines of an exercise file of the run directory, in UTF-8,
// read as the course reads it (a CR before LF dropped, byte 26 ends the file).
inline std::vector<std::string> exercise_lines(const std::string& file, std::size_t count) {
    std::ifstream in(run_directory() + "/" + file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size() && lines.size() < count; ++i) {
        const char c = bytes[i];
        if (c == 26) {
            break;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        if (c == '\n') {
            lines.push_back(console::to_utf8(line));
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// The speed-test text as the text window (rows 8 to 12, columns 4 to 76) shows it.
inline std::string shown_speed_text(const PtyTerminal& terminal) {
    std::string text;
    for (int row = 8; row <= 12; ++row) {
        text += terminal.text(row, 4, 73);
    }
    return text;
}

// The program has ended with status 0 and left the terminal's modes as they were.
inline void expect_clean_exit(PtyTerminal& terminal, int status = 0) {
    const std::optional<int> wait_status = terminal.wait_exit();
    ASSERT_TRUE(wait_status.has_value()) << "the program did not end\n" << terminal.dump();
    EXPECT_TRUE(WIFEXITED(*wait_status)) << "wait status " << *wait_status;
    EXPECT_EQ(WEXITSTATUS(*wait_status), status);
    EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
}

// A program's logic on the scripted backend, given the keys a terminal is
// sent: the screen it shows at its next key wait is what the terminal must show.
class LogicReference {
  public:
    LogicReference(int (*program)(), std::string directory)
        : program_(program), directory_(std::move(directory)) {}

    void add(std::string_view bytes) { sent_.emplace_back(bytes); }

    // The screen at the next key wait after the keys so far; empty when the
    // logic has ended instead.
    std::optional<console::Screen> screen() const {
        ScriptedRun run = scripted_run();
        if (run.screens.size() < key_count()) {
            return std::nullopt;
        }
        return run.screens.back();
    }
    int bells() const { return scripted_run().bells; }

  private:
    ScriptedRun scripted_run() const {
        return run_scripted(
            program_,
            [&](console::ScriptedBackend& keys) {
                for (const std::string& bytes : sent_) {
                    add_key(keys, bytes);
                }
            },
            directory_);
    }
    std::size_t key_count() const {
        console::ScriptedBackend keys;
        for (const std::string& bytes : sent_) {
            add_key(keys, bytes);
        }
        return keys.keys_left() + 1;
    }

    int (*program_)();
    std::string directory_;
    std::vector<std::string> sent_;
};

// Waits until the terminal shows what the logic shows and the program waits
// for a key; the difference if it does not.
inline std::string follows(PtyTerminal& terminal, const LogicReference& logic) {
    const std::optional<console::Screen> expected = logic.screen();
    if (!expected) {
        return "the program's logic has ended at these keys";
    }
    std::string difference = wait_for_screen(terminal, *expected);
    if (difference.empty() && !terminal.wait_key_wait()) {
        difference = "the program shows the screen but does not come to a key wait";
    }
    return difference;
}

// A program at the terminal next to the same program's logic: every key goes
// to both.
class Road {
  public:
    Road(int (*program)(), const Launch& launch)
        : terminal(launch),
          logic(program, launch.directory.empty() ? run_directory() : launch.directory) {}

    // Keys as one terminal write each: a key, or text typed key by key.
    void send(std::string_view bytes) {
        logic.add(bytes);
        terminal.send(bytes);
    }
    void type(std::string_view utf8) {
        logic.add(utf8);
        terminal.type(utf8);
    }
    std::string follows() { return e2e::follows(terminal, logic); }
    int reference_bells() const { return logic.bells(); }

    PtyTerminal terminal;
    LogicReference logic;
};

}  // namespace e2e
