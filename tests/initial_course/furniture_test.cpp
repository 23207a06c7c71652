// The screen frame, the highlight box of the menus, the space prompt, the
// exercise header and the frames-to-end bar, checked cell by cell.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/course_state.h"
#include "initial_course/screen_furniture.h"
#include "tests/initial_course/course_test_support.h"

namespace {

using ud6_test::expect_texts;
using ud6_test::ExpectedText;

// The blink attribute is added to the colour, and the cells and the current text colour are
// expected to hold this same sum.
constexpr int PROMPT_COLOUR = console::LIGHT_RED + console::BLINK;

using DrawScreenFrame = ud6_test::CourseConsole;

// The lines stop at column 79 because a text console scrolls when the last cell of its bottom row
// is written. A scroll would move the top line off row 1. Column 80 must therefore still hold the
// untouched cell of a cleared screen, light grey on cyan.
TEST_F(DrawScreenFrame, DoubleLinesAlongTheEdgesUpToColumn79WithoutScrolling) {
    ud6::draw_screen_frame();

    const console::Screen& screen = console::screen();
    const std::array<ExpectedText, 2> lines = {{
        {1, 1, "╔═════════════════════════════════════════════════════════════════════════════╗",
         console::YELLOW},
        {25, 1, "╚═════════════════════════════════════════════════════════════════════════════╝",
         console::YELLOW},
    }};
    expect_texts(screen, lines);
    for (int row = 2; row <= 24; ++row) {
        const std::array<ExpectedText, 2> sides = {{
            {row, 1, "║", console::YELLOW},
            {row, 79, "║", console::YELLOW},
        }};
        expect_texts(screen, sides);
        EXPECT_EQ(screen.text(row, 2, 77), std::string(77, ' '));
    }
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screen.cell(row, 80), (console::Cell{' ', console::LIGHT_GREY, console::CYAN}))
            << "row " << row;
    }
    EXPECT_EQ(console::get_text_colour(), console::WHITE);
}

using SelectItem = ud6_test::CourseConsole;

// Returns the first row where the top edge of a box starts at the given column. Rows count from 1,
// so 0 is free to mean that no box was found.
int box_top_row(const console::Screen& screen, int column) {
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        if (screen.text(row, column, 5) == "╔═══╗") {
            return row;
        }
    }
    return 0;
}

TEST_F(SelectItem, MenuBoxStartsOnExercise9AndWrapsFromTheExitItemToTheFirst) {
    std::vector<int> box_rows;
    std::vector<console::Screen> screens;
    // The box has to be looked at while a key is awaited, since each move redraws it. The screens
    // are stored as copies, so the earlier positions can still be compared after the call returns.
    keys.on_wait([&](const console::Screen& screen) {
        box_rows.push_back(box_top_row(screen, 15));
        screens.push_back(screen);
    });
    // Down moves the box from row 20 to the exit item at 22, the next down wraps to the first item
    // at row 4, and Enter chooses it. The result is the item's index from 0, not the exercise
    // number.
    keys.press_extended(80).press_extended(80).press(13);

    // The highlight of current_exercise 9 in the exercise menu.
    EXPECT_EQ(ud6::select_item(2 * 9 + 2, 15, 2, 9, 4), 0);

    EXPECT_EQ(box_rows, (std::vector<int>{20, 22, 4}));
    ASSERT_EQ(screens.size(), 3u);
    // The box frames the item's first character: its inside is never written.
    const console::Screen& first = screens[0];
    const std::array<ExpectedText, 4> box = {{
        {20, 15, "╔═══╗", console::LIGHT_MAGENTA},
        {21, 15, "║", console::LIGHT_MAGENTA},
        {21, 19, "║", console::LIGHT_MAGENTA},
        {22, 15, "╚═══╝", console::LIGHT_MAGENTA},
    }};
    expect_texts(first, box);
    EXPECT_EQ(first.text(21, 16, 3), "   ");
    // The block has the colour of its background, so it cannot be seen; the cursor is left
    // standing on it, just right of the box's bottom edge.
    EXPECT_EQ(first.cell(22, 20),
              (console::Cell{console::FULL_BLOCK, console::CYAN, console::CYAN}));
    EXPECT_EQ(first.cursor_row(), 22);
    EXPECT_EQ(first.cursor_column(), 20);

    // Moved to the exit item: the old box is erased but for the block beside it,
    // which the new box's top row does not reach.
    const console::Screen& second = screens[1];
    // A box is three rows high but the items are two rows apart, so row 22 is both the old bottom
    // edge and the new top edge. Only rows 20 and 21 end up blank. The new edge ends at column 19,
    // so the block at column 20 remains.
    EXPECT_EQ(second.text(20, 15, 5), "     ");
    EXPECT_EQ(second.text(21, 15, 5), "     ");
    EXPECT_EQ(second.cell(21, 15).colour, console::LIGHT_MAGENTA);
    EXPECT_EQ(second.text(22, 15, 5), "╔═══╗");
    EXPECT_EQ(second.cell(22, 20).ch, console::FULL_BLOCK);
    EXPECT_EQ(second.text(24, 15, 5), "╚═══╝");
    EXPECT_EQ(second.cursor_row(), 24);

    EXPECT_EQ(console::get_text_colour(), console::LIGHT_MAGENTA);
}

