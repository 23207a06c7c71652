// The command and the learner's journal, with a stand-in launcher that reports
// what it was given: the variable naming the journal (none with --no-journal), the
// courses' messages said once after the launcher ends, and `progress`.
#include <gtest/gtest.h>
#include <signal.h>

#include "journal/record.h"
#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

// Runs the command with a shell script in the launcher's place and checks how it handles the
// learner's journal. The script leaves what it saw in the file named by $REPORT, and the test
// reads it once run() has returned. The tests follow the journal's path to the launcher, then the
// messages written to standard error back to the user, even with no room on disk or a process left
// behind. The last one gives `progress` a journal made by the test.
class CommandAndJournal : public testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {runtime.variable(),
                {"REPORT", report.string()},
                {"XDG_STATE_HOME", state.string()},
                {"TYPING_TUTOR_JOURNAL", "/set/by/hand"}};
    }
    ScratchInstallation installation;
    RuntimeFolder runtime;
    // These two take their paths from `installation`, so they must be declared after it.
    fs::path report = installation.prefix() / "report";
    fs::path state = installation.prefix() / "state";
};

TEST_F(CommandAndJournal, TheLauncherIsToldWhereTheJournalIs) {
    // `${NAME-unset}` without a colon prints "unset" only for a variable that does not exist; an
    // empty one would give an empty line and fail. The value /set/by/hand from environment() must
    // not come through in either case.
    installation.stand_in_programs("echo \"${TYPING_TUTOR_JOURNAL-unset}\" > \"$REPORT\"\n");
    const struct {
        std::vector<std::string> arguments;
        std::string journal;
    } cases[] = {
        {{}, (state / "typing-tutor/journal").string()},
        {{"--no-journal"}, "unset"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(installation.command(), c.arguments, environment());
        ASSERT_TRUE(WIFEXITED(outcome.wait_status));
        EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 0);
        EXPECT_EQ(read_file(report), c.journal + "\n");
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CommandAndJournal, WhatTheCoursesCouldNotWriteIsSaidOnceAfterTheLauncherEnds) {
    // Standard error is no terminal while the launcher runs, and each distinct line
    // comes out once, in the order first written, after the launcher has ended.
    const std::string unwritten =
        "typing-tutor: журнал занятий не записан / cannot write the journal: /j: "
        "Read-only file system";
    // The message stands between single quotes in the script, so it must not contain one.
    const std::string say_unwritten = "echo '" + unwritten + "' >&2\n";
    // The script writes the journal message twice, the other line, then the journal message again:
    // four lines, of which two are expected. A terminal on standard error would add a line of its
    // own and break the exact comparison.
    installation.stand_in_programs("[ -t 2 ] && echo 'stderr is a terminal' >&2\n" + say_unwritten +
                                   say_unwritten + "echo 'velta8: something else' >&2\n" +
                                   say_unwritten +
                                   "echo ended > \"$REPORT\"\n"
                                   "exit 3\n");
    const Outcome outcome = run(installation.command(), {}, environment());
    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    // The launcher's own status, 3, becomes that of the command.
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 3);
    EXPECT_EQ(outcome.err, unwritten + "\nvelta8: something else\n");
    EXPECT_TRUE(entries(runtime.path()).empty()) << "the private file of messages is left behind";
}

TEST_F(CommandAndJournal, TheCoursesMessagesAreKeptWhenNoFileCanBeWritten) {
    // A file size limit of 0 stands in for a full disk under every folder the
    // command could keep messages in; it needs no privilege.
    const std::string unwritten =
        "typing-tutor: журнал занятий не записан / cannot write the journal: /j: "
        "No space left on device";
    installation.stand_in_programs("echo '" + unwritten + "' >&2\n");
    // The shell sets the limit and then becomes the command, which it receives as $0, so the
    // status is the command's own. Ignoring SIGXFSZ outlasts the exec: a write to a file then
    // fails with an error where the signal would have killed the process. Pipes are not under the
    // limit, so the output still reaches the test.
    const Outcome outcome =
        run("/bin/sh",
            {"-c", "ulimit -f 0 && trap '' XFSZ && exec \"$0\"", installation.command().string()},
            environment());
    ASSERT_TRUE(WIFEXITED(outcome.wait_status)) << outcome.wait_status;
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 0);
    EXPECT_EQ(outcome.err, unwritten + "\n");
}

TEST_F(CommandAndJournal, AProgramLeftRunningWithStandardErrorDoesNotHoldTheCommand) {
    // The sleeping process keeps the launcher's standard error open; its standard output goes to
    // /dev/null so that it does not hold that pipe as well. `$!` is its process number.
    installation.stand_in_programs(
        "echo 'said before' >&2\n"
        "sleep 30 > /dev/null &\n"
        "echo $! > \"$REPORT\"\n");
    // If the sleeper held the command's own standard error, collect() would see no end of the pipe
    // and fail after 10 s of silence, well within the 30 s of sleep.
    const Outcome outcome = run(installation.command(), {}, environment());
    const std::string sleeper = read_file(report);
    // Killed before the assertions, as a failing ASSERT would leave the test with the sleeper
    // still running. The report is empty if the launcher never got that far.
    if (!sleeper.empty()) {
        kill(std::stoi(sleeper), SIGKILL);
    }
    ASSERT_TRUE(WIFEXITED(outcome.wait_status)) << outcome.wait_status;
    EXPECT_EQ(outcome.err, "said before\n");
}

TEST_F(CommandAndJournal, ProgressReadsTheLearnersJournal) {
    installation.stand_in_programs("touch \"$REPORT\"\n");
    const fs::path journal = state / "typing-tutor/journal";
    fs::create_directories(journal.parent_path());
    // The figures agree with each other: 363 characters in 121 seconds are 3 a second, so 180 a
    // minute, and 3 errors leave 360 of 363 right, 99.2 % or 992 tenths.
    write_file(journal,
               journal::header_line() + journal::format_record(journal::Record{
                                            journal::Timestamp{2026, 12, 5, 9, 7, 3, 180},
                                            journal::SpeedTest{21, 363, 121, 3, 180, 992}}));
    const Outcome report_outcome = run(installation.command(), {"progress"}, environment());
    ASSERT_TRUE(WIFEXITED(report_outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(report_outcome.wait_status), 0);
    EXPECT_NE(report_outcome.out.find("Последняя: 180 знак/мин"), std::string::npos)
        << report_outcome.out;

    const Outcome csv = run(installation.command(), {"progress", "--csv"}, environment());
    EXPECT_TRUE(csv.out.starts_with("date,time,")) << csv.out;
    // The leading line break shows that the record begins a line of its own. One-digit parts of
    // the date and time are padded: 5 becomes 05, and 9, 7, 3 become 09:07:03.
    EXPECT_NE(csv.out.find("\r\n2026-12-05,09:07:03,180,speed,"), std::string::npos) << csv.out;

    // A journal that does not exist is no error: the status is 0 and the answer goes to standard
    // output.
    const Outcome other = run(installation.command(),
                              {"progress", "--journal", (state / "none").string()}, environment());
    EXPECT_EQ(WEXITSTATUS(other.wait_status), 0);
    EXPECT_TRUE(other.out.starts_with("Журнала пока нет")) << other.out;

    const Outcome wrong = run(installation.command(), {"progress", "--bogus"}, environment());
    EXPECT_EQ(WEXITSTATUS(wrong.wait_status), 2);
    EXPECT_NE(wrong.err.find("--bogus"), std::string::npos);
    EXPECT_FALSE(fs::exists(report)) << "progress never starts the launcher";
}

}  // namespace
}  // namespace command_test
