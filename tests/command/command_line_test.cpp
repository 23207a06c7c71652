// The command's options as a user types them: what each prints, where, and the
// exit status; the built command in the build tree and in an installed tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "tests/command/command_test_support.h"
#include "tests/support/utf8.h"

namespace command_test {
namespace {

// Runs the built command as a child process and compares its exit status, standard output and
// standard error with what is expected. A table of argument lists drives one parameterized test,
// in which each row gets its own scratch installation with a marker-leaving launcher. The single
// tests after it cover what the table cannot: the build tree, a tree without programs, and the
// width and wording of the help text. All of them go through run(), which returns once the process
// has ended and its output has been read.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A row of the table below. `name` becomes the last part of the test's name, so it must be unique
// and made of letters and digits. `out` is not looked at when prints_help is true.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    bool prints_help;      // the usage on standard output
    std::string out;       // else exactly this on standard output
    std::string err_word;  // empty: nothing on standard error; else one line naming it
};

class CommandOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(CommandOptions, PrintExitAndLeaveTheLauncherUnstarted) {
    const OptionCase& c = GetParam();
    ScratchInstallation installation;
    // A launcher that would leave a mark: none of these lines may start it.
    installation.stand_in_programs("touch \"$MARK\"\n");
    // The launcher script takes this path from $MARK. Nothing else creates the file, so finding it
    // at the end means that the launcher ran.
    const fs::path mark = installation.prefix() / "started";
    const fs::path state = installation.prefix() / "state";
    const Outcome outcome = run(installation.command(), c.arguments,
                                {{"MARK", mark.string()}, {"XDG_STATE_HOME", state.string()}});

    // WEXITSTATUS means something only after a normal exit. The -1 that wait_status returns for a
    // process that did not end fails here too.
    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), c.status);
    if (c.prints_help) {
        for (const char* part : {"Keys:", "Files:", "Ctrl+C", "--version", "-h"}) {
            EXPECT_NE(outcome.out.find(part), std::string::npos) << part << "\n" << outcome.out;
        }
        // The slash after the folder keeps a longer folder name with the same beginning from
        // matching.
        for (const fs::path& folder : {installation.programs(), installation.data()}) {
            EXPECT_NE(outcome.out.find(folder.string() + "/"), std::string::npos) << folder << "\n"
                                                                                  << outcome.out;
        }
        // The learner's journal is one of the files: help says where it is kept.
        const std::string journal = (state / "typing-tutor" / "journal").string();
        // Exactly one mention: a second one fails, even as the beginning of a longer path.
        EXPECT_EQ(count_of(outcome.out, journal), 1U) << outcome.out;
    } else {
        EXPECT_EQ(outcome.out, c.out);
    }
    if (c.err_word.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        EXPECT_NE(outcome.err.find(c.err_word), std::string::npos) << outcome.err;
        // One newline in all, and that at the very end, means one complete line with nothing after
        // it.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with('\n')) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(mark));
}

// The literals are joined at compile time, so TUTOR_VERSION has to be a string literal itself.
const std::string VERSION_LINE = "typing-tutor " TUTOR_VERSION "\n";

