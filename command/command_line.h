// The options and subcommands of `typing-tutor`: one table of rows, each with its
// usage line (English, translated where it is shown) and the function that
// carries it out. A new option or subcommand is one row here and a function in its
// own file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command/run_and_wait.h"
#include "installation/installation.h"
#include "installation/run_directory.h"

namespace tutor_command {

// Exit statuses of the command itself (a launcher's own status is passed on).
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILURE_STATUS = 1;
inline constexpr int EXIT_USAGE = 2;

// What the command line has set so far, and where the command is installed.
struct Context {
    std::optional<tutor_install::Installation> installation;
    // Set in the launcher's environment, and so in the courses' too.
    EnvironmentChanges launcher_environment;
    // The courses append to the learner's journal (off with --no-journal).
    bool journal = true;
};

using Arguments = std::span<const std::string_view>;

struct CommandRow {
    std::string_view name;  // "--help", or a subcommand such as "progress"
    // Shown after the name in the usage, may be empty; marked with N_ for the
    // catalogue, as the help is.
    const char* arguments;
    const char* help;
    // An action runs instead of the launcher: it gets the arguments after its name
    // and returns the exit status.
    int (*action)(Context& context, Arguments rest) = nullptr;
    // A setting changes the context and the command line goes on after it.
    void (*setting)(Context& context) = nullptr;
};

// The table, in the order the help lists it.
std::span<const CommandRow> command_rows();

// Carries out the command line `arguments` (without argument zero): the rows it
// names, then the launcher when no action ran. Returns the exit status.
int run_command_line(Context& context, Arguments arguments);

// Prints the one-line usage error in the user's language to stderr ("typing-tutor:
// unknown option: --foo (typing-tutor --help)") and returns EXIT_USAGE; `what` is
// already translated.
int usage_error(std::string_view what, std::string_view argument);

// EXIT_OK when `rest` is empty; the usage error otherwise, for actions that take
// no arguments.
int refuse_arguments(std::string_view name, Arguments rest);

// The actions of the table's first rows, each in its own file.
int print_help(Context& context, Arguments rest);
int print_version(Context& context, Arguments rest);
int start_launcher(Context& context);
// `web`: the web server, given a run directory (command/web.cpp).
int serve_web(Context& context, Arguments rest);
inline constexpr const char* WEB_SERVER_NAME = "typing-tutor-web";
// `practice`: the practice program, or its sheet (command/practice.cpp).
int start_practice(Context& context, Arguments rest);

}  // namespace tutor_command
