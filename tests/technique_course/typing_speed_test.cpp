// The speed test on small speed-test files with the scripted clock: the screen,
// the speed formula, the time limit, ESC, what is stored while typing, and the
// result box.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "course_fixture.h"
#include "technique_course/typing_speed.h"

namespace velta8 {
namespace {

using testing::cp;
using testing::DataDirectory;
using testing::run_until_script_ends;
using testing::screen_text;

// 364 characters of code page 866, and the same as the user types them.
std::string speed_text_bytes() {
    std::string text;
    // The phrase has 15 characters, so 25 rounds give 375, which are then cut to 364. It holds no
    // small er, so what is typed is stored unchanged and compares equal.
    while (text.size() < 364) {
        text += cp("мама мыла окно ");
    }
    return text.substr(0, 364);
}

// The test types inside a smaller window. This checks that the whole 25 by 80 screen is set again
// after the run, whether it was completed or left by ESC.
bool whole_screen_window() {
    const console::Window& w = console::screen().window();
    return w.top == 1 && w.left == 1 && w.bottom == 25 && w.right == 80;
}

std::string blocks(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += "█";
    }
    return out;
}

// The script takes UTF-8, while the tests cut their texts in code page 866, where one byte is one
// character. Converting after the cut keeps substr from splitting a letter.
std::string typed(std::string_view bytes) {
    return console::to_utf8(bytes);
}

class SpeedTest : public testing::CourseTest {
  protected:
    // Writes the bytes unchanged, so callers convert Cyrillic themselves. The name is put into the
    // course by hand because the run receives a file already open, and the report of an empty text
    // shows that name.
    void open_text(std::string_view bytes) {
        files.write("upr23.ud", bytes);
        course.course_file_name = {'u', 'p', 'r', '2', '3', '.', 'u', 'd', '\0'};
        ASSERT_EQ(course.course_file.open("upr23.ud"), FileProblem::none);
    }

    DataDirectory files;
    const std::string text = speed_text_bytes();
};

struct SpeedCase {
    float characters;
    std::int32_t start;
    std::int32_t end;
    std::int16_t speed;
};

TEST_F(SpeedTest, CharactersPerMinuteOverWholeSeconds) {
    // Characters divided by seconds, times 60: 363 / 121 x 60 = 180. Equal times count as one
    // second, giving 363 x 60 = 21780. In the last case 10 seconds lead up to INT_MAX, one crosses
    // to INT_MIN and 110 follow, again 121.
    const SpeedCase cases[] = {
        {363, 1000, 1121, 180},
        {300, 1000, 1181, 99},   // 99.4
        {363, 1000, 1110, 198},  // exact speeds stay whole
        {363, 1000, 1180, 121},
        {300, 1000, 1180, 100},
        {363, 1000, 1000, 21780},                 // within the second it started: one second
        {363, INT_MAX - 10, INT_MIN + 110, 180},  // across the wrap of the 32-bit clock
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characters_per_minute(c.characters, c.start, c.end), c.speed)
            << c.characters << " in " << c.start << ".." << c.end;
    }
}

TEST_F(SpeedTest, CompletedTextTakes364CharactersAndCounts363) {
    open_text(text);
    course.error_count = 0;
    // The first space starts the test. The clock moves on just before the last character, so the
    // whole 121 seconds lie between the start and the end of the text.
    keys.press(32)
        .type(typed(text.substr(0, 363)))
        .advance_clock(121)
        .type(typed(text.substr(363)));
    // This space closes the result box; it is not part of the text.
    keys.press(32);
    // The return value is what proves that one character is left out: 364 / 121 x 60 is 180.5, too
    // close to 180 for the speed to tell.
    EXPECT_EQ(run_speed_test(course), 363);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(course.typing_speed, 180);
    EXPECT_EQ(course.error_count, 0);
    EXPECT_EQ(keys.bell_count(), 1);
    EXPECT_EQ(screen_text(12, 26, "Ваша скоpость: 180 знак/мин"), "Ваша скоpость: 180 знак/мин");
    EXPECT_EQ(screen_text(14, 26, "Вы сделали 0 ошибок"), "Вы сделали 0 ошибок");
    EXPECT_TRUE(whole_screen_window());
}

TEST_F(SpeedTest, SettingTheCalendarClockDuringTheTestDoesNotChangeTheSpeed) {
    // A year back, or a day forward, while 121 seconds pass.
    for (const std::int32_t shift : {-365 * 24 * 3600, 24 * 3600}) {
        SCOPED_TRACE(shift);
        // Both rounds share one fixture, so the course is reset; otherwise the 180 of the first
        // round could pass for the result of the second.
        course = CourseState{};
        open_text(text);
        keys.press(32).type(typed(text.substr(0, 100))).shift_calendar_clock(shift);
        // 100 + 263 characters are typed before the 121 seconds pass and the 364th after them.
        // Only this advance may count as elapsed time, not the shift made in between.
        keys.type(typed(text.substr(100, 263))).advance_clock(121).type(typed(text.substr(363)));
        keys.press(32);
        EXPECT_EQ(run_speed_test(course), 363);
        EXPECT_EQ(course.typing_speed, 180);
    }
}

