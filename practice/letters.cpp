// The practice alphabets and the initial course's zones, from the drill items of
// each exercise (the keys the learner's fingers have been shown).
#include "practice/letters.h"

#include <array>
#include <string>

#include "console/cp866.h"

namespace practice {

namespace {

struct Zone {
    int exercise = 0;
    std::u8string_view russian;
    std::u8string_view latin;
};

// The letters the drills of exercises 1 to 4 bring in.
constexpr std::array<Zone, 4> ZONES = {{
    {1, u8"фываолдж", u8"asdfjkl"},
    {2, u8"пркенгмить", u8"ghrtyuvbnm"},
    {3, u8"цушщчс", u8"weoixc"},
    {4, u8"бюйязхэъ", u8"zqp"},
}};

constexpr int FIRST_CONSOLIDATION = 5;
constexpr int LAST_CONSOLIDATION = 7;

LetterSet set_of(std::u8string_view utf8) {
    LetterSet set;
    for (const char byte : to_cp866({reinterpret_cast<const char*>(utf8.data()), utf8.size()})) {
        set.set(static_cast<unsigned char>(byte));
    }
    return set;
}

}  // namespace

LetterSet alphabet_letters(Alphabet alphabet) {
    return alphabet == Alphabet::russian ? set_of(u8"абвгдежзийклмнопрстуфхцчшщъыьэюя")
                                         : set_of(u8"abcdefghijklmnopqrstuvwxyz");
}

bool is_letter(Alphabet alphabet, char byte) {
    static const LetterSet russian = alphabet_letters(Alphabet::russian);
    static const LetterSet latin = alphabet_letters(Alphabet::latin);
    return holds(alphabet == Alphabet::russian ? russian : latin, byte);
}

LetterSet exercise_letters(Alphabet alphabet, int exercise) {
    if (exercise >= FIRST_CONSOLIDATION && exercise <= LAST_CONSOLIDATION) {
        return alphabet_letters(alphabet);
    }
    for (const Zone& zone : ZONES) {
        if (zone.exercise == exercise) {
            return set_of(alphabet == Alphabet::russian ? zone.russian : zone.latin);
        }
    }
    return {};
}

LetterSet home_row(Alphabet alphabet) {
    return exercise_letters(alphabet, 1);
}

std::string letters_of(const LetterSet& set) {
    std::string letters;
    for (std::size_t byte = 0; byte < set.size(); ++byte) {
        if (set.test(byte)) {
            letters += static_cast<char>(byte);
        }
    }
    return letters;
}

std::string to_utf8(std::string_view cp866) {
    std::string out;
    for (const char byte : cp866) {
        const char32_t code_point = console::CP866_GLYPHS[static_cast<unsigned char>(byte)];
        if (code_point < 0x80) {
            out += static_cast<char>(code_point);
        } else if (code_point < 0x800) {
            out += static_cast<char>(0xC0 | (code_point >> 6));
            out += static_cast<char>(0x80 | (code_point & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code_point >> 12));
            out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code_point & 0x3F));
        }
    }
    return out;
}

std::string to_cp866(std::string_view utf8) {
    const std::u8string_view text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code_point = console::decode_utf8(text, pos);
        if (!code_point) {
            continue;
        }
        if (const auto byte = console::cp866_byte(*code_point)) {
            out += static_cast<char>(*byte);
        }
    }
    return out;
}

}  // namespace practice
