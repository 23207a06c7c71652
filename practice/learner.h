// What the journal says of the learner for practice: the alphabet last worked
// in, the letters met (the zones of the initial course's exercises done, every
// letter once the technique course has been used), how each key and pair has
// been typed over its latest presses, and so the focus.
#pragma once

#include <span>
#include <vector>

#include "journal/record.h"
#include "practice/focus.h"
#include "practice/letters.h"

namespace practice {

// The alphabet of the newest record that has one; Russian without any.
Alphabet learner_alphabet(std::span<const journal::Record> records);

// The letters met: the home row, and the zones of the exercises done (every
// letter after the consolidation exercises or the technique course).
LetterSet letters_met(std::span<const journal::Record> records, Alphabet alphabet);

// Every key and pair of the alphabet's records over their latest presses, in
// code page 866.
std::vector<KeyScore> key_scores(std::span<const journal::Record> records, Alphabet alphabet);

journal::Alphabet journal_alphabet(Alphabet alphabet);

}  // namespace practice