TEST_F(SpeedTest, TimeRunsOutAtTheTenthCharacterCheck) {
    open_text(text);
    // One wrong character early; the time is over when the 300th arrives.
    std::string keys_typed = text.substr(0, 299);
    keys_typed[5] = 'x';
    // The check at the 290th character still finds time left; the one at the 300th finds 181
    // seconds gone and ends the test there.
    keys.press(32).type(typed(keys_typed)).advance_clock(181).type(typed(text.substr(299, 1)));
    keys.press(32);
    // When time runs out all 300 characters count, none taken off as with a completed text: 300 /
    // 181 x 60 = 99.4, shown as 99.
    EXPECT_EQ(run_speed_test(course), 300);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(course.typing_speed, 99);
    // The comparison covers the 300 typed characters, not the text after them.
    EXPECT_EQ(course.error_count, 1);
    EXPECT_EQ(screen_text(12, 26, "Ваша скоpость: 99 знак/мин"), "Ваша скоpость: 99 знак/мин");
}

TEST_F(SpeedTest, ClockIsReadOnlyAtEveryTenthCharacter) {
    open_text(text);
    // Three minutes pass after the fifth character; the test goes on to the
    // tenth, and ends there.
    keys.press(32).type(typed(text.substr(0, 5))).advance_clock(200).type(typed(text.substr(5, 5)));
    keys.press(32);
    // A look at the clock with every key would have ended the test at the sixth character and
    // returned 6.
    EXPECT_EQ(run_speed_test(course), 10);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(course.typing_speed, 3);  // 10 / 200 x 60
}

TEST_F(SpeedTest, ScreenShowsTheTextWrappedAtTheWindowEdge) {
    open_text(text);
    keys.press(32);
    console::Screen before_start;
    console::Screen while_typing;
    int waits = 0;
    // The first wait is the one for the starting space. Each later wait overwrites the second
    // copy, which therefore holds the screen as it was when the script ran out.
    keys.on_wait([&](const console::Screen& screen) {
        (++waits == 1 ? before_start : while_typing) = screen;
    });
    run_until_script_ends([this] { run_speed_test(course); });
    const auto& s = before_start;
    EXPECT_EQ(s.text(3, 26, 27), "ОПРЕДЕЛЕНИЕ СКОРОСТИ ПЕЧАТИ");
    EXPECT_EQ(s.cell(3, 26), (console::Cell{0x8E, 14, 1}));
    EXPECT_EQ(s.text(7, 3, 1) + s.text(7, 77, 1) + s.text(13, 3, 1) + s.text(13, 77, 1), "╔╗╚╝");
    EXPECT_EQ(s.text(14, 3, 1) + s.text(20, 77, 1), "╔╝");
    EXPECT_EQ(s.cell(20, 77).colour, 14);
    EXPECT_EQ(s.text(21, 20, 41), "Нажмите пpобел и сpазу же набиpайте текст");
    EXPECT_EQ(s.cell(21, 20).colour, console::GREEN);
    // 73 characters a row from column 4; the last of 364 at row 12, column 75.
    EXPECT_EQ(s.text(8, 4, 73), typed(text.substr(0, 73)));
    EXPECT_EQ(s.text(9, 4, 73), typed(text.substr(73, 73)));
    // Four full rows take 4 x 73 = 292 characters and leave 72 for row 12, columns 4 to 75. The
    // blank at column 76 shows that nothing is written after the last one.
    EXPECT_EQ(s.text(12, 4, 72), typed(text.substr(292, 72)));
    EXPECT_EQ(s.text(12, 76, 1), " ");
    EXPECT_EQ(s.cell(8, 4).colour, console::LIGHT_GREY);
    EXPECT_EQ(s.cell(8, 4).background, console::BLUE);
    // Typing: the prompt wiped, output in the typing window.
    EXPECT_EQ(while_typing.text(21, 20, 44), blocks(44));
    EXPECT_EQ(while_typing.cell(22, 63), (console::Cell{console::FULL_BLOCK, 1, 1}));
    EXPECT_EQ(while_typing.cursor_row(), 15);
    EXPECT_EQ(while_typing.cursor_column(), 4);
    EXPECT_EQ(keys.bell_count(), 1);
}

