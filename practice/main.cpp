// The practice program on the terminal.
#include "console/terminal.h"
#include "practice/driver.h"

int main() {
    return console::run_on_terminal(practice::run_practice);
}
