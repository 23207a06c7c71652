// The practice alphabets and the initial course's zones, from the drill items of
// each exercise (the keys the learner's fingers have been shown).
#include "practice/letters.h"

#include <array>
#include <string>

#include "console/cp866.h"

namespace practice {

namespace {

// Turns an alphabet or an exercise number into a set of code page 866 bytes. The letters stand as
// UTF-8 literals, and set_of converts them and sets one bit per byte, so order and repeats in a
// literal do not matter. exercise_letters looks in the zone table first settled by the
// consolidation range, and home_row is its answer for exercise 1.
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
        // Russian letters lie above 0x7F: where char is signed they would be negative and index
        // far outside the set.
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
    // Built on the first call and kept, so that checking a text does not convert the alphabet for
    // each byte.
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
    // Numbers outside 1 to 7 give an empty set, not an error.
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

}  // namespace practice
