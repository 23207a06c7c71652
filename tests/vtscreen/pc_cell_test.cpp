// The mapping of terminal cells back to PC cells: what the painter writes for
// each PC colour, in each colour depth, must read back as that colour, and the
// glyphs as their code page 866 bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vtscreen/vt_screen.h"

namespace {

using vtscreen::PcCell;

PcCell shown_after(const std::string& output) {
    vtscreen::VtScreen screen(25, 80, nullptr);
    screen.feed(output);
    return screen.cell(0, 0);
}

struct ColourCase {
    const char* output;  // what the program writes before one 'x'
    int colour;
    int background;
    bool blink;
    unsigned char attribute;
};

TEST(PcCell, TerminalColoursMapBackToPcColours) {
    const ColourCase cases[] = {
        {"", 7, 0, false, 0x07},                      // the terminal's defaults
        {"\x1b[34;47m", 1, 7, false, 0x71},           // ANSI blue is PC blue
        {"\x1b[31;46m", 4, 3, false, 0x34},           // red on cyan
        {"\x1b[33;44m", 6, 1, false, 0x16},           // ANSI yellow is PC brown
        {"\x1b[1;33;40m", 14, 0, false, 0x0E},        // bold brown on 8 colours is yellow
        {"\x1b[93;44m", 14, 1, false, 0x1E},          // a bright colour of 16
        {"\x1b[38;5;12;48;5;4m", 9, 1, false, 0x19},  // 256 colours: indexed 12 is light blue
        {"\x1b[5;97;41m", 15, 4, true, 0xCF},         // blinking white on red
        {"\x1b[7m", 0, 7, false, 0x70},               // reverse video of the defaults
        {"\x1b[38;2;255;255;85;48;2;0;0;170m", 14, 1, false, 0x1E},  // RGB: the VGA colour
        {"\x1b[38;2;170;85;0;48;2;1;1;1m", 6, 0, false, 0x06},       // VGA brown on black
        {"\x1b[38;5;130;48;5;37m", 6, 3, false, 0x36},   // palette entries nearest brown, cyan
        {"\x1b[38;5;248;48;5;240m", 7, 8, false, 0x07},  // greys: light on dark
    };
    for (const ColourCase& c : cases) {
        const PcCell cell = shown_after(std::string(c.output) + "x");
        EXPECT_EQ(cell.colour, c.colour) << c.output;
        EXPECT_EQ(cell.background, c.background) << c.output;
        EXPECT_EQ(cell.blink, c.blink) << c.output;
        EXPECT_EQ(cell.attribute(), c.attribute) << c.output;
        EXPECT_EQ(cell.glyph, 'x') << c.output;
    }
}

TEST(PcCell, GlyphsMapToCodePage866Bytes) {
    const struct {
        const char* utf8;
        unsigned char byte;
    } cases[] = {
        {" ", 32},  {"A", 'A'}, {"А", 128},      {"я", 239}, {"п", 175},
        {"р", 224}, {"Ё", 240}, {"█", 219},      {"═", 205}, {"☺", 1},
        {"○", 9},   {"⌂", 127}, {"\u00A0", 255}, {"€", '?'},  // the code page lacks the euro
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_after(c.utf8).glyph, c.byte) << c.utf8;
    }
}

TEST(VtScreen, ReportsOnlyTheRowsTouchedSinceTheLastLook) {
    vtscreen::VtScreen screen(25, 80, nullptr);
    screen.take_changed_rows();
    screen.feed("\x1b[5;10Hab\x1b[20;1Hc");
    const std::vector<bool> changed = screen.take_changed_rows();
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(changed[static_cast<std::size_t>(row)], row == 4 || row == 19) << row;
    }
    EXPECT_EQ(screen.cursor_row(), 19);
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.text(4, 9, 2), "ab");
    const std::vector<bool> none = screen.take_changed_rows();
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

TEST(VtScreen, CountsBellsAndFollowsTheCursorsVisibility) {
    vtscreen::VtScreen screen(25, 80, nullptr);
    screen.feed("\a\a\x1b[?25l");
    EXPECT_EQ(screen.bells(), 2);
    EXPECT_FALSE(screen.cursor_visible());
    screen.feed("\x1b[?25h");
    EXPECT_TRUE(screen.cursor_visible());
}

TEST(VtScreen, AnswersTheProgramsQueries) {
    std::string answers;
    vtscreen::VtScreen screen(25, 80, [&](std::string_view bytes) { answers += bytes; });
    screen.feed("\x1b[3;7H\x1b[6n");  // where is the cursor?
    EXPECT_EQ(answers, "\x1b[3;7R");
}

}  // namespace
