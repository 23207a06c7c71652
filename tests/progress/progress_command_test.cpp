// `typing-tutor progress` as a user runs it: output to a pipe (plain) or to a
// pseudo-terminal (colour unless NO_COLOR, the terminal's width), its exit status.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <fstream>

#include "tests/journal/journal_fixtures.h"
#include "tests/progress/command_output.h"

namespace journal_test {
namespace {

// Writes three good records with a garbled line after the first, so reading must go on past the
// damage to find the other two. The stream closes on return, before the path is used.
std::string small_journal(const ScratchDirectory& scratch) {
    const std::string path = scratch / "pupil";
    std::ofstream file(path, std::ios::binary);
    file << header_line() << format_record(initial(1, 1, 2, 100)) << "garbled\n"
         << format_record(speed(2, 140)) << format_record(speed(3, 170));
    return path;
}

TEST(ProgressCommand, ReadsTheJournalItIsGiven) {
    const ScratchDirectory scratch;
    const std::string path = small_journal(scratch);
    // The path may be a separate argument or follow an equals sign; both must give the same
    // report.
    for (const auto& args : {std::vector<std::string>{"--journal", path},
                             std::vector<std::string>{"--journal=" + path}}) {
        const Output output = run_into_files(args);
        EXPECT_EQ(output.status, 0);
        EXPECT_TRUE(output.out.starts_with("Журнал: " + path + ", записей: 3\n")) << output.out;
        EXPECT_NE(output.out.find("повреждённых: 1"), std::string::npos);
        EXPECT_EQ(output.out.find('\033'), std::string::npos) << "a file gets no colour";
    }
}

TEST(ProgressCommand, CsvGoesToStandardOutputAndNotesToStandardError) {
    const ScratchDirectory scratch;
    const Output output = run_into_files({"--csv", "--journal", small_journal(scratch)});
    EXPECT_EQ(output.status, 0);
    EXPECT_TRUE(output.out.starts_with("date,time,")) << output.out;
    // One header and three records; the garbled line gives no row.
    EXPECT_EQ(std::count(output.out.begin(), output.out.end(), '\n'), 4);
    EXPECT_EQ(output.err, "typing-tutor progress: journal lines skipped: 1\n");
}

TEST(ProgressCommand, AnEmptyOrMissingJournalGetsAFriendlyLine) {
    const ScratchDirectory scratch;
    // The temporary stream closes at the end of the statement and leaves a valid journal without
    // records, as opposed to a file that is not there.
    std::ofstream(scratch / "empty") << header_line();
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {scratch / "none", "Журнала пока нет (" + (scratch / "none") + ")"},
        {scratch / "empty", "Журнал пока пуст (" + (scratch / "empty") + ")"},
    };
    // With COLUMNS unset the report falls back to 80 columns, the width checked below.
    unsetenv("COLUMNS");
    for (const auto& c : cases) {
        const Output report = run_into_files({"--journal", c.path});
        EXPECT_EQ(report.status, 0);
        EXPECT_TRUE(report.out.starts_with(c.line)) << report.out;
        // One sentence, broken at a blank to fit 80 columns.
        std::string joined = report.out;
        // Undoes the wrapping: a line feed and two blanks of indent become one blank. "a\n  b"
        // loses its two blanks, then the line feed is overwritten, giving "a b". The sentence can
        // then be compared whole wherever the path's length made it break.
        for (auto at = joined.find("\n  "); at != std::string::npos; at = joined.find("\n  ")) {
            joined.erase(at + 1, 2);
            joined[at] = ' ';
        }
        EXPECT_EQ(joined, c.line + ": пройдите упражнение, и здесь появятся ваши результаты.\n");
        for (const std::string& line : lines_of(report.out)) {
            EXPECT_LE(columns(line), 80U) << line;
        }
        const Output csv = run_into_files({"--csv", "--journal", c.path});
        EXPECT_EQ(csv.status, 0);
        EXPECT_TRUE(csv.out.starts_with("date,")) << "the header row alone";
        // The same sentence goes to standard error here, so the CSV on standard output stays
        // parsable.
        EXPECT_TRUE(csv.err.starts_with(c.line)) << csv.err;
    }
}

// Two kinds of failure have their own status: 2 for a mistake in the arguments, 1 for a journal
// that cannot be read. In both, standard output stays empty and the message names what was wrong.
TEST(ProgressCommand, MistakesAndUnreadableJournalsFailWithAMessage) {
    const ScratchDirectory scratch;
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--journal"}, 2, "--journal needs the path of a journal"},
        {{"--journal", ""}, 2, "--journal needs the path of a journal"},
        {{"--chart"}, 2, "unknown option: --chart"},
        {{"--csv", "extra"}, 2, "unknown option: extra"},
        {{"--journal="}, 2, "--journal needs the path of a journal"},
        {{"--csv=yes"}, 2, "the option takes no value: --csv=yes"},
        {{"--help=me"}, 2, "the option takes no value: --help=me"},
        {{"--journal", scratch.path()}, 1, "cannot read the journal " + scratch.path()},
    };
    for (const auto& c : cases) {
        const Output output = run_into_files(c.args);
        EXPECT_EQ(output.status, c.status) << c.message;
        EXPECT_TRUE(output.out.empty());
        EXPECT_NE(output.err.find(c.message), std::string::npos) << output.err;
        // A mistake in the command line is one line, as for typing-tutor itself.
        if (c.status == 2) {
            // Exactly one line feed, so the message is neither followed by a usage text nor left
            // unended. The journal failure with status 1 is not held to this.
            EXPECT_EQ(std::count(output.err.begin(), output.err.end(), '\n'), 1) << output.err;
        }
    }
    EXPECT_EQ(run_into_files({"--help"}).status, 0);
}

