// The frame screen and its keystroke check: drill lines, the screen's layout, right
// and wrong keys, the error reserve and the restart after the fourth error, the
// forgotten blank, TAB, ESC and the keys the check translates.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/frame_screen.h"
#include "tests/initial_course/course_test_support.h"
#include "tests/support/utf8.h"

namespace ud6 {
namespace {

using console::BLINK;
using console::LIGHT_CYAN;
using console::LIGHT_RED;
using console::YELLOW;

// Plays scripted keys into present_frame, and once straight into type_line, and compares the
// screen with what the learner should see. The keys are queued before the call, because the call
// itself consumes them until the line is finished or skipped, ESC throws ReturnToMenu, or the
// script runs out and InputEnded is thrown. The final screen shows the end state, while waits
// holds the screen at each key wait, so waits[0] is the frame before its first key and later
// entries show prompts that are gone by the end.
constexpr int BLINKING_LIGHT_RED = LIGHT_RED + BLINK;

// Takes the length from line_length instead of relying on an end mark, since a line may fill its
// whole buffer, and converts the code page bytes to UTF-8 for comparison with literals.
std::string frame_line_text(const FrameLine& line) {
    return console::to_utf8(std::string(line.data(), static_cast<std::size_t>(line_length(line))));
}

// Adds a line buffer to the shared fixture. The braces clear it, and a cleared line counts as an
// empty frame.
class FrameScreenTest : public ud6_test::FrameRunConsole {
  protected:
    FrameLine frame_line{};
};

struct Placed {
    int row;
    int column;
    std::string text;
    int colour;
};

// Checks the text and then the colour of every cell it covers, blanks included, so one entry can
// describe only text of a single colour.
void expect_placed(const console::Screen& s, const std::vector<Placed>& expected) {
    for (const Placed& p : expected) {
        // The ring has no code page byte above 127, so the texts are counted as they stand.
        const int length = test_support::glyph_count(p.text);
        EXPECT_EQ(s.text(p.row, p.column, length), p.text) << "at " << p.row << "," << p.column;
        for (int i = 0; i < length; ++i) {
            EXPECT_EQ(s.cell(p.row, p.column + i).colour, p.colour)
                << "colour at " << p.row << "," << p.column + i;
        }
    }
}

constexpr std::string_view JK_LINE = "kkjjk jjkjk jkkjk kjkjk";

// The pattern is bbaab aabab abbab babab: it opens with the second character, so swapping the
// arguments gives a different line. Four groups of five and three blanks make the length of 23.
TEST(MakeDrillLine, FillsThePatternWithTheTwoCharacters) {
    const struct {
        char a, b;
        std::string_view line;
    } cases[] = {
        {'j', 'k', "kkjjk jjkjk jkkjk kjkjk"},
        {'k', 'j', "jjkkj kkjkj kjjkj jkjkj"},
        {'s', 'a', "aassa ssasa saasa asasa"},
        {'a', 's', "ssaas aasas assas sasas"},
    };
    for (const auto& c : cases) {
        const FrameLine line = make_drill_line(c.a, c.b);
        EXPECT_EQ(line_length(line), 23);
        EXPECT_EQ(frame_line_text(line), c.line);
    }
}

// The drill strings are read by position, so their shape is a rule: no blanks, items of three
// characters whose first and third are equal, and a mark after each group.
TEST(DrillStrings, HoldGroupsOfItemsAndTheQuote) {
    const struct {
        std::int16_t alphabet;
        std::size_t length;
        std::size_t quote_index;
    } cases[] = {{0, 93, 62}, {1, 99, 72}};
    for (const auto& c : cases) {
        const auto& drills = drill_string(c.alphabet);
        const std::string_view text(drills.data());
        EXPECT_EQ(text.size(), c.length);
        EXPECT_EQ(text[c.quote_index], '"');
        EXPECT_EQ(text.find(' '), std::string_view::npos);
        // Every group is one or two items X Y X, ended by the group mark.
        std::size_t start = 0;
        // The last group needs its mark too, or the find fails. A group is 3 or 6 characters long,
        // and start moves to the character after the mark.
        while (start < text.size()) {
            const std::size_t end = text.find('|', start);
            ASSERT_NE(end, std::string_view::npos);
            const std::size_t size = end - start;
            ASSERT_TRUE(size == 3 || size == 6) << "group at " << start;
            for (std::size_t item = start; item < end; item += 3) {
                EXPECT_EQ(text[item], text[item + 2]) << "item at " << item;
            }
            start = end + 1;
        }
    }
    // The Russian er of the fourth Russian group is the Latin letter.
    EXPECT_EQ(std::string_view(drill_string(1).data()).substr(15, 3), console::to_cp866("пpп"));
    EXPECT_EQ(drill_string(1)[16], 'p');
}

// The box covers columns 25 to 56 and the line is centred in it: 40 - 23 / 2 = 29, so it fills 29
// to 51 and leaves 26 to 28 and 52 to 55 blank. The cursor waits one row below, under the first
// character. The first wait shows the untouched frame, the final screen the typed line.
TEST_F(FrameScreenTest, ATypedFrameShowsItsLinesReserveBoxAndHint) {
    course.current_exercise = 1;
    course.hint_pair = 0;
    frame_line = make_drill_line('j', 'k');
    keys.type(JK_LINE);
    present_frame(course, frame_line);

    ASSERT_FALSE(waits.empty());
    const console::Screen& first = waits.front();
    const std::string ring = "○";
    expect_placed(first, {
                             {13, 29, std::string(JK_LINE), console::WHITE},
                             {20, 7, ring, YELLOW},
                             {21, 7, ring, YELLOW},
                             {22, 7, ring, YELLOW},
                             {23, 7, ring, YELLOW},
                             {24, 2, "ЗАПАС", YELLOW},
                             {24, 8, "ОШИБОК", YELLOW},
                             {12, 25, "┌──────────────────────────────┐", console::BLUE},
                             {13, 25, "│", console::BLUE},
                             {13, 56, "│", console::BLUE},
                             {14, 25, "│", console::BLUE},
                             {14, 56, "│", console::BLUE},
                             {15, 25, "└──────────────────────────────┘", console::BLUE},
                             {5, 30, "j", console::WHITE},
                             {5, 50, "k", console::WHITE},
                         });
    EXPECT_EQ(first.text(13, 26, 3), "   ");
    EXPECT_EQ(first.text(13, 52, 4), "    ");
    EXPECT_EQ(first.cursor_row(), 14);
    EXPECT_EQ(first.cursor_column(), 29);
    // The screen frame and the exercise header are there too.
    EXPECT_EQ(first.text(1, 1, 1), "╔");
    EXPECT_EQ(first.text(25, 79, 1), "╝");
    expect_placed(first, {{3, 64, "УПРАЖНЕНИЕ N 1", console::LIGHT_MAGENTA}});

    expect_placed(
        screen(),
        {{14, 29, std::string(JK_LINE), LIGHT_CYAN}, {20, 7, ring, YELLOW}, {23, 7, ring, YELLOW}});
    EXPECT_EQ(keys.bell_count(), 0);
    EXPECT_EQ(keys.keys_left(), 0u);
}

// The 30 letters from column 1 run under the box's left side at 25 and into its inside. The row
// must come out blank both from column 2 to 24 and within the box.
TEST_F(FrameScreenTest, DrawTypingBoxClearsTheRowsLeftOfTheBox) {
    for (int row = 12; row <= 15; ++row) {
        console::move_to(row, 1);
        console::write_text("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    }
    draw_typing_box();
    for (int row = 12; row <= 15; ++row) {
        EXPECT_EQ(screen().text(row, 2, 23), std::string(23, ' ')) << row;
        EXPECT_EQ(screen().cell(row, 2).background, console::CYAN);
    }
    EXPECT_EQ(screen().text(13, 26, 5), "     ");
}

// The script ends after the wrong key, and the exception leaves the screen as it was at that
// moment. The cursor is still at column 30, under the second character, and one cell of the
// reserve has changed, counted from the top.
TEST_F(FrameScreenTest, AWrongKeyStaysUnderItsCharacterUntilTheRightOneOverwritesIt) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    keys.type("kx");
    EXPECT_THROW(present_frame(course, frame_line), console::InputEnded);
    EXPECT_EQ(screen().text(14, 29, 3), "kx ");
    EXPECT_EQ(screen().cell(14, 30).colour, LIGHT_CYAN);
    EXPECT_EQ(screen().cursor_row(), 14);
    EXPECT_EQ(screen().cursor_column(), 30);
    EXPECT_EQ(screen().cell(20, 7).colour, BLINKING_LIGHT_RED);
    EXPECT_EQ(screen().cell(21, 7).colour, YELLOW);
    EXPECT_EQ(keys.bell_count(), 1);
}

// One right key, three wrong ones at the second character, then the line from that character on.
// The fourth cell stays yellow and no warning appears on row 19.
TEST_F(FrameScreenTest, ThreeErrorsLeaveThreeBlinkingCellsAndTheLineCanBeFinished) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    keys.type("kxyz").type(JK_LINE.substr(1));
    present_frame(course, frame_line);
    for (int row = 20; row <= 22; ++row) {
        EXPECT_EQ(screen().cell(row, 7).ch, console::RING) << row;
        EXPECT_EQ(screen().cell(row, 7).colour, BLINKING_LIGHT_RED) << row;
    }
    EXPECT_EQ(screen().cell(23, 7).colour, YELLOW);
    EXPECT_EQ(screen().text(14, 29, 23), JK_LINE);
    EXPECT_EQ(screen().text(19, 20, 10), std::string(10, ' '));
    EXPECT_EQ(keys.bell_count(), 3);
}

// Four wrong keys follow the right k. Waits 0 to 4 belong to the line, 5 to 8 to the prompt, which
// ignores a, b and c without a bell, and wait 9 is the first of the restarted frame. There the
// reserve is full again and the typed row is empty.
TEST_F(FrameScreenTest, TheFourthErrorWarnsWaitsForSpaceAndRestartsTheFrame) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    keys.type("kwxyz").type("abc ").type(JK_LINE);
    present_frame(course, frame_line);
    // Waits: five keys of the line, then the prompt, where only Space goes on.
    ASSERT_GE(waits.size(), 10u);
    const console::Screen& prompt = waits[5];
    expect_placed(prompt, {{19, 20, "БУДЬТЕ ВНИМАТЕЛЬНЕЙ, ПОПРОБУЙТЕ ЕЩЕ РАЗ!", LIGHT_CYAN},
                           {21, 33, "НАЖМИТЕ ПРОБЕЛ", BLINKING_LIGHT_RED}});
    for (int row = 20; row <= 23; ++row) {
        EXPECT_EQ(prompt.cell(row, 7).colour, BLINKING_LIGHT_RED) << row;
    }
    EXPECT_EQ(prompt.text(14, 29, 2), "kz");

