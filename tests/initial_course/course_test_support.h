// Helpers for the course tests: a scripted console on the course's cyan
// background, screen checks by (row, column, text, colour), and a temporary
// current directory holding lesson files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/course_state.h"
#include "initial_course/frame_screen.h"
#include "tests/support/scratch_folder.h"

namespace ud6_test {

// A frame line from UTF-8 text, end-marked.
inline ud6::FrameLine frame_of(std::string_view utf8) {
    const std::string bytes = console::to_cp866(utf8);
    ud6::FrameLine line{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line.at(i) = bytes[i];
    }
    return line;
}

// A fresh course state and a scripted console, the screen cleared in the
// course's background as the driver leaves it at start-up.
class CourseConsole : public ::testing::Test {
  protected:
    CourseConsole() {
        console::set_background(console::CYAN);
        console::clear_screen();
    }

    ud6::CourseState course;
    console::ScriptedBackend keys;
    console::BackendScope scope{keys};
};

// A frame screen run on its own: the text colour the driver leaves behind
// (yellow), and the screen kept at every key wait.
class FrameRunConsole : public ::testing::Test {
  protected:
    FrameRunConsole() {
        console::set_background(console::CYAN);
        console::set_text_colour(console::YELLOW);
        keys.on_wait([this](const console::Screen& s) { waits.push_back(s); });
    }
    const console::Screen& screen() const { return console::screen(); }

    ud6::CourseState course;
    console::ScriptedBackend keys;
    console::BackendScope scope{keys};
    std::vector<console::Screen> waits;  // the screen at every key wait
};

// A text expected on the screen, every one of its cells in `colour`.
struct ExpectedText {
    int row = 0;
    int column = 0;
    std::string_view utf8;
    int colour = 0;
};

inline int glyph_count(std::string_view utf8) {
    return static_cast<int>(console::to_cp866(utf8).size());
}

inline void expect_texts(const console::Screen& screen, std::span<const ExpectedText> texts) {
    for (const ExpectedText& expected : texts) {
        const int length = glyph_count(expected.utf8);
        EXPECT_EQ(screen.text(expected.row, expected.column, length), expected.utf8)
            << "at (" << expected.row << ", " << expected.column << ")";
        for (int i = 0; i < length; ++i) {
            EXPECT_EQ(screen.cell(expected.row, expected.column + i).colour, expected.colour)
                << "colour at (" << expected.row << ", " << expected.column + i << ")";
        }
    }
}

inline bool shows(const console::Screen& screen, int row, int column, std::string_view utf8) {
    return screen.text(row, column, glyph_count(utf8)) == utf8;
}

// The model line of a frame screen, inside the typing box on row 13.
inline std::string model_line(const console::Screen& s) {
    const std::string inside = s.text(13, 26, 30);
    const auto first = inside.find_first_not_of(' ');
    const auto last = inside.find_last_not_of(' ');
    return first == std::string::npos ? "" : inside.substr(first, last - first + 1);
}

// Nothing drawn since the screen was cleared in the course's background.
inline bool all_blank(const console::Screen& screen) {
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int column = 1; column <= console::SCREEN_COLUMNS; ++column) {
            if (screen.cell(row, column) !=
                console::Cell{' ', console::LIGHT_GREY, console::CYAN}) {
                return false;
            }
        }
    }
    return true;
}

// Runs course logic until the key script runs out at a key wait.
template <typename Logic>
void run_until_keys_run_out(Logic logic) {
    EXPECT_THROW(logic(), console::InputEnded);
}

// A temporary directory that is the current directory while the object lives.
class TemporaryDirectory : public test_support::InScratchFolder {
  public:
    TemporaryDirectory() : InScratchFolder("ud6-test") {}

    // Writes the bytes as they are (code page 866, no line-end translation).
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path() / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace ud6_test
