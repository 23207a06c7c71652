// The finger hint: what each pair draws and where, in exercise 9 as elsewhere, the
// hint switched off by NO_HINT and brought back after the return table's count,
// and indices outside the tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/finger_hints.h"
#include "initial_course/remediation.h"

namespace ud6 {
namespace {

using console::RED;
using console::WHITE;
using console::YELLOW;

// Calls show_finger_hint with a prepared course state and reads the result back from the console's
// screen: the hand label on row 2, two key boxes on rows 4 to 6, the finger names on row 8. A test
// fills in the fields of course it depends on, makes the call, then checks cells, the text colour
// and the fields the call may change. The later tests follow hint_pair and hintless_frames over
// repeated calls, since the count of frames without a hint is kept in the course state between
// calls.
class FingerHintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        console::set_background(console::CYAN);
        console::set_text_colour(console::LIGHT_CYAN);
    }
    const console::Screen& screen() const { return console::screen(); }

    // True when nothing is drawn in the hint's area, rows 2 to 8, columns 24 to 55.
    bool hint_area_blank() const {
        // The 32 columns from 24 end at 55, where a twelve-letter finger name under the right box
        // ends. Characters alone are compared, so a changed colour goes unnoticed here.
        for (int row = 2; row <= 8; ++row) {
            if (screen().text(row, 24, 32) != std::string(32, ' ')) {
                return false;
            }
        }
        return true;
    }

    // Checks two boxes five cells wide, at columns 28 to 32 and 48 to 52. The three inner cells
    // are left to the caller, because they hold a key or blanks.
    void expect_boxes() const {
        for (const int column : {28, 48}) {
            EXPECT_EQ(screen().text(4, column, 5), "┌───┐");
            EXPECT_EQ(screen().text(5, column, 1), "│");
            EXPECT_EQ(screen().text(5, column + 4, 1), "│");
            EXPECT_EQ(screen().text(6, column, 5), "└───┘");
            EXPECT_EQ(screen().cell(4, column).colour, RED);
            EXPECT_EQ(screen().cell(6, column + 4).colour, RED);
        }
    }

    CourseState course;
    // Must stay declared before scope, which is built from it. Members are destroyed in reverse
    // order, so scope ends while the backend still exists.
    console::ScriptedBackend keys;
    console::BackendScope scope{keys};
};

// One expected drawing: the call's input, then the text and start column of each part. Finger
// names are centred on the key: seven letters from column 27 cover 27 to 33, around the key at
// column 30.
struct HintCase {
    std::int16_t alphabet;
    std::int16_t exercise;
    std::int16_t k;
    std::string_view left_key, right_key;
    int hand_column;
    std::string_view hand;
    int left_finger_column;
    std::string_view left_finger;
    int right_finger_column;
    std::string_view right_finger;
};