    const console::Screen& restarted = waits[9];
    for (int row = 20; row <= 23; ++row) {
        EXPECT_EQ(restarted.cell(row, 7).colour, YELLOW) << row;
    }
    EXPECT_EQ(restarted.text(14, 29, 23), std::string(23, ' '));
    EXPECT_EQ(restarted.text(19, 20, 10), std::string(10, ' '));
    EXPECT_EQ(restarted.text(13, 29, 23), JK_LINE);
    EXPECT_EQ(screen().text(14, 29, 23), JK_LINE);
    EXPECT_EQ(keys.bell_count(), 4);
}

// The prompt ignores other keys but not ESC, which leaves by the same exception as ESC within a
// line.
TEST_F(FrameScreenTest, EscAtTheFourthErrorPromptReturnsToTheMenu) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    keys.type("wxyz").press(27);
    EXPECT_THROW(present_frame(course, frame_line), ReturnToMenu);
}

// Five right keys bring the cursor to column 29 + 5 = 34, where the sixth key should be Space.
// Waits 6 to 9 show the reminder, while TAB, ESC and x are dropped and Space ends it. That Space
// also serves as the missing blank, so typing goes on at column 35.
TEST_F(FrameScreenTest, AForgottenBlankShowsTheReminderUntilSpaceAndCountsNoError) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    // After "kkjjk" the blank is due: "j" is taken as the forgotten blank, then
    // every key but Space is ignored, TAB and ESC included.
    keys.type("kkjjkj").press(9).press(27).type("x ").type(JK_LINE.substr(6));
    present_frame(course, frame_line);
    ASSERT_GE(waits.size(), 11u);
    for (const std::size_t wait : {6u, 7u, 8u, 9u}) {
        expect_placed(waits[wait], {{21, 26, "НЕ ЗАБЫВАЙТЕ ПЕЧАТАТЬ ПРОБЕЛ", YELLOW}});
        EXPECT_EQ(waits[wait].cursor_row(), 14);
        EXPECT_EQ(waits[wait].cursor_column(), 34);
    }
    const console::Screen& after = waits[10];
    EXPECT_EQ(after.text(21, 26, 28), std::string(28, ' '));
    EXPECT_EQ(after.cursor_row(), 14);
    EXPECT_EQ(after.cursor_column(), 35);
    EXPECT_EQ(after.text(14, 29, 7), "kkjjk  ");
    EXPECT_EQ(screen().text(14, 29, 23), "kkjjk jjkjk jkkjk kjkjk");
    EXPECT_EQ(screen().cell(20, 7).colour, YELLOW);
    EXPECT_EQ(keys.bell_count(), 0);
}

