// The launcher at a real terminal: the title screen and the menu as a terminal
// emulator shows them, keys as a terminal sends them, and the terminal as the
// launcher leaves it.
#include <gtest/gtest.h>

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"

namespace e2e {
namespace {

Launch launcher_launch() {
    Launch launch;
    launch.program = "launcher";
    return launch;
}

console::Screen launcher_screen_after(const std::function<void(console::ScriptedBackend&)>& keys,
                                      std::size_t wait) {
    const std::vector<console::Screen> screens = scripted_screens(fresh_launcher, keys);
    if (wait >= screens.size()) {
        ADD_FAILURE() << "the launcher's logic waited only " << screens.size() << " times";
        return console::Screen{};
    }
    return screens[wait];
}

// Colour and background of the text of a launcher menu item (rows 13, 15, 17).
void expect_item_colours(const PtyTerminal& terminal, int item, int colour, int background) {
    for (const int column : {25, 40, 58}) {
        const ShownCell cell = terminal.cell(11 + 2 * item, column);
        EXPECT_EQ(cell.colour, colour) << "item " << item << " column " << column;
        EXPECT_EQ(cell.background, background) << "item " << item << " column " << column;
    }
}

TEST(LauncherOnTerminal, TitleScreenShowsLogoCaptionAndNoCursor) {
    PtyTerminal terminal(launcher_launch());
    const console::Screen title = launcher_screen_after([](console::ScriptedBackend&) {}, 0);
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, title)));

    const ShownCell block = terminal.cell(22, 78);
    EXPECT_EQ(block.glyph, U'█');
    EXPECT_EQ(block.colour, 0);
    EXPECT_EQ(block.background, 0);
    EXPECT_EQ(terminal.cell(7, 17).glyph, U'╔');
    EXPECT_EQ(terminal.cell(7, 17).colour, 14);
    EXPECT_EQ(terminal.cell(8, 18).glyph, U'█');
    EXPECT_EQ(terminal.cell(8, 18).colour, 5);
    EXPECT_EQ(terminal.cell(19, 5).colour, 7);
    EXPECT_NE(terminal.cell(19, 5).glyph, U' ');
    // The text position ends on the black block, where no cursor is seen.
    EXPECT_EQ(terminal.cursor_row(), 22);
    EXPECT_EQ(terminal.cursor_column(), 78);
    EXPECT_FALSE(terminal.cursor_visible());
}

TEST(LauncherOnTerminal, TitleIgnoresOtherKeysAndSpaceOpensMenuOnFirstItem) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(22, 78).glyph == U'█'; }))
        << terminal.dump();
    // Keys that would move the menu's highlight, had the title screen passed them on.
    terminal.send("x");
    terminal.send(keys::DOWN);
    terminal.send("P");
    terminal.send(keys::F1);
    terminal.send(keys::SPACE);
    const console::Screen menu =
        launcher_screen_after([](console::ScriptedBackend& keys) { keys.press(' '); }, 1);
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, menu)));
    EXPECT_EQ(terminal.text(13, 25, 34), texts::LAUNCHER_FIRST_COURSE);
    EXPECT_EQ(terminal.text(15, 25, 34), texts::LAUNCHER_SECOND_COURSE);
    EXPECT_EQ(terminal.text(17, 25, 34), texts::LAUNCHER_EXIT);
    expect_item_colours(terminal, 1, 7, 4);
    expect_item_colours(terminal, 2, 0, 3);
    expect_item_colours(terminal, 3, 0, 3);
    EXPECT_EQ(terminal.cell(11, 22).glyph, U'╔');
    EXPECT_EQ(terminal.cell(11, 22).colour, 11);
    EXPECT_EQ(terminal.cell(11, 22).background, 1);
    EXPECT_EQ(terminal.cell(4, 3).colour, 5);
    EXPECT_EQ(terminal.cell(5, 8).background, 5);
}

// Without colours the items the highlight is not on are reverse video (their
// background is the brighter), and the current item shows plain among them.
TEST(LauncherOnTerminal, WithoutColoursTheCurrentItemStandsOut) {
    Launch launch = launcher_launch();
    launch.term = "vt100";
    PtyTerminal terminal(launch);
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(13, 25, texts::LAUNCHER_FIRST_COURSE)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    // Reverse video reads back as dark text on a light grey background.
    expect_item_colours(terminal, 1, 7, 0);
    expect_item_colours(terminal, 2, 0, 7);
    expect_item_colours(terminal, 3, 0, 7);

    terminal.send(keys::DOWN);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(15, 25).background == 0; }))
        << terminal.dump();
    expect_item_colours(terminal, 1, 0, 7);
    expect_item_colours(terminal, 2, 7, 0);
}

TEST(LauncherOnTerminal, EnterAlsoLeavesTheTitle) {
    PtyTerminal terminal(launcher_launch());
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_text(13, 25, texts::LAUNCHER_FIRST_COURSE)) << terminal.dump();
}

TEST(LauncherOnTerminal, ArrowsAndLettersMoveTheHighlightWithoutWrapping) {
    PtyTerminal terminal(launcher_launch());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(13, 25, texts::LAUNCHER_FIRST_COURSE)) << terminal.dump();

    terminal.send(keys::DOWN);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(15, 25).background == 4; }))
        << terminal.dump();
    expect_item_colours(terminal, 1, 0, 3);
    expect_item_colours(terminal, 2, 7, 4);

    // Down on the last item stays there; the application-mode arrow and the
    // letter P move as the arrow does.
    terminal.send(keys::DOWN_APPLICATION);
    terminal.send("P");
    terminal.send(keys::DOWN);
    terminal.send("H");
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    expect_item_colours(terminal, 2, 7, 4);
    expect_item_colours(terminal, 3, 0, 3);

    // Up on the first item stays there.
    terminal.send(keys::UP);
    terminal.send(keys::UP_APPLICATION);
    terminal.send(keys::DOWN);
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    expect_item_colours(terminal, 1, 0, 3);
    expect_item_colours(terminal, 3, 0, 3);
}

TEST(LauncherOnTerminal, ExitItemEndsWithStatusZeroAndTheTerminalRestored) {
    PtyTerminal terminal(launcher_launch());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(13, 25, texts::LAUNCHER_FIRST_COURSE)) << terminal.dump();
    terminal.send(keys::DOWN);
    terminal.send(keys::DOWN);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(17, 25).background == 4; }))
        << terminal.dump();
    terminal.send(keys::ENTER);
    expect_clean_exit(terminal);
    EXPECT_TRUE(terminal.cursor_visible());
}

TEST(LauncherOnTerminal, MissingCourseProgramLeavesTheMenuAnswering) {
    RunDirectoryCopy run;
    run.remove("ud6");
    Launch launch = launcher_launch();
    launch.directory = run.path();
    PtyTerminal terminal(launch);
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(13, 25, texts::LAUNCHER_FIRST_COURSE)) << terminal.dump();
    terminal.send(keys::ENTER);
    terminal.send(keys::DOWN);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(15, 25).background == 4; }))
        << terminal.dump();
    expect_item_colours(terminal, 1, 0, 3);
    EXPECT_TRUE(terminal.running());
}

}  // namespace
}  // namespace e2e
