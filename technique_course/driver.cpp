// The course driver: the main menu (a blue panel over rows 8 to 16, columns 24 to
// 60, items on rows 10, 12, 14 from column 28), the exercise menu (rows 2 to 22,
// columns 10 to 72, items on rows 4 to 20 from column 13) and the way between the
// menus, the exercises and the speed tests.
#include "technique_course/driver.h"

#include <array>
#include <optional>

#include "console/console.h"
#include "console/cp866.h"
#include "journal/writer.h"
#include "technique_course/course_state.h"
#include "technique_course/drawing.h"
#include "technique_course/exercise_files.h"
#include "technique_course/exercise_runner.h"
#include "technique_course/file_message.h"
#include "technique_course/typing_speed.h"
#include "technique_course/unit_record.h"

namespace velta8 {

namespace {

constexpr std::size_t EXERCISE_ITEM_WIDTH = 57;
constexpr std::size_t MAIN_ITEM_WIDTH = 29;

// Each menu item is exactly as wide as its menu, so that the highlight covers
// the whole item.
constexpr std::array EXERCISE_ITEMS = {
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  1. Отpаботка кpиптогpамм гласных букв                  "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  2. Печать слогов типа согласная-гласная                "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  3. Печать слогов типа гласная-согласная                "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  4. Тpениpовка печати слов                              "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  5. Печать слогов типа согласная-гласная-согласная      "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  6. Тpениpовка печати слов                              "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  7. Печать слогов типа согласная-согласная-гласная      "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  8. Тpениpовка печати слов                              "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"  9. Отpаботка кpиптогpамм букв основной позиции пальцев "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 10. Тpениpовка печати слов                              "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 11. Отpаботка кpиптогpамм букв О и Л                    "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 12. Отpаботка кpиптогpамм букв всей клавиатуpы          "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 13. Печать слогов типа согласная-гласная-2 согласных    "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 14. Отpаботка двухбуквенных конечных буквосочетаний     "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 15. Печать слогов 2 согласных-гласная-согласная         "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8" 16. Отpаботка тpехбуквенных конечных буквосочетаний     "),
    console::cp866_width<EXERCISE_ITEM_WIDTH>(
        u8"     Выход                                               "),
};
constexpr std::array MAIN_ITEMS = {
    console::cp866_width<MAIN_ITEM_WIDTH>(u8"    Выполнение упpажнений    "),
    console::cp866_width<MAIN_ITEM_WIDTH>(u8" Опpеделение скоpости печати "),
    console::cp866_width<MAIN_ITEM_WIDTH>(u8"            Выход            "),
};
static_assert(EXERCISE_ITEMS.size() == EXERCISE_MENU_ITEMS);
static_assert(MAIN_ITEMS.size() == MAIN_MENU_ITEMS);

using console::key::DOWN;
using console::key::ENTER;
using console::key::SPACE;
using console::key::UP;

constexpr std::int16_t NORMAL_BACKGROUND = 11;  // shows as cyan
constexpr std::int16_t NORMAL_COLOUR = console::BLACK;
constexpr std::int16_t HIGHLIGHT_BACKGROUND = console::MAGENTA;
constexpr std::int16_t HIGHLIGHT_COLOUR = console::LIGHT_GREY;

constexpr std::int16_t CHOICE_EXERCISES = 1;
constexpr std::int16_t CHOICE_EXIT = 3;
constexpr std::int16_t EXERCISE_EXIT = 17;

void highlight(std::int16_t index, std::int16_t menu_kind) {
    console::set_background(HIGHLIGHT_BACKGROUND);
    draw_menu_item(index, HIGHLIGHT_COLOUR, menu_kind);
}

void unhighlight(std::int16_t index, std::int16_t menu_kind) {
    console::set_background(NORMAL_BACKGROUND);
    draw_menu_item(index, NORMAL_COLOUR, menu_kind);
}

// Opens the named data file for the course; a file that cannot serve gets its
// message and a wait for the space bar. True when the file is open.
bool open_course_file(CourseState& course, FileUse use) {
    const FileProblem problem = course.course_file.open(course.course_file_name.data());
    if (problem == FileProblem::none) {
        return true;
    }
    show_file_problem(problem, use, course.course_file_name.data());
    return false;
}

// One exercise from its file; completed when it ran to its end and the space
// bar was pressed at its closing request.
ExerciseEnd run_chosen_exercise(CourseState& course, journal::Writer* journal) {
    const std::int16_t frame_count =
        name_exercise_file(course.course_file_name, course.exercise_choice);
    if (!open_course_file(course, FileUse::exercise)) {
        return ExerciseEnd::left;
    }
    course.error_count = 0;
    course.errors_per_line = 0;
    const UnitKeys keys(journal, course);
    const ExerciseEnd end = run_exercise_frames(course, frame_count);
    course.course_file.close();
    record_exercise(journal, course, frame_count, end);
    return end;
}

// The exercise menu until an exercise is completed (true) or "Выход" is chosen.
bool run_exercise_menu(CourseState& course, journal::Writer* journal) {
    for (;;) {
        course.exercise_choice =
            run_menu(EXERCISE_MENU_ITEMS, EXERCISE_MENU, course.exercise_choice);
        if (course.exercise_choice == EXERCISE_EXIT) {
            return false;
        }
        if (run_chosen_exercise(course, journal) == ExerciseEnd::completed) {
            return true;
        }
    }
}

void run_chosen_speed_test(CourseState& course, journal::Writer* journal) {
    name_speed_file(course.course_file_name);
    if (!open_course_file(course, FileUse::speed_test)) {
        return;
    }
    course.error_count = 0;
    const UnitKeys keys(journal, course);
    const std::optional<std::int16_t> counted = run_speed_test(course);
    course.course_file.close();
    record_speed_test(journal, course, counted);
}

}  // namespace

