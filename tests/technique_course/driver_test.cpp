// The course driver: the seed from the clock, the two menus with their highlight,
// and the roads between the menus, the exercises and the speed tests, with the
// messages for data files that cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course_fixture.h"
#include "technique_course/driver.h"

namespace velta8 {
namespace {

using testing::cp;
using testing::DataDirectory;
using testing::run_until_script_ends;
using testing::screen_text;

using console::key::DOWN;
using console::key::ENTER;
using console::key::ESC;
using console::key::SPACE;
using console::key::UP;

// The item highlighted: light grey on magenta.
bool main_item_highlighted(const console::Screen& screen, int index) {
    // Items stand on rows 10, 12 and 14. One cell speaks for the item; MainMenuPanelAndItems
    // checks that the highlight reaches its end.
    const auto& cell = screen.cell(2 * index + 8, 28);
    return cell.colour == console::LIGHT_GREY && cell.background == console::MAGENTA;
}

bool exercise_item_highlighted(const console::Screen& screen, int index) {
    // Items fill rows 4 to 20 without gaps: item 17 is on row 17 + 3 = 20.
    const auto& cell = screen.cell(index + 3, 13);
    return cell.colour == console::LIGHT_GREY && cell.background == console::MAGENTA;
}

// 0 when no item is highlighted. A second one fails the test but does not stop it, and the later
// item is returned.
int highlighted_exercise_item(const console::Screen& screen) {
    int found = 0;
    for (int index = 1; index <= 17; ++index) {
        if (exercise_item_highlighted(screen, index)) {
            EXPECT_EQ(found, 0) << "two items highlighted";
            found = index;
        }
    }
    return found;
}

int highlighted_main_item(const console::Screen& screen) {
    int found = 0;
    for (int index = 1; index <= 3; ++index) {
        if (main_item_highlighted(screen, index)) {
            EXPECT_EQ(found, 0) << "two items highlighted";
            found = index;
        }
    }
    return found;
}

// Which screen of the course the user sees.
std::string screen_name(const console::Screen& screen) {
    // A screen is known by a text of its own, compared character for character. Some of these
    // texts have a Latin p in place of the Cyrillic letter, so copy them instead of typing them
    // anew.
    if (screen.text(12, 28, 29) == " Опpеделение скоpости печати ") {
        return "main menu";
    }
    if (screen.text(20, 13, 57) == "     Выход                                               ") {
        return "exercise menu";
    }
    if (screen.text(23, 3, 18) == "ESC - выход в меню") {
        return "exercise";
    }
    if (screen.text(3, 26, 27) == "ОПРЕДЕЛЕНИЕ СКОРОСТИ ПЕЧАТИ") {
        return "speed test";
    }
    if (screen.text(21, 33, 14) == "НАЖМИТЕ ПРОБЕЛ") {
        return "message";
    }
    // A name too, so that an unexpected screen shows up in the list of visits and makes the
    // comparison fail.
    return "other";
}

class Driver : public testing::CourseTest {
  protected:
    // Records each screen the user meets, once per visit.
    void record_screens() {
        // The backend calls this at every key wait. Waits in a row on the same screen give one
        // entry, and a screen that never waits for a key gives none.
        keys.on_wait([this](const console::Screen& screen) {
            const std::string name = screen_name(screen);
            if (seen.empty() || seen.back() != name) {
                seen.push_back(name);
            }
        });
    }

    void write_exercise(int exercise, std::string_view utf8_lines) {
        files.write("upr" + std::to_string(exercise) + ".ud", cp(utf8_lines));
    }

    void write_speed_texts(const std::string& text) {
        // The six files get the same bytes, so the result does not depend on which is used. Unlike
        // the lines of write_exercise, the text is stored unconverted: Russian must already be in
        // code page 866.
        for (int d = 0; d <= 5; ++d) {
            files.write("upr2" + std::to_string(d) + ".ud", text);
        }
    }

