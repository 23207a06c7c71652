// The letters practice lines are made of, per alphabet, as code page 866 bytes:
// the Russian small letters (yo written as ye, as in every course file) and the
// Latin small letters; and the keys each exercise of the initial course brings in.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cp866.h"

namespace practice {

enum class Alphabet : std::uint8_t { latin, russian };

// A set of code page 866 bytes.
using LetterSet = std::bitset<256>;

inline bool holds(const LetterSet& set, char byte) {
    return set.test(static_cast<unsigned char>(byte));
}

// Every small letter of the alphabet.
LetterSet alphabet_letters(Alphabet alphabet);
bool is_letter(Alphabet alphabet, char byte);

// The letters an exercise of the initial course (1 to 9) brings in: the home
// position, the zones of the index, the middle and ring, and the little fingers;
// the consolidation and capital-letter exercises (5 to 7) go over every letter;
// punctuation and digits (8, 9) bring no letter.
LetterSet exercise_letters(Alphabet alphabet, int exercise);

// The home position's letters, where a learner without records starts.
LetterSet home_row(Alphabet alphabet);

// The letters of a set in code page 866 order.
std::string letters_of(const LetterSet& set);

// A code page 866 text as UTF-8, and back (characters without a glyph are dropped).
using console::to_cp866;
using console::to_utf8;

}  // namespace practice
