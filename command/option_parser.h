// The one parser of the subcommands' options: each subcommand lists its options
// (a flag, or one that takes a value as the next argument, and perhaps as
// --name=VALUE too) and takes them one by one, in the order given, checking each
// value as it comes; the messages stay each subcommand's own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "command/command_line.h"

namespace tutor_command {

enum class OptionValue : std::uint8_t {
    none,      // a flag
    any,       // the next argument, whatever it is
    nonempty,  // the next argument, which must not be empty
};

struct OptionSpec {
    std::string_view name;  // "--journal"
    OptionValue value = OptionValue::none;
    bool joined = false;  // "--journal=PATH" too (with something after the "=")
};

struct OptionsEnd {
    enum class How : std::uint8_t {
        all_taken,
        stopped,         // `take` said no: its own message is said
        unknown,         // `argument` is no option of the list
        missing_value,   // `argument` is the option whose value is missing
        needless_value,  // `argument` is a flag of the list given "=VALUE"
    };
    How how = How::all_taken;
    std::string_view argument;
};

// Hands each option of `arguments` and its value (empty for a flag) to `take`,
// which returns false to stop there; ends at the first argument that is no
// option of `options` or an option without its value.
OptionsEnd parse_options(
    Arguments arguments, std::span<const OptionSpec> options,
    const std::function<bool(std::string_view name, std::string_view value)>& take);

}  // namespace tutor_command
