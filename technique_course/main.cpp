// The program velta8: the technique course on the terminal.
#include "console/terminal.h"
#include "technique_course/driver.h"

int main() {
    return console::run_on_terminal(velta8::run_velta8);
}
