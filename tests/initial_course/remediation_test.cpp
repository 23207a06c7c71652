// Remedial mode: the notice, the key pair of a drill-string index, and the frame
// on which every error is worked off by two cryptograms before the line goes on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/finger_hints.h"
#include "initial_course/frame_screen.h"
#include "initial_course/remediation.h"
#include "tests/initial_course/course_test_support.h"

namespace ud6 {
namespace {

using console::LIGHT_CYAN;
using console::WHITE;
using console::YELLOW;

// Counts the rings in columns 20 to 77 of row 23. The tests expect one ring for each frame left,
// so frames_to_end = 5 gives 5, and 0 means that the bar is not drawn.
int bar_cells(const console::Screen& s) {
    int cells = 0;
    for (int column = 20; column <= 77; ++column) {
        cells += s.cell(23, column).ch == console::RING ? 1 : 0;
    }
    return cells;
}

// Covers columns 24 to 55 of rows 2 to 8, which include the two key cells at columns 30 and 50 of
// row 5. The exercise header at column 64 lies outside, so it does not affect the result.
bool hint_area_blank(const console::Screen& s) {
    for (int row = 2; row <= 8; ++row) {
        if (s.text(row, 24, 32) != std::string(32, ' ')) {
            return false;
        }
    }
    return true;
}

class RemediationTest : public ud6_test::FrameRunConsole {
  protected:
    FrameLine frame_line{};
};

TEST(HintPairOf, GivesTheKeyPairOfADrillStringIndex) {
    const struct {
        std::int16_t alphabet, k, pair;
    } cases[] = {
        {0, 0, 0},
        {0, 3, 1},
        {0, 7, 2},
        {0, 8, 2},
        {0, 10, 3},
        {0, 14, 4},
        {0, 43, 11},
        {0, 46, 12},
        {0, 47, 12},
        {0, 49, 13},
        // The punctuation items show the pair their drill group shows.
        {0, 53, 15},
        {0, 54, 15},
        {0, 57, 16},
        {0, 62, 17},
        {0, 66, 18},
        {0, 70, 19},
        // Digits: after the blank pair, as the punctuation.
        {0, 73, 20},
        {0, 89, 24},
        {1, 0, 0},
        {1, 1, 0},
        {1, 16, 4},
        {1, 63, 16},
        {1, 72, 18},
        {1, 79, 21},
        {1, 95, 25},
    };
    for (const auto& c : cases) {
        // The function takes the index first and the alphabet second, the reverse of the table's
        // order. Both are plain 16-bit numbers, so swapped arguments would compile without an
        // error.
        EXPECT_EQ(hint_pair_of(c.k, c.alphabet), c.pair) << c.alphabet << " k " << c.k;
    }
}

// For every character of the drills, the hint of its cryptograms shows a pair
// that holds that character, in the exercise whose items drill it.
TEST_F(RemediationTest, EveryDrillCharacterGetsTheHintOfItsOwnPair) {
    for (const std::int16_t alphabet : {0, 1}) {
        course.alphabet = alphabet;
        const std::string_view drills(drill_string(alphabet).data());
        const std::size_t digits_start = alphabet == 0 ? 73 : 79;
        const std::size_t punctuation_start = alphabet == 0 ? 53 : 63;
        for (std::size_t i = 0; i < drills.size(); ++i) {
            const char c = drills[i];
            // The search gives the first place of the character, and the drill code looks
            // characters up by value, so repeats at later indexes are skipped. The | is skipped as
            // well, since it is no drill character.
            const std::size_t k = drills.find(c);
            if (c == '|' || k != i) {
                continue;
            }
            // Digits are tested first because their indexes also lie beyond the punctuation start.
            // For Latin, index 73 gives exercise 9, index 60 gives exercise 8 and index 10 gives
            // exercise 2.
            course.current_exercise = i >= digits_start ? 9 : i >= punctuation_start ? 8 : 2;
            SCOPED_TRACE(course.current_exercise);
            // Without clearing, a key left over from the previous hint could match the character
            // and hide a hint that was not drawn.
            console::clear_screen();
            show_finger_hint(course, hint_pair_of(static_cast<std::int16_t>(k), alphabet));
            const char left = static_cast<char>(screen().cell(5, 30).ch);
            const char right = static_cast<char>(screen().cell(5, 50).ch);
            EXPECT_TRUE(left == c || right == c)
                << "alphabet " << alphabet << " index " << k << " shows " << left << right;
        }
    }
}

TEST_F(RemediationTest, TheNoticeIsShownUntilSpace) {
    // Neither "x" nor Enter closes the notice, so there are three waits, one for each key, and the
    // space is the one that ends it.
    keys.type("x").press(13).type(" ");
    show_remedial_notice();
    ASSERT_EQ(waits.size(), 3u);
    const console::Screen& s = waits.front();
    const struct {
        int row, column;
        std::string_view text;
    } lines[] = {
        {8, 20, "Ceйчас вы пеpеходите в такой pежим pаботы,"},
        {10, 20, "когда после каждой ошибки необходимо будет"},
        {12, 20, "выполнить pаботy над ошибками, т.e. напеча-"},
        {14, 27, "тать пpедлагаемые кpиптогpаммы."},
    };
    for (const auto& line : lines) {
        // The length is taken after conversion to code page 866, where one byte is one screen
        // column. In UTF-8 a Cyrillic letter takes two bytes, so the raw size would reach past the
        // end of the line.
        const int length = static_cast<int>(console::to_cp866(line.text).size());
        EXPECT_EQ(s.text(line.row, line.column, length), line.text);
        EXPECT_EQ(s.cell(line.row, line.column).colour, WHITE);
        EXPECT_EQ(s.cell(line.row, line.column + length - 1).colour, WHITE);
    }
    // The Latin look-alikes are kept as the notice stores them.
    EXPECT_EQ(s.cell(8, 20).ch, 'C');
    EXPECT_EQ(s.cell(8, 21).ch, 'e');
    EXPECT_EQ(s.text(23, 33, 14), "НАЖМИТЕ ПРОБЕЛ");
    EXPECT_EQ(s.cell(23, 33).colour, console::LIGHT_RED + console::BLINK);
    EXPECT_EQ(s.text(1, 1, 1), "╔");
    EXPECT_EQ(console::get_text_colour(), YELLOW);
}

TEST_F(RemediationTest, EscAtTheNoticeReturnsToTheMenu) {
    keys.press(27);
    EXPECT_THROW(show_remedial_notice(), ReturnToMenu);
}

TEST_F(RemediationTest, AnErrorIsWorkedOffByTwoCryptogramsAndTheLineGoesOn) {
    course.current_exercise = 2;
    course.frames_to_end = 5;
    course.counter_mode = COUNTER_SHOW;
    frame_line = ud6_test::frame_of("fas dad");  // 7 characters from column 37
    // The "x" is typed where the "s" of "fas" is due. Both cryptograms must then be typed in full,
    // and the last five keys begin with that same "s", because the error did not move the line
    // forward.
    keys.type("fa").type("x");
    keys.type("aassa ssasa saasa asasa");
    keys.type("ssaas aasas assas sasas");
    keys.type("s dad");
    present_remedial_frame(course, frame_line);

    // One screen is kept for each key, which fixes the indexes used below: 0 to 2 for "fax", 3 to
    // 25 for the first cryptogram, 26 to 48 for the second, and 49 onwards for the rest of the
    // line.
    ASSERT_EQ(waits.size(), 3u + 23u + 23u + 5u);
    const console::Screen& before = waits[2];
    EXPECT_EQ(before.text(13, 37, 7), "fas dad");
    EXPECT_EQ(bar_cells(before), 5);
    EXPECT_TRUE(hint_area_blank(before));
    EXPECT_EQ(before.cell(20, 7).ch, ' ');  // no error reserve on the remedial frame

    const struct {
        std::size_t wait;
        std::string_view line;
    } cryptograms[] = {{3, "aassa ssasa saasa asasa"}, {26, "ssaas aasas assas sasas"}};
    for (const auto& c : cryptograms) {
        const console::Screen& s = waits[c.wait];
        // A line of n characters starts at column 40 - n / 2 in whole numbers: 40 - 11 = 29 for
        // the 23 of a cryptogram and 40 - 3 = 37 for the 7 of "fas dad".
        EXPECT_EQ(s.text(13, 29, 23), c.line);
        EXPECT_EQ(s.cell(13, 29).colour, WHITE);
        EXPECT_EQ(s.text(14, 29, 23), std::string(23, ' '));
        EXPECT_EQ(s.text(5, 30, 1), "a");  // the hint of pair 2
        EXPECT_EQ(s.text(5, 50, 1), "s");
        EXPECT_EQ(s.cell(20, 7).ch, console::RING);
        EXPECT_EQ(s.cell(23, 7).colour, YELLOW);
        EXPECT_EQ(s.text(3, 64, 14), "УПРАЖНЕНИЕ N 2");
        // The bar is silent: neither its label nor its cells.
        EXPECT_EQ(s.text(22, 55, 21), std::string(21, ' '));
        EXPECT_EQ(bar_cells(s), 0);
    }

    const console::Screen& again = waits[49];
    EXPECT_EQ(again.text(13, 37, 7), "fas dad");
    EXPECT_EQ(again.cell(13, 37).colour, WHITE);
    // The two characters typed before the error are drawn again and the cursor stands after them,
    // at column 37 + 2 = 39, so the user resumes at the "s" without retyping "fa".
    EXPECT_EQ(again.text(14, 37, 3), "fa ");
    EXPECT_EQ(again.cell(14, 37).colour, LIGHT_CYAN);
    EXPECT_EQ(again.cell(14, 38).colour, LIGHT_CYAN);
    EXPECT_EQ(again.cursor_row(), 14);
    EXPECT_EQ(again.cursor_column(), 39);
    EXPECT_EQ(bar_cells(again), 5);
    EXPECT_EQ(again.text(3, 64, 14), std::string(14, ' '));  // no header this time
    EXPECT_TRUE(hint_area_blank(again));

    EXPECT_EQ(screen().text(14, 37, 7), "fas dad");
    // The cryptograms hide the bar and show a hint while they run. Afterwards the counter and its
    // mode are as before and no hint is current, but the pair just shown stays recorded as the
    // previous one.
    EXPECT_EQ(course.frames_to_end, 5);
    EXPECT_EQ(course.counter_mode, COUNTER_SHOW);
    EXPECT_EQ(course.hint_pair, NO_HINT);
    EXPECT_EQ(course.previous_hint_pair, 2);
    EXPECT_EQ(keys.bell_count(), 0);
}

TEST_F(RemediationTest, CryptogramsAndHintPerMistypedCharacter) {
    // The first cryptogram begins with the partner of the mistyped character and the second is the
    // same pattern with both keys exchanged. An error on "s" gives "aassa" and then "ssaas"; an
    // error on "a" gives them the other way round. The hint keeps its left and right keys in both
    // cases.
    const struct {
        std::int16_t alphabet;
        std::int16_t exercise;
        std::string_view line;
        std::string_view first, second;
        std::string_view left_key, right_key;
        std::int16_t pair;
    } cases[] = {
        {0, 2, "s", "aassa ssasa saasa asasa", "ssaas aasas assas sasas", "a", "s", 2},
        {0, 2, "a", "ssaas aasas assas sasas", "aassa ssasa saasa asasa", "a", "s", 2},
        {0, 3, "c", "xxccx ccxcx cxxcx xcxcx", "ccxxc xxcxc xccxc cxcxc", "x", "c", 11},
        {0, 8, ";", "ll;;l ;;l;l ;ll;l l;l;l", ";;ll; ll;l; l;;l; ;l;l;", ";", "l", 15},
        {0, 8, "\"", "::\"\": \"\":\": \"::\": :\":\":", "\"\"::\" ::\":\" :\"\":\" \":\":\"", ":",
         "\"", 17},
        {1, 2, "л", "оолло ллоло лооло ололо", "ллоол оолол оллол лолол", "о", "л", 0},
        {1, 2, "p", "ппppп ppпpп pппpп пpпpп", "ppппp ппpпp пppпp pпpпp", "п", "p", 4},
        // Exercise 9 shows each cryptogram's own pair, a letter's and a sign's too.
        {0, 9, "r", "ttrrt rrtrt rttrt trtrt", "rrttr ttrtr trrtr rtrtr", "r", "t", 5},
        {0, 9, "-", "!!--! --!-! -!!-! !-!-!", "--!!- !!-!- !--!- -!-!-", "!", "-", 19},
        {0, 9, "6", "77667 66767 67767 76767", "66776 77676 76676 67676", "6", "7", 20},
        {1, 9, "6", "77667 66767 67767 76767", "66776 77676 76676 67676", "6", "7", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        // A new course state and an empty list of screens keep the cases apart. Otherwise the
        // previous pair and the wait indexes of the case before would carry over.
        course = CourseState{};
        course.alphabet = c.alphabet;
        course.current_exercise = c.exercise;
        waits.clear();
        frame_line = ud6_test::frame_of(c.line);
        // A wrong key, then TAB through both cryptograms and the line itself.
        keys.type("!").press(9).press(9).press(9);
        present_remedial_frame(course, frame_line);
        ASSERT_EQ(waits.size(), 4u);
        EXPECT_EQ(waits[1].text(13, 29, 23), c.first);
        EXPECT_EQ(waits[2].text(13, 29, 23), c.second);
        for (const std::size_t wait : {1u, 2u}) {
            EXPECT_EQ(waits[wait].text(5, 30, 1), c.left_key);
            EXPECT_EQ(waits[wait].text(5, 50, 1), c.right_key);
        }
        // The line is back after the second cryptogram with its character still due. The third TAB
        // then ends the frame without the right key being typed.
        EXPECT_EQ(waits[3].text(13, 40, 1), c.line);
        EXPECT_EQ(course.previous_hint_pair, c.pair);
        EXPECT_EQ(course.hint_pair, NO_HINT);
    }
}

TEST_F(RemediationTest, EveryErrorCostsTwoCryptograms) {
    course.current_exercise = 1;
    frame_line = ud6_test::frame_of("ja");
    // A TAB ends just the cryptogram on screen, so each error needs two of them before the line
    // returns.
    keys.type("x").press(9).press(9);  // error on "j"
    keys.type("y").press(9).press(9);  // again on "j"
    keys.type("j");
    keys.type("q").press(9).press(9);  // on "a"
    keys.type("a");
    present_remedial_frame(course, frame_line);
    std::vector<std::string> lines;
    for (const console::Screen& s : waits) {
        // This window is exactly as wide as a cryptogram, so one reading serves both kinds of
        // screen: the short line shows up with 10 blanks before it and 11 after.
        lines.push_back(s.text(13, 29, 23));
    }
    const std::string line = std::string(10, ' ') + "ja" + std::string(11, ' ');  // at column 39
    // A second error on "j" brings the same two cryptograms in the same order, so the count of
    // errors does not alter them. The two equal lines in the middle are the waits for the right
    // "j" and for the "a".
    const std::vector<std::string> expected = {
        line,
        "kkjjk jjkjk jkkjk kjkjk",
        "jjkkj kkjkj kjjkj jkjkj",
        line,
        "kkjjk jjkjk jkkjk kjkjk",
        "jjkkj kkjkj kjjkj jkjkj",
        line,
        line,
        "ssaas aasas assas sasas",
        "aassa ssasa saasa asasa",
        line,
    };
    EXPECT_EQ(lines, expected);
    // Back from the cryptograms of "a", the "j" typed before stands in light cyan.
    EXPECT_EQ(waits[10].text(14, 39, 2), "j ");
    EXPECT_EQ(waits[10].cell(14, 39).colour, LIGHT_CYAN);
    EXPECT_EQ(keys.bell_count(), 0);
}

TEST_F(RemediationTest, AForgottenBlankIsNoErrorAndBringsNoCryptogram) {
    course.current_exercise = 2;
    course.frames_to_end = 3;
    frame_line = ud6_test::frame_of("fa d");  // from column 38
    // The "d" comes where the blank is due. It is not accepted, so the blank and the "d" must
    // still be typed, which makes five waits in all.
    keys.type("fad").type(" d");
    present_remedial_frame(course, frame_line);
    ASSERT_EQ(waits.size(), 5u);
    for (const console::Screen& s : waits) {
        EXPECT_EQ(s.text(13, 38, 4), "fa d");
        // A cryptogram would start at column 29 and this line starts at 38, so blanks in columns
        // 29 to 33 show that none was drawn.
        EXPECT_EQ(s.text(13, 29, 5), std::string(5, ' '));
    }
    EXPECT_EQ(waits[3].text(21, 26, 28), "НЕ ЗАБЫВАЙТЕ ПЕЧАТАТЬ ПРОБЕЛ");
    EXPECT_EQ(screen().text(14, 38, 4), "fa d");
    EXPECT_EQ(course.frames_to_end, 3);
    EXPECT_EQ(course.counter_mode, COUNTER_SHOW);
    EXPECT_EQ(keys.bell_count(), 0);
}

// A character the drills do not hold has no cryptograms: the error rings the
// bell and the user types the right key on the same frame.
TEST_F(RemediationTest, ACharacterOutsideTheDrillsIsAnErrorWithoutCryptograms) {
    const struct {
        std::int16_t alphabet;
        std::string_view line;
    } cases[] = {{0, "Fa"}, {0, "Ja"}, {1, "qо"}, {1, "Яо"}, {0, "|a"}, {1, "|о"}};
    // The | is refused although the drill string contains it, and "q" is refused in the Russian
    // course. Being a known character elsewhere is not enough to get cryptograms.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        course = CourseState{};
        course.alphabet = c.alphabet;
        course.current_exercise = 6;
        course.frames_to_end = 4;
        // A pair is set beforehand so that a change would be seen. Working off an error by
        // cryptograms leaves NO_HINT here, as the tests above show, whereas this path must keep
        // the 3.
        course.hint_pair = 3;
        waits.clear();
        // The bell count runs on through all the cases, so each one compares against its own
        // starting value.
        const int bells_before = keys.bell_count();
        frame_line = ud6_test::frame_of(c.line);
        keys.type("7").type(c.line);
        present_remedial_frame(course, frame_line);
        ASSERT_EQ(waits.size(), 3u);
        for (const console::Screen& s : waits) {
            EXPECT_EQ(s.text(13, 39, 2), c.line);
            EXPECT_EQ(bar_cells(s), 4);
        }
        EXPECT_EQ(waits[1].text(14, 39, 1), "7");  // the wrong key under its character
        EXPECT_EQ(keys.bell_count() - bells_before, 1);
        EXPECT_EQ(course.hint_pair, 3);
        EXPECT_EQ(course.counter_mode, COUNTER_SHOW);
    }
}

TEST_F(RemediationTest, TabEndsTheRemedialFrameAndEscLeavesTheExercise) {
    course.current_exercise = 2;
    frame_line = ud6_test::frame_of("fas");
    // The TAB comes with "as" still to be typed, and the frame ends at once without asking for the
    // rest.
    keys.type("f").press(9);
    present_remedial_frame(course, frame_line);
    EXPECT_EQ(keys.keys_left(), 0u);

    frame_line = ud6_test::frame_of("fas");
    // The "x" is an error on "a", whose first cryptogram begins with "ssaas". Those five keys are
    // therefore right, and ESC is pressed in the middle of the cryptogram; it must leave the whole
    // exercise, not just return to the line.
    keys.type("fx").type("ssaas").press(27);  // ESC inside the first cryptogram
    EXPECT_THROW(present_remedial_frame(course, frame_line), ReturnToMenu);
}

TEST_F(RemediationTest, AnEmptyFrameIsNotShown) {
    frame_line = {};
    present_remedial_frame(course, frame_line);
    // No keys are scripted, and the count of zero shows that the call returns without waiting for
    // one.
    EXPECT_EQ(keys.key_waits(), 0);
    EXPECT_EQ(screen().row_text(13), std::string(80, ' '));
}

}  // namespace
}  // namespace ud6
