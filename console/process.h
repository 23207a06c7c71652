// Starting a course as a child process and waiting for it.
#pragma once

namespace console {

// Runs the program file `file` from the current directory with the argument list
// {argv0} and the inherited environment, and waits until it has ended. A name
// ending in ".exe" runs the file without that ending ("ud6.exe" runs ./ud6); the
// search path is never consulted. The terminal is handed to the child and taken
// back afterwards; the caller redraws its own screen. Returns the child's exit
// status, or -1 when it could not be started or did not end normally.
int run_program(const char* file, const char* argv0);

}  // namespace console
