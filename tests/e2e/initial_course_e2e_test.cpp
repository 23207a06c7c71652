// The initial course at a real terminal: the alphabet choice, the notice, the
// exercise menu and an exercise's instruction screen as the terminal shows
// them, each next to what the course's logic draws for the same keys.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"
#include "tests/support/process_info.h"
#include "tests/support/utf8.h"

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
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
}

// From the menu to the first frame screen of exercise 2.
void open_exercise_2(Road& road) {
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
}

// The model line of a frame screen: row 13, centred in the typing box.
std::u32string model_line(const PtyTerminal& terminal) {
    std::u32string line;
    for (int column = 26; column <= 55; ++column) {
        line += terminal.cell(13, column).glyph;
    }
    const std::size_t first = line.find_first_not_of(U' ');
    const std::size_t last = line.find_last_not_of(U' ');
    return first == std::u32string::npos ? U"" : line.substr(first, last - first + 1);
}

using test_support::utf8;

// The key a person presses for a model character: the Russian er key for the
// Latin "p" that stands for it in the course's texts.
std::string key_for(char32_t model) {
    return model == U'p' ? "р" : utf8(model);
}

// A letter that is not in the line: a wrong key wherever it is typed.
std::string wrong_key_for(const std::u32string& line) {
    for (const char32_t candidate : std::u32string(U"жэюбщ")) {
        if (line.find(candidate) == std::u32string::npos) {
            return utf8(candidate);
        }
    }
    return "0";
}

TEST(InitialCourseOnTerminal, AlphabetScreenNoticeAndMenuShowAsDrawn) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_TRUE(same_screen(road.follows()));
    // The highlight box frames the digit of the first item, over its blanks.
    EXPECT_EQ(terminal.text(10, 31, 1), texts::UD6_RUSSIAN_LETTERS.substr(0, 1));
    EXPECT_EQ(terminal.text(10, 34, 14), texts::UD6_RUSSIAN_LETTERS.substr(3));
    EXPECT_EQ(terminal.cell(9, 29).glyph, U'╔');
    EXPECT_EQ(terminal.text(12, 31, 19), texts::UD6_LATIN_LETTERS);
    EXPECT_EQ(terminal.cell(10, 34).colour, 14);
    EXPECT_EQ(terminal.cell(10, 34).background, 3);

    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(11, 21, 37), texts::UD6_RUSSIAN_NOTICE);
    EXPECT_EQ(terminal.cell(11, 21).colour, 15);
    EXPECT_EQ(terminal.text(22, 33, 14), texts::PRESS_SPACE);
    EXPECT_EQ(terminal.cell(22, 33).colour, 12);
    EXPECT_TRUE(terminal.cell(22, 33).blink);

    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
    EXPECT_EQ(terminal.text(7, 17, 38), texts::UD6_EXERCISE_2);
    EXPECT_EQ(terminal.text(23, 17, 10), texts::UD6_EXIT);
    EXPECT_EQ(terminal.cell(7, 17).colour, 15);
    EXPECT_EQ(terminal.cell(7, 17).background, 3);
}

TEST(InitialCourseOnTerminal, LatinLettersGoStraightToTheMenu) {
    Road road(fresh_ud6, ud6_launch());
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(road.terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
}

TEST(InitialCourseOnTerminal, EscOnInstructionScreenReturnsToMenuOnThatExercise) {
    Road road(fresh_ud6, ud6_launch());
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(road.terminal.text(7, 20, 42), texts::UD6_EXERCISE_2_FIRST_LINE);
    road.send(keys::ESC);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(road.terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
    // The highlight box stands around item 2 (row 7): its top edge on row 6.
    EXPECT_NE(road.terminal.cell(6, 16).glyph, U' ');
}

TEST(InitialCourseOnTerminal, ExitItemEndsTheCourseWithTheTerminalRestored) {
    Road road(fresh_ud6, ud6_launch());
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    for (int i = 0; i < 9; ++i) {
        road.send(keys::DOWN);
    }
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::ENTER);
    const std::optional<int> status = road.terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << road.terminal.dump();
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(modes_difference(road.terminal.modes_at_start(), road.terminal.modes()), "");
}

TEST(InitialCourseOnTerminal, MissingLessonFileIsNamedAndTheMenuComesBack) {
    RunDirectoryCopy run;
    run.remove("text1.ud");
    Road road(fresh_ud6, ud6_launch(run.path()));
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_TRUE(road.terminal.has_text("text1.ud")) << road.terminal.dump();
    EXPECT_TRUE(road.terminal.has_text(texts::PRESS_SPACE)) << road.terminal.dump();
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(road.terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
}

TEST(InitialCourseOnTerminal, FrameShowsRightKeysWrongKeysBellAndReserve) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_NO_FATAL_FAILURE(open_exercise_2(road));
    const std::u32string line = model_line(terminal);
    ASSERT_EQ(line.size(), 23u) << terminal.dump();
    const int first_column = 40 - static_cast<int>(line.size()) / 2;
    EXPECT_EQ(terminal.cell(13, first_column).colour, 15);
    for (int row = 20; row <= 23; ++row) {
        EXPECT_EQ(terminal.cell(row, 7).glyph, U'○');
        EXPECT_EQ(terminal.cell(row, 7).colour, 14);
        EXPECT_FALSE(terminal.cell(row, 7).blink);
    }
    EXPECT_EQ(terminal.text(24, 2, 5), texts::UD6_RESERVE_LABEL);

    road.type(key_for(line[0]));
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.cell(14, first_column).glyph, line[0]);
    EXPECT_EQ(terminal.cell(14, first_column).colour, 11);
    EXPECT_EQ(terminal.bells(), 0);

    // A wrong key: shown under its model character, one bell, one reserve cell
    // used, all of it (the cursor's way back too) in one write.
    const std::string wrong = wrong_key_for(line);
    const std::uint64_t writes_before = test_support::process_figures(terminal.pid()).write_calls;
    road.type(wrong);
    ASSERT_TRUE(same_screen(road.follows()));
    if (writes_before > 0) {  // where the kernel counts a process's writes
        EXPECT_EQ(test_support::process_figures(terminal.pid()).write_calls - writes_before, 1u);
    }
    EXPECT_EQ(terminal.text(14, first_column + 1, 1), wrong);
    EXPECT_EQ(terminal.cell(14, first_column + 1).colour, 11);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.bells() == 1; }));
    EXPECT_EQ(road.reference_bells(), 1);
    EXPECT_EQ(terminal.cell(20, 7).glyph, U'○');
    EXPECT_EQ(terminal.cell(20, 7).colour, 12);
    EXPECT_TRUE(terminal.cell(20, 7).blink);
    EXPECT_EQ(terminal.cell(21, 7).colour, 14);

    // The right key overwrites the wrong one, and the line goes on.
    for (std::size_t i = 1; i < 5; ++i) {
        road.type(key_for(line[i]));
    }
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.cell(14, first_column + 1).glyph, line[1]);
    EXPECT_EQ(terminal.bells(), 1);
}

