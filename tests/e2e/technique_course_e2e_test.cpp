// The technique course at a real terminal: its menus, an exercise typed to its
// end from the exercise file, the speed test that follows, and the speed test
// typed to its result; the exercise screens next to what the course's logic
// draws for the same keys.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"
#include "tests/support/utf8.h"

namespace e2e {
namespace {

Launch velta8_launch() {
    Launch launch;
    launch.program = "velta8";
    return launch;
}

// The keys a person types for a sample line: the Russian er key where the
// course's text has the Latin "p" that stands for it.
std::string keys_for(const std::string& sample) {
    std::string typed;
    for (const char c : sample) {
        typed += c == 'p' ? std::string("р") : std::string(1, c);
    }
    return typed;
}

void expect_menu_item(const PtyTerminal& terminal, int row, int column, int colour,
                      int background) {
    EXPECT_EQ(terminal.cell(row, column).colour, colour) << "row " << row;
    EXPECT_EQ(terminal.cell(row, column).background, background) << "row " << row;
}

TEST(TechniqueCourseOnTerminal, MainMenuAndExerciseMenuShowAsDrawn) {
    Road road(fresh_velta8, velta8_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(10, 28, 29), texts::VELTA8_EXERCISES);
    EXPECT_EQ(terminal.text(12, 28, 29), texts::VELTA8_SPEED_TEST);
    EXPECT_EQ(terminal.text(14, 28, 29), texts::VELTA8_MAIN_EXIT);
    expect_menu_item(terminal, 10, 32, 7, 5);
    expect_menu_item(terminal, 12, 32, 0, 3);
    EXPECT_EQ(terminal.cell(8, 24).glyph, U'╔');
    EXPECT_EQ(terminal.cell(8, 24).colour, 11);
    EXPECT_EQ(terminal.cell(8, 24).background, 1);

    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(4, 13, 57), texts::VELTA8_EXERCISE_1);
    EXPECT_EQ(terminal.text(20, 13, 57), texts::VELTA8_EXERCISE_EXIT);
    expect_menu_item(terminal, 4, 16, 7, 5);
    expect_menu_item(terminal, 5, 16, 0, 3);
    // Up on the first item wraps to the last.
    road.send(keys::UP);
    ASSERT_TRUE(same_screen(road.follows()));
    expect_menu_item(terminal, 20, 16, 7, 5);
}

TEST(TechniqueCourseOnTerminal, ExerciseRunsToItsEndAndTheSpeedTestFollows) {
    Road road(fresh_velta8, velta8_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::ENTER);
    for (int i = 0; i < 3; ++i) {
        road.send(keys::UP);  // 1 to 17, 16, 15: the shortest exercise
    }
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));

    constexpr std::size_t FRAMES = 11;
    const std::vector<std::string> lines = exercise_lines("upr15.ud", FRAMES);
    ASSERT_EQ(lines.size(), FRAMES);
    for (std::size_t frame = 0; frame < FRAMES; ++frame) {
        ASSERT_EQ(terminal.text(12, 15, test_support::glyph_count(lines[frame])), lines[frame])
            << "frame " << frame << "\n"
            << terminal.dump();
        std::string typed = keys_for(lines[frame]);
        if (frame == 0 && !typed.empty()) {
            typed[0] = typed[0] == 'x' ? 'y' : 'x';  // one error, counted at the line's end
        }
        road.type(typed);
        ASSERT_TRUE(same_screen(road.follows())) << "frame " << frame;
        EXPECT_EQ(terminal.cell(4, 60 + static_cast<int>(frame)).glyph, U'*');
        EXPECT_EQ(terminal.cell(4, 60 + static_cast<int>(frame)).colour, 14);
        EXPECT_FALSE(terminal.cell(4, 60 + static_cast<int>(frame)).blink);
    }
    EXPECT_EQ(terminal.text(5, 28, 1), "1");
    EXPECT_EQ(terminal.text(21, 33, 14), texts::PRESS_SPACE);
    EXPECT_EQ(terminal.cell(21, 33).colour, 14);
    EXPECT_TRUE(terminal.cell(21, 33).blink);
    EXPECT_EQ(terminal.bells(), 0);

    road.send(keys::ENTER);  // only the space bar closes the exercise
    road.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(3, 26, texts::VELTA8_SPEED_TITLE)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_text(21, 20, texts::VELTA8_SPEED_PROMPT)) << terminal.dump();
    EXPECT_EQ(terminal.cell(3, 26).colour, 14);
    EXPECT_EQ(terminal.cell(3, 26).background, 1);
    EXPECT_EQ(terminal.cell(21, 20).colour, 2);
    EXPECT_EQ(terminal.cell(8, 4).colour, 7);
    EXPECT_NE(shown_speed_text(terminal), std::string(365, ' '));
    ASSERT_TRUE(terminal.wait_key_wait());

    road.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.bells() == 1; })) << terminal.dump();
    road.type(test_support::first_glyphs(shown_speed_text(terminal), 12));
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(15, 15).glyph != U' '; }))
        << terminal.dump();
    road.send(keys::ESC);
    // Back to the main menu, whatever text the speed test had drawn.
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_EQ(terminal.text(10, 28, 29), texts::VELTA8_EXERCISES);
}

TEST(TechniqueCourseOnTerminal, SpeedTestTypedToTheEndShowsSpeedAndErrors) {
    PtyTerminal terminal(velta8_launch());
    ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_text(21, 20, texts::VELTA8_SPEED_PROMPT)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    const std::string text = shown_speed_text(terminal);

    // The space bar and the whole text as fast as a terminal can send them.
    terminal.send(std::string(keys::SPACE) + test_support::first_glyphs(text, 364));
    const std::string_view speed_prefix =
        texts::VELTA8_SPEED_RESULT.substr(0, texts::VELTA8_SPEED_RESULT.find("%d"));
    const std::string_view errors_prefix =
        texts::VELTA8_ERROR_RESULT.substr(0, texts::VELTA8_ERROR_RESULT.find("%d"));
    ASSERT_TRUE(terminal.wait_text(12, 26, speed_prefix)) << terminal.dump();
    EXPECT_TRUE(terminal.wait_text(14, 26, std::string(errors_prefix) + "0 ")) << terminal.dump();
    EXPECT_EQ(terminal.cell(12, 26).colour, 7);
    EXPECT_EQ(terminal.cell(12, 26).background, 5);
    EXPECT_TRUE(terminal.wait_text(21, 33, texts::PRESS_SPACE)) << terminal.dump();
    EXPECT_EQ(terminal.bells(), 1);

    // Back to the main menu, on the speed test's item.
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
    expect_menu_item(terminal, 12, 32, 7, 5);
}

TEST(TechniqueCourseOnTerminal, TooSmallWindowMidLineRepaintsTheTypedCharacters) {
    Road road(fresh_velta8, velta8_launch());
    PtyTerminal& terminal = road.terminal;
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::ENTER);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    road.type(keys_for(exercise_lines("upr1.ud", 1).at(0).substr(0, 3)));
    ASSERT_TRUE(same_screen(road.follows()));
    terminal.resize(24, 79);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("80x25"); })) << terminal.dump();
    terminal.resize(25, 80);
    ASSERT_TRUE(same_screen(road.follows()));
    road.type("x");
    ASSERT_TRUE(same_screen(road.follows()));
}

}  // namespace
}  // namespace e2e