// The reminder sets no colour of its own. After the right key a it comes out yellow; when the line
// itself begins with a blank, no right key has come before and it is light cyan. Both scripts end
// inside the reminder.
TEST_F(FrameScreenTest, TheReminderTakesTheColourLeftByTheLastKey) {
    course.current_exercise = 1;
    frame_line = ud6_test::frame_of("a b");
    keys.type("ax").type("b");
    EXPECT_THROW(present_frame(course, frame_line), console::InputEnded);
    // The wrong key at a blank is the forgotten blank, not an error.
    EXPECT_EQ(screen().text(21, 26, 28), "НЕ ЗАБЫВАЙТЕ ПЕЧАТАТЬ ПРОБЕЛ");
    EXPECT_EQ(screen().cell(21, 26).colour, YELLOW);
    EXPECT_EQ(keys.bell_count(), 0);

    // At the start of a line the colour is still light cyan.
    frame_line = ud6_test::frame_of(" ab");
    keys.type("x");
    EXPECT_THROW(present_frame(course, frame_line), console::InputEnded);
    EXPECT_EQ(screen().cell(21, 26).colour, LIGHT_CYAN);
    EXPECT_EQ(screen().text(21, 26, 28), "НЕ ЗАБЫВАЙТЕ ПЕЧАТАТЬ ПРОБЕЛ");
}