// A learner stopped in the middle of an exercise: the line saying so takes 76
// columns.
std::string stopped_journal(const ScratchDirectory& scratch) {
    // The abandoned exercise is the only record, so its sentence is the long line that the width
    // test measures.
    const std::string path = scratch / "stopped";
    std::ofstream file(path, std::ios::binary);
    file << header_line() << format_record(left(3, Unit::initial, 2, 7));
    return path;
}

// Gives 0 for a text without a line feed, because lines_of leaves out an unended last line.
std::size_t widest(const std::string& text) {
    std::size_t most = 0;
    for (const std::string& line : lines_of(text)) {
        most = std::max(most, columns(line));
    }
    return most;
}

// Written to a file or a pipe, the report takes its width from COLUMNS, else 80.
TEST(ProgressCommand, OutputThatIsNoTerminalIsAsWideAsColumnsSays) {
    const ScratchDirectory scratch;
    const std::string path = stopped_journal(scratch);
    const struct {
        const char* columns;
        std::size_t width;
    } cases[] = {{nullptr, 80}, {"60", 60}, {"sixty", 80}, {"", 80}, {"0", 80}};
    // Only "60" is taken as a width; a word, an empty value and 0 all fall back to 80, as if the
    // variable were unset.
    for (const auto& c : cases) {
        // setenv needs a real string, so the null case has to remove the variable instead.
        if (c.columns == nullptr) {
            unsetenv("COLUMNS");
        } else {
            setenv("COLUMNS", c.columns, 1);
        }
        const Output output = run_into_files({"--journal", path});
        EXPECT_EQ(output.status, 0);
        const std::size_t most = widest(output.out);
        EXPECT_LE(most, c.width) << "COLUMNS=" << (c.columns != nullptr ? c.columns : "(unset)")
                                 << "\n"
                                 << output.out;
        // The lower bound catches a report that wraps too early. At 80 columns the 76-column
        // sentence just meets it; at 60 that sentence has to wrap, and some line must still reach
        // 56.
        EXPECT_GE(most, c.width - 4) << "the lines use the width they have";
    }
    unsetenv("COLUMNS");
}

// An empty NO_COLOR counts as not set, so colour stays on; only "1" turns it off here.
TEST(ProgressCommand, ATerminalGetsColourUnlessNoColorAndItsWidth) {
    const ScratchDirectory scratch;
    const std::string path = small_journal(scratch);
    const struct {
        const char* no_color;
        bool colour;
    } cases[] = {{nullptr, true}, {"1", false}, {"", true}};
    // Deliberately wider than the 50-column terminal: if COLUMNS won over the terminal's own size,
    // the lines would come out too wide.
    setenv("COLUMNS", "120", 1);
    for (const auto& c : cases) {
        set_no_color(c.no_color);
        Output terminal;
        ASSERT_NO_FATAL_FAILURE(run_on_terminal({"--journal", path}, 50, terminal));
        EXPECT_EQ(terminal.status, 0);
        const std::string& shown = terminal.out;
        EXPECT_EQ(shown.find("\033[") != std::string::npos, c.colour)
            << "NO_COLOR=" << (c.no_color != nullptr ? c.no_color : "(unset)");
        // The chart's axis is as wide as the terminal allows, and no wider.
        EXPECT_NE(shown.find("└"), std::string::npos);
        // Every line fits the terminal's 50 columns, whatever COLUMNS says.
        std::string lines = shown;
        // The terminal turns each line feed into CR LF. columns() would count the CR as a
        // character and make each line one column too wide.
        std::erase(lines, '\r');
        EXPECT_LE(widest(lines), 50U) << lines;
        EXPECT_GE(widest(lines), 45U) << lines;
    }
    // Both variables outlive the test in this process, so they are removed for the tests after it.
    unsetenv("NO_COLOR");
    unsetenv("COLUMNS");
}

}  // namespace
}  // namespace journal_test