TEST_F(SpeedTest, EscBeforeTheStartLeavesWithoutMeasuring) {
    open_text(text);
    // The 77 is a value the run would not produce here: finding it afterwards shows that the
    // stored speed was not touched.
    course.typing_speed = 77;
    // Before the start a letter and Enter do nothing; only ESC ends the wait here, and without the
    // start signal.
    keys.type("x").press(13).press(27);
    EXPECT_EQ(run_speed_test(course), std::nullopt);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(course.typing_speed, 77);
    EXPECT_EQ(keys.bell_count(), 0);
    EXPECT_TRUE(whole_screen_window());
}

TEST_F(SpeedTest, EscWhileTypingLeavesWithoutAResult) {
    open_text(text);
    course.typing_speed = 77;
    keys.press(32).type("мам").press(27);
    // An empty result, not a count of 3, tells the caller that the typed characters are not to be
    // judged.
    EXPECT_EQ(run_speed_test(course), std::nullopt);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(course.typing_speed, 77);
    EXPECT_NE(screen_text(12, 26, "Ваша"), "Ваша");
    EXPECT_TRUE(whole_screen_window());
}

TEST_F(SpeedTest, TypedCharactersAreStoredAndShownAsTheyAre) {
    open_text(text);
    keys.press(32).type("р").press(13).press(9).press_extended(75).type("x");
    run_until_script_ends([this] { run_speed_test(course); });
    // Enter is dropped, but TAB is stored here instead of skipping anything. The extended key
    // gives 0 and 75, which is 'K'. Five codes are stored and four cells shown, as the 0 takes no
    // place on the screen.
    EXPECT_EQ(std::string(course.speed_typed.data(), 5), std::string("p\t\0Kx", 5));
    // No mark behind the text; the 0 shows nothing.
    EXPECT_EQ(console::screen().text(15, 4, 5), "p○Kx ");
    EXPECT_EQ(console::screen().cell(15, 4).colour, console::LIGHT_GREY);
    EXPECT_EQ(console::screen().cell(15, 4).background, console::BLUE);
}

TEST_F(SpeedTest, TextEndingAtALineEndIsTypedToItsEnd) {
    open_text(cp("абв\r\nгде"));
    // The third letter completes the text, since nothing after the line end belongs to it; the
    // last space closes the result box. As with a full text, the last character is not counted,
    // which leaves 2.
    keys.press(32).type("абв").press(32);
    EXPECT_EQ(run_speed_test(course), 2);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(course.typing_speed, 120);  // 2 characters counted in one second
    EXPECT_EQ(course.error_count, 0);
}

TEST_F(SpeedTest, TextWithNothingVisibleBeforeItsLineEndIsReported) {
    // Zeros, blanks and code 255 do not count as visible, and the word after the line feed does
    // not help because the text ends before it.
    const std::string texts[] = {
        cp("\nтекст"),
        std::string(364, '\0'),
        std::string(10, '\0') + "   " + std::string(5, '\xff') + "\nтекст",
    };
    for (const std::string& bytes : texts) {
        course = CourseState{};
        open_text(bytes);
        // This space answers the message; the test never starts, so the bell stays silent.
        keys.press(32);
        EXPECT_EQ(run_speed_test(course), std::nullopt);
        EXPECT_EQ(keys.keys_left(), 0U);
        EXPECT_EQ(keys.bell_count(), 0);
        const auto message = "Пустой файл текста для пpовеpки скоpости upr23.ud";
        EXPECT_NE(console::screen().row_text(11).find(message), std::string::npos);
    }
}

TEST_F(SpeedTest, OneVisibleCharacterAmongZerosIsATextToType) {
    // The 100 zeros and the "x" are followed by filling with code 255 up to 364 characters; one
    // visible character among them is enough to start.
    open_text(std::string(100, '\0') + "x");
    keys.press(32);
    run_until_script_ends([this] { run_speed_test(course); });
    EXPECT_EQ(keys.bell_count(), 1);  // the start signal
}

TEST_F(SpeedTest, ResultLines) {
    show_speed_result(180, 5);
    EXPECT_EQ(screen_text(12, 26, "Ваша скоpость: 180 знак/мин"), "Ваша скоpость: 180 знак/мин");
    EXPECT_EQ(screen_text(14, 26, "Вы сделали 5 ошибок"), "Вы сделали 5 ошибок");
    EXPECT_EQ(console::screen().cell(14, 26), (console::Cell{0x82, 7, 5}));
    // The box is checked at two opposite corners, row 11, column 21 and row 15, column 60; the
    // blank at column 61 shows that it goes no further right.
    EXPECT_EQ(console::screen().cell(11, 21), (console::Cell{console::FULL_BLOCK, 5, 0}));
    EXPECT_EQ(console::screen().cell(15, 60), (console::Cell{console::FULL_BLOCK, 5, 0}));
    EXPECT_EQ(console::screen().cell(15, 61).ch, ' ');
}

}  // namespace
}  // namespace velta8