int run_velta8() {
    CourseState course;
    return run_velta8(course);
}

int run_velta8(CourseState& course) {
    // Only when typing-tutor names a journal; started bare, the course writes nothing.
    const auto journal = journal::journal_from_environment();
    seed_from_clock();
    console::reset_text_mode();
    for (;;) {
        course.mode_choice = run_menu(MAIN_MENU_ITEMS, MAIN_MENU, course.mode_choice);
        if (course.mode_choice == CHOICE_EXIT) {
            // The screen stays as the menu drew it.
            return 0;
        }
        if (course.mode_choice == CHOICE_EXERCISES && !run_exercise_menu(course, journal.get())) {
            continue;
        }
        // Chosen from the main menu, or after a completed exercise.
        run_chosen_speed_test(course, journal.get());
    }
}

void seed_from_clock() {
    const auto low_bits =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(console::now_seconds() & 0xFFFF));
    // The remainder has the sign of the dividend: -999 to 999.
    const auto remainder = static_cast<std::int16_t>(low_bits % 1000);
    console::seed_random(static_cast<std::uint16_t>(remainder));
    console::random_int();
    console::random_int();
}

std::int16_t run_menu(std::int16_t item_count, std::int16_t menu_kind, std::int16_t current) {
    console::set_background(console::BLACK);
    console::clear_screen();
    if (menu_kind == MAIN_MENU) {
        fill_block(console::BLUE, 24, 8, 60, 16);
        draw_frame(console::BLUE, console::LIGHT_CYAN, 24, 8, 60, 16);
    } else {
        fill_block(console::BLUE, 10, 2, 72, 22);
        draw_frame(console::BLUE, console::LIGHT_CYAN, 10, 2, 72, 22);
    }
    console::set_background(NORMAL_BACKGROUND);
    for (std::int16_t i = 1; i <= item_count; ++i) {
        draw_menu_item(i, NORMAL_COLOUR, menu_kind);
    }
    // After "Выход" the exercise menu reopens on the first exercise.
    if (current == EXERCISE_EXIT) {
        current = 1;
    }
    highlight(current, menu_kind);
    for (;;) {
        // The whole code is compared: the 0 before a scan code matches nothing,
        // and the letters H and P move like the arrows.
        const int key = console::read_key();
        if (key == ENTER || key == SPACE) {
            return current;
        }
        if (key == UP) {
            unhighlight(current, menu_kind);
            current = current == 1 ? item_count : static_cast<std::int16_t>(current - 1);
            highlight(current, menu_kind);
        } else if (key == DOWN) {
            unhighlight(current, menu_kind);
            current =
                current == item_count ? std::int16_t{1} : static_cast<std::int16_t>(current + 1);
            highlight(current, menu_kind);
        }
    }
}

void draw_menu_item(std::int16_t index, std::int16_t colour, std::int16_t menu_kind) {
    console::set_text_colour(colour);
    if (menu_kind == MAIN_MENU) {
        console::move_to(2 * index + 8, 28);
        if (index >= 1 && index <= MAIN_MENU_ITEMS) {
            console::write_text(MAIN_ITEMS[static_cast<std::size_t>(index - 1)].c_str());
        }
    } else {
        console::move_to(index + 3, 13);
        if (index >= 1 && index <= EXERCISE_MENU_ITEMS) {
            console::write_text(EXERCISE_ITEMS[static_cast<std::size_t>(index - 1)].c_str());
        }
    }
}

}  // namespace velta8
