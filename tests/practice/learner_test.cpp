/*
 * Checks what the journal tells about a learner: the alphabet to practise and the letters already
 * met. The small builders make one record each, and the table strings them together oldest first.
 * The home row counts as met even with an empty journal, and a finished exercise adds its own zone
 * to it.
 */
#include "practice/learner.h"

#include <gtest/gtest.h>

namespace practice {
namespace {

journal::Record initial(journal::Alphabet alphabet, int exercise) {
    return {{}, journal::InitialExercise{alphabet, exercise, 10, 0, 0, 0, 0, 60}, {}};
}

journal::Record technique() {
    return {{}, journal::TechniqueExercise{2, 10, 1, 1, 60}, {}};
}

// Carries the same alphabet and exercise number as a finished exercise but as another record type,
// which is all that tells the two apart.
journal::Record left_initial(journal::Alphabet alphabet, int exercise) {
    return {{}, journal::LeftExercise{journal::Unit::initial, alphabet, exercise, 3}, {}};
}

TEST(Learner, LettersMetAndTheAlphabetFromTheRecords) {
    using journal::Alphabet::latin;
    using journal::Alphabet::russian;
    struct Case {
        const char* name;
        std::vector<journal::Record> records;
        Alphabet alphabet;
        const char* met;  // UTF-8, in code page 866 order
    };
    // Latin exercise 3 adds c, e, i, o, w and x to the home row, but nothing of zone 2, which has
    // no record here.
    for (const Case& c : {
             Case{"no records: the home row", {}, Alphabet::russian, "авджлофы"},
             Case{"exercise 2 done: and the index fingers' zone",
                  {initial(russian, 2)},
                  Alphabet::russian,
                  "авгдежиклмнопртфыь"},
             Case{"an exercise left is not done",
                  {left_initial(russian, 3)},
                  Alphabet::russian,
                  "авджлофы"},
             Case{"Latin exercise 3, newest",
                  {initial(russian, 1), initial(latin, 3)},
                  Alphabet::latin,
                  "acdefijkloswx"},
             Case{"the technique course: every letter",
                  {initial(latin, 1), technique()},
                  Alphabet::russian,
                  "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
         }) {
        EXPECT_EQ(learner_alphabet(c.records), c.alphabet) << c.name;
        // Takes the expected alphabet, not the derived one, so a wrong alphabet does not also
        // spoil this check.
        EXPECT_EQ(to_utf8(letters_of(letters_met(c.records, c.alphabet))), c.met) << c.name;
    }
}

}  // namespace
}  // namespace practice
