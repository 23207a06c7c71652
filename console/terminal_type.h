// Whether the terminal type TERM names can be used, asked of terminfo before
// curses starts, so that a failure can be told by its true cause.
#pragma once

namespace console {

// Why the terminfo entry of `terminal_type` cannot be used, or null when it can.
const char* terminal_type_problem(const char* terminal_type);

}  // namespace console
