// The launcher's run: the title screen, then the menu for as long as the user
// starts courses, then the way out.
#include "launcher/launcher.h"

#include <cstdlib>

#include "console/console.h"
#include "console/process.h"
#include "journal/writer.h"
#include "launcher/menu_screen.h"
#include "launcher/title_screen.h"

namespace launcher {

namespace {

// A course that could not start, failed or was interrupted brings the user back
// to the menu just the same, so its result is not looked at.
void run_course(int item) {
    const Course& course = item <= static_cast<int>(course_table.size())
                               ? course_table[static_cast<std::size_t>(item - 1)]
                               : PRACTICE_PROGRAM;
    static_cast<void>(console::run_program(course.program_file, course.argument_zero));
}

}  // namespace

int menu_items_from_environment() {
    const char* journal = std::getenv(journal::JOURNAL_VARIABLE);
    return journal != nullptr && *journal != '\0' ? PRACTICE_MENU_ITEMS : 3;
}

int quit_launcher(const LauncherState& state) {
    console::set_text_colour(state.saved_text_colour);
    console::set_background(state.saved_background);
    console::reset_text_mode();
    console::clear_screen();
    return 0;
}

int run_launcher() {
    LauncherState state;
    state.menu_items = menu_items_from_environment();
    return run_launcher(state);
}

int run_launcher(LauncherState& state) {
    show_title_screen(state);
    for (;;) {
        draw_menu_screen(state);
        const int item = choose_launcher_item(state);
        if (item == exit_item(state)) {
            return quit_launcher(state);
        }
        run_course(item);
    }
}

}  // namespace launcher
