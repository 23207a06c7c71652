// The terminfo lookup of TERM, apart from the backend: <term.h> defines a macro
// for every capability name.

#include "console/terminal_type.h"

#include <unistd.h>

#include <term.h>

namespace console {

const char* terminal_type_problem(const char* terminal_type) {
    int error = 0;
    if (setupterm(terminal_type, STDOUT_FILENO, &error) == 0) {  // curses' OK
        del_curterm(cur_term);
        return nullptr;
    }
    return error == -1 ? "no terminal description (terminfo) is installed"
                       : "the terminal type in TERM is unknown";
}

}  // namespace console
