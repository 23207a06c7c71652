// `typing-tutor progress`: its options, then the progress room's subcommand.
#include "command/progress_options.h"

#include <libintl.h>

#include <string>
#include <string_view>

#include "command/option_parser.h"

namespace journal {

namespace {

using tutor_command::OptionsEnd;
using tutor_command::OptionSpec;
using tutor_command::OptionValue;

// Turns the arguments after `progress` into options for run_progress_with, or writes a usage error
// to the error descriptor and returns 2. Help is looked for among all the arguments before any
// parsing. The parser only fills in an error text, and run_progress puts the command's name and
// the hint at --help around it.
constexpr OptionSpec OPTIONS[] = {
    {"--csv"},
    {"--keys"},
    {"--help"},
    {"--journal", OptionValue::nonempty, true},
};

}  // namespace

std::optional<ProgressOptions> parse_progress_options(const std::vector<std::string>& args,
                                                      std::string& error) {
    // These views point into `args`, so the journal's path is copied into a string of its own
    // below.
    const std::vector<std::string_view> arguments(args.begin(), args.end());
    ProgressOptions options;
    const OptionsEnd end = tutor_command::parse_options(
        arguments, OPTIONS, [&options](std::string_view option, std::string_view value) {
            if (option == "--csv") {
                options.csv = true;
            } else if (option == "--keys") {
                options.keys = true;
            } else if (option == "--journal") {
                options.journal_path = std::string(value);
            }  // --help is there for the error of "--help=...": run_progress takes it first
            return true;
        });
    // An empty path comes in two ways: as a separate argument it counts as a missing value, but
    // "--journal=" is unknown to parse_options, which wants something after the "=". Both get the
    // same message.
    if (end.how == OptionsEnd::How::missing_value ||
        (end.how == OptionsEnd::How::unknown && end.argument == "--journal=")) {
        error = gettext("--journal needs the path of a journal");
        return std::nullopt;
    }
    if (end.how == OptionsEnd::How::needless_value) {
        error =
            std::string(gettext("the option takes no value")) + ": " + std::string(end.argument);
        return std::nullopt;
    }
    // The lambda above returns true each time, so only an unknown option is left here.
    if (end.how != OptionsEnd::How::all_taken) {
        error = std::string(gettext("unknown option")) + ": " + std::string(end.argument);
        return std::nullopt;
    }
    return options;
}

int run_progress(const std::vector<std::string>& args, int out_fd, int err_fd) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            write_progress_usage(out_fd);
            return 0;
        }
    }
    std::string error;
    const auto options = parse_progress_options(args, error);
    if (!options) {
        write_progress_text(
            err_fd, "typing-tutor progress: " + error + " (typing-tutor progress --help)\n");
        return 2;
    }
    return run_progress_with(*options, out_fd, err_fd);
}

}  // namespace journal
