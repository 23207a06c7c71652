// The program as the user meets it: the alphabet choice and the lesson file it
// opens, the exercise menu and its highlight, the instruction screens, ESC back
// to the menu from anywhere, and the exit item.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/course_state.h"
#include "initial_course/driver.h"
#include "initial_course/lesson_reader.h"
#include "tests/initial_course/course_test_support.h"

namespace {

using ud6_test::ExpectedText;
using ud6_test::model_line;
using ud6_test::run_until_keys_run_out;
using ud6_test::shows;

// A cell's colour holds the blink as an addend, so a prompt drawn in plain light red would fail
// the comparison with this value.
constexpr int PROMPT = console::LIGHT_RED + console::BLINK;
// The screen texts below are compared code point by code point, and some of their words mix Latin
// letters such as "p" into Cyrillic ones. Retyping a word with a Cyrillic keyboard gives a string
// that looks the same and no longer matches.
constexpr std::string_view PROMPT_TEXT = "НАЖМИТЕ ПРОБЕЛ";
// The first three characters are ASCII, so cutting this string at byte 2 or 3 also cuts it at a
// character. Further on, a Cyrillic letter takes two bytes and substr would no longer count in
// screen columns.
constexpr std::string_view ALPHABET_RUSSIAN = "1  -Русский шpифт";
constexpr std::string_view NOTICE = "ВЫ БУДЕТЕ РАБОТАТЬ С РУССКИМИ БУКВАМИ";
constexpr std::string_view MENU_TITLE = "Пpогpамма включает девять упpажнений:";
constexpr std::string_view MISSING_FILE = "НЕ НАЙДЕН ФАЙЛ УРОКОВ";

// The side of the highlight box covers the third character of the item it
// frames, so the alphabet screen is told by the text after it.
bool alphabet_screen(const console::Screen& s) {
    // The item starts in column 31, so dropping its first three characters moves the comparison to
    // column 34, just past the box side in column 33.
    return shows(s, 10, 34, ALPHABET_RUSSIAN.substr(3));
}
bool notice_screen(const console::Screen& s) {
    return shows(s, 11, 21, NOTICE);
}
bool menu_screen(const console::Screen& s) {
    return shows(s, 2, 22, MENU_TITLE);
}
bool missing_file_screen(const console::Screen& s) {
    return shows(s, 11, 25, MISSING_FILE);
}
bool frame_screen(const console::Screen& s) {
    // This corner belongs to the typing box whose inside, from column 26 of row 13, model_line
    // reads. The menu, notice and message screens have no such corner there, so one cell is enough
    // to tell a frame screen.
    return shows(s, 12, 25, "┌");
}

// The top row of the menu's highlight box, 0 when there is none.
int menu_box_row(const console::Screen& s) {
    // Ten items stand two rows apart, so the box around item n has its top in row 4 + 2n: row 4
    // for the first exercise, row 12 for the fifth, row 22 for the exit.
    for (int row = 4; row <= 22; row += 2) {
        if (shows(s, row, 15, "╔═══╗")) {
            return row;
        }
    }
    return 0;
}

// The Russian item is highlighted at the start, so Latin takes Down (extended code 80) and then
// Enter. Those are two key waits on the alphabet screen, against one in choose_russian, and the
// tests count them.
void choose_latin(console::ScriptedBackend& keys) {
    keys.press_extended(80).press(13);
}
void choose_russian(console::ScriptedBackend& keys) {
    keys.press(13);
}
// Moves the menu's box down from item `from` to item `to` and chooses it.
void choose_item(console::ScriptedBackend& keys, int from, int to) {
    // The step wraps after item 9 as the menu does: from 4 to 1 it presses Down seven times,
    // through 9 and 0. Equal items give no Down at all, only Enter. Both arguments must lie in 0
    // to 9, or the loop never meets its end. A call costs one menu wait for each Down and one for
    // the Enter, which is how the expected counts below come about.
    for (int i = from; i != to; i = (i + 1) % 10) {
        keys.press_extended(80);
    }
    keys.press(13);
}
// Items count from zero while exercises count from one, so item n starts exercise n + 1 and the
// exit follows exercise 9.
constexpr int EXIT_ITEM = 9;

// Runs the whole program on a key script and records what stood on the screen whenever it asked
// for a key. The scratch folder is the current directory before a test body starts, so the files a
// test writes are the ones the program opens.
class Ud6Run : public ud6_test::CourseConsole {
  protected:
    Ud6Run() {
        // The handler runs once for each key wait, not once for each drawing: a screen that gets
        // two keys is counted twice. It is installed in the constructor body, when the members it
        // writes to already exist.
        keys.on_wait([this](const console::Screen& s) {
            ++waits;
            alphabet_screens += alphabet_screen(s) ? 1 : 0;
            notice_screens += notice_screen(s) ? 1 : 0;
            missing_file_screens += missing_file_screen(s) ? 1 : 0;
            if (menu_screen(s)) {
                menu_box_rows.push_back(menu_box_row(s));
                // Frame address 0 is that of the handler's own stack frame. Were the menu entered
                // again from inside an exercise, the handler would run deeper in the stack and a
                // second address would join the set.
                menu_frames.insert(__builtin_frame_address(0));
            }
            if (frame_screen(s)) {
                const std::string line = model_line(s);
                // Typing a frame causes a wait for each key, and these collapse into one entry.
                // Two showings of the same line also collapse when no other frame came between
                // them, even if the menu did.
                if (model_lines.empty() || model_lines.back() != line) {
                    model_lines.push_back(line);
                }
            }
        });
    }

