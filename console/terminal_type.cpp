// The terminfo lookup of TERM, apart from the backend: <term.h> defines a macro
// for every capability name.

#include "console/terminal_type.h"

#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

namespace console {

const char* terminal_type_problem(const char* terminal_type) {
    int error = 0;
    if (setupterm(terminal_type, STDOUT_FILENO, &error) == OK) {
        del_curterm(cur_term);
        return nullptr;
    }
    return error == -1 ? "no terminal description (terminfo) is installed"
                       : "the terminal type in TERM is unknown";
}

}  // namespace console
