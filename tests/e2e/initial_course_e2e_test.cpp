// The initial course at a real terminal: the alphabet choice, the notice, the
// exercise menu and an exercise's instruction screen as the terminal shows
// them, each next to what the course's logic draws for the same keys.
#include <gtest/gtest.h>

#include "initial_course/driver.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"

namespace e2e {
namespace {

Launch ud6_launch(const std::string& directory = {}) {
    Launch launch;
    launch.program = "ud6";
    launch.directory = directory;
    return launch;
}

// Past the alphabet screen (Russian letters) and the notice, to the menu.
void open_menu(Road& road) {
    ASSERT_EQ(road.follows(), "");
    road.send(keys::ENTER);
    ASSERT_EQ(road.follows(), "");
    road.send(keys::SPACE);
    ASSERT_EQ(road.follows(), "");
}

TEST(InitialCourseOnTerminal, AlphabetScreenNoticeAndMenuShowAsDrawn) {
    Road road(ud6::run_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_EQ(road.follows(), "");
    // The highlight box frames the digit of the first item, over its blanks.
    EXPECT_EQ(terminal.text(10, 31, 1), texts::UD6_RUSSIAN_LETTERS.substr(0, 1));
    EXPECT_EQ(terminal.text(10, 34, 14), texts::UD6_RUSSIAN_LETTERS.substr(3));
    EXPECT_EQ(terminal.cell(9, 29).glyph, U'╔');
    EXPECT_EQ(terminal.text(12, 31, 19), texts::UD6_LATIN_LETTERS);
    EXPECT_EQ(terminal.cell(10, 34).colour, 14);
    EXPECT_EQ(terminal.cell(10, 34).background, 3);

    road.send(keys::ENTER);
    ASSERT_EQ(road.follows(), "");
    EXPECT_EQ(terminal.text(11, 21, 37), texts::UD6_RUSSIAN_NOTICE);
    EXPECT_EQ(terminal.cell(11, 21).colour, 15);
    EXPECT_EQ(terminal.text(22, 33, 14), texts::PRESS_SPACE);
    EXPECT_EQ(terminal.cell(22, 33).colour, 12);
    EXPECT_TRUE(terminal.cell(22, 33).blink);

    road.send(keys::SPACE);
    ASSERT_EQ(road.follows(), "");
    EXPECT_EQ(terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
    EXPECT_EQ(terminal.text(7, 17, 38), texts::UD6_EXERCISE_2);
    EXPECT_EQ(terminal.text(23, 17, 10), texts::UD6_EXIT);
    EXPECT_EQ(terminal.cell(7, 17).colour, 15);
    EXPECT_EQ(terminal.cell(7, 17).background, 3);
}

TEST(InitialCourseOnTerminal, LatinLettersGoStraightToTheMenu) {
    Road road(ud6::run_ud6, ud6_launch());
    ASSERT_EQ(road.follows(), "");
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_EQ(road.follows(), "");
    EXPECT_EQ(road.terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
}

TEST(InitialCourseOnTerminal, EscOnInstructionScreenReturnsToMenuOnThatExercise) {
    Road road(ud6::run_ud6, ud6_launch());
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_EQ(road.follows(), "");
    EXPECT_EQ(road.terminal.text(7, 20, 42), texts::UD6_EXERCISE_2_FIRST_LINE);
    road.send(keys::ESC);
    ASSERT_EQ(road.follows(), "");
    EXPECT_EQ(road.terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
    // The highlight box stands around item 2 (row 7): its top edge on row 6.
    EXPECT_NE(road.terminal.cell(6, 16).glyph, U' ');
}

TEST(InitialCourseOnTerminal, ExitItemEndsTheCourseWithTheTerminalRestored) {
    Road road(ud6::run_ud6, ud6_launch());
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    for (int i = 0; i < 9; ++i) {
        road.send(keys::DOWN);
    }
    ASSERT_EQ(road.follows(), "");
    road.send(keys::ENTER);
    const std::optional<int> status = road.terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << road.terminal.dump();
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(modes_difference(road.terminal.modes_at_start(), road.terminal.modes()), "");
}

TEST(InitialCourseOnTerminal, MissingLessonFileIsNamedAndTheMenuComesBack) {
    RunDirectoryCopy run;
    run.remove("text1.ud");
    Road road(ud6::run_ud6, ud6_launch(run.path()));
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_EQ(road.follows(), "");
    road.send(keys::SPACE);
    ASSERT_EQ(road.follows(), "");
    EXPECT_TRUE(road.terminal.has_text("text1.ud")) << road.terminal.dump();
    EXPECT_TRUE(road.terminal.has_text(texts::PRESS_SPACE)) << road.terminal.dump();
    road.send(keys::SPACE);
    ASSERT_EQ(road.follows(), "");
    EXPECT_EQ(road.terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
}

}  // namespace
}  // namespace e2e
