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

template <std::size_t WIDTH, std::size_t N>
consteval FixedText<WIDTH> fixed_text(const char8_t (&utf8)[N]) {
    FixedText<WIDTH> fixed;
    const std::size_t length =
        console::utf8_to_cp866(std::u8string_view(utf8, N - 1), fixed.bytes.data(), WIDTH);
    if (length != WIDTH) {
        throw "a launcher text is narrower than its place";
    }
    return fixed;
}

}  // namespace launcher
