// The launcher program on the terminal.
#include "console/terminal.h"
#include "launcher/launcher.h"

int main() {
    return console::run_on_terminal(launcher::run_launcher);
}
