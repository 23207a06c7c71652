// Screen texts of a fixed width: written in UTF-8 in the source, stored as code
// page 866 bytes, zero-terminated. A text of the wrong width fails compilation,
// so the logo rows, the caption and the menu texts always fill their places.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/cp866.h"

namespace launcher {

template <std::size_t WIDTH>
struct FixedText {
    std::array<char, WIDTH + 1> bytes{};

    constexpr const char* c_str() const { return bytes.data(); }
    constexpr std::string_view view() const { return {bytes.data(), WIDTH}; }
    static constexpr std::size_t size() { return WIDTH; }
};

// Converts as console::cp866 does, a character at a time, so that the width is
// checked as the text is converted.
template <std::size_t WIDTH, std::size_t N>
consteval FixedText<WIDTH> fixed_text(const char8_t (&utf8)[N]) {
    FixedText<WIDTH> fixed;
    const std::u8string_view source(utf8, N - 1);
    std::size_t pos = 0;
    std::size_t length = 0;
    while (pos < source.size()) {
        const auto code_point = console::decode_utf8(source, pos);
        if (!code_point) {
            throw "ill-formed UTF-8 in a screen text";
        }
        const auto byte = console::cp866_byte(*code_point);
        if (!byte) {
            throw "a screen text holds a character that code page 866 lacks";
        }
        if (length == WIDTH) {
            throw "a launcher text is wider than its place";
        }
        fixed.bytes[length++] = static_cast<char>(*byte);
    }
    if (length != WIDTH) {
        throw "a launcher text is narrower than its place";
    }
    return fixed;
}

}  // namespace launcher
