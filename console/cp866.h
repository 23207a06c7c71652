// Code page 866, the PC's Russian character set: the glyph of every byte as a
// Unicode code point, and conversions between UTF-8 and code page 866 bytes.
// Bytes below 32 and 127 are screen glyphs here (the PC's pictures), not controls.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// Sixteen bytes a row, 0 to 255.
// clang-format off
inline constexpr std::array<char32_t, 256> CP866_GLYPHS = {
    // 0-31: the PC's pictures for the control codes (9 is the ring).
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 32-127: ASCII; 127 is the house.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 128-175: capital А to Я, small а to п.
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // 176-223: shades, box drawing and blocks.
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 224-255: small р to я, then Ё ё Є є Ї ї Ў ў and the last signs.
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};
// clang-format on

inline constexpr unsigned char FULL_BLOCK = 219;
inline constexpr unsigned char RING = 9;

// The byte whose glyph is the code point, if code page 866 has one. Below 128
// a code point is its own byte, so control characters map to themselves.
constexpr std::optional<unsigned char> cp866_byte(char32_t code_point) {
    if (code_point < 128) {
        return static_cast<unsigned char>(code_point);
    }
    for (std::size_t byte = 128; byte < CP866_GLYPHS.size(); ++byte) {
        if (CP866_GLYPHS[byte] == code_point) {
            return static_cast<unsigned char>(byte);
        }
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns nullopt for an
// ill-formed sequence (pos then stands after its first byte).
constexpr std::optional<char32_t> decode_utf8(std::u8string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t code_point = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code_point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + static_cast<std::size_t>(extra) > text.size()) {
        return std::nullopt;
    }
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(extra);
    return code_point;
}

// A screen text of the system, written readably in UTF-8 in the source and stored
// as code page 866 bytes, zero-terminated. Compilation fails on a character the
// code page does not have.
template <std::size_t N>
struct Cp866Text {
    std::array<char, N> bytes{};
    std::size_t length = 0;

    constexpr const char* c_str() const { return bytes.data(); }
    constexpr std::size_t size() const { return length; }
    constexpr std::string_view view() const { return {bytes.data(), length}; }
    constexpr operator const char*() const { return bytes.data(); }  // NOLINT: reads as a C string
};

// Converts UTF-8 into code page 866 bytes at out, at most `capacity` of them, and
// returns how many. Used in constant expressions, where a throw is a compile error:
// ill-formed UTF-8, a character the code page lacks, or a text over capacity.
constexpr std::size_t utf8_to_cp866(std::u8string_view source, char* out, std::size_t capacity) {
    std::size_t pos = 0;
    std::size_t length = 0;
    while (pos < source.size()) {
        const auto code_point = decode_utf8(source, pos);
        if (!code_point) {
            throw "ill-formed UTF-8 in a screen text";
        }
        const auto byte = cp866_byte(*code_point);
        if (!byte) {
            throw "a screen text holds a character that code page 866 lacks";
        }
        if (length == capacity) {
            throw "a screen text is longer than its place";
        }
        out[length++] = static_cast<char>(*byte);
    }
    return length;
}

// The one literal of code page 866 text, in three forms that differ only in
// the room they give it: cp866 as long as the text, cp866_within<CAPACITY> a
// place of CAPACITY characters (so that texts of one place share one type), and
// cp866_width<WIDTH> exactly WIDTH characters (a text that must fill its place,
// a menu item its highlight).
template <std::size_t CAPACITY>
constexpr Cp866Text<CAPACITY + 1> cp866_in_place(std::u8string_view utf8) {
    Cp866Text<CAPACITY + 1> text;
    text.length = utf8_to_cp866(utf8, text.bytes.data(), CAPACITY);
    return text;
}

template <std::size_t N>
consteval Cp866Text<N> cp866(const char8_t (&utf8)[N]) {
    return cp866_in_place<N - 1>(std::u8string_view(utf8, N - 1));
}

template <std::size_t CAPACITY, std::size_t N>
consteval Cp866Text<CAPACITY + 1> cp866_within(const char8_t (&utf8)[N]) {
    return cp866_in_place<CAPACITY>(std::u8string_view(utf8, N - 1));
}

template <std::size_t WIDTH, std::size_t N>
consteval Cp866Text<WIDTH + 1> cp866_width(const char8_t (&utf8)[N]) {
    const Cp866Text<WIDTH + 1> text = cp866_in_place<WIDTH>(std::u8string_view(utf8, N - 1));
    if (text.size() != WIDTH) {
        throw "a screen text is narrower than its place";
    }
    return text;
}

// Run-time conversions, for tests, data tools and the keyboard.
// to_cp866 drops characters the code page lacks and ill-formed sequences.
std::string to_cp866(std::string_view utf8);
std::string to_utf8(std::string_view cp866_bytes);
std::string glyph_utf8(unsigned char byte);

}  // namespace console
