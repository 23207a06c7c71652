// The table of options and subcommands, and the loop that carries them out.
#include "command/command_line.h"

#include <algorithm>
#include <iostream>

#include "command/journal_options.h"
#include "installation/messages.h"

namespace tutor_command {

namespace {

using tutor_install::fill;
using tutor_install::N_;

// Each row fills either `action` or `setting`. The last row passes nullptr for `action` so that
// its function lands in `setting`; run_command_line calls `setting` unchecked when there is no
// action, so a row with neither would call a null pointer.
constexpr CommandRow ROWS[] = {
    {"--help", "", N_("this help (also -h)"), print_help},
    {"--version", "", N_("the version"), print_version},
    {"progress", N_("[--keys] [--csv] [--journal PATH]"),
     N_("the learner's progress from the journal"), show_progress},
    {"practice", N_("[--journal PATH] [--target-cpm N] [--sheet [--lines N]]"),
     N_("practice on the weak keys"), start_practice},
    {"web", N_("[--listen ADDRESS:PORT] [--help]"), N_("the tutor in web browsers (a server)"),
     serve_web},
    {"--no-journal", "", N_("keep no journal"), nullptr, keep_no_journal},
};

const CommandRow* find_row(std::string_view name) {
    if (name == "-h") {
        name = "--help";
    }
    // Names match exactly, without abbreviations; the result points into the static table, so it
    // stays valid.
    const auto row = std::ranges::find(ROWS, name, &CommandRow::name);
    return row == std::end(ROWS) ? nullptr : row;
}

// "--help=all": an option of the table given a value it does not take.
bool is_option_with_value(std::string_view argument) {
    // "--foo=1" is not caught here, as "--foo" is no row: it ends as an unknown option.
    const std::size_t equals = argument.find('=');
    return argument.starts_with("--") && equals != std::string_view::npos &&
           find_row(argument.substr(0, equals)) != nullptr;
}

}  // namespace

std::span<const CommandRow> command_rows() {
    return ROWS;
}

int usage_error(std::string_view what, std::string_view argument) {
    std::cerr << "typing-tutor: " << what << ": " << argument << " (typing-tutor --help)\n";
    return EXIT_USAGE;
}

int refuse_arguments(std::string_view name, Arguments rest) {
    if (rest.empty()) {
        return EXIT_OK;
    }
    return usage_error(fill(gettext("{} takes no argument"), {name}), rest.front());
}

int run_command_line(Context& context, Arguments arguments) {
    // Settings count only before an action. In `--no-journal practice --sheet` the setting runs
    // first, then practice receives just "--sheet"; in `practice --no-journal` the word goes to
    // practice, not to this table.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const CommandRow* row = find_row(arguments[i]);
        if (row == nullptr) {
            if (is_option_with_value(arguments[i])) {
                return usage_error(gettext("the option takes no value"), arguments[i]);
            }
            const bool option = arguments[i].starts_with('-');
            return usage_error(option ? gettext("unknown option") : gettext("unknown command"),
                               arguments[i]);
        }
        if (row->action != nullptr) {
            // For the last word, i + 1 equals the size, which subspan allows: the action gets an
            // empty span.
            return row->action(context, arguments.subspan(i + 1));
        }
        row->setting(context);
    }
    // Reached when the command line is empty or held nothing but settings.
    return start_launcher(context);
}

}  // namespace tutor_command