// The text in keys only names the case in a failure message; press puts the real keys into the
// script, and chosen is the index expected back.
struct Choice {
    const char* keys;
    std::function<void(console::ScriptedBackend&)> press;
    std::int16_t chosen;
};

// There are two items, 0 and 1. The codes of H and P, 72 and 80, are those of the up and down
// arrows, and letters are accepted in their place: P, P, H goes 0, 1, 0 and then wraps up to 1.
// ESC does not leave this menu.
TEST(SelectItemKeys, AlphabetScreenChoosesWithEnterOrSpaceAndMovesOnlyOnArrowCodes) {
    const std::vector<Choice> choices = {
        {"Enter", [](auto& k) { k.press(13); }, 0},
        {"Space", [](auto& k) { k.press(32); }, 0},
        {"up from the first item wraps to the last",
         [](auto& k) { k.press_extended(72).press(13); }, 1},
        {"down twice comes round",
         [](auto& k) { k.press_extended(80).press_extended(80).press(32); }, 0},
        {"the letters H and P are the arrow codes",
         [](auto& k) { k.type("P").type("P").type("H").press(13); }, 1},
        {"ESC and other keys are ignored",
         [](auto& k) { k.press(27).type("x").press(9).press(13); }, 0},
    };
    for (const Choice& choice : choices) {
        // Each case gets its own script, so a key left over by one case cannot be read by the
        // next.
        console::ScriptedBackend keys;
        console::BackendScope scope{keys};
        choice.press(keys);
        EXPECT_EQ(ud6::select_item(9, 29, 2, 1, 9), choice.chosen) << choice.keys;
        EXPECT_EQ(keys.keys_left(), 0u) << choice.keys;
    }
}

using WaitForSpace = ud6_test::CourseConsole;

TEST_F(WaitForSpace, BlinkingPromptOverBlocksReturnsOnSpaceAlone) {
    std::vector<console::Screen> screens;
    keys.on_wait([&](const console::Screen& screen) { screens.push_back(screen); });
    keys.type("a").press(13).press_extended(72).press(32);

    // The column comes before the row here, the reverse of cell and text. The prompt is 14
    // characters long and fills columns 33 to 46; the three blocks follow at 47 to 49, and the
    // cursor goes back to the first of them.
    ud6::wait_for_space(33, 23, PROMPT_COLOUR);

    EXPECT_EQ(keys.keys_left(), 0u);
    // One snapshot for each key read: the letter, Enter and the arrow are refused, and the fourth
    // wait gets the blank.
    ASSERT_EQ(screens.size(), 4u);
    const console::Screen& screen = screens[0];
    const std::array<ExpectedText, 1> prompt = {{{23, 33, "НАЖМИТЕ ПРОБЕЛ", PROMPT_COLOUR}}};
    expect_texts(screen, prompt);
    for (int column = 47; column <= 49; ++column) {
        EXPECT_EQ(screen.cell(23, column),
                  (console::Cell{console::FULL_BLOCK, console::CYAN, console::CYAN}));
    }
    EXPECT_EQ(screen.cell(23, 50).ch, ' ');
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), 47);
    EXPECT_EQ(console::get_text_colour(), PROMPT_COLOUR);
}

TEST_F(WaitForSpace, EscReturnsToTheMenuAndNothingAfterItIsRead) {
    keys.type("q").press(27).press(32);

    // The q is ignored and ESC throws, so the blank queued behind it must still be there
    // afterwards.
    EXPECT_THROW(ud6::wait_for_space(33, 21, PROMPT_COLOUR), ud6::ReturnToMenu);

    EXPECT_EQ(keys.keys_left(), 1u);
}

using DrawExerciseHeader = ud6_test::CourseConsole;

// The header starts at column 64, which puts the N at 75 and a one-digit number at 77. With 12 the
// text is 15 characters long and reaches column 78, the last one before the side of the screen
// frame.
TEST_F(DrawExerciseHeader, NumberInPlaceOfTheFormatsPlaceholderInsideTheCornerBox) {
    ud6::draw_exercise_header(9);

    const console::Screen& screen = console::screen();
    const std::array<ExpectedText, 5> header = {{
        {3, 64, "УПРАЖНЕНИЕ N 9", console::LIGHT_MAGENTA},
        {5, 62, "╚════════════════", console::YELLOW},
        {2, 62, "║", console::YELLOW},
        {3, 62, "║", console::YELLOW},
        {4, 62, "║", console::YELLOW},
    }};
    expect_texts(screen, header);
    EXPECT_EQ(screen.cell(3, 75).ch, 'N');  // the Latin capital
    EXPECT_EQ(screen.cell(3, 78).ch, ' ');
    EXPECT_EQ(console::get_text_colour(), console::LIGHT_MAGENTA);

    ud6::draw_exercise_header(12);
    EXPECT_EQ(screen.text(3, 64, 15), "УПРАЖНЕНИЕ N 12");
}

