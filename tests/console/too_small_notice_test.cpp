/*
 * Checks how too_small_notice lays its text out: a table of window sizes compared line by line
 * with expected rows, columns and wrapping, then a window narrower than some words.
 */
#include "console/too_small_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {

// GoogleTest finds this by argument-dependent lookup, so it must stay outside the unnamed
// namespace below.
void PrintTo(const NoticeLine& line, std::ostream* out) {
    *out << "(" << line.row << ", " << line.column << ", " << line.text.size() << " chars)";
}

namespace {

struct Case {
    int rows;
    int columns;
    std::vector<NoticeLine> lines;
};

// Centring rounds down: at 80x24, two 47-character lines start at row (24 - 2) / 2 = 11, column
// (80 - 47) / 2 = 16.
const std::vector<Case> CASES = {
    {24,
     80,
     {{11, 16, L"Окно терминала мало: нужно 80x25, сейчас 80x24."},
      {12, 16, L"Увеличьте окно или нажмите Ctrl+C, чтобы выйти."}}},
    {20,
     40,
     {{8, 0, L"Окно терминала мало: нужно 80x25, сейчас"},
      {9, 17, L"40x20."},
      {10, 0, L"Увеличьте окно или нажмите Ctrl+C, чтобы"},
      {11, 17, L"выйти."}}},
    // Fewer rows than lines: the first ones, from the top.
    {2, 20, {{0, 0, L"Окно терминала мало:"}, {1, 0, L"нужно 80x25, сейчас"}}},
    {0, 80, {}},
    {25, 0, {}},
};

TEST(TooSmallNotice, WrapsAndCentresItsLinesInTheWindow) {
    for (const Case& c : CASES) {
        EXPECT_EQ(too_small_notice(c.rows, c.columns), c.lines) << c.rows << "x" << c.columns;
    }
}

TEST(TooSmallNotice, CutsWordsWiderThanTheWindow) {
    const std::vector<NoticeLine> lines = too_small_notice(40, 5);
    // Stops the test here, since the lines below index up to lines[2].
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0].text, L"Окно");
    EXPECT_EQ(lines[1].text, L"терми");
    EXPECT_EQ(lines[2].text, L"нала");
    for (const NoticeLine& line : lines) {
        EXPECT_LE(line.column + static_cast<int>(line.text.size()), 5);
        EXPECT_GE(line.column, 0);
    }
}

}  // namespace
}  // namespace console
