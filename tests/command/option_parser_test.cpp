// The subcommands' option parser: what it hands on, in order, and where it stops.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "command/option_parser.h"

namespace tutor_command {
namespace {

// Feeds argument lists to parse_options and compares what reaches the taker, and how and at which
// argument parsing ended. The three options cover the kinds of value: none, any (even an empty
// one), and one that must not be empty and may also be joined with an equals sign. The taker's
// answer steers the parser: true goes on, false stops it.
constexpr OptionSpec OPTIONS[] = {
    {"--flag"},
    {"--any", OptionValue::any},
    {"--path", OptionValue::nonempty, true},
};

struct ParserCase {
    std::vector<std::string_view> arguments;
    // An option without a value is handed on with an empty one, so it shows as "--flag=", just as
    // --any with an empty value shows as "--any=".
    std::vector<std::string> taken;  // "name=value" for each option handed on
    OptionsEnd::How how;
    // The argument where parsing stopped, as it was typed: "--flag=1" whole, but only "--path"
    // when the value after it is empty. It is empty when all were taken.
    std::string_view argument;
};

TEST(OptionParser, HandsOnEachOptionInOrderAndStopsAtTheFirstFault) {
    using How = OptionsEnd::How;
    const ParserCase cases[] = {
        {{}, {}, How::all_taken, ""},
        {{"--flag", "--any", "", "--path", "p"},
         {"--flag=", "--any=", "--path=p"},
         How::all_taken,
         ""},
        // A value is the next argument, even one that looks like an option.
        {{"--any", "--flag"}, {"--any=--flag"}, How::all_taken, ""},
        {{"--path=a/b", "--path", "c"}, {"--path=a/b", "--path=c"}, How::all_taken, ""},
        {{"--flag", "--any"}, {"--flag="}, How::missing_value, "--any"},
        {{"--path", ""}, {}, How::missing_value, "--path"},
        {{"--path="}, {}, How::unknown, "--path="},
        {{"--any=x"}, {}, How::unknown, "--any=x"},
        {{"--flag=1"}, {}, How::needless_value, "--flag=1"},
        {{"--flagged"}, {}, How::unknown, "--flagged"},
        {{"--flag", "-f", "--flag"}, {"--flag="}, How::unknown, "-f"},
        {{"--fla"}, {}, How::unknown, "--fla"},
    };
    for (const ParserCase& c : cases) {
        std::vector<std::string> taken;
        const OptionsEnd end = parse_options(
            c.arguments, OPTIONS, [&taken](std::string_view name, std::string_view value) {
                taken.push_back(std::string(name) + "=" + std::string(value));
                return true;
            });
        const std::string line = testing::PrintToString(c.arguments);
        // Options before the fault have already been handed on: "--flag", "-f", "--flag" leaves
        // one "--flag=" in taken, and the last is never reached.
        EXPECT_EQ(taken, c.taken) << line;
        EXPECT_EQ(end.how, c.how) << line;
        EXPECT_EQ(end.argument, c.argument) << line;
    }
}

TEST(OptionParser, StopsWhereTheTakerSaysNo) {
    // The parser has no objection to "bad", as --any takes any value; the refusal comes from the
    // taker alone.
    const std::vector<std::string_view> arguments = {"--any", "bad", "--bogus"};
    int calls = 0;
    const OptionsEnd end =
        parse_options(arguments, OPTIONS, [&calls](std::string_view, std::string_view) {
            ++calls;
            return false;
        });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(end.how, OptionsEnd::How::stopped)
        << "a bad value is said before a later unknown option";
    // The stop is reported at the option's name, not at the value that was refused.
    EXPECT_EQ(end.argument, "--any");
}

}  // namespace
}  // namespace tutor_command
