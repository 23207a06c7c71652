// UTF-8 for the tests, written apart from the product's own conversions so that
// it can check them: one character's bytes, the characters of a text, and its
// first characters. Characters below U+10000 only, as on the screens and
// keyboards here; surrogates are encoded like any other value (the flood test
// sends them as bad input).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

inline std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The characters of a UTF-8 text: the cells it takes on a screen.
inline int glyph_count(std::string_view utf8) {
    int count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// The first `count` characters of a UTF-8 text.
inline std::string first_glyphs(std::string_view utf8, int count) {
    std::size_t end = 0;
    for (int taken = 0; end < utf8.size(); ++end) {
        if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && taken++ == count) {
            break;
        }
    }
    return std::string(utf8.substr(0, end));
}

}  // namespace test_support
