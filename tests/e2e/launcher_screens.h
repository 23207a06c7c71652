// The launcher's screens as its logic draws them, and the way from its start to
// a running initial course, for the tests that need the launcher as a stage.
#pragma once

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"

namespace e2e {

inline Launch launcher_launch() {
    Launch launch;
    launch.program = "launcher";
    return launch;
}

inline console::Screen launcher_title() {
    return scripted_screens(fresh_launcher, [](console::ScriptedBackend&) {}).front();
}

// The menu after Space, with the highlight moved down `downs` times.
inline console::Screen launcher_menu(int downs = 0) {
    return scripted_screens(fresh_launcher,
                            [&](console::ScriptedBackend& keys) {
                                keys.press(' ');
                                for (int i = 0; i < downs; ++i) {
                                    keys.press_extended(80);
                                }
                            })
        .back();
}

inline console::Screen ud6_first_screen() {
    return scripted_screens(fresh_ud6, [](console::ScriptedBackend&) {}).front();
}

// From the title screen through the menu to the initial course at its first key
// wait; a failure that says where the way broke off.
inline testing::AssertionResult start_initial_course(PtyTerminal& terminal) {
    std::string difference = wait_for_screen(terminal, launcher_title());
    if (difference.empty()) {
        terminal.send(keys::SPACE);
        difference = wait_for_screen(terminal, launcher_menu());
    }
    if (difference.empty()) {
        terminal.send(keys::ENTER);
        difference = wait_for_screen(terminal, ud6_first_screen());
    }
    if (difference.empty() && !terminal.wait_key_wait()) {
        difference = "the course does not come to a key wait";
    }
    return same_screen(difference);
}

}  // namespace e2e
