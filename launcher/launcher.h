// The launcher: the title screen once, then the course menu, which starts the
// chosen course as a child process and draws itself again when it has ended.
#pragma once

#include <array>

#include "launcher/launcher_state.h"

namespace launcher {

struct Course {
    const char* program_file = nullptr;  // in the current directory, by exactly this name
    const char* argument_zero = nullptr;
};

// Menu items 1 and 2.
inline constexpr std::array<Course, 2> course_table = {{
    {"ud6.exe", "ud4"},
    {"velta8.exe", "velta5"},
}};
// Menu item 3 of the four-item menu.
inline constexpr Course PRACTICE_PROGRAM = {"practice", "practice"};

// The items of the menu: 4 (the practice program among them) when the
// environment names a journal, else 3.
int menu_items_from_environment();

// Restores the colours found at start, leaves a cleared screen in the display
// mode of the start, and gives the exit status, 0.
int quit_launcher(const LauncherState& state);

// The whole program on a fresh state, as it starts; returns its exit status.
int run_launcher();
// The whole program on the given state, which it hands down by reference.
int run_launcher(LauncherState& state);

}  // namespace launcher
