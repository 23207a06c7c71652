// typing-tutor: the installed command. It reads its options and starts the
// launcher where the programs find their data files.
#include <filesystem>
#include <string_view>
#include <vector>

#include "command/command_line.h"
#include "installation/messages.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::filesystem::path executable = tutor_install::own_executable();
    tutor_install::use_user_language(tutor_install::message_catalogues(executable));
    tutor_command::Context context;
    context.installation = tutor_install::find_installation(executable);
    return tutor_command::run_command_line(context, arguments);
}
