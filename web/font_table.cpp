// Build tool: reads an 8x16 PSF console font (version 1 or 2, gzipped or not)
// with a Unicode table and writes the 256 glyphs of code page 866, 16 bytes
// each, in byte order: the bitmap font the page draws the screen with.
// Usage: font_table FONT.psf[.gz] OUT.bin

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/cp866.h"

namespace {

constexpr std::size_t GLYPH_ROWS = 16;

// Shapes the PC draws that a console font may name by a neighbouring code
// point: the filled pointers of bytes 16 and 17.
constexpr std::array<std::pair<char32_t, char32_t>, 2> ALTERNATIVES = {{
    {U'►', U'▶'},
    {U'◄', U'◀'},
}};

std::optional<std::vector<unsigned char>> read_gzip(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    std::array<unsigned char, 65536> buffer{};
    for (;;) {
        const int got = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            gzclose(file);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    gzclose(file);
    return bytes;
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct Font {
    std::vector<unsigned char> bitmaps;  // GLYPH_ROWS bytes per glyph
    std::map<char32_t, std::size_t> glyph_of;
};

// Where a font's Unicode table starts and how it is written.
struct TableAt {
    std::size_t count = 0;  // glyphs
    std::size_t table = 0;  // its offset
    bool utf8_table = false;
};

// A version 1 header: the bitmaps follow it (as many as the file holds).
std::string read_psf1_header(const std::vector<unsigned char>& b, Font& font, TableAt& at) {
    const unsigned mode = b[2];
    if (b[3] != GLYPH_ROWS) {
        return "the font's glyphs are not 16 rows high";
    }
    if ((mode & 0x02) == 0) {
        return "the font has no Unicode table";
    }
    at.count = (mode & 0x01) != 0 ? 512 : 256;
    at.table = 4 + at.count * GLYPH_ROWS;
    font.bitmaps.assign(b.begin() + 4, b.begin() + static_cast<long>(std::min(at.table, b.size())));
    return {};
}

std::string read_psf2_header(const std::vector<unsigned char>& b, Font& font, TableAt& at) {
    const std::size_t header = le32(b, 8);
    const bool has_table = (le32(b, 12) & 1) != 0;
    at.count = le32(b, 16);
    const std::size_t bytes_per_glyph = le32(b, 20);
    if (le32(b, 24) != GLYPH_ROWS || le32(b, 28) != 8 || bytes_per_glyph != GLYPH_ROWS) {
        return "the font's glyphs are not 8x16";
    }
    if (!has_table) {
        return "the font has no Unicode table";
    }
    at.table = header + at.count * GLYPH_ROWS;
    at.utf8_table = true;
    if (at.table <= b.size()) {
        font.bitmaps.assign(b.begin() + static_cast<long>(header),
                            b.begin() + static_cast<long>(at.table));
    }
    return {};
}

// A version 2 table: UTF-8 code points, 0xFF ending a glyph's, 0xFE before a
// sequence of combining characters.
void read_utf8_table(const std::vector<unsigned char>& b, const TableAt& table, Font& font) {
    std::size_t glyph = 0;
    std::size_t at = table.table;
    while (glyph < table.count && at < b.size()) {
        if (b[at] == 0xFF) {
            ++glyph;
            ++at;
            continue;
        }
        if (b[at] == 0xFE) {  // a sequence of combining characters follows
            ++at;
            continue;
        }
        std::u8string_view rest(reinterpret_cast<const char8_t*>(b.data()) + at, b.size() - at);
        std::size_t used = 0;
        const std::optional<char32_t> decoded = console::decode_utf8(rest, used);
        at += used == 0 ? 1 : used;
        if (decoded) {
            font.glyph_of.emplace(*decoded, glyph);
        }
    }
}

// A version 1 table: 16-bit code points, 0xFFFF ending a glyph's, 0xFFFE before
// a sequence.
void read_ucs2_table(const std::vector<unsigned char>& b, const TableAt& table, Font& font) {
    std::size_t glyph = 0;
    std::size_t at = table.table;
    while (glyph < table.count && at + 1 < b.size()) {
        const unsigned value = b[at] | b[at + 1] << 8;
        at += 2;
        if (value == 0xFFFF) {
            ++glyph;
            continue;
        }
        if (value != 0xFFFE) {
            font.glyph_of.emplace(static_cast<char32_t>(value), glyph);
        }
    }
}

// Decodes the font; an error message for a font that is not 8x16 with a table.
std::string parse(const std::vector<unsigned char>& b, Font& font) {
    TableAt table;
    std::string error;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        error = read_psf1_header(b, font, table);
    } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572) {
        error = read_psf2_header(b, font, table);
    } else {
        return "not a PSF font";
    }
    if (!error.empty()) {
        return error;
    }
    if (table.table > b.size()) {
        return "the font is cut short";
    }
    if (table.utf8_table) {
        read_utf8_table(b, table, font);
    } else {
        read_ucs2_table(b, table, font);
    }
    return {};
}

std::optional<std::size_t> glyph_for(const Font& font, char32_t code_point) {
    if (const auto found = font.glyph_of.find(code_point); found != font.glyph_of.end()) {
        return found->second;
    }
    for (const auto& [wanted, alternative] : ALTERNATIVES) {
        if (wanted == code_point) {
            return glyph_for(font, alternative);
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_table FONT.psf[.gz] OUT.bin\n");
        return 2;
    }
    const std::optional<std::vector<unsigned char>> bytes = read_gzip(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "font_table: cannot read %s\n", argv[1]);
        return 1;
    }
    Font font;
    if (const std::string error = parse(*bytes, font); !error.empty()) {
        std::fprintf(stderr, "font_table: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string table(256 * GLYPH_ROWS, '\0');
    std::string missing;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        // Bytes 0 and 32 are blank cells on the PC whatever the font has there.
        const char32_t code_point = console::CP866_GLYPHS[byte];
        if (byte == 0 || code_point == U' ') {
            continue;
        }
        const std::optional<std::size_t> glyph = glyph_for(font, code_point);
        if (!glyph || (*glyph + 1) * GLYPH_ROWS > font.bitmaps.size()) {
            // Appended in two steps: "literal" + std::string&& makes gcc's
            // Release build warn of a restrict overlap that cannot happen.
            missing += ' ';
            missing += std::to_string(byte);
            continue;
        }
        for (std::size_t row = 0; row < GLYPH_ROWS; ++row) {
            table[byte * GLYPH_ROWS + row] =
                static_cast<char>(font.bitmaps[*glyph * GLYPH_ROWS + row]);
        }
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "font_table: %s lacks the glyphs of bytes%s\n", argv[1],
                     missing.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(table.data(), static_cast<std::streamsize>(table.size()));
    return out ? 0 : 1;
}
