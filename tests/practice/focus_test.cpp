/*
 * Checks how practice rates typed keys and picks what to drill. Rates come from confidence(), and
 * choose_focus() turns scores and the set of letters met into up to three keys, plus pairs. The
 * last test covers the exercise zones and home rows that such letter sets come from. Cases are
 * written in UTF-8 and pass through to_cp866 first, because the code under test works on one-byte
 * letters.
 */
#include "practice/focus.h"

#include <gtest/gtest.h>

namespace practice {
namespace {

LetterSet letters(const char* utf8) {
    LetterSet set;
    for (const char byte : to_cp866(utf8)) {
        // Cyrillic letters lie above 127 in code page 866, so a signed char would be negative and
        // turn into a huge index without the cast.
        set.set(static_cast<unsigned char>(byte));
    }
    return set;
}

// Fifty presses are enough for a score to count, so only the cases about too little typing pass
// their own number.
KeyScore score(const char* key, double accuracy, double cpm, int presses = 50) {
    return {to_cp866(key), presses, accuracy, cpm};
}

TEST(Confidence, TheWeakerOfSpeedAndAccuracyAgainstTheTargets) {
    struct Case {
        KeyScore score;
        int target;
        double expected;
    };
    // The result is the smaller of accuracy / 97 and speed / target. In the third case 77.6 / 97 =
    // 0.8 wins over 300 / 150 = 2.
    for (const Case& c : {
             Case{score("а", 100, 150), 150, 1.0}, Case{score("а", 100, 75), 150, 0.5},
             Case{score("а", 97 * 0.8, 300), 150, 0.8},  // fast but inaccurate
             Case{score("а", 100, 100), 100, 1.0},       // --target-cpm
             Case{score("а", 100, 150, 0), 150, 0.0},    // never typed
         }) {
        EXPECT_DOUBLE_EQ(confidence(c.score, c.target), c.expected) << c.score.chars_per_minute;
    }
}

TEST(ChooseFocus, WeakestKeysAndPairsAmongTheLettersMet) {
    const LetterSet met = letters("фываолдж");
    struct Case {
        const char* name;
        std::vector<KeyScore> scores;
        const char* keys;
        std::vector<const char*> pairs;
    };
    const std::vector<KeyScore> all_good = {
        score("ф", 99, 200), score("ы", 99, 200), score("в", 99, 200), score("а", 99, 200),
        score("о", 99, 200), score("л", 99, 200), score("д", 99, 200), score("ж", 98, 180)};
    // At a target of 150, ы rates 90 / 150 = 0.6 and ж 90 / 97 = 0.93, so ы is expected first.
    std::vector<KeyScore> two_weak = all_good;
    two_weak[1] = score("ы", 99, 90);
    two_weak[7] = score("ж", 90, 200);
    two_weak.push_back(score("щ", 10, 10));   // not met: never a focus
    two_weak.push_back(score("ыв", 99, 60));  // a pair of letters met
    two_weak.push_back(score("жа", 95, 100));
    two_weak.push_back(score("да", 99, 160));    // at the target
    two_weak.push_back(score("ол", 50, 50, 4));  // too few presses
    std::vector<KeyScore> five_weak = all_good;
    for (std::size_t i = 0; i < 5; ++i) {
        // Speeds 50, 60, 70, 80 and 90 go to ф, ы, в, а and о, so the three slowest are фыв.
        five_weak[i].chars_per_minute = 50 + 10 * static_cast<double>(i);
    }
    for (const Case& c : {
             Case{"all at the target: the weakest key stays", all_good, "ж", {}},
             Case{"two below", two_weak, "ыж", {"ыв", "жа"}},
             Case{"at most three", five_weak, "фыв", {}},
             Case{"no records: every letter met is untyped", {}, "авд", {}},
         }) {
        const Focus focus = choose_focus(c.scores, met, DEFAULT_TARGET_CPM);
        EXPECT_EQ(to_utf8(focus.keys), c.keys) << c.name;
        std::vector<std::string> pairs;
        for (const std::string& pair : focus.pairs) {
            pairs.push_back(to_utf8(pair));
        }
        EXPECT_EQ(pairs, std::vector<std::string>(c.pairs.begin(), c.pairs.end())) << c.name;
    }
}

TEST(Letters, ZonesOfTheInitialCourseCoverTheAlphabet) {
    for (const Alphabet alphabet : {Alphabet::russian, Alphabet::latin}) {
        LetterSet zones;
        for (int exercise = 1; exercise <= 4; ++exercise) {
            // Must run before the zone is merged below, or each zone would overlap with itself.
            EXPECT_TRUE((zones & exercise_letters(alphabet, exercise)).none()) << exercise;
            zones |= exercise_letters(alphabet, exercise);
        }
        EXPECT_EQ(zones, alphabet_letters(alphabet));
        EXPECT_EQ(exercise_letters(alphabet, 5), alphabet_letters(alphabet));
        EXPECT_TRUE(exercise_letters(alphabet, 9).none());
    }
    EXPECT_EQ(to_utf8(letters_of(home_row(Alphabet::russian))), "авджлофы");
    EXPECT_EQ(letters_of(home_row(Alphabet::latin)), "adfjkls");
}

}  // namespace
}  // namespace practice
