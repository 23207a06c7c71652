// The initial course on the terminal.
#include "console/terminal.h"
#include "initial_course/driver.h"

int main() {
    return console::run_on_terminal(ud6::run_ud6);
}
