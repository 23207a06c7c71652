#include "console/terminal_style.h"

#include <gtest/gtest.h>

#include "console/colours.h"

namespace console {
namespace {

Cell cell(int colour, int background) {
    return Cell{'A', static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(background)};
}

TEST(TerminalStyle, MapsEveryPcColourToItsTerminalColour) {
    struct Row {
        int pc;
        std::int16_t ansi;
    };
    // Terminal numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
    constexpr Row rows[] = {{BLACK, 0}, {BLUE, 4},    {GREEN, 2}, {CYAN, 6},
                            {RED, 1},   {MAGENTA, 5}, {BROWN, 3}, {LIGHT_GREY, 7}};
    for (const Row& row : rows) {
        EXPECT_EQ(terminal_style(cell(row.pc, BLACK), 16).foreground, row.ansi) << row.pc;
        EXPECT_EQ(terminal_style(cell(row.pc + 8, BLACK), 16).foreground, row.ansi + 8) << row.pc;
        EXPECT_EQ(terminal_style(cell(WHITE, row.pc), 16).background, row.ansi) << row.pc;
    }
}

TEST(TerminalStyle, BrightColoursAreBoldOnEightColourTerminals) {
    EXPECT_EQ(terminal_style(cell(YELLOW, BLUE), 8), (TerminalStyle{3, 4, true, false, false}));
    EXPECT_EQ(terminal_style(cell(YELLOW, BLUE), 256), (TerminalStyle{11, 4, false, false, false}));
    EXPECT_EQ(terminal_style(cell(BROWN, BLUE), 8), (TerminalStyle{3, 4, false, false, false}));
}

TEST(TerminalStyle, BrightColoursOnlyWithAPairForEveryCombination) {
    struct Row {
        int colours, pairs, used;
    };
    // xterm-256color, xterm-16color, a 16-colour entry with 64 pairs, xterm, screen, none.
    constexpr Row rows[] = {{256, 65536, 16}, {16, 256, 16}, {16, 128, 16}, {16, 64, 8},
                            {8, 64, 8},       {0, 0, 0},     {2, 2, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(usable_colours(row.colours, row.pairs), row.used)
            << row.colours << " colours, " << row.pairs << " pairs";
    }
}

TEST(TerminalStyle, BlinkIsAnAttributeAndBackgroundKeepsThreeBits) {
    // 28 is blinking light red, 30 blinking yellow; background 11 shows cyan.
    EXPECT_EQ(terminal_style(cell(LIGHT_RED + BLINK, LIGHT_CYAN), 16),
              (TerminalStyle{9, 6, false, true, false}));
    EXPECT_EQ(terminal_style(cell(YELLOW + BLINK, BLACK), 8),
              (TerminalStyle{3, 0, true, true, false}));
}

TEST(TerminalStyle, WithoutColoursFollowsTheMonochromeRules) {
    EXPECT_EQ(terminal_style(cell(BLACK, LIGHT_GREY), 0),
              (TerminalStyle{7, 0, false, false, true}));
    EXPECT_EQ(terminal_style(cell(WHITE, BLUE), 0), (TerminalStyle{7, 0, true, false, false}));
    EXPECT_EQ(terminal_style(cell(LIGHT_GREY + BLINK, BLACK), 0),
              (TerminalStyle{7, 0, false, true, false}));
}

TEST(TerminalGlyphs, ShowsEachGlyphTheTerminalHasAndAStandInForTheRest) {
    const auto only_cyrillic_and_ascii = [](char32_t glyph) {
        return glyph < 128 || (glyph >= U'А' && glyph <= U'я');
    };
    const auto glyphs = terminal_glyphs(only_cyrillic_and_ascii);
    EXPECT_EQ(glyphs['A'], U'A');
    EXPECT_EQ(glyphs[128], U'А');
    EXPECT_EQ(glyphs[RING], U'o');
    EXPECT_EQ(glyphs[FULL_BLOCK], U'?');
    EXPECT_EQ(glyphs[1], U'?');

    const auto all = terminal_glyphs([](char32_t) { return true; });
    EXPECT_EQ(all, CP866_GLYPHS);
}

}  // namespace
}  // namespace console