    DataDirectory files;
    std::vector<std::string> seen;
};

struct SeedCase {
    std::int32_t clock;
    std::uint16_t seed;
};

TEST_F(Driver, SeedIsTheClocksLowBitsSignedModuloThousand) {
    // 16960 leaves 960, and a negative remainder wraps in 16 unsigned bits: -1 becomes 65535 and
    // -768 becomes 65536 - 768 = 64768. 0x03E7 is 999, which the division leaves as it is.
    const SeedCase cases[] = {
        {1'000'000, 960},     // low bits 16960
        {0x0001FFFF, 65535},  // -1
        {0x00008000, 64768},  // -32768 leaves -768
        {0x12340000, 0},     {0x7FFF03E7, 999},
    };
    for (const auto& c : cases) {
        // The seed is compared through the numbers it leads to. The third number after a known
        // seed must equal the first one after seed_from_clock, so that function has to draw two
        // itself.
        console::seed_random(c.seed);
        console::random_int();
        console::random_int();
        const int expected = console::random_int();
        keys.set_clock(c.clock);
        seed_from_clock();
        EXPECT_EQ(console::random_int(), expected) << c.clock;
    }
}

TEST_F(Driver, MainMenuPanelAndItems) {
    run_until_script_ends([] { run_menu(3, MAIN_MENU, 1); });
    const auto& s = console::screen();
    EXPECT_EQ(s.cell(8, 24), (console::Cell{0xC9, 11, 1}));   // ╔
    EXPECT_EQ(s.cell(16, 60), (console::Cell{0xBC, 11, 1}));  // ╝
    EXPECT_EQ(s.cell(9, 25), (console::Cell{console::FULL_BLOCK, 1, 0}));
    EXPECT_EQ(s.cell(8, 23).ch, ' ');
    EXPECT_EQ(s.text(10, 28, 29), "    Выполнение упpажнений    ");
    EXPECT_EQ(s.text(14, 28, 29), "            Выход            ");
    EXPECT_EQ(s.cell(12, 28), (console::Cell{' ', 0, 3}));
    EXPECT_EQ(s.cell(12, 56), (console::Cell{' ', 0, 3}));
    EXPECT_EQ(highlighted_main_item(s), 1);
    EXPECT_EQ(s.cell(10, 56).background, console::MAGENTA);  // the whole item
}

// The codes are pressed one by one, so an extended key is written as a 0 followed by its code.
struct MenuCase {
    std::int16_t start;
    std::vector<std::uint8_t> codes;  // ending with the key that chooses
    std::int16_t chosen;
};

TEST_F(Driver, MenusMoveAroundBothWaysAndChoose) {
    // 'H' twice from item 2 goes to 1, then to 3. A start on 3 is kept here: down leads to 1,
    // where a start on 1 would have led to 2.
    const MenuCase main_cases[] = {
        {1, {ENTER}, 1},           {1, {SPACE}, 1},
        {1, {0, UP, ENTER}, 3},    // up from the first is the last
        {3, {0, DOWN, ENTER}, 1},  // down from the last is the first
        {2, {'P', SPACE}, 3},      // the letters move like the arrows
        {2, {'H', 'H', ENTER}, 3}, {1, {'x', 27, 9, 0, 1, ENTER}, 1},
    };
    for (const auto& c : main_cases) {
        for (const auto code : c.codes) {
            keys.press(code);
        }
        EXPECT_EQ(run_menu(3, MAIN_MENU, c.start), c.chosen) << c.start;
        EXPECT_EQ(highlighted_main_item(console::screen()), c.chosen) << c.start;
    }
    const MenuCase exercise_cases[] = {
        {1, {0, UP, ENTER}, 17},
        {17, {ENTER}, 1},  // after "Выход" the menu reopens on the first
                           // exercise
        {16, {DOWN, ENTER}, 17},
        {5, {ENTER}, 5},
        {1, {DOWN, DOWN, UP, ENTER}, 2},
    };
    for (const auto& c : exercise_cases) {
        for (const auto code : c.codes) {
            keys.press(code);
        }
        EXPECT_EQ(run_menu(17, EXERCISE_MENU, c.start), c.chosen) << c.start;
        EXPECT_EQ(highlighted_exercise_item(console::screen()), c.chosen) << c.start;
    }
}

TEST_F(Driver, ExerciseMenuPanelAndItems) {
    run_until_script_ends([] { run_menu(17, EXERCISE_MENU, 1); });
    const auto& s = console::screen();
    EXPECT_EQ(s.cell(2, 10), (console::Cell{0xC9, 11, 1}));
    EXPECT_EQ(s.cell(22, 72), (console::Cell{0xBC, 11, 1}));
    EXPECT_EQ(s.text(4, 13, 57), "  1. Отpаботка кpиптогpамм гласных букв                  ");
    EXPECT_EQ(s.text(12, 13, 57), "  9. Отpаботка кpиптогpамм букв основной позиции пальцев ");
    EXPECT_EQ(s.text(19, 13, 57), " 16. Отpаботка тpехбуквенных конечных буквосочетаний     ");
    EXPECT_EQ(s.cell(5, 13), (console::Cell{' ', 0, 3}));
    // Row 21 lies between the last item on row 20 and the frame on row 22, so it shows the panel's
    // filling.
    EXPECT_EQ(s.cell(21, 13), (console::Cell{console::FULL_BLOCK, 1, 0}));
}

TEST_F(Driver, ExitLeavesTheMenuOnScreenAndReturnsZero) {
    // Up from the first item goes round to the exit, and Enter must be the last key asked for.
    keys.press_extended(UP).press(ENTER);
    EXPECT_EQ(run_velta8(), 0);
    EXPECT_EQ(keys.keys_left(), 0U);
    EXPECT_EQ(screen_name(console::screen()), "main menu");
    EXPECT_EQ(highlighted_main_item(console::screen()), 3);
}

TEST_F(Driver, ExerciseLeftWithEscReopensTheExerciseMenuOnIt) {
    write_exercise(5, "аб\nаб\n");
    keys.press(ENTER);  // exercises
    for (int i = 0; i < 4; ++i) {
        keys.press_extended(DOWN);
    }
    keys.press(ENTER).type("а").press(ESC);
    // The upward steps go 4, 3, 2, 1 and then round to 17.
    for (int i = 0; i < 5; ++i) {
        keys.press(UP);  // from exercise 5 up to "Выход"
    }
    keys.press(ENTER);  // back to the main menu
    keys.press(ENTER);  // exercises again
    std::vector<int> menu_opened_on;
    // Used in place of record_screens because the highlight must be read at the first wait of a
    // visit, before keys move it.
    keys.on_wait([&](const console::Screen& screen) {
        const std::string name = screen_name(screen);
        if (seen.empty() || seen.back() != name) {
            seen.push_back(name);
            if (name == "exercise menu") {
                menu_opened_on.push_back(highlighted_exercise_item(screen));
            }
        }
    });
    run_until_script_ends([this] { run_velta8(course); });
    EXPECT_EQ(seen, (std::vector<std::string>{"main menu", "exercise menu", "exercise",
                                              "exercise menu", "main menu", "exercise menu"}));
    // Back on the exercise left; after "Выход" on the first exercise.
    EXPECT_EQ(menu_opened_on, (std::vector<int>{1, 5, 1}));
    // The state still holds the exit chosen last; the 1 on the screen comes from run_menu, which
    // opens on 1 when given 17.
    EXPECT_EQ(course.exercise_choice, 17);
}

TEST_F(Driver, SpeedTestFromTheMainMenuReturnsToItOnItsSecondItem) {
    write_speed_texts(std::string(364, 'a'));
    keys.press(DOWN).press(ENTER).press(ESC);
    record_screens();
    run_until_script_ends([this] { run_velta8(course); });
    EXPECT_EQ(seen, (std::vector<std::string>{"main menu", "speed test", "main menu"}));
    EXPECT_EQ(highlighted_main_item(console::screen()), 2);
    EXPECT_EQ(console::screen().window().top, 1);
}

TEST_F(Driver, EscAtTheSpeedTestAfterAnExerciseReturnsToTheMainMenu) {
    // Thirteen empty lines are enough for an exercise, which then asks for the closing key at
    // once.
    write_exercise(1, std::string(13, '\n'));  // empty lines: nothing to type
    write_speed_texts(std::string(364, 'a'));
    keys.press(ENTER).press(ENTER);  // exercises, exercise 1
    keys.press(SPACE);               // the closing request
    keys.press(ESC);                 // at the start of the speed test
    record_screens();
    run_until_script_ends([this] { run_velta8(course); });
    EXPECT_EQ(seen, (std::vector<std::string>{"main menu", "exercise menu", "exercise",
                                              "speed test", "main menu"}));
    // Exercises were chosen from item 1, so the menu reopens there although a speed test came
    // last.
    EXPECT_EQ(highlighted_main_item(console::screen()), 1);
}

// The road of the course: an exercise to its end, the speed test it leads to,
// the main menu, and the measured speed on the next exercise screen.
TEST_F(Driver, CompletedExerciseLeadsToTheSpeedTestAndItsSpeedStays) {
    // The first line differs from the others, so that the second start of the
    // exercise shows where its file is read from.
    std::string lines = "фыва олдж\n";
    for (int i = 1; i < 13; ++i) {
        lines += "олдж фыва\n";
    }
    write_exercise(1, lines);
    std::string text;
    // One round adds 15 bytes, so 25 rounds give 375, cut to 364 below. Code page 866 has one byte
    // to a letter, so the cut cannot split one.
    while (text.size() < 364) {
        text += cp("мама мыла окно ");
    }
    text.resize(364);
    write_speed_texts(text);

    keys.press(ENTER).press(ENTER);  // exercises, exercise 1
    // The wrong д stands in the place of ж and is not typed again: nine keys finish the line.
    keys.type("фыва олдд");          // one error in the first frame
    for (int i = 1; i < 13; ++i) {
        keys.type("олдж фыва");
    }
    keys.press(SPACE);  // the closing request
    // The Space starts the speed test. The clock moves before the last character, so the whole
    // time is 121 seconds: 364 * 60 / 121 is 180.49, shown as 180. The text is cut first and
    // converted after, because a cut in UTF-8 could split a letter.
    keys.press(SPACE).type(console::to_utf8(text.substr(0, 363))).advance_clock(121);
    keys.type(console::to_utf8(text.substr(363)));
    std::string result_speed;
    std::string result_errors;
    keys.on_wait([&](const console::Screen& screen) {
        const std::string name = screen_name(screen);
        if (seen.empty() || seen.back() != name) {
            seen.push_back(name);
        }
        // The result is on the screen only until its closing request is answered, so it is copied
        // at that wait; "Ваша" tells it from the earlier waits of the speed test.
        if (name == "speed test" && screen.text(12, 26, 4) == "Ваша") {
            result_speed = screen.text(12, 26, 27);
            result_errors = screen.text(14, 26, 19);
        }
    });
    keys.press(SPACE);               // the closing request of the speed test
    keys.press(ENTER).press(ENTER);  // exercises, exercise 1 again
    run_until_script_ends([this] { run_velta8(course); });

    EXPECT_EQ(seen,
              (std::vector<std::string>{"main menu", "exercise menu", "exercise", "speed test",
                                        "main menu", "exercise menu", "exercise"}));
    EXPECT_EQ(result_speed, "Ваша скоpость: 180 знак/мин");
    // The error of the exercise is not carried into the speed test.
    EXPECT_EQ(result_errors, "Вы сделали 0 ошибок");
    EXPECT_EQ(course.typing_speed, 180);
    // The next exercise shows the speed, its figures back at 0 and its first line.
    EXPECT_EQ(screen_text(5, 3, "180 "), "180█");
    EXPECT_EQ(screen_text(5, 28, "0"), "0");
    EXPECT_EQ(screen_text(5, 48, "0"), "0");
    EXPECT_EQ(screen_text(12, 15, "фыва олдж"), "фыва олдж");
    EXPECT_EQ(course.error_count, 0);
    // The script ended inside the exercise, so its file is still in use.
    EXPECT_TRUE(course.course_file.is_open());
}

// A fault of a data file, the keys leading to it from the main menu, part of the message and the
// screen that follows it.
struct FileCase {
    const char* why;
    std::vector<std::uint8_t> menu_keys;
    const char* message;
    const char* back_to;
};

TEST_F(Driver, DataFileThatCannotBeUsedIsNamedAndTheMenuReturns) {
    files.write("upr8.ud", "");
    // A directory of that name is found but cannot be read as a file, which gives the third
    // message; upr7.ud and the speed texts are simply not written.
    std::filesystem::create_directory("upr9.ud");
    // Six times down from 1 is 7, and seven times is 8. Nine times up goes round: 17 first, then
    // eight more to 9.
    const FileCase cases[] = {
        {"missing",
         {ENTER, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER},
         "Не найден файл упpажнения upr7.ud",
         "exercise menu"},
        {"empty",
         {ENTER, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER},
         "Пустой файл упpажнения upr8.ud",
         "exercise menu"},
        {"unreadable",
         {ENTER, UP, UP, UP, UP, UP, UP, UP, UP, UP, ENTER},
         "Не читается файл упpажнения upr9.ud",
         "exercise menu"},
        {"no speed texts",
         {DOWN, ENTER},
         "Не найден файл текста для пpовеpки скоpости upr2",
         "main menu"},
    };
    for (const auto& c : cases) {
        course = CourseState{};
        seen.clear();
        std::string message_row;
        for (const auto code : c.menu_keys) {
            keys.press(code);
        }
        // x and Esc must not close the message. If either did, the Space would choose in the menu
        // instead, and the last screen would differ.
        keys.type("x").press(ESC).press(SPACE);
        keys.on_wait([&](const console::Screen& screen) {
            const std::string name = screen_name(screen);
            if (seen.empty() || seen.back() != name) {
                seen.push_back(name);
            }
            if (name == "message") {
                message_row = screen.row_text(11);
                EXPECT_EQ(screen.cell(8, 10), (console::Cell{0xC9, 11, 1})) << c.why;
                EXPECT_EQ(screen.cell(14, 72), (console::Cell{0xBC, 11, 1})) << c.why;
            }
        });
        run_until_script_ends([this] { run_velta8(course); });
        // A search, because the row also holds the frame and the blanks around the message. For
        // the speed texts the expected part stops at upr2, leaving the rest of the name open.
        EXPECT_NE(message_row.find(c.message), std::string::npos) << c.why << ": " << message_row;
        ASSERT_GE(seen.size(), 2U) << c.why;
        EXPECT_EQ(seen[seen.size() - 2], "message") << c.why;
        EXPECT_EQ(seen.back(), c.back_to) << c.why;
        // A file that failed must not stay open behind the menu.
        EXPECT_FALSE(course.course_file.is_open()) << c.why;
    }
}

}  // namespace
}  // namespace velta8
