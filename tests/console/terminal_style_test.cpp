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
    EXPECT_EQ(terminal_style(cell(YELLOW, BLUE), 16), (TerminalStyle{11, 4, false, false, false}));
    EXPECT_EQ(terminal_style(cell(BROWN, BLUE), 8), (TerminalStyle{3, 4, false, false, false}));
}

TEST(TerminalStyle, ColoursUsedFollowWhatTheTerminalHas) {
    struct Row {
        int colours;
        bool direct;
        int used;
    };
    // xterm-direct, xterm-256color, xterm-16color, xterm, vt100, a two-colour entry.
    constexpr Row rows[] = {{1 << 24, true, DIRECT_COLOURS}, {256, true, DIRECT_COLOURS},
                            {256, false, PALETTE_256},       {16, false, SIXTEEN_COLOURS},
                            {8, false, EIGHT_COLOURS},       {0, false, NO_COLOURS},
                            {2, false, NO_COLOURS}};
    for (const Row& row : rows) {
        EXPECT_EQ(usable_colours(row.colours, row.direct), row.used)
            << row.colours << " colours" << (row.direct ? ", direct" : "");
    }
}

// A theme recolours the terminal's first sixteen; the palette's cube and grey
// ramp and direct colours show the VGA values in every theme.
TEST(TerminalStyle, With256OrDirectColoursPaintsTheVgaColours) {
    struct Row {
        int pc;
        std::int32_t palette;
        std::int32_t direct;
    };
    constexpr Row rows[] = {
        {BLACK, 16, 0x010101},      {BLUE, 19, 0x0000AA},           {GREEN, 34, 0x00AA00},
        {CYAN, 37, 0x00AAAA},       {RED, 124, 0xAA0000},           {MAGENTA, 127, 0xAA00AA},
        {BROWN, 130, 0xAA5500},     {LIGHT_GREY, 248, 0xAAAAAA},    {DARK_GREY, 240, 0x555555},
        {LIGHT_BLUE, 63, 0x5555FF}, {LIGHT_GREEN, 83, 0x55FF55},    {LIGHT_CYAN, 87, 0x55FFFF},
        {LIGHT_RED, 203, 0xFF5555}, {LIGHT_MAGENTA, 207, 0xFF55FF}, {YELLOW, 227, 0xFFFF55},
        {WHITE, 231, 0xFFFFFF},
    };
    for (const Row& row : rows) {
        const TerminalStyle palette = terminal_style(cell(row.pc, row.pc & 7), PALETTE_256);
        EXPECT_EQ(palette.foreground, row.palette) << row.pc;
        EXPECT_EQ(palette.background, PALETTE_OF_PC_COLOUR[static_cast<std::size_t>(row.pc & 7)]);
        EXPECT_FALSE(palette.bold) << row.pc;
        const TerminalStyle direct = terminal_style(cell(row.pc, row.pc & 7), DIRECT_COLOURS);
        EXPECT_EQ(direct.foreground, row.direct) << row.pc;
    }
}

TEST(TerminalStyle, BlinkIsAnAttributeAndBackgroundKeepsThreeBits) {
    // 28 is blinking light red, 30 blinking yellow; background 11 shows cyan.
    EXPECT_EQ(terminal_style(cell(LIGHT_RED + BLINK, LIGHT_CYAN), 16),
              (TerminalStyle{9, 6, false, true, false}));
    EXPECT_EQ(terminal_style(cell(YELLOW + BLINK, BLACK), 8),
              (TerminalStyle{3, 0, true, true, false}));
    EXPECT_EQ(terminal_style(cell(YELLOW + BLINK, LIGHT_CYAN), PALETTE_256),
              (TerminalStyle{227, 37, false, true, false}));
}

// Without colours a cell is reverse video where its background is brighter than
// its text: the menus' current item (light grey on red or magenta) then stands
// out of the others (black on cyan), as it does in colour.
TEST(TerminalStyle, WithoutColoursShowsTheMenuHighlightAndMarksByAttributes) {
    struct Row {
        int colour, background;
        TerminalStyle style;
    };
    const TerminalStyle plain{DEFAULT_COLOUR, DEFAULT_COLOUR};
    const auto with = [plain](bool bold, bool blink, bool reverse) {
        TerminalStyle style = plain;
        style.bold = bold;
        style.blink = blink;
        style.reverse = reverse;
        return style;
    };
    const Row rows[] = {
        {LIGHT_GREY, RED, with(false, false, false)},      // the launcher's current item
        {BLACK, LIGHT_CYAN, with(false, false, true)},     // its other items
        {LIGHT_GREY, MAGENTA, with(false, false, false)},  // the technique course's current item
        {BLACK, LIGHT_CYAN & 7, with(false, false, true)},
        {BLACK, LIGHT_GREY, with(false, false, true)},
        {YELLOW, CYAN, with(true, false, false)},            // the initial course's text
        {LIGHT_RED + BLINK, CYAN, with(true, true, false)},  // its wrong-key marks
        {YELLOW + BLINK, BLUE, with(true, true, false)},
        {LIGHT_GREY, BLACK, plain},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(terminal_style(cell(row.colour, row.background), NO_COLOURS), row.style)
            << row.colour << " on " << row.background;
    }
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
