// An exercise frame by frame on small exercise files: typing a line, the error
// figures, the frame marks, TAB, ESC, the keys that are dropped or stored, and
// the closing request.
#include <gtest/gtest.h>

#include <string>

#include "course_fixture.h"
#include "technique_course/exercise_runner.h"

namespace velta8 {
namespace {

using testing::cp;
using testing::DataDirectory;
using testing::run_until_script_ends;
using testing::screen_text;

// The two colours differ by 16: 30 is 14 plus 16, so a finished frame keeps its colour and stops
// blinking.
constexpr int STEADY_MARK = 14;
constexpr int BLINKING_MARK = 30;

class ExerciseRunner : public testing::CourseTest {
  protected:
    // Takes UTF-8 and stores it in code page 866, one byte for each character. The file is opened
    // by the blank-padded name, as an exercise does. A failed ASSERT leaves only this helper, so
    // the calling test would still go on.
    void open_exercise(std::string_view utf8_lines) {
        files.write("upr1.ud", cp(utf8_lines));
        ASSERT_EQ(course.course_file.open("upr1.ud "), FileProblem::none);
    }

    // Frames count from 0 here, with 20 marks to a row from row 4, column 60: frame 29 is at row 4
    // + 29 / 20 = 5, column 60 + 9 = 69.
    static int mark_colour(int frame) {
        return console::screen().cell(4 + frame / 20, 60 + frame % 20).colour;
    }

