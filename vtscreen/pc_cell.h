// A cell of the PC's text memory, as a terminal emulator's cell maps back to it:
// the code page 866 glyph byte and the attribute byte (blink in bit 7, the
// background in bits 4-6, the text colour in bits 0-3).
#pragma once

#include <vterm.h>

#include <cstdint>

namespace vtscreen {

struct PcCell {
    char32_t code_point = U' ';  // what the terminal shows
    unsigned char glyph = ' ';   // its code page 866 byte ('?' when the code page lacks it)
    int colour = 7;              // 0-15; -1 when no PC colour shows so
    int background = 0;          // 0-7; 8-15 when the terminal shows a bright background
    bool blink = false;
    bool bold = false;

    // As the PC's text memory holds it: a bright background loses its bright bit.
    unsigned char attribute() const {
        const int text = colour < 0 ? 7 : colour & 15;
        const int back = background < 0 ? 0 : background & 7;
        return static_cast<unsigned char>((blink ? 0x80 : 0) | back << 4 | text);
    }
    friend bool operator==(const PcCell&, const PcCell&) = default;
};

// The code page 866 byte whose glyph is the code point; '?' when there is none.
unsigned char glyph_byte(char32_t code_point);

// The one place where the terminal's colours turn back into the PC's: ANSI 4
// blue is PC 1, a bold dark colour is bright, a 256-colour palette entry past
// the sixteen and an RGB colour are the nearest VGA colour (what the painter
// sends there), reverse video swaps the two sides.
PcCell pc_cell(const VTermScreenCell& cell);

}  // namespace vtscreen