TEST_F(FrameScreenTest, TabSkipsTheRestOfTheLine) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    keys.type("kk").press(9);
    EXPECT_EQ(present_frame(course, frame_line), FrameEnd::skipped);
    EXPECT_EQ(screen().text(14, 29, 23), "kk" + std::string(21, ' '));
    EXPECT_EQ(keys.keys_left(), 0u);

    frame_line = {};
    frame_line = make_drill_line('j', 'k');
    keys.press(9);
    // Called directly to see the position as well: after TAB it is the line's length, 23, not the
    // place where the learner stopped, which was 0.
    const LineTyped typed = type_line(frame_line, 0);
    EXPECT_EQ(typed.position, 23);
    EXPECT_EQ(typed.end, FrameEnd::skipped);
}

// The exception leaves at once, so the j and k queued after ESC are still unread.
TEST_F(FrameScreenTest, EscAtAKeystrokeReturnsToTheMenu) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    keys.type("kkj").press(27).type("jk");
    EXPECT_THROW(present_frame(course, frame_line), ReturnToMenu);
    EXPECT_EQ(keys.keys_left(), 2u);
}

// Keys are translated before they are compared and shown. Code 93 turns into the hard sign, so
// against a stored bracket it is an error, and that case needs TAB to end. An extended key takes
// the character of its code: 72 is H and matches, 80 is P and does not match a.
TEST_F(FrameScreenTest, TranslatedAndExtendedKeysAreComparedAsTheCourseStoresThem) {
    course.current_exercise = 1;
    const struct {
        std::string_view line;
        std::vector<std::pair<std::uint8_t, bool>> presses;  // code, extended
        int bells;
        std::string_view typed;
    } cases[] = {
        // The Cyrillic er key matches the stored Latin "p".
        {"pa", {{224, false}, {'a', false}}, 0, "pa"},
        {"pa", {{'p', false}, {'a', false}}, 0, "pa"},
        // The bracket key is the hard sign; a stored bracket cannot be typed.
        {"ъa", {{93, false}, {'a', false}}, 0, "ъa"},
        {"]", {{93, false}, {9, false}}, 1, "ъ"},
        // A key without a character counts as its scan code: the up arrow is "H".
        {"Ha", {{72, true}, {'a', false}}, 0, "Ha"},
        {"a", {{80, true}, {'a', false}}, 1, "a"},
    };
    for (const auto& c : cases) {
        // The bell count runs on through all cases, so each one is measured by the difference.
        const int bells_before = keys.bell_count();
        frame_line = ud6_test::frame_of(c.line);
        for (const auto& [code, extended] : c.presses) {
            if (extended) {
                keys.press_extended(code);
            } else {
                keys.press(code);
            }
        }
        present_frame(course, frame_line);
        const int length = line_length(frame_line);
        const int typed_length = test_support::glyph_count(c.typed);
        EXPECT_EQ(screen().text(14, 40 - length / 2, typed_length), c.typed) << c.line;
        EXPECT_EQ(keys.bell_count() - bells_before, c.bells) << c.line;
    }
}