// Help and version end with 0, a line the command does not accept with 2. The last rows fix which
// argument is blamed: `--version --help` names --help, since --version takes nothing after it, and
// `--bogus --help` stops at --bogus without printing help. The lambda turns the row's name into
// the suffix, as in Table/CommandOptions.PrintExitAndLeaveTheLauncherUnstarted/Help.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandOptions,
    testing::Values(
        OptionCase{"Help", {"--help"}, 0, true, "", ""},
        OptionCase{"Version", {"--version"}, 0, false, VERSION_LINE, ""},
        OptionCase{"UnknownLongOption", {"--bogus"}, 2, false, "", "--bogus"},
        OptionCase{"ShortHelp", {"-h"}, 0, true, "", ""},
        OptionCase{"HelpAfterASetting", {"--no-journal", "-h"}, 0, true, "", ""},
        OptionCase{"OtherShortOptionIsUnknown", {"-v"}, 2, false, "", "unknown option: -v"},
        OptionCase{"OptionsAreCaseSensitive", {"--HELP"}, 2, false, "", "--HELP"},
        OptionCase{"OptionWithValue", {"--help=all"}, 2, false, "", "takes no value: --help=all"},
        OptionCase{
            "SettingWithValue", {"--no-journal=1"}, 2, false, "", "takes no value: --no-journal=1"},
        OptionCase{
            "UnknownOptionWithValue", {"--bogus=1"}, 2, false, "", "unknown option: --bogus=1"},
        OptionCase{"UnknownCommand", {"lessons"}, 2, false, "", "lessons"},
        OptionCase{"ProgressUnknownOption", {"progress", "--chart"}, 2, false, "", "--chart"},
        OptionCase{"EmptyArgument", {""}, 2, false, "", "unknown"},
        OptionCase{"HelpTakesNoArgument", {"--help", "extra"}, 2, false, "", "extra"},
        OptionCase{"VersionTakesNoArgument", {"--version", "--help"}, 2, false, "", "--help"},
        OptionCase{"FirstUnknownOptionIsNamed", {"--bogus", "--help"}, 2, false, "", "--bogus"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(CommandInBuildTree, VersionAndHelpNameTheRunDirectory) {
    const Outcome version = run(TUTOR_COMMAND, {"--version"});
    EXPECT_EQ(version.out, VERSION_LINE);
    const Outcome help = run(TUTOR_COMMAND, {"--help"});
    // The whole wait status is compared: 0 stands for a normal exit with status 0, so no WIFEXITED
    // is needed.
    EXPECT_EQ(help.wait_status, 0);
    EXPECT_NE(help.out.find(fs::path(TUTOR_RUN_DIR).string() + "/"), std::string::npos) << help.out;
}

TEST(CommandWithoutPrograms, HelpStillWorksAndStartingFailsWithOneLine) {
    ScratchInstallation installation;  // no programs in lib/typing-tutor/
    const Outcome help = run(installation.command(), {"--help"});
    EXPECT_EQ(help.wait_status, 0);
    // The text `<prefix>` is expected literally, as there is no complete installation whose
    // folders could be named.
    EXPECT_NE(help.out.find("<prefix>/lib/typing-tutor/"), std::string::npos) << help.out;

    const Outcome start = run(installation.command(), {});
    ASSERT_TRUE(WIFEXITED(start.wait_status));
    // Status 1, apart from the 2 that the table expects for a wrong command line.
    EXPECT_EQ(WEXITSTATUS(start.wait_status), 1);
    EXPECT_EQ(std::count(start.err.begin(), start.err.end(), '\n'), 1) << start.err;
    EXPECT_EQ(start.out, "");
}

TEST(CommandHelp, EveryLineFitsEightyColumnsAndThePracticeProgramIsNamed) {
    ScratchInstallation installation;  // the usage names <prefix>/... folders
    // The help prints the journal's path, so a short state folder keeps the line width independent
    // of the caller's own.
    const Outcome help = run(installation.command(), {"--help"}, {{"XDG_STATE_HOME", "/tmp/s"}});
    ASSERT_EQ(help.wait_status, 0);
    std::size_t start = 0;
    // Walks the output line by line, and takes a last line without a newline too. For "ab\ncd" the
    // lines are "ab" (start 0, end 2) and "cd" (start 3, no newline found); start then becomes 5,
    // the size, and the loop ends.
    while (start < help.out.size()) {
        const std::size_t end = help.out.find('\n', start);
        const std::string_view line =
            std::string_view(help.out).substr(start, end == std::string::npos ? end : end - start);
        EXPECT_LE(test_support::glyph_count(line), 80) << line;  // characters, not bytes
        start = end == std::string::npos ? help.out.size() : end + 1;
    }
    for (const char* part :
         {"typing-tutor practice", "ud6, velta8, practice", "practice on the weak keys"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    }
}

}  // namespace
}  // namespace command_test
