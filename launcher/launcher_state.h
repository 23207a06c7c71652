// The state of the launcher for one run: the colours found at start, written
// back on exit, and the highlighted menu item, kept across course runs.
#pragma once

namespace launcher {

struct LauncherState {
    int saved_text_colour = 7;
    int saved_background = 0;
    int current_item = 1;  // 1 to 3
};

}  // namespace launcher
