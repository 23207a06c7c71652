// UTF-8 of one character for the tests, written apart from the product's own
// conversions so that it can check them. Characters below U+10000 only, as on
// the screens and keyboards here; surrogates are encoded like any other value
// (the flood test sends them as bad input).
#pragma once

#include <string>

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

}  // namespace test_support
