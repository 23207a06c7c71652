// The title screen: the logo in yellow with its magenta strokes, the black block
// that hides the cursor, the caption box, and the wait for Space or Enter.
#include <set>
#include <utility>

#include "launcher/logo.h"
#include "launcher/title_screen.h"
#include "launcher_test_support.h"

namespace launcher {
namespace {

using console::Cell;
using testing::LauncherTest;

TEST_F(LauncherTest, TitleScreenDrawsLogoInYellowWithMagentaStrokes) {
    // No key is scripted, so the launcher stops at its first wait, with the title complete.
    run_until_script_ends();
    ASSERT_EQ(waits.size(), 1U);
    const console::Screen& s = waits[0];

    std::set<std::pair<int, int>> fill;
    for (const LogoCell& cell : logo_fill_cells) {
        fill.insert({cell.row, cell.column});
    }
    for (int i = 0; i < 9; ++i) {
        const std::string_view row = LOGO[static_cast<std::size_t>(i)].view();
        for (int j = 0; j < 50; ++j) {
            const int r = LOGO_TOP_ROW + i;
            const int c = LOGO_LEFT_COLUMN + j;
            const auto byte = static_cast<std::uint8_t>(row[static_cast<std::size_t>(j)]);
            // Fill cells are blanks in the drawing, so they have to be tested first; the last
            // branch would expect a space there.
            if (fill.count({r, c}) != 0) {
                EXPECT_EQ(s.cell(r, c), (Cell{console::FULL_BLOCK, console::MAGENTA, 0}))
                    << r << "," << c;
            } else if (byte != ' ') {
                EXPECT_EQ(s.cell(r, c), (Cell{byte, console::YELLOW, 0})) << r << "," << c;
            } else {
                EXPECT_EQ(s.cell(r, c).ch, ' ') << r << "," << c;
            }
        }
    }
    // Counted over the whole screen: the 114 fill cells must account for every magenta block, so
    // that none lies outside the logo.
    int magenta_blocks = 0;
    for (int r = 1; r <= console::SCREEN_ROWS; ++r) {
        for (int c = 1; c <= console::SCREEN_COLUMNS; ++c) {
            magenta_blocks += s.cell(r, c) == Cell{console::FULL_BLOCK, console::MAGENTA, 0};
        }
    }
    EXPECT_EQ(magenta_blocks, 114);
}

TEST_F(LauncherTest, TitleScreenCaptionEndsOnTheBlackBlock) {
    run_until_script_ends();
    ASSERT_EQ(waits.size(), 1U);
    const console::Screen& s = waits[0];

    // Black on black, the block cannot be seen, and neither can a text-mode cursor, which takes
    // the text colour of its cell. It follows directly after column 77, the caption's last.
    EXPECT_EQ(s.cell(22, 78), (Cell{console::FULL_BLOCK, console::BLACK, 0}));
    EXPECT_EQ(s.cursor_row(), 22);
    EXPECT_EQ(s.cursor_column(), 78);

    // Row 19 runs over columns 5 to 73, rows 20 to 22 over columns 5 to 77.
    const int last_column[] = {73, 77, 77, 77};
    int line_cells = 0;
    int drawing_cells = 0;  // shades, blocks and box drawing: code page 866 bytes 176 to 223
    int cells = 0;
    const std::u32string lines = U"┌┐└┘─│";
    for (int i = 0; i < 4; ++i) {
        const int row = CAPTION_TOP_ROW + i;
        EXPECT_EQ(s.cell(row, 4).ch, ' ') << row;
        EXPECT_NE(s.cell(row, 5).ch, ' ') << row;
        EXPECT_NE(s.cell(row, last_column[i]).ch, ' ') << row;
        for (int c = 5; c <= last_column[i]; ++c) {
            EXPECT_EQ(s.cell(row, c).colour, console::LIGHT_GREY) << row << "," << c;
            EXPECT_EQ(s.cell(row, c).background, console::BLACK) << row << "," << c;
            const std::uint8_t ch = s.cell(row, c).ch;
            // The comparisons add 1 or 0. The glyph is looked up because the six line characters
            // are given in Unicode, while the screen holds code page 866 bytes.
            line_cells += lines.find(console::CP866_GLYPHS[ch]) != std::u32string::npos;
            drawing_cells += ch >= 176 && ch <= 223;
            ++cells;
        }
    }
    // Columns 5 to 73 are 69 cells and 5 to 77 are 73, so the loop above has to visit 288.
    EXPECT_EQ(cells, 69 + 3 * 73);
    EXPECT_EQ(s.cell(19, 74).ch, ' ');
    EXPECT_EQ(s.cell(20, 78).ch, ' ');
    EXPECT_EQ(s.cell(21, 78).ch, ' ');
    // More than half, without a division: of 101 drawing cells at least 51 would have to be single
    // lines.
    EXPECT_GT(2 * line_cells, drawing_cells) << "the caption is drawn mostly in single lines";
    EXPECT_EQ(s.text(19, 5, 69), console::to_utf8(CAPTION_TOP.view()));
    EXPECT_EQ(s.text(22, 5, 73), console::to_utf8(CAPTION_BODY[2].view()));
}

TEST_F(LauncherTest, TitleScreenSavesColoursAndClearsToBlack) {
    // The colours are set before the launcher starts, since these are the ones it has to save.
    console::set_text_colour(console::YELLOW);
    console::set_background(console::BLUE);
    console::move_to(3, 3);
    console::write_text("left over");
    run_until_script_ends();
    EXPECT_EQ(state.saved_text_colour, console::YELLOW);
    EXPECT_EQ(state.saved_background, console::BLUE);
    ASSERT_EQ(waits.size(), 1U);
    // The cleared cell is black but still carries the yellow text colour set above.
    EXPECT_EQ(waits[0].cell(3, 3), (Cell{' ', console::YELLOW, console::BLACK}));
    EXPECT_EQ(waits[0].cell(25, 80).background, console::BLACK);
}

// Each case: the key that leaves the title screen, after every key that must not.
class TitleScreenKeys : public LauncherTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(TitleScreenKeys, OnlySpaceOrEnterLeavesIt) {
    // H and P are among them because they move the highlight in the menu, and 10 because a line
    // feed is not the carriage return of Enter.
    keys.type("aHP").press(27).press(9).press(10).press(0);
    keys.press_extended(testing::UP_SCAN).press_extended(testing::DOWN_SCAN);
    keys.press_extended(57).type("п");  // the space bar's scan code; a Cyrillic letter
    keys.press(GetParam());
    run_until_script_ends();
    // Eleven ignored keys and the leaving one at the title, then the menu's wait.
    ASSERT_EQ(waits.size(), 13U);
    EXPECT_TRUE(testing::shows_menu(waits.back()));
    // The title must still be up at the first twelve waits, with the cursor resting on the black
    // block.
    for (std::size_t i = 0; i + 1 < waits.size(); ++i) {
        EXPECT_FALSE(testing::shows_menu(waits[i])) << "wait " << i;
        EXPECT_EQ(waits[i].cursor_column(), 78) << "wait " << i;
    }
}

// 32 is Space and 13 is Enter, so the test runs once for either.
INSTANTIATE_TEST_SUITE_P(LeavingKey, TitleScreenKeys, ::testing::Values(32, 13));

}  // namespace
}  // namespace launcher