// Compares a sample of pairs from both alphabets with literal text. The last check, that hint_pair
// still equals k, shows that drawing a pair does not advance or clear it.
TEST_F(FingerHintTest, DrawsHandKeysAndFingersOfThePair) {
    const HintCase cases[] = {
        {0, 1, 0, "j", "k", 35, "ПPАВАЯ PУКА", 24, "УКАЗАТЕЛЬНЫЙ", 47, "СРЕДНИЙ"},
        {0, 1, 2, "a", "s", 35, "ЛЕВАЯ PУКА", 27, "МИЗИНЕЦ", 45, "БЕЗЫМЯННЫЙ"},
        {0, 2, 4, "g", "h", 25, "ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА", 24, "УКАЗАТЕЛЬНЫЙ", 44,
         "УКАЗАТЕЛЬНЫЙ"},
        {0, 8, 17, ":", "\"", 35, "ПPАВАЯ PУКА", 27, "МИЗИНЕЦ", 47, "МИЗИНЕЦ"},
        {0, 8, 18, "?", "'", 35, "ПPАВАЯ PУКА", 27, "МИЗИНЕЦ", 47, "МИЗИНЕЦ"},
        {0, 9, 20, "6", "7", 35, "ПPАВАЯ PУКА", 24, "УКАЗАТЕЛЬНЫЙ", 44, "УКАЗАТЕЛЬНЫЙ"},
        {0, 9, 24, "1", "0", 25, "ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА", 27, "МИЗИНЕЦ", 47, "МИЗИНЕЦ"},
        // Exercise 9 draws every pair as it is, a cryptogram's of letters too.
        {0, 9, 5, "r", "t", 35, "ЛЕВАЯ PУКА", 24, "УКАЗАТЕЛЬНЫЙ", 44, "УКАЗАТЕЛЬНЫЙ"},
        {1, 1, 0, "о", "л", 35, "ПPАВАЯ PУКА", 24, "УКАЗАТЕЛЬНЫЙ", 47, "СРЕДНИЙ"},
        {1, 1, 4, "п", "p", 25, "ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА", 24, "УКАЗАТЕЛЬНЫЙ", 44,
         "УКАЗАТЕЛЬНЫЙ"},
        {1, 4, 15, "э", "ъ", 35, "ПPАВАЯ PУКА", 27, "МИЗИНЕЦ", 47, "МИЗИНЕЦ"},
        // Punctuation where the standard Russian layout has it.
        {1, 8, 16, ",", ".", 35, "ПPАВАЯ PУКА", 27, "МИЗИНЕЦ", 47, "МИЗИНЕЦ"},
        {1, 8, 17, ";", ":", 25, "ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА", 24, "УКАЗАТЕЛЬНЫЙ", 44,
         "УКАЗАТЕЛЬНЫЙ"},
        {1, 8, 18, "!", "\"", 35, "ЛЕВАЯ PУКА", 27, "МИЗИНЕЦ", 45, "БЕЗЫМЯННЫЙ"},
        {1, 8, 19, "-", "?", 35, "ПPАВАЯ PУКА", 27, "МИЗИНЕЦ", 44, "УКАЗАТЕЛЬНЫЙ"},
        {1, 9, 25, "1", "0", 25, "ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА", 27, "МИЗИНЕЦ", 47, "МИЗИНЕЦ"},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "alphabet " << c.alphabet << " exercise " << c.exercise << " k " << c.k);
        // Neighbouring cases share text, such as the same label and finger names for k 17 and k
        // 18, so what one case left behind could make the next pass without being drawn.
        console::clear_screen();
        course.alphabet = c.alphabet;
        course.current_exercise = c.exercise;
        course.hint_pair = c.k;
        show_finger_hint(course, c.k);
        // The code page has one byte for each character, so this size is a number of screen cells.
        // In UTF-8 МИЗИНЕЦ would count as 14, not 7.
        const auto glyphs = [](std::string_view s) {
            return static_cast<int>(console::to_cp866(s).size());
        };
        EXPECT_EQ(screen().text(2, c.hand_column, glyphs(c.hand)), c.hand);
        EXPECT_EQ(screen().cell(2, c.hand_column).colour, YELLOW);
        expect_boxes();
        EXPECT_EQ(screen().text(5, 29, 3), std::string(" ").append(c.left_key).append(" "));
        EXPECT_EQ(screen().text(5, 49, 3), std::string(" ").append(c.right_key).append(" "));
        EXPECT_EQ(screen().cell(5, 30).colour, WHITE);
        EXPECT_EQ(screen().cell(5, 50).colour, WHITE);
        EXPECT_EQ(screen().text(8, c.left_finger_column, glyphs(c.left_finger)), c.left_finger);
        EXPECT_EQ(screen().text(8, c.right_finger_column, glyphs(c.right_finger)), c.right_finger);
        EXPECT_EQ(screen().cell(8, c.left_finger_column).colour, YELLOW);
        EXPECT_EQ(screen().cell(8, c.right_finger_column).colour, YELLOW);
        EXPECT_EQ(console::get_text_colour(), YELLOW);
        EXPECT_EQ(course.hint_pair, c.k);
    }
}

