// The course menu: the band with the title, the framed panel with the items, and
// the moves of the highlight.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "launcher/menu_screen.h"
#include "launcher_test_support.h"

namespace launcher {
namespace {

using console::Cell;
using console::FULL_BLOCK;
using testing::highlighted_item;
using testing::LauncherTest;
using testing::same_screen;

class MenuScreenTest : public LauncherTest {
  protected:
    // The menu as first drawn, the title left with Space.
    const console::Screen& first_menu() {
        // The Space answers the wait of the title, and the script then runs out at the first wait
        // of the menu, hence two snapshots. The count is checked with EXPECT because gtest's
        // ASSERT macros need a function that returns void.
        keys.type(" ");
        run_until_script_ends();
        EXPECT_EQ(waits.size(), 2U);
        return waits.back();
    }
};

TEST_F(MenuScreenTest, BandCarriesTheTitleInGreyOnMagenta) {
    const console::Screen& s = first_menu();
    // The band covers columns 3 to 79, with a blank column on either side. It is made of magenta
    // full blocks on black, while the title's cells have magenta as their background: alike to the
    // eye, but different cells.
    for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(s.cell(row, 2), (Cell{' ', console::LIGHT_GREY, 0})) << row;
        EXPECT_EQ(s.cell(row, 80), (Cell{' ', console::LIGHT_GREY, 0})) << row;
        for (int c = 3; c <= 79; ++c) {
            // Columns 8 to 74 are the 67 characters of the first line, 13 to 71 the 59 of the
            // second; the texts read below use the same lengths.
            const bool title = (row == 5 && c >= 8 && c <= 74) || (row == 7 && c >= 13 && c <= 71);
            if (!title) {
                EXPECT_EQ(s.cell(row, c), (Cell{FULL_BLOCK, console::MAGENTA, 0}))
                    << row << "," << c;
            }
        }
    }
    EXPECT_EQ(s.text(5, 8, 67), console::to_utf8(MENU_TITLE_FIRST.view()));
    EXPECT_EQ(s.text(7, 13, 59), console::to_utf8(MENU_TITLE_SECOND.view()));
    for (const auto& [row, first, last] : {std::tuple{5, 8, 74}, std::tuple{7, 13, 71}}) {
        for (int c = first; c <= last; ++c) {
            EXPECT_EQ(s.cell(row, c).colour, console::LIGHT_GREY) << row << "," << c;
            EXPECT_EQ(s.cell(row, c).background, console::MAGENTA) << row << "," << c;
        }
    }
    EXPECT_EQ(s.row_text(3), std::string(80, ' '));
    EXPECT_EQ(s.row_text(9), std::string(80, ' '));
}

// Letters one blank apart, words three blanks apart, capitals only.
bool is_spaced_capitals(std::string_view line) {
    // A turn of the loop takes one letter and then the blanks that follow it, so a line passes
    // only by ending on a letter.
    std::size_t pos = 0;
    while (pos < line.size()) {
        // The cast matters where char is signed: these letters lie above 127 and would compare as
        // negative numbers.
        const auto letter = static_cast<unsigned char>(line[pos++]);
        if (letter < 128 || letter > 159) {  // code page 866 А to Я
            return false;
        }
        if (pos == line.size()) {
            return true;
        }
        std::size_t blanks = 0;
        for (; pos < line.size() && line[pos] == ' '; ++pos) {
            ++blanks;
        }
        // Letters side by side count 0 blanks and fail, as do 2 blanks; blanks at the end of the
        // line fail whatever their number.
        if ((blanks != 1 && blanks != 3) || pos == line.size()) {
            return false;
        }
    }
    // Reached only by an empty line, which is no title.
    return false;
}

TEST(MenuTitle, IsInSpacedCapitals) {
    EXPECT_TRUE(is_spaced_capitals(MENU_TITLE_FIRST.view()));
    EXPECT_TRUE(is_spaced_capitals(MENU_TITLE_SECOND.view()));
    // Two blanks between Я and О: the check must be able to fail, or the two passes above would
    // mean little.
    const auto two_blanks = console::cp866(u8"Д Л Я  О Б");
    EXPECT_FALSE(is_spaced_capitals(two_blanks.view()));
}

TEST_F(MenuScreenTest, PanelIsFramedInLightCyanOnBlue) {
    const console::Screen& s = first_menu();
    // 38 strokes and 2 corners make the 40 columns from 22 to 61. A stroke is several bytes in
    // UTF-8, so it is appended as a string.
    std::string rule;
    for (int i = 0; i < 38; ++i) {
        rule += "═";
    }
    EXPECT_EQ(s.text(11, 22, 40), "╔" + rule + "╗");
    EXPECT_EQ(s.text(19, 22, 40), "╚" + rule + "╝");
    for (int row = 12; row <= 18; ++row) {
        EXPECT_EQ(s.text(row, 22, 1), "║") << row;
        EXPECT_EQ(s.text(row, 61, 1), "║") << row;
        EXPECT_EQ(s.cell(row, 22).colour, console::LIGHT_CYAN);
        EXPECT_EQ(s.cell(row, 22).background, console::BLUE);
        EXPECT_EQ(s.cell(row, 23), (Cell{FULL_BLOCK, console::BLUE, console::MAGENTA})) << row;
        EXPECT_EQ(s.cell(row, 60), (Cell{FULL_BLOCK, console::BLUE, console::MAGENTA})) << row;
        EXPECT_EQ(s.cell(row, 21).ch, ' ');
        EXPECT_EQ(s.cell(row, 62).ch, ' ');
    }
    for (int c = 22; c <= 61; ++c) {
        EXPECT_EQ(s.cell(11, c).colour, console::LIGHT_CYAN);
        EXPECT_EQ(s.cell(19, c).background, console::BLUE);
    }
}

TEST_F(MenuScreenTest, ItemsOnCyanWithTheFirstHighlighted) {
    const console::Screen& s = first_menu();
    for (int item = 1; item <= 3; ++item) {
        const int row = 11 + 2 * item;
        EXPECT_EQ(s.text(row, 25, 34),
                  console::to_utf8(MENU_ITEMS[static_cast<std::size_t>(item - 1)].view()));
        const Cell expected = item == 1 ? Cell{' ', console::LIGHT_GREY, console::RED}
                                        : Cell{' ', console::BLACK, console::CYAN};
        for (int c = 25; c <= 58; ++c) {
            EXPECT_EQ(s.cell(row, c).colour, expected.colour) << row << "," << c;
            EXPECT_EQ(s.cell(row, c).background, expected.background) << row << "," << c;
        }
        // Columns 24 and 59 stay panel, so the item's colours end with its 34 characters.
        EXPECT_EQ(s.cell(row, 24), (Cell{FULL_BLOCK, console::BLUE, console::MAGENTA}));
        EXPECT_EQ(s.cell(row, 59), (Cell{FULL_BLOCK, console::BLUE, console::MAGENTA}));
    }
    EXPECT_EQ(highlighted_item(s), 1);
    // The text position rests on the blue panel after the item, where no cursor shows.
    EXPECT_EQ(s.cursor_row(), 13);
    EXPECT_EQ(s.cursor_column(), 59);
}

// A key of the script: a scan code sent with press_extended, or a plain character code.
struct Press {
    std::uint8_t code = 0;
    bool extended = false;
};

constexpr Press ARROW_UP{testing::UP_SCAN, true};
constexpr Press ARROW_DOWN{testing::DOWN_SCAN, true};
// H and P have the character codes 72 and 80, the numbers of the PC's scan codes for up and down,
// and the cases expect them to move the highlight as the arrows do.
constexpr Press LETTER_H{'H', false};
constexpr Press LETTER_P{'P', false};

struct MoveCase {
    std::vector<Press> presses;
    int item = 1;
};

TEST(MenuLoop, HighlightMovesWithoutWrappingAround) {
    // A press past either end is dropped, not remembered: three times down and once up goes 1, 2,
    // 3, 3, 2. Small h and p move nothing.
    const MoveCase cases[] = {
        {{}, 1},
        {{ARROW_DOWN}, 2},
        {{ARROW_DOWN, ARROW_DOWN}, 3},
        {{ARROW_DOWN, ARROW_DOWN, ARROW_DOWN}, 3},
        {{ARROW_UP}, 1},
        {{ARROW_DOWN, ARROW_DOWN, ARROW_UP}, 2},
        {{ARROW_DOWN, ARROW_DOWN, ARROW_DOWN, ARROW_UP}, 2},
        {{LETTER_P}, 2},
        {{LETTER_P, LETTER_P, LETTER_H}, 2},
        {{LETTER_P, ARROW_DOWN, LETTER_H, ARROW_UP, LETTER_H}, 1},
        {{{'h', false}, {'p', false}, {'x', false}, {27, false}, {9, false}}, 1},
        {{{75, true}, {77, true}, {0, false}}, 1},  // left, right and a bare 0
    };
    for (const MoveCase& c : cases) {
        // The backend and its scope last for one case, so keys left over from it cannot reach the
        // next.
        console::ScriptedBackend case_keys;
        const console::BackendScope case_scope{case_keys};
        case_keys.type(" ");
        for (const Press& p : c.presses) {
            if (p.extended) {
                case_keys.press_extended(p.code);
            } else {
                case_keys.press(p.code);
            }
        }
        LauncherState state;
        EXPECT_THROW(run_launcher(state), console::InputEnded);
        EXPECT_EQ(highlighted_item(console::screen()), c.item) << "after " << c.presses.size();
        EXPECT_EQ(state.current_item, c.item);
        EXPECT_EQ(console::screen().cursor_row(), 11 + 2 * c.item);
        EXPECT_EQ(console::screen().cursor_column(), 59);
    }
}

TEST_F(LauncherTest, KeysThatMoveNothingLeaveTheScreenAsItWas) {
    // Up on the first item, other keys, then down twice and down on the last.
    keys.type(" ").press_extended(testing::UP_SCAN).type("x").press(27).press_extended(75);
    keys.press_extended(testing::DOWN_SCAN).type("P").press_extended(testing::DOWN_SCAN).type("P");
    run_until_script_ends();
    // Nine keys are answered and the tenth wait finds the script empty. ASSERT stops the test
    // here, because the lines below index up to waits[9].
    ASSERT_EQ(waits.size(), 10U);
    // waits[0] is the title, waits[1] the first menu, waits[i] the menu after its
    // (i-1)th key.
    for (std::size_t i = 2; i <= 5; ++i) {
        EXPECT_TRUE(same_screen(waits[i], waits[1])) << "wait " << i;
    }
    EXPECT_EQ(highlighted_item(waits[7]), 3);
    EXPECT_TRUE(same_screen(waits[8], waits[7]));
    EXPECT_TRUE(same_screen(waits[9], waits[7]));
}

}  // namespace
}  // namespace launcher
