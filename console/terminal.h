// The terminal backend: paints the screen through ncursesw and reads the keyboard.
// A program's main picks it and runs the program's logic on it.
#pragma once

namespace console {

// Sets the terminal up (locale, modes, colours, signals), runs `program` with the
// terminal backend installed, and restores the user's terminal however the program
// ends. Returns the program's exit status; 1 with a line on stderr when standard
// input or output is not a terminal, the locale cannot show the screen or TERM
// names no usable terminal; 1 when the terminal's input ends (InputEnded) and 1
// with the error on stderr when the program throws. Ctrl+C, SIGTERM, SIGHUP and
// crash signals put the terminal back and then end the process as the signal does.
int run_on_terminal(int (*program)());

}  // namespace console
