// The terminal backend: paints the screen through ncursesw and reads the keyboard.
// A program's main picks it and runs the program's logic on it.
#pragma once

namespace console {

// Sets the terminal up (locale, modes, colours, signals), runs `program` with the
// terminal backend installed, and restores the user's terminal however the program
// ends. Returns the program's exit status; 1 with a line on stderr when standard
// input or output is not a terminal, or the locale cannot show the screen.
int run_on_terminal(int (*program)());

}  // namespace console
