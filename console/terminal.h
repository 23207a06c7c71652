// The terminal backend: paints the screen through the painter and reads the keyboard.
// A program's main picks it and runs the program's logic on it.
#pragma once

namespace console {

// Sets the terminal up (locale, modes, colours, signals), runs `program` with the
// terminal backend installed, and restores the user's terminal however the program
// ends. Returns the program's exit status; 1 with a line on stderr when standard
// input or output is not a terminal, the locale cannot show the screen, TERM names
// no usable terminal or one without cursor addressing; 1 when the terminal's input
// ends (InputEnded) and 1 with the error on stderr when the program throws. Every
// signal whose default ends the process (Ctrl+C, SIGTERM, SIGHUP, crash signals and
// the rest) puts the terminal back and then ends the process as the signal does;
// Ctrl+Z puts it back and stops, and the continue takes it again.
int run_on_terminal(int (*program)());

}  // namespace console