// If waiting keys were compared, x, y and z would be three errors and w the fourth, and the frame
// would restart. With them dropped, w is the one error.
TEST_F(FrameScreenTest, KeysTypedAheadAreDropped) {
    course.current_exercise = 1;
    frame_line = make_drill_line('j', 'k');
    // Keys waiting when the line starts, and again when it goes on after an
    // error, are dropped; only the error itself counts.
    keys.type_ahead("xyz").type("kw").type_ahead("qq").type(JK_LINE.substr(1));
    present_frame(course, frame_line);
    EXPECT_EQ(keys.bell_count(), 1);
    EXPECT_EQ(screen().cell(20, 7).colour, BLINKING_LIGHT_RED);
    EXPECT_EQ(screen().cell(21, 7).colour, YELLOW);
    EXPECT_EQ(screen().text(14, 29, 23), JK_LINE);
}

// hint_pair names a pair that could be drawn, so the exercise alone keeps the hint away.
// hintless_frames stays 0: such a frame does not count towards the hint's return.
TEST_F(FrameScreenTest, ExerciseSevenShowsNoFingerHint) {
    course.current_exercise = 7;
    course.hint_pair = 0;
    frame_line = ud6_test::frame_of("Abc");
    keys.type("Abc");
    present_frame(course, frame_line);
    ASSERT_FALSE(waits.empty());
    for (int row = 2; row <= 8; ++row) {
        EXPECT_EQ(waits.front().text(row, 24, 32), std::string(32, ' ')) << row;
    }
    EXPECT_EQ(waits.front().text(13, 39, 3), "Abc");
    EXPECT_EQ(course.hintless_frames, 0);
}

// No keys are queued, so a wait for one would end in an exception. The screen is copied first
// because the comparison needs its state from before the call.
TEST_F(FrameScreenTest, AnEmptyFrameIsNotShown) {
    course.current_exercise = 1;
    frame_line = {};
    console::move_to(10, 10);
    console::write_text("mark");
    const console::Screen before = screen();
    present_frame(course, frame_line);
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        EXPECT_EQ(screen().row_text(row), before.row_text(row)) << row;
    }
    EXPECT_EQ(screen().cursor_column(), before.cursor_column());
    EXPECT_EQ(keys.key_waits(), 0);
}

// With no end mark the length has to stop at the buffer's size, 26. The line then starts at 40 -
// 26 / 2 = 27 and ends at 52, and a character at 53 would have come from beyond the buffer.
TEST_F(FrameScreenTest, ALineFillingTheWholeBufferIsShownWithoutReadingPastIt) {
    course.current_exercise = 1;
    frame_line.fill('a');  // no end mark at all
    keys.press(9);
    present_frame(course, frame_line);
    EXPECT_EQ(screen().text(13, 27, 26), std::string(26, 'a'));
    EXPECT_EQ(screen().text(13, 53, 1), " ");
}

}  // namespace
}  // namespace ud6
