// The glyph table the page draws with, as the build made it from the console
// font: every byte of code page 866 has its shape, blanks are blank.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string font_table() {
    std::ifstream in(WEB_FONT_TABLE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string glyph(const std::string& table, int byte) {
    return table.substr(static_cast<std::size_t>(byte) * 16, 16);
}

TEST(FontTable, HoldsEveryGlyphOfCodePage866) {
    const std::string table = font_table();
    ASSERT_EQ(table.size(), 256u * 16u);
    const std::string blank(16, '\0');
    for (int byte = 0; byte < 256; ++byte) {
        const bool is_blank = byte == 0 || byte == 32 || byte == 255;
        EXPECT_EQ(glyph(table, byte) == blank, is_blank) << "byte " << byte;
    }
    EXPECT_EQ(glyph(table, 219), std::string(16, '\xff'));  // the full block
    // Bytes 16 and 17, the filled pointers, come from the font's triangles.
    EXPECT_NE(glyph(table, 16), glyph(table, 17));
    // The Cyrillic letters are the font's own, not their Latin look-alikes' stand-ins.
    EXPECT_NE(glyph(table, 129), glyph(table, 130));    // Б and В
    EXPECT_NE(glyph(table, 0xA0), glyph(table, 0xE0));  // а and р
}

}  // namespace