TEST(InitialCourseOnTerminal, ForgottenBlankShowsReminderUntilSpace) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_NO_FATAL_FAILURE(open_exercise_2(road));
    const std::u32string line = model_line(terminal);
    ASSERT_EQ(line[5], U' ') << terminal.dump();
    for (std::size_t i = 0; i < 5; ++i) {
        road.type(key_for(line[i]));
    }
    road.type(key_for(line[6]));
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(21, 26, 28), texts::UD6_FORGOTTEN_BLANK);
    // Other keys, ESC and TAB among them, are ignored until Space.
    road.send(keys::TAB);
    road.send(keys::ESC);
    road.type("ж");
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(21, 26, 28), std::string(28, ' '));
    EXPECT_EQ(terminal.bells(), 0);
}

TEST(InitialCourseOnTerminal, FourthErrorWarnsAndRestartsTheFrame) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_NO_FATAL_FAILURE(open_exercise_2(road));
    const std::u32string line = model_line(terminal);
    const std::string wrong = wrong_key_for(line);
    for (int error = 1; error <= 4; ++error) {
        road.type(wrong);  // each error starts the line's key check again: wait for it
        ASSERT_TRUE(same_screen(road.follows())) << "error " << error;
    }
    EXPECT_EQ(terminal.text(19, 20, 40), texts::UD6_FOURTH_ERROR);
    EXPECT_EQ(terminal.text(21, 33, 14), texts::PRESS_SPACE);
    EXPECT_TRUE(terminal.cell(21, 33).blink);
    for (int row = 20; row <= 23; ++row) {
        EXPECT_EQ(terminal.cell(row, 7).colour, 12) << "row " << row;
    }
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.bells() == 4; }));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(model_line(terminal), line);
    for (int row = 20; row <= 23; ++row) {
        EXPECT_EQ(terminal.cell(row, 7).colour, 14) << "row " << row;
        EXPECT_FALSE(terminal.cell(row, 7).blink) << "row " << row;
    }
}

TEST(InitialCourseOnTerminal, TooSmallWindowMidFrameRepaintsItAsItWas) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_NO_FATAL_FAILURE(open_exercise_2(road));
    const std::u32string line = model_line(terminal);
    road.type(key_for(line[0]));
    road.type(wrong_key_for(line));
    ASSERT_TRUE(same_screen(road.follows()));
    terminal.resize(25, 60);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("80x25"); })) << terminal.dump();
    terminal.resize(25, 80);
    ASSERT_TRUE(same_screen(road.follows()));
    road.type(key_for(line[1]));
    ASSERT_TRUE(same_screen(road.follows()));
}

TEST(InitialCourseOnTerminal, TabSkipsTheFrameAndEscReturnsToTheMenu) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_NO_FATAL_FAILURE(open_exercise_2(road));
    const std::u32string first = model_line(terminal);
    road.send(keys::TAB);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_NE(model_line(terminal), first);
    road.send(keys::ESC);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(2, 22, 37), texts::UD6_MENU_TITLE);
}

TEST(InitialCourseOnTerminal, KeysPastedBeforeALineAreDroppedAndWithinItTyped) {
    Road road(fresh_ud6, ud6_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_NO_FATAL_FAILURE(open_menu(road));
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    // Space and a long text in one paste: the text is typed ahead of the frame.
    std::string paste = " ";
    for (int i = 0; i < 40; ++i) {
        paste += "ппppп pпpпp жэюб ";
    }
    terminal.send(paste);
    ASSERT_TRUE(terminal.wait_for([&] { return model_line(terminal).size() == 23; }))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    const std::u32string line = model_line(terminal);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(21, 7).colour == 14; }));
    EXPECT_EQ(terminal.text(14, 29, 23), std::string(23, ' ')) << terminal.dump();
    EXPECT_EQ(terminal.bells(), 0);

    // The whole line pasted at the typing line is typed: the next frame comes.
    std::string typed;
    for (const char32_t c : line) {
        typed += c == U' ' ? " " : key_for(c);
    }
    terminal.send(typed);
    ASSERT_TRUE(terminal.wait_for([&] { return model_line(terminal) != line; })) << terminal.dump();
    EXPECT_EQ(terminal.bells(), 0);
}

}  // namespace
}  // namespace e2e