// Where touch typing puts each key the drills hold: the hand and the finger.
struct KeyPlace {
    std::string_view keys;  // UTF-8
    bool right_hand;
    std::string_view finger;
    int column;  // of the finger's name under the left box
};
constexpr KeyPlace latin_places[] = {
    {"qaz1!", false, "МИЗИНЕЦ", 27},        {"wsx2", false, "БЕЗЫМЯННЫЙ", 25},
    {"edc3", false, "СРЕДНИЙ", 27},         {"rfvtgb45", false, "УКАЗАТЕЛЬНЫЙ", 24},
    {"yhnujm67", true, "УКАЗАТЕЛЬНЫЙ", 24}, {"ik,8", true, "СРЕДНИЙ", 27},
    {"ol.9", true, "БЕЗЫМЯННЫЙ", 25},       {"p;:'\"?-0", true, "МИЗИНЕЦ", 27},
};
// The Russian layout, with ";" on Shift+4, ":" on Shift+6, "?" on Shift+7, the
// comma and full stop on the key right of Ю; the er of the drills is the Latin p.
constexpr KeyPlace russian_places[] = {
    {"йфя1!", false, "МИЗИНЕЦ", 27},
    {"цыч2\"", false, "БЕЗЫМЯННЫЙ", 25},
    {"увс3", false, "СРЕДНИЙ", 27},
    {"кеапми45;", false, "УКАЗАТЕЛЬНЫЙ", 24},
    {"нгpотьр67:?", true, "УКАЗАТЕЛЬНЫЙ", 24},
    {"шлб8", true, "СРЕДНИЙ", 27},
    {"щдю9", true, "БЕЗЫМЯННЫЙ", 25},
    {"зхжэъ0-.,", true, "МИЗИНЕЦ", 27},
};

// Looks up the hand and finger for a character as the screen returns it, in UTF-8. The result
// points into a constant table and stays valid; a character the chosen layout lacks gives nullptr,
// which the caller has to check before use.
const KeyPlace* place_of(std::int16_t alphabet, const std::string& key) {
    const auto find = [&key](const auto& places) -> const KeyPlace* {
        for (const KeyPlace& place : places) {
            if (place.keys.find(key) != std::string_view::npos) {
                return &place;
            }
        }
        return nullptr;
    };
    return alphabet == RUSSIAN ? find(russian_places) : find(latin_places);
}

// Every pair a drill item brings shows that item's two keys, the hand or hands
// that type them and each key's finger: every row of the pair tables but the
// blank pair, checked against the keyboard rather than against a copy of the table.
TEST_F(FingerHintTest, EveryDrillItemsPairShowsItsKeysHandsAndFingers) {
    const struct {
        std::int16_t alphabet;
        int pairs;
        int blank_pair;
    } alphabets[] = {{LATIN, 25, 14}, {RUSSIAN, 26, 20}};
    for (const auto& a : alphabets) {
        const auto& drills = drill_string(a.alphabet);
        std::set<int> shown;
        // At the top of the loop k stands on a group mark, which is one step, or on an item X Y X,
        // which is three. Any other step would take the two keys from different items.
        for (std::size_t k = 0; drills[k] != '\0';) {
            if (drills[k] == DRILL_GROUP_END) {
                ++k;
                continue;
            }
            const std::int16_t pair = hint_pair_of(static_cast<std::int16_t>(k), a.alphabet);
            SCOPED_TRACE(testing::Message()
                         << "alphabet " << a.alphabet << " item " << k << " pair " << pair);
            shown.insert(pair);
            console::clear_screen();
            course.alphabet = a.alphabet;
            course.hint_pair = pair;
            show_finger_hint(course, pair);

            const std::string left = screen().text(5, 30, 1);
            const std::string right = screen().text(5, 50, 1);
            // Compared as sets, because either key of the item may be in the left box. The item's
            // third character repeats the first and adds nothing.
            EXPECT_EQ((std::set<std::string>{left, right}),
                      (std::set<std::string>{
                          console::glyph_utf8(static_cast<unsigned char>(drills[k])),
                          console::glyph_utf8(static_cast<unsigned char>(drills[k + 1]))}));
            const KeyPlace* left_place = place_of(a.alphabet, left);
            const KeyPlace* right_place = place_of(a.alphabet, right);
            ASSERT_NE(left_place, nullptr) << left;
            ASSERT_NE(right_place, nullptr) << right;

            const std::string_view hand = left_place->right_hand != right_place->right_hand
                                              ? "ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА"
                                          : left_place->right_hand ? "ПPАВАЯ PУКА"
                                                                   : "ЛЕВАЯ PУКА";
            // This size is in UTF-8 bytes: 49 for the two-hand label, 19 and 18 for the one-hand
            // labels. Counted in cells the two-hand label is exactly 30 and would fail the
            // comparison.
            const int hand_column = hand.size() > 30 ? 25 : 35;
            const auto glyphs = [](std::string_view s) {
                return static_cast<int>(console::to_cp866(s).size());
            };
            EXPECT_EQ(screen().text(2, hand_column, glyphs(hand)), hand);
            EXPECT_EQ(screen().text(8, left_place->column, glyphs(left_place->finger)),
                      left_place->finger);
            EXPECT_EQ(screen().text(8, right_place->column + 20, glyphs(right_place->finger)),
                      right_place->finger);
            k += 3;
        }
        std::set<int> every_pair;
        for (int p = 0; p < a.pairs; ++p) {
            if (p != a.blank_pair) {
                every_pair.insert(p);
            }
        }
        // Equality works in both directions: a pair that no item brings would be missing from
        // shown, and the blank pair or an index past the table would be one too many.
        EXPECT_EQ(shown, every_pair) << "alphabet " << a.alphabet;
    }
}

