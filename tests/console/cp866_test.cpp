// The glyph table against the C library's own CP866 converter.
#include <iconv.h>

#include <gtest/gtest.h>

#include "console/cp866.h"

namespace console {
namespace {

TEST(Cp866Table, UpperHalfAgreesWithIconv) {
    // iconv_open takes the target encoding first, so this reads CP866 and writes UTF-8.
    iconv_t cd = iconv_open("UTF-8", "CP866");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 128; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* in_ptr = in;
        char* out_ptr = out;
        std::size_t in_left = 1;
        // iconv lowers this by the bytes it writes, so the glyph's length is what is gone from 8:
        // a three-byte glyph leaves 5.
        std::size_t out_left = sizeof out;
        ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
        EXPECT_EQ(glyph_utf8(static_cast<unsigned char>(byte)),
                  std::string(out, sizeof out - out_left))
            << "byte " << byte;
    }
    iconv_close(cd);
}

TEST(Cp866Table, ControlCodesShowAsPcPictures) {
    EXPECT_EQ(glyph_utf8(9), "○");
    EXPECT_EQ(glyph_utf8(1), "☺");
    EXPECT_EQ(glyph_utf8(27), "←");
    EXPECT_EQ(glyph_utf8(127), "⌂");
    EXPECT_EQ(glyph_utf8(0), " ");
}

TEST(Cp866Table, EveryGlyphHasItsByteBack) {
    for (int byte = 128; byte < 256; ++byte) {
        EXPECT_EQ(cp866_byte(CP866_GLYPHS[static_cast<std::size_t>(byte)]), byte);
    }
    EXPECT_FALSE(cp866_byte(U'€'));
}

TEST(Cp866Conversion, RoundTripAndDroppedCharacters) {
    // The dash has no byte in the code page and goes, but the spaces on both sides of it stay,
    // hence the two in a row.
    EXPECT_EQ(to_utf8(to_cp866("Вал, дол — лад!")), "Вал, дол  лад!");
    // 0xff never occurs in UTF-8, and 0xd0 at the end lacks its second byte; only the letter
    // between them is left.
    EXPECT_EQ(to_cp866("\xff"
                       "a\xd0"),
              "a");  // ill-formed bytes are dropped
}

}  // namespace
}  // namespace console
