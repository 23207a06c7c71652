// The whole system at one terminal, as a person goes through it: the launcher,
// the initial course started from it and left, the technique course started
// from it with an exercise and a speed test, and the launcher's exit; and a
// course that dies while the launcher waits for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"

namespace e2e {
namespace {

// The launcher's logic runs where no course program is, so that its menu items
// only come back to the menu.
std::string directory_without_courses() {
    return std::filesystem::current_path().string();
}

Launch launcher_launch() {
    Launch launch;
    launch.program = "launcher";
    return launch;
}

// A key to the terminal and to the logic of the program that has it now.
void press(PtyTerminal& terminal, LogicReference& logic, std::string_view bytes) {
    logic.add(bytes);
    terminal.send(bytes);
}

void type(PtyTerminal& terminal, LogicReference& logic, std::string_view utf8) {
    logic.add(utf8);
    terminal.type(utf8);
}

// The launcher's menu, with `downs` presses of the down arrow after the title.
LogicReference launcher_menu(int downs) {
    LogicReference logic(fresh_launcher, directory_without_courses());
    logic.add(keys::SPACE);
    for (int i = 0; i < downs; ++i) {
        logic.add(keys::DOWN);
    }
    return logic;
}

TEST(SystemOnTerminal, OneRoadThroughLauncherBothCoursesAndBack) {
    PtyTerminal terminal(launcher_launch());
    LogicReference launcher(fresh_launcher, directory_without_courses());
    ASSERT_TRUE(same_screen(follows(terminal, launcher)));
    press(terminal, launcher, keys::SPACE);
    ASSERT_TRUE(same_screen(follows(terminal, launcher)));
    const termios launcher_modes = terminal.modes();

    // The initial course: Russian letters, exercise 2, a right and a wrong key.
    terminal.send(keys::ENTER);
    LogicReference ud6(fresh_ud6, run_directory());
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    press(terminal, ud6, keys::ENTER);
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    press(terminal, ud6, keys::SPACE);
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    press(terminal, ud6, keys::DOWN);
    press(terminal, ud6, keys::ENTER);
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    press(terminal, ud6, keys::SPACE);
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    const char32_t first = terminal.cell(13, 29).glyph;
    type(terminal, ud6, first == U'p' ? "р" : terminal.text(13, 29, 1));
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    EXPECT_EQ(terminal.cell(14, 29).glyph, first);
    EXPECT_EQ(terminal.cell(14, 29).colour, 11);
    type(terminal, ud6, "ж");
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    EXPECT_TRUE(terminal.wait_for([&] { return terminal.bells() == 1; }));
    EXPECT_EQ(terminal.cell(20, 7).colour, 12);
    EXPECT_TRUE(terminal.cell(20, 7).blink);
    press(terminal, ud6, keys::ESC);
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    for (int i = 0; i < 8; ++i) {
        press(terminal, ud6, keys::DOWN);  // from exercise 2 to the exit item
    }
    ASSERT_TRUE(same_screen(follows(terminal, ud6)));
    terminal.send(keys::ENTER);

    // The launcher's menu again, drawn afresh over the course's screen.
    ASSERT_TRUE(same_screen(follows(terminal, launcher)));
    EXPECT_EQ(modes_difference(launcher_modes, terminal.modes()), "");

    // The technique course: an exercise to its end, the speed test, ESC, exit.
    press(terminal, launcher, keys::DOWN);
    ASSERT_TRUE(same_screen(follows(terminal, launcher)));
    terminal.send(keys::ENTER);
    LogicReference velta8(fresh_velta8, run_directory());
    ASSERT_TRUE(same_screen(follows(terminal, velta8)));
    press(terminal, velta8, keys::ENTER);
    for (int i = 0; i < 3; ++i) {
        press(terminal, velta8, keys::UP);
    }
    press(terminal, velta8, keys::ENTER);
    ASSERT_TRUE(same_screen(follows(terminal, velta8)));
    for (const std::string& line : exercise_lines("upr15.ud", 11)) {
        type(terminal, velta8, line);
        ASSERT_TRUE(same_screen(follows(terminal, velta8)));
    }
    EXPECT_EQ(terminal.text(21, 33, 14), texts::PRESS_SPACE);
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(21, 20, texts::VELTA8_SPEED_PROMPT)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::SPACE);
    const std::string first_characters = terminal.text(8, 4, 10);
    terminal.type(first_characters);
    ASSERT_TRUE(terminal.wait_text(15, 4, first_characters)) << terminal.dump();
    terminal.send(keys::ESC);
    ASSERT_TRUE(terminal.wait_text(10, 28, texts::VELTA8_EXERCISES)) << terminal.dump();
    terminal.send(keys::UP);  // the first item wraps to the exit item
    terminal.send(keys::ENTER);

    const LogicReference second_item = launcher_menu(1);
    ASSERT_TRUE(same_screen(follows(terminal, second_item)));
    EXPECT_EQ(modes_difference(launcher_modes, terminal.modes()), "");

    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    expect_clean_exit(terminal);
    EXPECT_TRUE(terminal.cursor_visible());
}

// How a course dies while the launcher waits for it.
enum class Death { ctrl_c, terminated, killed };

class CourseDeath : public testing::TestWithParam<Death> {};

TEST_P(CourseDeath, BringsTheLauncherMenuBackWithItsTerminalModes) {
    PtyTerminal terminal(launcher_launch());
    terminal.send(keys::SPACE);
    const LogicReference menu = launcher_menu(0);
    ASSERT_TRUE(same_screen(follows(terminal, menu)));
    const termios launcher_modes = terminal.modes();

    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_text(12, 31, texts::UD6_LATIN_LETTERS)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    const std::vector<pid_t> courses = terminal.children();
    ASSERT_EQ(courses.size(), 1u);
    switch (GetParam()) {
        case Death::ctrl_c:
            terminal.send(keys::CTRL_C);
            break;
        case Death::terminated:
            kill(courses[0], SIGTERM);
            break;
        case Death::killed:
            kill(courses[0], SIGKILL);  // no chance to put the terminal back itself
            break;
    }
    ASSERT_TRUE(same_screen(follows(terminal, menu)));
    EXPECT_TRUE(terminal.children().empty());
    EXPECT_EQ(modes_difference(launcher_modes, terminal.modes()), "");

    // The launcher still answers, and leaves the terminal as it found it.
    terminal.send(keys::DOWN);
    ASSERT_TRUE(same_screen(follows(terminal, launcher_menu(1))));
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    expect_clean_exit(terminal);
}

INSTANTIATE_TEST_SUITE_P(Deaths, CourseDeath,
                         testing::Values(Death::ctrl_c, Death::terminated, Death::killed),
                         [](const testing::TestParamInfo<Death>& info) {
                             switch (info.param) {
                                 case Death::ctrl_c:
                                     return "CtrlC";
                                 case Death::terminated:
                                     return "SIGTERM";
                                 case Death::killed:
                                     return "SIGKILL";
                             }
                             return "unknown";
                         });

}  // namespace
}  // namespace e2e