    DataDirectory files;
};

TEST_F(ExerciseRunner, TypedLineIsShownUnderItsSampleAndCounted) {
    open_exercise("мама мыла окно\nпапа\n");
    // The line has 14 characters and no Enter follows: the fourteenth key itself completes the
    // frame.
    keys.type("мама мыла акно");
    run_until_script_ends([this] { run_exercise_frames(course, 2); });
    // Waiting for the second line: the first is counted and marked.
    EXPECT_EQ(course.error_count, 1);
    EXPECT_EQ(course.errors_per_line, 1);
    EXPECT_EQ(screen_text(5, 28, "1"), "1");
    EXPECT_EQ(console::screen().cell(5, 28).background, console::MAGENTA);
    EXPECT_EQ(mark_colour(0), STEADY_MARK);
    EXPECT_EQ(mark_colour(1), BLINKING_MARK);
    EXPECT_EQ(screen_text(12, 15, "папа"), "папа");
    EXPECT_EQ(console::screen().cell(12, 15).colour, console::LIGHT_GREY);
    EXPECT_EQ(console::screen().cell(12, 15).background, console::BLUE);
    // The new frame wiped the typed text of the old one and shows the mark.
    EXPECT_EQ(screen_text(14, 15, "_█"), "_█");
    // The empty part of the typing row consists of blue full blocks, not of blanks, so both glyph
    // and colour have to be checked.
    EXPECT_EQ(console::screen().cell(14, 16).colour, console::BLUE);
}

TEST_F(ExerciseRunner, MarkFollowsTheTypedText) {
    open_exercise("мама\n");
    keys.type("ма");
    run_until_script_ends([this] { run_exercise_frames(course, 1); });
    EXPECT_EQ(screen_text(14, 15, "ма_█"), "ма_█");
    EXPECT_EQ(console::screen().cursor_row(), 14);
    // Two letters from column 15 on put the cursor at column 17, on the mark itself, so the next
    // letter overwrites it.
    EXPECT_EQ(console::screen().cursor_column(), 17);
}

TEST_F(ExerciseRunner, TabSkipsTheFrameButItCountsInTheDivisor) {
    open_exercise("аб\nаб\nаб\nаб\nаб\n");
    // Each "ав" is one error against "аб", and 9 is TAB in the third frame. The average is a whole
    // number: 2 / 2 = 1 after the second frame, 3 / 4 = 0 after the fourth.
    keys.type("ав").type("ав").press(9).type("ав");
    run_until_script_ends([this] { run_exercise_frames(course, 5); });
    // Three errors in four frames, the skipped one among them.
    EXPECT_EQ(course.error_count, 3);
    EXPECT_EQ(course.errors_per_line, 0);
    EXPECT_EQ(screen_text(5, 48, "0 "), "0 ");
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(mark_colour(frame), STEADY_MARK) << frame;
    }
    EXPECT_EQ(mark_colour(4), BLINKING_MARK);
}

TEST_F(ExerciseRunner, SkippedFrameLeavesTheFiguresAsTheyWere) {
    open_exercise("аб\nаб\nаб\n");
    keys.type("ав").press(9);
    run_until_script_ends([this] { run_exercise_frames(course, 3); });
    EXPECT_EQ(course.error_count, 1);
    // One error over two frames would give 0. The 1 still standing shows that TAB marks the frame
    // without working the average out again.
    EXPECT_EQ(course.errors_per_line, 1);
    EXPECT_EQ(screen_text(5, 48, "1 "), "1 ");
    EXPECT_EQ(mark_colour(1), STEADY_MARK);
}

TEST_F(ExerciseRunner, EscEndsTheExerciseAtOnce) {
    open_exercise("аб\nаб\nаб\n");
    keys.type("аб").type("а").press(27);
    // ESC makes the function return by itself in the middle of the second line, so the call needs
    // no wrapper that stops at the end of the script. The unfinished frame keeps its blinking
    // mark.
    EXPECT_EQ(run_exercise_frames(course, 3), ExerciseEnd::left);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(mark_colour(0), STEADY_MARK);
    EXPECT_EQ(mark_colour(1), BLINKING_MARK);
    EXPECT_NE(screen_text(21, 33, "НАЖМИТЕ ПРОБЕЛ"), "НАЖМИТЕ ПРОБЕЛ");
}

TEST_F(ExerciseRunner, KeysTypedAheadAreDropped) {
    open_exercise("аб\nвг\n");
    // Had "xx" or "yy" been kept, they would have filled a two-letter line and counted as errors;
    // an error count of 0 shows that input is emptied before each of the two lines.
    keys.type_ahead("xx").type("аб").type_ahead("yy").type("вг");
    run_until_script_ends([this] { run_exercise_frames(course, 2); });
    EXPECT_EQ(course.error_count, 0);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(screen_text(21, 33, "НАЖМИТЕ ПРОБЕЛ"), "НАЖМИТЕ ПРОБЕЛ");
}

TEST_F(ExerciseRunner, EnterIsIgnoredAndTheSmallErBecomesTheLatinP) {
    // The exercise file writes the small er as the Latin p; the capital stays.
    open_exercise("pак Рак\nx\n");
    // Enter falls inside the word on purpose: if it were stored, the following letters would all
    // move one place and the line would be full one key too early.
    keys.type("ра").press(13).type("к Рак");
    run_until_script_ends([this] { run_exercise_frames(course, 2); });
    EXPECT_EQ(course.error_count, 0);
    EXPECT_EQ(std::string(course.typed_line.data(), 7), cp("pак Рак"));
}

TEST_F(ExerciseRunner, ExtendedKeyGivesTwoStoredCodes) {
    open_exercise("abcde\n");
    keys.type("a").press_extended(72).type("d");
    run_until_script_ends([this] { run_exercise_frames(course, 1); });
    // The extended key is stored as 0 and then 72, which is 'H'. With "a" and "d" that makes four
    // codes of five, so the line is still open. The explicit lengths keep the 0 from ending the
    // strings.
    EXPECT_EQ(std::string(course.typed_line.data(), 4), std::string("a\0Hd", 4));
    // The 0 shows nothing and leaves the mark behind "a" standing.
    EXPECT_EQ(screen_text(14, 15, "a_Hd_"), "a_Hd_");
}

TEST_F(ExerciseRunner, EmptyLineIsMarkedWithoutAKeystroke) {
    open_exercise("\nаб\n");
    // The script is empty: a line of length 0 is complete before any key is asked for, and the run
    // stops only at the second line.
    run_until_script_ends([this] { run_exercise_frames(course, 2); });
    EXPECT_EQ(mark_colour(0), STEADY_MARK);
    EXPECT_EQ(course.error_count, 0);
    EXPECT_EQ(screen_text(5, 28, "0"), "0");
    EXPECT_EQ(screen_text(12, 15, "аб"), "аб");
}

TEST_F(ExerciseRunner, MarksRunOnToTheNextIndicatorRowAndLastLineRepeats) {
    // Fewer lines than frames: past the end the last line is offered again.
    open_exercise("\n");
    run_until_script_ends([this] { run_exercise_frames(course, 30); });
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_EQ(mark_colour(frame), STEADY_MARK) << frame;
    }
    // Frames 20 to 29 take columns 60 to 69 of row 5, so column 70 is the first place without a
    // mark.
    EXPECT_EQ(console::screen().cell(5, 70).ch, console::FULL_BLOCK);
    EXPECT_EQ(screen_text(21, 33, "НАЖМИТЕ ПРОБЕЛ"), "НАЖМИТЕ ПРОБЕЛ");
}

TEST_F(ExerciseRunner, ClosingRequestWaitsForTheSpaceBarAlone) {
    open_exercise("а\n");
    // The letter finishes the line; the six presses after it meet the request. ESC and TAB have
    // lost their meaning there, and only the last press, 32, ends the wait.
    keys.type("а").press(13).press(27).press(9).type("x").press_extended(80).press(32);
    int waits_with_request = 0;
    keys.on_wait([&](const console::Screen& screen) {
        if (screen.text(21, 33, 14) == "НАЖМИТЕ ПРОБЕЛ" && screen.cell(21, 33).colour == 30 &&
            screen.cell(21, 31).ch == console::FULL_BLOCK &&
            screen.cell(21, 31).colour == console::BLACK) {
            ++waits_with_request;
        }
    });
    EXPECT_EQ(run_exercise_frames(course, 1), ExerciseEnd::completed);
    EXPECT_EQ(keys.keys_left(), 0U);
    // The extended key counts as one wait although it delivers two codes. The wait for the letter
    // comes before the request is drawn and is not counted.
    EXPECT_EQ(waits_with_request, 6);
}

}  // namespace
}  // namespace velta8
