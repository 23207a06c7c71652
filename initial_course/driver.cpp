// The program ud6 as the user meets it: the alphabet screen (items on rows 10 and
// 12 at column 31), the Russian notice, the exercise menu (items on rows 5 to 23
// at column 17) and the instruction screens of each exercise.
#include "initial_course/driver.h"

#include <array>
#include <cstddef>
#include <span>

#include "console/console.h"
#include "console/cp866.h"
#include "console/text_at.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/exercise_record.h"
#include "initial_course/frame_screen.h"
#include "initial_course/lesson_reader.h"
#include "initial_course/screen_furniture.h"
#include "initial_course/sequencing.h"
#include "journal/writer.h"

namespace ud6 {

namespace {

// Every text of these screens fits one row of the screen, and all share one type.
constexpr std::size_t SCREEN_WIDTH = 80;
using ScreenText = console::Cp866Text<SCREEN_WIDTH + 1>;

// Any literal comes back as the one type ScreenText, whatever its length N, so texts of different
// lengths can stand in one array and be reached through one span. The work is done entirely at
// compile time; N counts UTF-8 bytes and the closing zero, so a Cyrillic text has an N well above
// the number of cells it fills.
template <std::size_t N>
consteval ScreenText screen_text(const char8_t (&utf8)[N]) {
    return console::cp866_within<SCREEN_WIDTH>(utf8);
}

using ScreenLine = console::TextAt<ScreenText>;

// The blink is added to the colour because it has its own bit: terminal_style takes the colour
// from the low four bits and the blink from bit 16. Every wait_for_space call here uses this
// value.
constexpr auto PROMPT_COLOUR = console::LIGHT_RED + console::BLINK;

// The alphabet screen.
constexpr std::array<ScreenLine, 2> alphabet_screen = {{
    {10, 31, screen_text(u8"1  -Русский шpифт")},
    {12, 31, screen_text(u8"2  -Латинcкий шpифт")},
}};
// Items are counted from 0 in the order of their rows, so the one on row 10 is 0 and the Latin one
// on row 12 is 1.
constexpr std::int16_t RUSSIAN_ITEM = 0;
// Index of the '2' in "text2.ud", the one character in which the two alphabets' file names differ.
constexpr std::size_t LESSON_FILE_DIGIT = 4;

constexpr std::array<ScreenLine, 2> russian_notice = {{
    {11, 21, screen_text(u8"ВЫ БУДЕТЕ РАБОТАТЬ С РУССКИМИ БУКВАМИ")},
    {13, 25, screen_text(u8" ВКЛЮЧИТЕ РЕГИСТР РУССКИХ БУКВ")},
}};

// The exercise menu: its title and ten items, the last one the exit.
constexpr std::array<ScreenLine, 11> menu_screen = {{
    {2, 22, screen_text(u8"Пpогpамма включает девять упpажнений:")},
    {5, 17, screen_text(u8"1  - Освоение основной позиции пальцев на клавиатуpе")},
    {7, 17, screen_text(u8"2  - Освоение зон указательных пальцев")},
    {9, 17, screen_text(u8"3  - Освоение зон сpедних и безымянных пальцев")},
    {11, 17, screen_text(u8"4  - Освоение зон мизинцев")},
    {13, 17, screen_text(u8"5  - Закpепление навыков pаботы")},
    {15, 17, screen_text(u8"6  - Закpепление навыков pаботы")},
    {17, 17, screen_text(u8"7  - Освоение письма пpописных букв")},
    {19, 17, screen_text(u8"8  - Освоение письма знаков пpепинания")},
    {21, 17, screen_text(u8"9  - Освоение письма цифp")},
    {23, 17, screen_text(u8"     Выход")},
}};
// The tenth item counted from 0. It equals the number of menu_entries, so it must be sorted out
// before an item is used as an index there.
constexpr std::int16_t EXIT_ITEM = 9;

enum class Screens : std::uint8_t { home_position_and_typing_rules, instructions };
enum class Run : std::uint8_t { with_drills, lesson_frames_only };
// Marks an entry that leaves course.hint_base as an earlier choice set it, or at the 1 it starts
// with. The entries that do set a base use 1 to 6, so 0 is free for this.
constexpr std::int16_t HINT_BASE_KEPT = 0;

// What choosing each menu item sets, shows and runs.
struct MenuEntry {
    std::int16_t exercise = 0;
    std::int16_t hint_base = HINT_BASE_KEPT;
    bool clears_remedial_mode = false;
    Screens screens = Screens::instructions;
    Run run = Run::with_drills;
};

// Indexed by the menu item, so the order must follow the rows of menu_screen, whose first line is
// the title: item 7 is menu_screen[8] and the entry of exercise 8. A new exercise needs its row
// and its entry at the same position, and EXIT_ITEM moved on.
constexpr std::array<MenuEntry, 9> menu_entries = {{
    {1, 1, true, Screens::home_position_and_typing_rules, Run::with_drills},
    {2, 2, true, Screens::instructions, Run::with_drills},
    {3, 3, true, Screens::instructions, Run::with_drills},
    {4, 4, true, Screens::instructions, Run::with_drills},
    // A remedial mode reached in an earlier exercise stays on in 5, 6 and 7.
    {5, HINT_BASE_KEPT, false, Screens::instructions, Run::lesson_frames_only},
    {6, HINT_BASE_KEPT, false, Screens::instructions, Run::lesson_frames_only},
    {7, HINT_BASE_KEPT, false, Screens::instructions, Run::lesson_frames_only},
    {8, 5, true, Screens::instructions, Run::with_drills},
    {9, 6, true, Screens::instructions, Run::with_drills},
}};

// The home-position screen, the first of exercise 1.
constexpr ScreenLine home_position_title = {
    2, 17, screen_text(u8"Запомните исходную позицию пальцев на клавиатуpе")};
constexpr ScreenLine home_position_hands = {
    6, 15, screen_text(u8"Левая pука                              Пpавaя pука")};
// Indexed by alphabet_row, so Latin must come first. Both rows put their keys at the same columns,
// 11, 19, 27, 35 and then 45, 53, 61, 69, which lets one set of boxes and one row of finger
// numbers serve both.
constexpr std::array<ScreenLine, 2> home_row_keys = {{
    {8, 11,
     screen_text(
         u8"A       S       D       F    |    J       K       L       ;")},  // Latin letters
    {8, 11,
     screen_text(
         u8"Ф       Ы       В       А    |    О       Л       Д       Ж")},  // Russian letters
}};
constexpr ScreenLine home_row_fingers = {
    11, 11, screen_text(u8"5       4       3       2    |    2       3       4       5")};
constexpr ScreenLine home_position_legend = {
    15, 12, screen_text(u8"2-указательный палец, 3-сpедний, 4-безымянный, 5-мизинец.")};
// The eighth key stands 58 characters after the first, at column 69, so a row that ends with it is
// 59 long. A blank lost or added in either row would shift keys out of their boxes, and this stops
// the build.
static_assert(home_row_keys[0].text.size() == 59 && home_row_keys[1].text.size() == 59);

constexpr auto KEY_BOX_TOP = console::cp866(u8"┌───┐");
constexpr auto KEY_BOX_SIDE = console::cp866(u8"│");
constexpr auto KEY_BOX_BOTTOM = console::cp866(u8"└───┘");
// Left column of the box around each of the eight home-row keys.
constexpr std::array<int, 8> key_box_columns = {9, 17, 25, 33, 43, 51, 59, 67};

// The typing-rules screen, the second of exercise 1.
constexpr std::array<ScreenLine, 6> typing_rules = {{
    {8, 12, screen_text(u8"Набиpайте буквы, слова и фpазы, пpедъявленные на экpане.")},
    {10, 12, screen_text(u8"Если Вы нажали символ пеpед пpобелом пальцем пpавой pуки,")},
    {12, 12, screen_text(u8"пpобел нажимайте большим пальцем левой pуки, и наобоpот.")},
    {14, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;")},
    {15, 45, screen_text(u8"TAB - следующий кадp.")},
    {21, 34, screen_text(u8"УСПЕХОВ ВАМ!")},
}};

// The instruction screens of exercises 2 to 9, each with its own wording of the
// function-key lines.
constexpr std::array<ScreenLine, 6> exercise_2_screen = {{
    {7, 20, screen_text(u8"Выполняя это упpажнение, Вы получите навык")},
    {9, 17, screen_text(u8"pаботы указательными пальцами на клавиатуpе ПЭВМ.")},
    {11, 17, screen_text(u8"Следите за тем, чтобы после каждого удаpа пальцы")},
    {13, 25, screen_text(u8"возвpащались в исходную позицию.")},
    {15, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;")},
    {16, 45, screen_text(u8"TAB - следующий кадp.")},
}};
constexpr std::array<ScreenLine, 6> exercise_3_screen = {{
    {9, 14, screen_text(u8"Работая с этим упpажнением Вы освоите печать букв")},
    {11, 18, screen_text(u8"сpедними и безымянными пальцами обеих pук.")},
    {13, 11, screen_text(u8"Не забудьте, что после каждого удаpа необходимо веpнуть")},
    {15, 17, screen_text(u8"пальцы в исходную позицию на клавиатуpу ПЭВМ.")},
    {17, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;")},
    {18, 45, screen_text(u8"TAB - следующий кадp.")},
}};
constexpr std::array<ScreenLine, 4> exercise_4_screen = {{
    {10, 15, screen_text(u8"Это упpажнение пpедназначено для пpиобpетения навыков")},
    {12, 21, screen_text(u8"печати букв мизинцами на клавиатуpе ПЭВМ")},
    {14, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;")},
    {15, 45, screen_text(u8"TAB - следующий кадp.")},
}};
constexpr std::array<ScreenLine, 4> exercises_5_and_6_screen = {{
    {9, 19, screen_text(u8"Выполняя это упpажнение, Вы закpепите")},
    {11, 17, screen_text(u8"навык письма на буквенной клавиатуpе ПЭВМ")},
    {13, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ: ESC - выход в меню;")},
    {14, 44, screen_text(u8"TAB - следующий кадp.")},
}};
constexpr std::array<ScreenLine, 7> exercise_7_screen = {{
    {7, 17, screen_text(u8"Отpабатывая слова этого упpажнения, Вы научитесь")},
    {9, 14, screen_text(u8"использовать клавишу <SHIFT> для печати заглавных букв.")},
    {11, 14, screen_text(u8"Обpатите внимание, что если Вы нажимаете букву пальцем")},
    {13, 16, screen_text(u8"левой pуки, то клавишу <SHIFT> нажимайте мизинцем")},
    {15, 28, screen_text(u8"пpавой pуки, и наобоpот.")},
    {17, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;")},
    {18, 45, screen_text(u8"TAB -следующий кадp.")},
}};
constexpr std::array<ScreenLine, 7> exercise_8_screen = {{
    {7, 5, screen_text(u8"Выполняя это упpажнение, Вы освоите печать чаще всего употpебляющихся")},
    {9, 5, screen_text(u8"знаков пpепинания. Не забудьте, что некотоpые знаки пpепинания следует")},
    {11, 5, screen_text(u8"печатать с использованием клавиши <SHIFT>.    Если Вы печатаете знак")},
    {13, 5, screen_text(u8"пpепинания пальцем пpавой pуки, то клавишу <SHIFT> нажимайте мизинцем")},
    {15, 5, screen_text(u8"левой pуки, и наобоpот.")},
    {17, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню;")},
    {18, 45, screen_text(u8"TAB - следующий кадp.")},
}};
constexpr std::array<ScreenLine, 3> exercise_9_screen = {{
    {10, 13, screen_text(u8"Работая с этим упpажнением, Вы научитесь печатать цифpы")},
    {12, 20, screen_text(u8"ФУНКЦИОНАЛЬНЫЕ КЛАВИШИ:  ESC - выход в меню")},
    {13, 45, screen_text(u8"TAB - следующий кадp.")},
}};

// Indexed by the exercise number itself, hence the empty places for 0 and for 1, which has its own
// screens. The spans only point at the arrays above, so those must keep static storage.
constexpr std::array<std::span<const ScreenLine>, 10> instruction_screens = {{
    {},
    {},
    exercise_2_screen,
    exercise_3_screen,
    exercise_4_screen,
    exercises_5_and_6_screen,
    exercises_5_and_6_screen,
    exercise_7_screen,
    exercise_8_screen,
    exercise_9_screen,
}};

void write_line(const ScreenLine& line) {
    write_at(line.row, line.column, line.text.c_str());
}

void write_lines(std::span<const ScreenLine> lines) {
    for (const ScreenLine& line : lines) {
        write_line(line);
    }
}

// ESC at a typing line or a space prompt throws ReturnToMenu; this is the one
// place that catches it. Whatever ran for the step is abandoned and the caller
// goes on with the menu, so no ESC ever nests one menu inside another.
template <typename Step>
void run_until_menu(Step step) {
    // Anything other than ReturnToMenu passes through to the caller. State the step had already
    // changed in the course stays changed; only the rest of the step is dropped.
    try {
        step();
    } catch (const ReturnToMenu&) {
        // Back to the menu.
    }
}

void choose_alphabet(CourseState& course) {
    console::reset_text_mode();
    console::set_background(console::CYAN);
    console::clear_screen();
    draw_screen_frame();
    console::set_text_colour(console::YELLOW);
    write_lines(alphabet_screen);
    course.current_exercise = 1;
    // The 9 and 29 lie one row above and two columns left of the first item at row 10, column 31;
    // the menu's call keeps the same distances. The 1 is the last item's index.
    if (select_item(9, 29, 2, 1, 9) == RUSSIAN_ITEM) {
        course.alphabet = RUSSIAN;
        // Only the Russian choice writes anything. The Latin one relies on what a fresh
        // CourseState holds: alphabet 0 and "text2.ud".
        course.lesson_file_name[LESSON_FILE_DIGIT] = '1';
    }
    // Has to follow the choice, since the offsets differ by alphabet: exercise 5 has 1029 for
    // Latin letters and 1852 for Russian ones.
    load_lesson_offsets(course);
}

void show_screens(const MenuEntry& entry, std::int16_t alphabet) {
    // Exercise 1 must take this branch, because show_instructions returns at once for it. Only the
    // home-position screen depends on the alphabet, for its key labels.
    if (entry.screens == Screens::home_position_and_typing_rules) {
        show_home_position(alphabet);
        show_typing_rules();
    } else {
        show_instructions(entry.exercise);
    }
}

void run_chosen_exercise(CourseState& course, const MenuEntry& entry) {
    // run_exercise gets the course and the number alone; the other branch calls the frame loop
    // directly, so it has to set the hints and the reading position itself.
    if (entry.run == Run::with_drills) {
        console::clear_screen();
        run_exercise(course, entry.exercise);
    } else {
        // Every choice of the exercise starts it from its first frame, with no
        // hint in force and none to come back: its frames drill no pair.
        course.hint_pair = NO_HINT;
        course.previous_hint_pair = NO_HINT;
        // The table gives the byte just before the section, not its first byte: for Latin letters
        // exercise 5 starts from 1029 and its text from 1030.
        course.lesson_position = course.lesson_offsets[static_cast<std::size_t>(entry.exercise)];
        run_lesson_frames(course, entry.exercise);
    }
}

// One showing of the menu and of what the user chooses there; false once the
// exit item is chosen.
bool menu_pass(CourseState& course, journal::Writer* journal) {
    console::clear_screen();
    draw_screen_frame();
    write_lines(menu_screen);
    // Opens on the exercise chosen last: after exercise 4 the first argument is 2 * 4 + 2 = 10,
    // one above that item's row 11. For exercise 1 it is 4, the same as the last argument, one
    // above the first item.
    const std::int16_t item = select_item(
        static_cast<std::int16_t>(2 * course.current_exercise + 2), 15, 2, EXIT_ITEM, 4);
    if (item == EXIT_ITEM) {
        console::clear_screen();
        return false;
    }
    const MenuEntry& entry = menu_entries[static_cast<std::size_t>(item)];
    // Set before any screen is shown, so that an ESC from the instructions or the exercise still
    // brings the menu back on this item.
    course.current_exercise = entry.exercise;
    if (entry.hint_base != HINT_BASE_KEPT) {
        course.hint_base = entry.hint_base;
    }
    // A remedial mode come on in exercise 4 thus lasts through 5, 6 and 7 and ends when one of the
    // other exercises is chosen.
    if (entry.clears_remedial_mode) {
        course.remedial_mode = false;
    }
    show_screens(entry, course.alphabet);
    // Made only after the instruction screens, so an ESC there leaves before any record exists.
    ExerciseRecord record(journal, course, entry.exercise);
    run_chosen_exercise(course, entry);
    // Reached only when the exercise runs to its end. ESC throws past this line and the record is
    // destroyed without the call.
    record.finished();
    return true;
}

}  // namespace

int run_ud6() {
    CourseState course;
    return run_ud6(course);
}

// The caller keeps the course and can look at its final state after the run; the overload without
// arguments drops it.
int run_ud6(CourseState& course) {
    // Only when typing-tutor names a journal; started bare, the course writes nothing.
    const auto journal = journal::journal_from_environment();
    choose_alphabet(course);
    if (course.alphabet == RUSSIAN) {
        // ESC at the notice ends just the notice, and the menu follows as it does after a space.
        run_until_menu(show_russian_notice);
    }
    // The journal is owned here until the menu ends, so the plain pointer stays valid for every
    // ExerciseRecord made in the loop.
    exercise_menu(course, journal.get());
    return 0;
}

void show_russian_notice() {
    console::clear_screen();
    draw_screen_frame();
    console::set_text_colour(console::WHITE);
    write_lines(russian_notice);
    // wait_for_space takes the column first and then the row, the reverse of write_at: this prompt
    // is at column 33 of row 22.
    wait_for_space(33, 22, PROMPT_COLOUR);
    console::set_text_colour(console::YELLOW);
}

void exercise_menu(CourseState& course, journal::Writer* journal) {
    bool running = true;
    while (running) {
        // When ESC throws out of menu_pass, the assignment never happens and `running` keeps its
        // true, so the menu is shown again. Only the false returned for the exit item ends the
        // loop.
        run_until_menu([&running, &course, journal] { running = menu_pass(course, journal); });
    }
}

void show_home_position(std::int16_t alphabet) {
    console::clear_screen();
    draw_screen_frame();
    console::set_text_colour(console::LIGHT_CYAN);
    write_line(home_position_title);
    console::set_text_colour(console::WHITE);
    write_line(home_position_hands);
    console::set_text_colour(console::YELLOW);
    write_line(home_row_keys[alphabet_row(alphabet)]);
    write_line(home_row_fingers);
    console::set_text_colour(console::LIGHT_BLUE);
    // Each box is five columns wide with its key in the middle: the first spans 9 to 13 around the
    // key at 11. The keys are already written on row 8, so only the two sides are drawn there; a
    // whole row of box would wipe out the letter.
    for (const int left : key_box_columns) {
        write_at(7, left, KEY_BOX_TOP);
        write_at(8, left, KEY_BOX_SIDE);
        write_at(8, left + 4, KEY_BOX_SIDE);
        write_at(9, left, KEY_BOX_BOTTOM);
    }
    console::set_text_colour(console::LIGHT_CYAN);
    write_line(home_position_legend);
    wait_for_space(33, 21, PROMPT_COLOUR);
}

void show_typing_rules() {
    console::clear_screen();
    console::set_text_colour(console::LIGHT_CYAN);
    write_lines(typing_rules);
    wait_for_space(33, 24, PROMPT_COLOUR);
}

void show_instructions(std::int16_t exercise) {
    // Also guards the index below: the table ends at 9, and a negative number would become a huge
    // one in the cast.
    if (exercise < 2 || exercise > 9) {
        return;  // exercise 1 has its own two screens
    }
    console::clear_screen();
    draw_screen_frame();
    write_lines(instruction_screens[static_cast<std::size_t>(exercise)]);
    wait_for_space(33, 23, PROMPT_COLOUR);
}

}  // namespace ud6
