// typing-tutor: the installed command. It reads its options and starts the
// launcher where the programs find their data files.
#include <string_view>
#include <vector>

#include "command/command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tutor_command::Context context;
    context.installation = tutor_install::find_installation(tutor_install::own_executable());
    return tutor_command::run_command_line(context, arguments);
}