    int waits = 0;
    int alphabet_screens = 0;
    int notice_screens = 0;
    int missing_file_screens = 0;
    std::vector<int> menu_box_rows;
    std::set<void*> menu_frames;           // where the menu waits for a key
    std::vector<std::string> model_lines;  // one per frame screen shown in a row
    ud6_test::TemporaryDirectory directory;
};

// The two files carry different words at the same place, so the model line itself tells which one
// was opened. The 1030 filler bytes put the word where exercise 5 begins in the Latin file, and a
// group of four letters is shown four times over as one frame.
TEST_F(Ud6Run, LatinLettersReadText2AndShowNoNotice) {
    directory.write("text1.ud", std::string(1030, '#') + "russ~");
    directory.write("text2.ud", std::string(1030, '#') + "latn~");
    choose_latin(keys);
    choose_item(keys, 0, 4);  // exercise 5
    // Space leaves the instruction screen and ESC leaves the first frame. The menu then still has
    // its box on item 4, where the next choice starts counting.
    keys.press(32).press(27);
    choose_item(keys, 4, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    EXPECT_EQ(std::string(course.lesson_file_name.data()), "text2.ud");
    EXPECT_EQ(course.alphabet, 0);
    EXPECT_EQ(model_lines, (std::vector<std::string>{"latn latn latn latn"}));
    EXPECT_EQ(alphabet_screens, 2);  // a wait for each of its two keys
    EXPECT_EQ(notice_screens, 0);
    // An empty script at the end proves that every key met the wait it was written for. An extra
    // or a skipped screen would shift the keys after it or leave some over.
    EXPECT_EQ(keys.keys_left(), 0u);
}

// Exercise 5 begins at 1853 in the Russian file, not at 1030 as in the Latin one. Both files are
// filled to the same length so that only the name of the opened file decides which word appears.
TEST_F(Ud6Run, RussianLettersReadText1AndShowTheNoticeOnce) {
    directory.write("text1.ud", std::string(1853, '#') + "russ~");
    directory.write("text2.ud", std::string(1853, '#') + "latn~");
    std::vector<console::Screen> notices;
    choose_russian(keys);
    keys.type("x").press(32);  // the notice waits for Space alone
    choose_item(keys, 0, 4);
    keys.press(32).press(27);
    // The second choice of the same item is Enter alone. Its frame repeats the line seen last, so
    // the expected list below has one entry although the exercise was started twice.
    choose_item(keys, 4, 4);
    keys.press(32).press(27);
    choose_item(keys, 4, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    EXPECT_EQ(std::string(course.lesson_file_name.data()), "text1.ud");
    EXPECT_EQ(course.alphabet, 1);
    EXPECT_EQ(model_lines, (std::vector<std::string>{"russ russ russ russ"}));
    EXPECT_EQ(alphabet_screens, 1);
    EXPECT_EQ(notice_screens, 2);  // one showing, a wait for each of its two keys
    EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(Ud6Run, AlphabetScreenAndNoticeAsDrawn) {
    std::vector<console::Screen> screens;
    // This test looks only at the screens it collects itself and at none of the fixture's
    // counters.
    keys.on_wait([&](const console::Screen& s) { screens.push_back(s); });
    choose_russian(keys);

    // The single Enter is used up on the alphabet screen. The wait at the notice is still reported
    // to the handler before the script ends with an exception, which makes two screens.
    run_until_keys_run_out([this] { ud6::run_ud6(course); });

    ASSERT_EQ(screens.size(), 2u);
    // The box covers columns 29 to 33 of rows 9 to 11, and its right side replaces the item's
    // third character. The item is therefore checked in two pieces, columns 31 to 32 and from 34
    // on, with the side between them in the box's colour.
    const std::array<ExpectedText, 8> alphabet = {{
        {1, 1, "╔", console::YELLOW},
        {10, 31, ALPHABET_RUSSIAN.substr(0, 2), console::YELLOW},
        {10, 33, "║", console::LIGHT_MAGENTA},
        {10, 34, ALPHABET_RUSSIAN.substr(3), console::YELLOW},
        {12, 31, "2  -Латинcкий шpифт", console::YELLOW},
        {9, 29, "╔═══╗", console::LIGHT_MAGENTA},
        {11, 29, "╚═══╝", console::LIGHT_MAGENTA},
    }};
    ud6_test::expect_texts(screens[0], alphabet);
    EXPECT_EQ(screens[0].cell(10, 31).background, console::CYAN);
    const std::array<ExpectedText, 3> notice = {{
        {11, 21, "ВЫ БУДЕТЕ РАБОТАТЬ С РУССКИМИ БУКВАМИ", console::WHITE},
        {13, 25, " ВКЛЮЧИТЕ РЕГИСТР РУССКИХ БУКВ", console::WHITE},
        {22, 33, PROMPT_TEXT, PROMPT},
    }};
    ud6_test::expect_texts(screens[1], notice);
    // A cell holds a code page 866 byte, so the corner is converted before it is compared.
    EXPECT_EQ(screens[1].cell(25, 1).ch, console::cp866_byte(U'╚'));
}

// ESC here must skip the notice without ending the program. The choice that follows counts its
// steps from item 0, so it reaches the exit only if the menu opens there.
TEST_F(Ud6Run, EscAtTheNoticeGoesStraightToTheMenuOnItsFirstItem) {
    choose_russian(keys);
    keys.press(27);
    choose_item(keys, 0, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    EXPECT_EQ(menu_box_rows.front(), 4);
    EXPECT_EQ(notice_screens, 1);
}

TEST_F(Ud6Run, EscAThousandTimesComesBackToTheOneMenuLoop) {
    directory.write("text2.ud", "jk`kj~");
    choose_latin(keys);
    choose_item(keys, 0, 1);
    keys.press(27);  // at the instruction screen of exercise 2
    for (int i = 0; i < 1000; ++i) {
        choose_item(keys, 1, 1);
        // Even rounds leave from the instruction screen and odd ones from inside a drill, so both
        // ways back to the menu are taken 500 times.
        if (i % 2 == 0) {
            keys.press(27);
        } else {
            keys.press(32).type("g").press(27);  // in the middle of the first drill line
        }
    }
    choose_item(keys, 1, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    EXPECT_EQ(alphabet_screens, 2);
    // The first choice takes two menu waits (Down, Enter), each of the 1000 rounds takes one
    // (Enter), and the way from item 1 to the exit takes nine (eight Downs, Enter).
    EXPECT_EQ(menu_box_rows.size(), 2u + 1000u + 9u);
    // The rows begin with 4 for the opening position and end with 8 to 22 for the last eight
    // steps. Everything between must be row 6, the box on exercise 2, however the round before was
    // left.
    EXPECT_EQ(std::set<int>(menu_box_rows.begin() + 1, menu_box_rows.end() - 8), std::set<int>{6});
    // Every menu wait happens at the same depth of the stack: nothing nests.
    EXPECT_EQ(menu_frames.size(), 1u);
    EXPECT_EQ(course.current_exercise, 2);
    EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(Ud6Run, ExitItemClearsTheScreenInTheCourseBackgroundAndEndsWithStatusZero) {
    choose_latin(keys);
    keys.press_extended(72).press(13);  // up from the first item is the exit

    EXPECT_EQ(ud6::run_ud6(course), 0);

    const console::Screen& screen = console::screen();
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int column = 1; column <= console::SCREEN_COLUMNS; ++column) {
            // Only the character and the background are compared, since the text colour of a blank
            // cell cannot be seen.
            EXPECT_EQ(screen.cell(row, column).ch, ' ');
            EXPECT_EQ(screen.cell(row, column).background, console::CYAN);
        }
    }
    // The current background setting is checked apart from the cells: it decides how anything
    // drawn later would look.
    EXPECT_EQ(console::get_background(), console::CYAN);
}

// Here the exercise ends by itself: typing "ab" completes the only frame before the end mark, and
// no ESC is sent.
TEST_F(Ud6Run, AfterAnExerciseEndsTheHighlightStandsOnIt) {
    directory.write("text2.ud", std::string(1225, '#') + "ab~");
    choose_latin(keys);
    choose_item(keys, 0, 5);  // exercise 6
    keys.press(32).type("ab");
    choose_item(keys, 5, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    // Five Downs and Enter give rows 4 to 14. The second 14 is the first wait after the exercise,
    // and four Downs and Enter lead from there to 22. A box put back on the first item would show
    // 4 in its place.
    EXPECT_EQ(menu_box_rows, (std::vector<int>{4, 6, 8, 10, 12, 14, 14, 16, 18, 20, 22}));
    EXPECT_EQ(model_lines, (std::vector<std::string>{"ab"}));
}

// Each exercise is left at its second frame and then chosen again. A reading position kept from
// the earlier visit would show the second frame or a later one, so three lines are expected for
// each: first, second, first.
TEST_F(Ud6Run, EveryChoiceOfExercise5To7StartsItFromItsFirstFrame) {
    std::string lesson(1030, '#');
    lesson += "abcd efgh~";
    // Growing the string to the next section's offset keeps the sections independent of the length
    // of their text. Ten characters from 1030 on reach 1040, and 185 fillers bring the next
    // section to 1225. A text longer than its section would be cut off here.
    lesson.resize(1225, '#');
    lesson += "one`two~";
    lesson.resize(2095, '#');
    lesson += "Six`Ten~";
    directory.write("text2.ud", lesson);
    choose_latin(keys);
    choose_item(keys, 0, 4);
    keys.press(32).type("abcd abcd abcd abcd").press(27);
    choose_item(keys, 4, 4);
    keys.press(32).press(27);
    choose_item(keys, 4, 5);
    keys.press(32).type("one").press(27);
    choose_item(keys, 5, 5);
    keys.press(32).press(27);
    choose_item(keys, 5, 6);
    keys.press(32).type("Six").press(27);
    choose_item(keys, 6, 6);
    keys.press(32).press(27);
    choose_item(keys, 6, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    EXPECT_EQ(model_lines, (std::vector<std::string>{"abcd abcd abcd abcd", "efgh efgh efgh efgh",
                                                     "abcd abcd abcd abcd", "one", "two", "one",
                                                     "Six", "Ten", "Six"}));
}

// Remedial frames are told by their missing error reserve.
TEST_F(Ud6Run, RemedialModeReachedInExercise4GoesOnIn5AndExercise2ClearsIt) {
    std::string lesson(197, '#');
    lesson += "q}q}q}q}q~";  // exercise 2
    lesson.resize(783, '#');
    lesson += "zz|qq~";  // exercise 4: remediation from its second lesson frame on
    lesson.resize(1030, '#');
    lesson += "abcd~";  // exercise 5
    directory.write("text2.ud", lesson);
    std::vector<std::pair<std::string, bool>> frames;  // model line, reserve shown
    // Unlike the fixture's list, this one keeps an entry for every wait on a frame screen. Each
    // frame below gets exactly one key, so entries and frames match one to one.
    keys.on_wait([&](const console::Screen& s) {
        if (frame_screen(s)) {
            frames.emplace_back(model_line(s), s.cell(20, 7).ch == console::RING);
        }
    });
    choose_latin(keys);
    choose_item(keys, 0, 3);
    // Tab passes a frame without typing it, so the script needs no knowledge of the drill texts.
    // The two Spaces answer screens that are not frames and leave no entry in the list.
    keys.press(32).press(9).press(9).press(9).press(9);  // the instructions, zqz and pap
    keys.press(32).press(9).press(9);                    // the remedial notice, "zz", "qq"
    choose_item(keys, 3, 4);
    keys.press(32).press(9);
    // Going from item 4 to item 1 runs down over the exit and round to the top, seven Downs in
    // all.
    choose_item(keys, 4, 1);
    keys.press(32).press(9).press(9).press(27);  // ghg, then ESC at the first lesson frame
    choose_item(keys, 1, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    // The ten entries are four drills and two lesson frames of exercise 4, one frame of exercise
    // 5, and two drills and a lesson frame of exercise 2. The flag turns false at "zz", stays
    // false across the menu into exercise 5 and is true again from "hhggh" on.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"qqzzq zzqzq zqqzq qzqzq", true},
        {"zzqqz qqzqz qzzqz zqzqz", true},
        {"aappa ppapa paapa apapa", true},
        {"ppaap aapap appap papap", true},
        {"zz", false},
        {"qq", false},
        {"abcd abcd abcd abcd", false},
        {"hhggh gghgh ghhgh hghgh", true},
        {"gghhg hhghg hgghg ghghg", true},
        {"q", true},
    };
    EXPECT_EQ(frames, expected);
    EXPECT_FALSE(course.remedial_mode);
    EXPECT_EQ(keys.keys_left(), 0u);
}

// No file is written, so the scratch folder is empty. The message is left once with Space and once
// with ESC, and both must lead back to the menu with the box on the exercise just tried.
TEST_F(Ud6Run, AMissingLessonFileIsReportedAtEveryExerciseThatNeedsIt) {
    choose_latin(keys);
    choose_item(keys, 0, 4);
    keys.press(32).press(32);  // instruction screen, then the message
    choose_item(keys, 4, 1);
    keys.press(32).press(27);  // exercise 2 needs the file before its first drill
    choose_item(keys, 1, EXIT_ITEM);

    EXPECT_EQ(ud6::run_ud6(course), 0);

    EXPECT_EQ(missing_file_screens, 2);
    // Five waits lead to item 4, eight go from there over the exit and round to item 1, and nine
    // go on to the exit. The doubled 12 and the doubled 6 mark the two returns from the message.
    EXPECT_EQ(menu_box_rows, (std::vector<int>{4, 6, 8, 10, 12, 12, 14, 16, 18, 20, 22,
                                               4, 6, 6, 8,  10, 12, 14, 16, 18, 20, 22}));
    EXPECT_TRUE(model_lines.empty());
}

using ExerciseMenu = ud6_test::CourseConsole;

// Exercises 5 and 6 start without a hint, whatever pair an earlier exercise
// left in force, and none comes back over their frames.
TEST_F(ExerciseMenu, ExercisesFiveAndSixShowNoHintWhateverCameBefore) {
    ud6_test::TemporaryDirectory directory;
    // Both sections hold exactly four frames, four groups for exercise 5 and four words for
    // exercise 6, to match the four Tabs sent below.
    std::string lessons = std::string(1030, '#') + "abcd efgh ijkl mnop~";
    lessons.resize(1225, '#');
    directory.write("text2.ud", lessons + "ab`cd`ef`gh~");
    const struct {
        std::int16_t hint_pair, previous_hint_pair, hint_base;
    } before[] = {{0, 0, 1}, {2, 2, 1}, {3, 3, 2}, {ud6::NO_HINT, 3, 2}};
    for (const int item : {4, 5}) {
        for (const auto& b : before) {
            SCOPED_TRACE(testing::Message()
                         << "exercise " << item + 1 << " after pair " << b.hint_pair);
            course = ud6::CourseState{};
            // These tests enter the menu directly and not through run_ud6, so the section offsets
            // have to be loaded first, and again after each reset of the state.
            ud6::load_lesson_offsets(course);
            course.hint_pair = b.hint_pair;
            course.previous_hint_pair = b.previous_hint_pair;
            course.hint_base = b.hint_base;
            int frame_screens = 0;
            // The area watched is rows 2 to 8, columns 24 to 55. It is looked at on every frame
            // and not just the first, because a hint could also come back when one frame follows
            // another.
            keys.on_wait([&](const console::Screen& s) {
                if (frame_screen(s)) {
                    ++frame_screens;
                    bool hint_area_blank = true;
                    for (int row = 2; row <= 8; ++row) {
                        hint_area_blank =
                            hint_area_blank && s.text(row, 24, 32) == std::string(32, ' ');
                    }
                    EXPECT_TRUE(hint_area_blank) << "frame screen " << frame_screens;
                }
            });
            choose_item(keys, 0, item);
            keys.press(32).press(9).press(9).press(9).press(9);
            choose_item(keys, item, EXIT_ITEM);
            ud6::exercise_menu(course);
            // Without this count the test would pass if no frame had been shown at all, since the
            // blank check runs only on frame screens.
            EXPECT_EQ(frame_screens, 4);
            EXPECT_EQ(keys.keys_left(), 0u);
        }
    }
}

// A lesson file whose section gives no frame (zeros, which end every frame
// before its first character, or a file cut short before it) is named as
// damaged, and Space leads back to the menu; the drills of an exercise run first.
TEST_F(ExerciseMenu, ASectionWithoutFramesNamesTheFileAsDamaged) {
    // Each file fails in its own way: the zeros reach past the start of exercise 5 but hold no
    // text, while the others end before the section begins. Exercise 2 shows two drills before it
    // reads the section, so its message comes only after them.
    const struct {
        const char* what;
        std::string file;
        int item;
        int drill_frames;
    } cases[] = {
        {"zeros", std::string(3000, '\0'), 4, 0},
        {"cut short", std::string(500, '#'), 5, 0},
        {"empty", "", 6, 0},
        {"cut short, exercise 2: its first drill item", std::string(20, '#'), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one case's file from being read by the next.
        ud6_test::TemporaryDirectory directory;
        directory.write("text2.ud", c.file);
        course = ud6::CourseState{};
        ud6::load_lesson_offsets(course);
        int frame_screens = 0;
        int messages = 0;
        keys.on_wait([&](const console::Screen& s) {
            frame_screens += frame_screen(s) ? 1 : 0;
            if (shows(s, 11, 25, "ПОВРЕЖДЕН ФАЙЛ УРОКОВ text2.ud")) {
                ++messages;
                EXPECT_TRUE(shows(s, 13, 24, "В НЕМ НЕТ КАДРОВ ЭТОГО УПРАЖНЕНИЯ"));
                EXPECT_TRUE(shows(s, 23, 33, PROMPT_TEXT));
            }
        });
        // The script follows the screens in order: menu, instructions, one Tab for each drill,
        // Space for the message, menu again. The key script is shared by the cases, so the check
        // that none is left also keeps a case from feeding its keys to the next one.
        choose_item(keys, 0, c.item);
        keys.press(32);  // the instruction screen
        for (int i = 0; i < c.drill_frames; ++i) {
            keys.press(9);
        }
        keys.press(32);  // the message
        choose_item(keys, c.item, EXIT_ITEM);
        ud6::exercise_menu(course);
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(frame_screens, c.drill_frames);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

// As with the alphabet item, the part that gets cut is ASCII: the box side in column 19 stands on
// the third character of a text starting in column 17.
constexpr std::string_view ITEM_3 = "3  - Освоение зон сpедних и безымянных пальцев";

// Sets the current exercise by hand to show that the menu takes its starting position from the
// state. Exercise 3 is item 2, so the box top is in row 4 + 2 * 2 = 8 and its text in row 9. With
// no key in the script, the run stops at the first wait and leaves the menu on the screen.
TEST_F(ExerciseMenu, ItemsInWhiteWithTheBoxOnTheCurrentExercise) {
    course.current_exercise = 3;

    run_until_keys_run_out([this] { ud6::exercise_menu(course); });

    const std::array<ExpectedText, 15> menu = {{
        {1, 1, "╔", console::YELLOW},
        {2, 22, "Пpогpамма включает девять упpажнений:", console::WHITE},
        {5, 17, "1  - Освоение основной позиции пальцев на клавиатуpе", console::WHITE},
        {7, 17, "2  - Освоение зон указательных пальцев", console::WHITE},
        {9, 17, ITEM_3.substr(0, 2), console::WHITE},
        {9, 19, "║", console::LIGHT_MAGENTA},
        {9, 20, ITEM_3.substr(3), console::WHITE},
        {11, 17, "4  - Освоение зон мизинцев", console::WHITE},
        {13, 17, "5  - Закpепление навыков pаботы", console::WHITE},
        {15, 17, "6  - Закpепление навыков pаботы", console::WHITE},
        {17, 17, "7  - Освоение письма пpописных букв", console::WHITE},
        {19, 17, "8  - Освоение письма знаков пpепинания", console::WHITE},
        {21, 17, "9  - Освоение письма цифp", console::WHITE},
        {23, 17, "     Выход", console::WHITE},
        {8, 15, "╔═══╗", console::LIGHT_MAGENTA},
    }};
    ud6_test::expect_texts(console::screen(), menu);
    EXPECT_EQ(menu_box_row(console::screen()), 8);
}

// What one exercise must do to the state and to the screen when it is chosen. The test starts with
// a hint base of 77 and the mode on, so 77 or true here means that the exercise leaves that value
// alone.
struct InstructionScreen {
    int item;
    std::int16_t hint_base;  // with 77 before the choice
    bool remedial_mode;      // with the mode on before the choice
    std::vector<ExpectedText> lines;
};

// Covers items 1 to 8; the first exercise opens with two screens of its own and is tested apart.
// The table is built once, at the first call, and its texts are views of string literals, so they
// stay valid for the whole run.
const std::vector<InstructionScreen>& instruction_screens() {
    static const std::vector<InstructionScreen> screens = {
        {1,
         2,
         false,
         {{7, 20, "Выполняя это упpажнение, Вы получите навык", console::WHITE},
          {9, 17, "pаботы указательными пальцами на клавиатуpе ПЭВМ.", console::WHITE},
          {11, 17, "Следите за тем, чтобы после каждого удаpа пальцы", console::WHITE},
          {13, 25, "возвpащались в исходную позицию.", console::WHITE},
          {15, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;", console::WHITE},
          {16, 45, "TAB - следующий кадp.", console::WHITE}}},
        {2,
         3,
         false,
         {{9, 14, "Работая с этим упpажнением Вы освоите печать букв", console::WHITE},
          {11, 18, "сpедними и безымянными пальцами обеих pук.", console::WHITE},
          {13, 11, "Не забудьте, что после каждого удаpа необходимо веpнуть", console::WHITE},
          {15, 17, "пальцы в исходную позицию на клавиатуpу ПЭВМ.", console::WHITE},
          {17, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;", console::WHITE},
          {18, 45, "TAB - следующий кадp.", console::WHITE}}},
        {3,
         4,
         false,
         {{10, 15, "Это упpажнение пpедназначено для пpиобpетения навыков", console::WHITE},
          {12, 21, "печати букв мизинцами на клавиатуpе ПЭВМ", console::WHITE},
          {14, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;", console::WHITE},
          {15, 45, "TAB - следующий кадp.", console::WHITE}}},
        {4,
         77,
         true,
         {{9, 19, "Выполняя это упpажнение, Вы закpепите", console::WHITE},
          {11, 17, "навык письма на буквенной клавиатуpе ПЭВМ", console::WHITE},
          {13, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ: ESC - выход в меню;", console::WHITE},
          {14, 44, "TAB - следующий кадp.", console::WHITE}}},
        {5,
         77,
         true,
         {{9, 19, "Выполняя это упpажнение, Вы закpепите", console::WHITE},
          {11, 17, "навык письма на буквенной клавиатуpе ПЭВМ", console::WHITE},
          {13, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ: ESC - выход в меню;", console::WHITE},
          {14, 44, "TAB - следующий кадp.", console::WHITE}}},
        {6,
         77,
         true,
         {{7, 17, "Отpабатывая слова этого упpажнения, Вы научитесь", console::WHITE},
          {9, 14, "использовать клавишу <SHIFT> для печати заглавных букв.", console::WHITE},
          {11, 14, "Обpатите внимание, что если Вы нажимаете букву пальцем", console::WHITE},
          {13, 16, "левой pуки, то клавишу <SHIFT> нажимайте мизинцем", console::WHITE},
          {15, 28, "пpавой pуки, и наобоpот.", console::WHITE},
          {17, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;", console::WHITE},
          {18, 45, "TAB -следующий кадp.", console::WHITE}}},
        {7,
         5,
         false,
         {{7, 5, "Выполняя это упpажнение, Вы освоите печать чаще всего употpебляющихся",
           console::WHITE},
          {9, 5, "знаков пpепинания. Не забудьте, что некотоpые знаки пpепинания следует",
           console::WHITE},
          {11, 5, "печатать с использованием клавиши <SHIFT>.    Если Вы печатаете знак",
           console::WHITE},
          {13, 5, "пpепинания пальцем пpавой pуки, то клавишу <SHIFT> нажимайте мизинцем",
           console::WHITE},
          {15, 5, "левой pуки, и наобоpот.", console::WHITE},
          {17, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;", console::WHITE},
          {18, 45, "TAB - следующий кадp.", console::WHITE}}},
        {8,
         6,
         false,
         {{10, 13, "Работая с этим упpажнением, Вы научитесь печатать цифpы", console::WHITE},
          {12, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню", console::WHITE},
          {13, 45, "TAB - следующий кадp.", console::WHITE}}},
    };
    return screens;
}

TEST(InstructionScreens, EachExerciseSetsItsStateAndShowsItsOwnWording) {
    for (const InstructionScreen& expected : instruction_screens()) {
        // Each exercise gets its own console, script and state, so a hint base set by one cannot
        // pass for the work of the next.
        console::ScriptedBackend keys;
        console::BackendScope scope{keys};
        ud6::CourseState course;
        course.hint_base = 77;
        course.remedial_mode = true;
        std::vector<console::Screen> screens;
        keys.on_wait([&](const console::Screen& s) { screens.push_back(s); });
        choose_item(keys, 0, expected.item);
        // ESC on the instruction screen leaves before any frame is read, so this test needs no
        // lesson file.
        keys.press(27);
        choose_item(keys, expected.item, EXIT_ITEM);

        ud6::exercise_menu(course);

        const int exercise = expected.item + 1;
        EXPECT_EQ(course.current_exercise, exercise);
        EXPECT_EQ(course.hint_base, expected.hint_base) << "exercise " << exercise;
        EXPECT_EQ(course.remedial_mode, expected.remedial_mode) << "exercise " << exercise;
        // Reaching item n takes n Downs and an Enter, which fill entries 0 to n, so the
        // instruction screen is entry n + 1: for item 4 it is screens[5].
        const console::Screen& screen = screens.at(static_cast<std::size_t>(expected.item) + 1);
        ud6_test::expect_texts(screen, expected.lines);
        const std::array<ExpectedText, 3> furniture = {{
            {1, 1, "╔", console::YELLOW},
            {25, 79, "╝", console::YELLOW},
            {23, 33, PROMPT_TEXT, PROMPT},
        }};
        ud6_test::expect_texts(screen, furniture);
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

using Exercise1Screens = ud6_test::CourseConsole;

// Both home rows are 59 characters long with the keys at the same offsets, so one list of columns
// serves both alphabets.
constexpr std::string_view LATIN_HOME_ROW =
    "A       S       D       F    |    J       K       L       ;";
constexpr std::string_view RUSSIAN_HOME_ROW =
    "Ф       Ы       В       А    |    О       Л       Д       Ж";

// The key boxes' sides stand on the blanks of the home-row line; the keys and
// the bar between the hands are left in yellow.
void expect_home_row_keys(const console::Screen& screen, std::string_view utf8) {
    // In code page 866 each character is one byte, so the byte at index c - 11 is the one expected
    // in column c. In UTF-8 the Russian row would take more bytes and the indexes would be wrong.
    const std::string bytes = console::to_cp866(utf8);
    ASSERT_EQ(bytes.size(), 59u);
    // Column 40 is the bar and the other eight are the keys. The blanks between them are left out
    // because box sides are drawn over some of them.
    for (const int column : {11, 19, 27, 35, 40, 45, 53, 61, 69}) {
        // Cyrillic bytes lie above 127 and are negative where char is signed, so they are made
        // unsigned before being compared with the cell.
        const auto byte = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(column - 11)]);
        EXPECT_EQ(screen.cell(8, column).ch, byte) << "column " << column;
        EXPECT_EQ(screen.cell(8, column).colour, console::YELLOW) << "column " << column;
    }
}

TEST_F(Exercise1Screens, HomePositionThenTypingRulesAndEscLeavesBeforeTheRun) {
    course.hint_base = 77;
    course.remedial_mode = true;
    std::vector<console::Screen> screens;
    keys.on_wait([&](const console::Screen& s) { screens.push_back(s); });
    // The waits fall as follows: entry 0 is the menu, 1 the home position, 2 the typing rules, 3
    // the menu, 4 the home position again, and the ten waits on the way to the exit start at entry
    // 5.
    keys.press(13).press(32).press(27);  // item 0, home position, typing rules
    keys.press(13).press(27);            // item 0 again, ESC on the home position
    choose_item(keys, 0, EXIT_ITEM);

    ud6::exercise_menu(course);

    EXPECT_EQ(course.current_exercise, 1);
    EXPECT_EQ(course.hint_base, 1);
    EXPECT_FALSE(course.remedial_mode);
    ASSERT_EQ(screens.size(), 5u + 10u);
    const std::array<ExpectedText, 8> home = {{
        {2, 17, "Запомните исходную позицию пальцев на клавиатуpе", console::LIGHT_CYAN},
        {6, 15, "Левая pука                              Пpавaя pука", console::WHITE},
        {11, 11, "5       4       3       2    |    2       3       4       5", console::YELLOW},
        {15, 12, "2-указательный палец, 3-сpедний, 4-безымянный, 5-мизинец.", console::LIGHT_CYAN},
        {21, 33, PROMPT_TEXT, PROMPT},
        {1, 1, "╔", console::YELLOW},
        {7, 9, "┌───┐", console::LIGHT_BLUE},
        {9, 67, "└───┘", console::LIGHT_BLUE},
    }};
    ud6_test::expect_texts(screens[1], home);
    expect_home_row_keys(screens[1], LATIN_HOME_ROW);
    // Each box is five columns wide with its key in the middle, so its left edge is two less than
    // the key's column: 9 for the key in column 11, 67 for the one in 69.
    for (const int left : {9, 17, 25, 33, 43, 51, 59, 67}) {
        const std::array<ExpectedText, 4> box = {{
            {7, left, "┌───┐", console::LIGHT_BLUE},
            {8, left, "│", console::LIGHT_BLUE},
            {8, left + 4, "│", console::LIGHT_BLUE},
            {9, left, "└───┘", console::LIGHT_BLUE},
        }};
        ud6_test::expect_texts(screens[1], box);
        // Drawing a box must not wipe out the letter it surrounds; which letter it is has been
        // checked above.
        EXPECT_NE(screens[1].cell(8, left + 2).ch, ' ') << "the key inside the box at " << left;
    }

    const std::array<ExpectedText, 7> rules = {{
        {8, 12, "Набиpайте буквы, слова и фpазы, пpедъявленные на экpане.", console::LIGHT_CYAN},
        {10, 12, "Если Вы нажали символ пеpед пpобелом пальцем пpавой pуки,", console::LIGHT_CYAN},
        {12, 12, "пpобел нажимайте большим пальцем левой pуки, и наобоpот.", console::LIGHT_CYAN},
        {14, 20, "ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;", console::LIGHT_CYAN},
        {15, 45, "TAB - следующий кадp.", console::LIGHT_CYAN},
        {21, 34, "УСПЕХОВ ВАМ!", console::LIGHT_CYAN},
        {24, 33, PROMPT_TEXT, PROMPT},
    }};
    ud6_test::expect_texts(screens[2], rules);
    EXPECT_EQ(screens[2].cell(1, 1).ch, ' ');  // no screen frame on this one
    EXPECT_TRUE(menu_screen(screens[3]));
    EXPECT_TRUE(shows(screens[4], 2, 17, "Запомните исходную позицию пальцев на клавиатуpе"));
    EXPECT_TRUE(menu_screen(screens[5]));
}

TEST_F(Exercise1Screens, HomeRowKeysOfTheRussianLetters) {
    course.alphabet = 1;
    // The screen waits for Space before it returns. It is not cleared on the way out, so the keys
    // can still be read from the console afterwards.
    keys.press(32);

    ud6::show_home_position(course.alphabet);

    expect_home_row_keys(console::screen(), RUSSIAN_HOME_ROW);
}

}  // namespace
