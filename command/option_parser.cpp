// The subcommands' option parser.
#include "command/option_parser.h"

#include <algorithm>

namespace tutor_command {

namespace {

// "--name=VALUE" of a joined option, with its value.
const OptionSpec* joined_option(std::string_view argument, std::span<const OptionSpec> options,
                                std::string_view& value) {
    for (const OptionSpec& option : options) {
        // The size test comes first so that the index of the "=" is in range, and it asks for at
        // least one character after it: "--lines=5" gives "5", while "--lines=" does not match.
        if (option.joined && argument.size() > option.name.size() + 1 &&
            argument.starts_with(option.name) && argument[option.name.size()] == '=') {
            value = argument.substr(option.name.size() + 1);
            return &option;
        }
    }
    return nullptr;
}

// "--flag=VALUE" of an option that takes no value.
bool is_flag_with_value(std::string_view argument, std::span<const OptionSpec> options) {
    return std::ranges::any_of(options, [&](const OptionSpec& known) {
        return known.value == OptionValue::none && argument.starts_with(known.name) &&
               argument.size() > known.name.size() && argument[known.name.size()] == '=';
    });
}

}  // namespace

// An exact name is looked up first and the joined spelling only when that fails, so the option's
// kind of value matters just for the separate form.
OptionsEnd parse_options(
    Arguments arguments, std::span<const OptionSpec> options,
    const std::function<bool(std::string_view name, std::string_view value)>& take) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string_view value;
        const auto found = std::ranges::find(options, argument, &OptionSpec::name);
        const OptionSpec* option = found == options.end() ? nullptr : &*found;
        if (option == nullptr) {
            option = joined_option(argument, options, value);
            if (option == nullptr) {
                // A joined option with nothing after its "=" ends here too: "--lines=" is reported
                // as unknown, "--sheet=" as a flag given a value.
                return {is_flag_with_value(argument, options) ? OptionsEnd::How::needless_value
                                                              : OptionsEnd::How::unknown,
                        argument};
            }
        } else if (option->value != OptionValue::none) {
            if (i + 1 == arguments.size() ||
                (option->value == OptionValue::nonempty && arguments[i + 1].empty())) {
                return {OptionsEnd::How::missing_value, argument};
            }
            // Moving the index on keeps the value from being read as an option next, even when it
            // looks like one: in "--journal --sheet" the path is "--sheet".
            value = arguments[++i];
        }
        // The listed name is passed, so `take` sees "--lines" for "--lines=5" as well.
        if (!take(option->name, value)) {
            return {OptionsEnd::How::stopped, argument};
        }
    }
    return {};
}

}  // namespace tutor_command