// The argument n selects the action in show mode: an exercise number loads that exercise's count,
// 0 counts one frame down and 77 draws without counting. In preset mode the count is loaded but
// nothing is drawn.
struct CounterCase {
    const char* what;
    std::int16_t mode;
    std::int16_t alphabet;
    std::int16_t frames_before;
    std::int16_t n;
    std::int16_t frames_after;
    bool draws;  // the label and frames_after cells
};

// Loading does not count the first frame: Latin exercise 1 shows the full 18. Counting down has no
// lower limit, so 0 becomes -1, and the label is then drawn without a bar.
constexpr std::array<CounterCase, 11> counter_cases = {{
    {"show starts Latin exercise 1", ud6::COUNTER_SHOW, 0, 0, 1, 18, true},
    {"show starts Russian exercise 2", ud6::COUNTER_SHOW, 1, 0, 2, 40, true},
    {"a frame done", ud6::COUNTER_SHOW, 0, 5, 0, 4, true},
    {"the last frame done leaves no cell", ud6::COUNTER_SHOW, 0, 1, 0, 0, true},
    {"counting on goes negative, no cell", ud6::COUNTER_SHOW, 0, 0, 0, -1, true},
    {"77 only draws again", ud6::COUNTER_SHOW, 1, 7, 77, 7, true},
    {"mode 0 acts as show", 0, 0, 3, 77, 3, true},
    {"silent neither draws nor counts", ud6::COUNTER_SILENT, 0, 7, 0, 7, false},
    {"silent ignores a start too", ud6::COUNTER_SILENT, 0, 7, 1, 7, false},
    {"preset Latin exercise 5", ud6::COUNTER_PRESET, 0, 2, 5, 39, false},
    {"preset Russian exercise 7", ud6::COUNTER_PRESET, 1, 2, 7, 34, false},
}};

// The bar grows leftwards from column 77 with one ring for each frame left. For 39 cells it covers
// columns 39 to 77, and column 38 must be free. A negative count is taken as an empty bar, so
// column 77 itself must then be free.
void expect_bar(const console::Screen& screen, int cells, const char* what) {
    for (int i = 0; i < cells; ++i) {
        EXPECT_EQ(screen.cell(23, 77 - i),
                  (console::Cell{console::RING, console::WHITE, console::MAGENTA}))
            << what << ", cell " << i;
    }
    const int first_free = 77 - (cells > 0 ? cells : 0);
    EXPECT_EQ(screen.cell(23, first_free), (console::Cell{' ', console::LIGHT_GREY, console::CYAN}))
        << what;
    EXPECT_EQ(screen.cell(23, 78), (console::Cell{' ', console::LIGHT_GREY, console::CYAN}))
        << what;
}

TEST(UpdateFrameCounter, ModesDecideWhatIsCountedAndDrawn) {
    for (const CounterCase& c : counter_cases) {
        console::ScriptedBackend keys;
        console::BackendScope scope{keys};
        ud6::CourseState course;
        console::set_background(console::CYAN);
        console::clear_screen();
        course.counter_mode = c.mode;
        course.alphabet = c.alphabet;
        course.frames_to_end = c.frames_before;

        ud6::update_frame_counter(course, c.n);

        EXPECT_EQ(course.frames_to_end, c.frames_after) << c.what;
        const console::Screen& screen = console::screen();
        if (c.draws) {
            const std::array<ExpectedText, 1> label = {
                {{22, 55, "ЧИСЛО КАДРОВ ДО КОНЦА", console::YELLOW}}};
            expect_texts(screen, label);
            expect_bar(screen, c.frames_after, c.what);
        } else {
            EXPECT_TRUE(ud6_test::all_blank(screen)) << c.what;
        }
        // The rings are drawn on magenta, so this checks that the background is set back for
        // whatever is drawn next.
        EXPECT_EQ(console::get_background(), console::CYAN) << c.what;
    }
}

using FrameCounter = ud6_test::CourseConsole;

TEST_F(FrameCounter, PresetForLatinExercise5ShowsThirtyNineCellsOnTheFirstFrame) {
    course.counter_mode = ud6::COUNTER_PRESET;
    ud6::update_frame_counter(course, 5);
    course.counter_mode = ud6::COUNTER_SHOW;
    // Passing 77 draws the preset count as it stands; passing 0 would count a frame first and show
    // 38.
    ud6::update_frame_counter(course, 77);

    expect_bar(console::screen(), 39, "after the preset");
}

// Sixteen cells reach from column 77 to 62. After counting down, fifteen are drawn again, to
// column 63, and the ring at 62 stays. expect_bar does not fit here because it requires that cell
// to be blank.
TEST_F(FrameCounter, CountingDownDrawsOverTheBarWithoutErasingTheCellGivenUp) {
    course.counter_mode = ud6::COUNTER_SHOW;
    ud6::update_frame_counter(course, 4);  // Latin exercise 4: 16 cells
    ud6::update_frame_counter(course, 0);

    EXPECT_EQ(course.frames_to_end, 15);
    EXPECT_EQ(console::screen().cell(23, 77 - 15).ch, console::RING);
}

}  // namespace
