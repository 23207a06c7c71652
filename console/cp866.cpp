/*
 * Converts whole strings between UTF-8 and code page 866 at run time, using the header's decoder
 * and reverse lookup one way and its glyph table the other. The two ways are not inverse for bytes
 * 0 to 31 and 127: byte 9 becomes ○, which to_cp866 then drops.
 */
#include "console/cp866.h"

namespace console {

namespace {

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        // Ж, U+0416, gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96.
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string to_cp866(std::string_view utf8) {
    const std::u8string_view text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code_point = decode_utf8(text, pos);
        if (!code_point) {
            // No endless loop: decode_utf8 has already moved pos past the bad lead byte.
            continue;
        }
        if (const auto byte = cp866_byte(*code_point)) {
            out += static_cast<char>(*byte);
        }
    }
    return out;
}

std::string glyph_utf8(unsigned char byte) {
    std::string out;
    append_utf8(out, CP866_GLYPHS[byte]);
    return out;
}

std::string to_utf8(std::string_view cp866_bytes) {
    std::string out;
    for (const char c : cp866_bytes) {
        // Where char is signed, byte 0x86 is negative and would index outside the table without
        // the cast.
        append_utf8(out, CP866_GLYPHS[static_cast<unsigned char>(c)]);
    }
    return out;
}

}  // namespace console