// Reads single characters because the Latin and the Cyrillic letter look alike. From column 35 the
// right-hand label has its P at 36 and 42, the left-hand label at 41. hint_pair stays 0 while 1
// and 3 are passed, so the argument decides which pair is drawn.
TEST_F(FingerHintTest, OneHandLabelsUseTheLatinCapitalP) {
    course.hint_pair = 0;
    show_finger_hint(course, 0);  // right hand
    EXPECT_EQ(screen().cell(2, 36).ch, 'P');
    EXPECT_EQ(screen().cell(2, 42).ch, 'P');
    console::clear_screen();
    show_finger_hint(course, 1);  // left hand
    EXPECT_EQ(screen().cell(2, 41).ch, 'P');
    console::clear_screen();
    show_finger_hint(course, 3);  // both hands: the Cyrillic letter
    EXPECT_EQ(screen().text(2, 31, 1), "Р");
    EXPECT_NE(screen().cell(2, 31).ch, 'P');
}

// A blank pair has a valid index, so its boxes appear, unlike those of an index outside the table.
// Whole rows are compared to rule out a label or finger name at any column.
TEST_F(FingerHintTest, ABlankPairDrawsOnlyTheTwoEmptyBoxes) {
    const struct {
        std::int16_t alphabet;
        std::int16_t k;
    } cases[] = {{0, 14}, {1, 20}};
    for (const auto& c : cases) {
        console::clear_screen();
        course.alphabet = c.alphabet;
        show_finger_hint(course, c.k);
        expect_boxes();
        EXPECT_EQ(screen().text(5, 29, 3), "   ");
        EXPECT_EQ(screen().text(5, 49, 3), "   ");
        EXPECT_EQ(screen().row_text(2), std::string(80, ' '));
        EXPECT_EQ(screen().row_text(8), std::string(80, ' '));
        EXPECT_EQ(screen().row_text(3), std::string(80, ' '));
        EXPECT_EQ(screen().row_text(7), std::string(80, ' '));
    }
}

// The count needed is looked up at previous_hint_pair minus hint_base, here 4 - 2 = 2. The first
// call raises hintless_frames to 1; the second reaches the count, sets it back to 0 and restores
// pair 4 but still draws nothing; the third call draws the pair.
TEST_F(FingerHintTest, TheHintComesBackAfterTheReturnTablesCount) {
    course.alphabet = 0;
    course.current_exercise = 2;
    course.hint_base = 2;
    course.previous_hint_pair = 4;  // entry 2 of the Latin table: two frames
    course.hint_pair = NO_HINT;

    show_finger_hint(course, course.hint_pair);
    EXPECT_EQ(course.hintless_frames, 1);
    EXPECT_EQ(course.hint_pair, NO_HINT);
    EXPECT_TRUE(hint_area_blank());
    EXPECT_EQ(console::get_text_colour(), console::LIGHT_CYAN);

    show_finger_hint(course, course.hint_pair);
    EXPECT_EQ(course.hintless_frames, 0);
    EXPECT_EQ(course.hint_pair, 4);
    EXPECT_TRUE(hint_area_blank());

    show_finger_hint(course, course.hint_pair);
    EXPECT_EQ(screen().text(5, 30, 1), "g");
    EXPECT_EQ(screen().text(5, 50, 1), "h");
}

