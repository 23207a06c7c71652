// The state of the launcher for one run: the colours found at start, written
// back on exit, the items of the menu and the highlighted one, kept across
// course runs.
#pragma once

namespace launcher {

struct LauncherState {
    int saved_text_colour = 7;
    int saved_background = 0;
    int current_item = 1;  // 1 to menu_items
    // 3: the courses and the way out; 4 with the practice program third, which
    // is offered only when a journal is kept (it works from the learner's records).
    int menu_items = 3;
};

}  // namespace launcher
