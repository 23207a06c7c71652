// The logo is a set of closed outlines, and the fill cells are exactly the blank
// cells inside them, found here from the drawing alone.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <utility>

#include "console/cp866.h"
#include "launcher/logo.h"

namespace launcher {
namespace {

// The four arms of a double-line box-drawing byte, by code page 866 glyph.
struct Arms {
    bool up = false, down = false, left = false, right = false;
};

Arms arms_of(unsigned char byte) {
    switch (console::CP866_GLYPHS[byte]) {
        case U'║':
            return {true, true, false, false};
        case U'═':
            return {false, false, true, true};
        case U'╔':
            return {false, true, false, true};
        case U'╗':
            return {false, true, true, false};
        case U'╚':
            return {true, false, false, true};
        case U'╝':
            return {true, false, true, false};
        case U'╦':
            return {false, true, true, true};
        case U'╩':
            return {true, false, true, true};
        case U'╠':
            return {true, true, false, true};
        case U'╣':
            return {true, true, true, false};
        case U'╬':
            return {true, true, true, true};
        default:
            return {};
    }
}

unsigned char logo_byte(int row, int column) {
    if (row < 0 || row >= static_cast<int>(LOGO.size()) || column < 0 ||
        column >= static_cast<int>(LOGO_WIDTH)) {
        return ' ';
    }
    return static_cast<unsigned char>(
        LOGO[static_cast<std::size_t>(row)].view()[static_cast<std::size_t>(column)]);
}

TEST(Logo, IsBlanksAndDoubleLinesOnly) {
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < static_cast<int>(LOGO_WIDTH); ++column) {
            const unsigned char byte = logo_byte(row, column);
            const Arms a = arms_of(byte);
            EXPECT_TRUE(byte == ' ' || a.up || a.down || a.left || a.right)
                << "row " << row << " column " << column;
        }
    }
}

TEST(Logo, EveryLineMeetsALineOfItsNeighbour) {
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < static_cast<int>(LOGO_WIDTH); ++column) {
            const Arms a = arms_of(logo_byte(row, column));
            // Arms that leave the logo meet a blank there, so they fail too.
            EXPECT_EQ(a.up, arms_of(logo_byte(row - 1, column)).down) << row << "," << column;
            EXPECT_EQ(a.down, arms_of(logo_byte(row + 1, column)).up) << row << "," << column;
            EXPECT_EQ(a.left, arms_of(logo_byte(row, column - 1)).right) << row << "," << column;
            EXPECT_EQ(a.right, arms_of(logo_byte(row, column + 1)).left) << row << "," << column;
        }
    }
}

// A blank is inside an outline when a ray from it to the left crosses the lines
// an odd number of times; the ray runs just above the middle of the row, so it
// crosses exactly the cells whose line goes up.
std::set<std::pair<int, int>> blanks_inside_outlines() {
    std::set<std::pair<int, int>> inside;
    for (int row = 0; row < 9; ++row) {
        bool odd = false;
        for (int column = 0; column < static_cast<int>(LOGO_WIDTH); ++column) {
            const unsigned char byte = logo_byte(row, column);
            odd = odd != arms_of(byte).up;
            if (byte == ' ' && odd) {
                inside.insert({LOGO_TOP_ROW + row, LOGO_LEFT_COLUMN + column});
            }
        }
    }
    return inside;
}

TEST(LogoFillCells, AreExactlyTheBlanksInsideTheOutlines) {
    std::set<std::pair<int, int>> fill;
    for (const LogoCell& cell : logo_fill_cells) {
        EXPECT_TRUE(fill.insert({cell.row, cell.column}).second)
            << "twice: " << cell.row << "," << cell.column;
        EXPECT_GE(cell.row, 8);
        EXPECT_LE(cell.row, 14);
        EXPECT_GE(cell.column, 17);
        EXPECT_LE(cell.column, 64);
    }
    EXPECT_EQ(fill.size(), 114U);
    EXPECT_EQ(fill, blanks_inside_outlines());
}

}  // namespace
}  // namespace launcher