// The index is previous minus base, and each alphabet has its own counts: 17 - 6 = 11 gives 4
// frames for Latin, 12 - 1 = 11 gives 3 for Russian. A 0 in the last column means the hint stays
// off for all 30 calls, which is why the loop below needs its limit.
TEST_F(FingerHintTest, ReturnCountsPerAlphabetAndEntry) {
    const struct {
        std::int16_t alphabet;
        std::int16_t previous;
        std::int16_t base;
        int frames;  // hintless frames until the hint comes back
    } cases[] = {
        {0, 0, 1, 0},  // index -1: outside the table, never
        {0, 1, 1, 2},  {0, 8, 1, 3},  {0, 10, 1, 1}, {0, 11, 1, 4}, {0, 13, 1, 6},
        {0, 14, 1, 0}, {0, 20, 1, 0}, {0, 21, 2, 0}, {1, 2, 1, 3},  {1, 8, 1, 2},
        {1, 13, 1, 0}, {1, 12, 1, 3}, {0, 25, 5, 0},  // index 20: outside, never
        {0, -5, 6, 0}, {0, 17, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alphabet " << c.alphabet << " previous " << c.previous
                                        << " base " << c.base);
        // A case whose hint stays off ends with hintless_frames at 30; carried into the next case,
        // that would spoil its count.
        course = CourseState{};
        course.alphabet = c.alphabet;
        course.previous_hint_pair = c.previous;
        course.hint_base = c.base;
        course.hint_pair = NO_HINT;
        int calls = 0;
        while (course.hint_pair == NO_HINT && calls < 30) {
            show_finger_hint(course, course.hint_pair);
            ++calls;
        }
        if (c.frames == 0) {
            EXPECT_EQ(course.hint_pair, NO_HINT);
            EXPECT_EQ(course.hintless_frames, 30);
        } else {
            EXPECT_EQ(calls, c.frames);
            EXPECT_EQ(course.hint_pair, c.previous);
            EXPECT_EQ(course.hintless_frames, 0);
        }
    }
}

// The count is raised and then compared for equality. The entry is 2, the count goes from 2 to 3,
// and the hint stays off; hintless_frames has to start below the entry for the hint to return.
TEST_F(FingerHintTest, ACountPastItsEntryDoesNotBringTheHintBack) {
    course.previous_hint_pair = 1;
    course.hint_base = 1;  // entry 2
    course.hintless_frames = 2;
    course.hint_pair = NO_HINT;
    show_finger_hint(course, NO_HINT);
    EXPECT_EQ(course.hintless_frames, 3);
    EXPECT_EQ(course.hint_pair, NO_HINT);
}

// With 4 as the previous pair, NO_HINT + 1 becomes pair 5, stored and drawn in the same call. A
// hint brought back by the count is drawn one call later.
TEST_F(FingerHintTest, AValueAboveNoHintStandsForThePairAfterThePreviousOne) {
    course.previous_hint_pair = 4;
    course.hint_pair = NO_HINT + 1;
    show_finger_hint(course, course.hint_pair);
    EXPECT_EQ(course.hint_pair, 5);
    EXPECT_EQ(screen().text(5, 30, 1), "r");
    EXPECT_EQ(screen().text(5, 50, 1), "t");
    EXPECT_EQ(course.hintless_frames, 0);
}

// Tries the first index past each table, 25 for Latin and 26 for Russian, then negative ones and
// one further out. The index is not clamped, the call does not count as a hintless frame, and not
// even the boxes are drawn.
TEST_F(FingerHintTest, AnIndexOutsideThePairTablesDrawsNothing) {
    const struct {
        std::int16_t alphabet;
        std::int16_t exercise;
        std::int16_t k;
    } cases[] = {
        {0, 1, 25}, {0, 9, 25}, {1, 1, 26}, {1, 9, 26}, {0, 1, -1}, {1, 2, -3}, {0, 1, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alphabet " << c.alphabet << " k " << c.k);
        console::clear_screen();
        console::set_text_colour(console::LIGHT_CYAN);
        course.alphabet = c.alphabet;
        course.current_exercise = c.exercise;
        course.hint_pair = c.k;
        show_finger_hint(course, c.k);
        EXPECT_TRUE(hint_area_blank());
        EXPECT_EQ(course.hint_pair, c.k);
        EXPECT_EQ(course.hintless_frames, 0);
        EXPECT_EQ(console::get_text_colour(), console::LIGHT_CYAN);
    }
    // The last pairs inside the tables are still drawn.
    course.alphabet = 0;
    course.current_exercise = 1;
    show_finger_hint(course, 24);
    EXPECT_EQ(screen().text(5, 30, 1), "1");
    console::clear_screen();
    course.alphabet = 1;
    show_finger_hint(course, 25);
    EXPECT_EQ(screen().text(5, 50, 1), "0");
}

}  // namespace
}  // namespace ud6
