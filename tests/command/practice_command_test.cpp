// `typing-tutor practice`: its options, the sheet it prints from a journal, and
// the practice program it starts with the journal and the target named to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "journal/key_recorder.h"
#include "journal/record.h"
#include "tests/command/command_test_support.h"
#include "tests/support/utf8.h"

namespace command_test {
namespace {

// A journal of the initial course's first exercise (the home row) in which ы is
// slow: practice works on ы.
void write_journal_slow_on_yery(const fs::path& path) {
    journal::KeyRecorder recorder(journal::Alphabet::russian);
    // One clock runs through all the rounds and is never set back, so the times handed to the
    // recorder only grow.
    std::int64_t clock_ms = 0;
    const std::string yery = "\xEB";                                // ы in code page 866
    const std::string text = "\xE4\xEB\xA2\xA0 \xAE\xAB\xA4\xA6 ";  // фыва олдж
    for (int round = 0; round < 30; ++round) {
        recorder.start_line();
        for (const char c : text) {
            // Each round has ten keys, nine at 200 ms and ы at 900 ms, so thirty rounds give
            // thirty samples of ы, each four and a half times slower than its neighbours.
            clock_ms += std::string(1, c) == yery ? 900 : 200;
            recorder.right(c, clock_ms);
        }
    }
    journal::Record record;
    record.entry = journal::InitialExercise{journal::Alphabet::russian, 1, 19, 0, 0, 0, 0, 120};
    record.keys = recorder.statistics();
    // The header line has to come first; the single record after it carries the key statistics
    // gathered above.
    write_file(path, journal::header_line() + journal::format_record(record));
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end adds no empty line, so "a\nb\n" gives two lines, while an empty line in
    // the middle is kept and counted.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every test starts with a journal that points to ы as the weak key. The path is a member
// initialised from installation, so it is ready when the constructor's body writes the file, and
// installation must stay declared before it.
class PracticeCommand : public testing::Test {
  protected:
    PracticeCommand() { write_journal_slow_on_yery(journal); }
    ScratchInstallation installation;
    RuntimeFolder runtime;
    fs::path journal = installation.prefix() / "journal";
};

TEST_F(PracticeCommand, SheetPrintsWholeWordLinesOnTheWeakKey) {
    installation.real_programs();
    const Outcome outcome =
        run(installation.command(),
            {"practice", "--sheet", "--lines", "6", "--journal", journal.string()},
            {runtime.variable()});
    ASSERT_TRUE(WIFEXITED(outcome.wait_status) && WEXITSTATUS(outcome.wait_status) == 0)
        << outcome.err;
    const std::vector<std::string> lines = lines_of(outcome.out);
    ASSERT_EQ(lines.size(), 6U) << outcome.out;
    std::size_t with_yery = 0;
    for (const std::string& line : lines) {
        // Counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so a line
        // within the limit can be well over 70 bytes long.
        EXPECT_LE(test_support::glyph_count(line), 70) << line;
        // The test for an empty line comes first because front() and back() are undefined on an
        // empty string.
        EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << line;
        with_yery += line.find("ы") != std::string::npos ? 1 : 0;
    }
    // One line without ы is enough to fail: the weak key has to be in all six, not just in most.
    EXPECT_EQ(with_yery, lines.size()) << outcome.out;
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(PracticeCommand, SheetOfALearnerWithoutRecordsIsOnTheHomeRow) {
    installation.real_programs();
    const Outcome outcome =
        run(installation.command(),
            {"practice", "--sheet", "--journal", (installation.prefix() / "none").string()},
            {runtime.variable()});
    ASSERT_TRUE(WIFEXITED(outcome.wait_status) && WEXITSTATUS(outcome.wait_status) == 0)
        << outcome.err;
    const std::vector<std::string> lines = lines_of(outcome.out);
    // Without --lines the sheet has ten lines.
    ASSERT_EQ(lines.size(), 10U);
    for (const std::string& line : lines) {
        for (std::size_t at = 0; at < line.size();) {
            // Walks the line a character at a time: a space is one byte and each home row letter
            // two. A letter from another row, or a sign, is not found in the list and fails.
            const std::string letter = line[at] == ' ' ? " " : line.substr(at, 2);
            EXPECT_NE(std::string(" фываолдж").find(letter), std::string::npos) << line;
            at += letter.size();
        }
    }
}

TEST_F(PracticeCommand, StartsThePracticeProgramWithTheJournalAndTheTarget) {
    installation.stand_in_programs("");
    const fs::path report = installation.prefix() / "report";
    write_file(installation.programs() / "practice",
               "#!/bin/sh\n{ echo \"$TYPING_TUTOR_JOURNAL\"; echo \"$TYPING_TUTOR_TARGET_CPM\"; ls "
               "words1.ud; } > '" +
                   report.string() + "'\nexit 3\n",
               fs::perms(0755));
    write_file(installation.data() / "words1.ud", "\xAC\xA0\xAC\xA0\n");
    // The journal is given relative to the folder the shell changes to. The practice program runs
    // in another folder, where the same relative path would lead nowhere, so the report must show
    // the absolute path.
    const fs::path relative = fs::relative(journal, installation.prefix());
    const Outcome outcome =
        run("/bin/sh",
            {"-c", "cd '" + installation.prefix().string() + "' && '" +
                       installation.command().string() + "' practice --journal " +
                       relative.string() + " --target-cpm 120"},
            {runtime.variable()});
    ASSERT_TRUE(WIFEXITED(outcome.wait_status)) << outcome.err;
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 3);
    EXPECT_EQ(read_file(report), journal.string() + "\n120\nwords1.ud\n");
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(PracticeCommand, RefusesOptionsItDoesNotTake) {
    installation.stand_in_programs("");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"practice", "--lines", "3"},
             {"practice", "--sheet", "--lines", "0"},
             {"practice", "--target-cpm", "fast"},
             {"practice", "--target-cpm", "0"},
             {"practice", "--journal"},
             {"practice", "--bogus"},
         }) {
        const Outcome outcome = run(installation.command(), arguments, {runtime.variable()});
        EXPECT_TRUE(WIFEXITED(outcome.wait_status) && WEXITSTATUS(outcome.wait_status) == 2)
            << arguments.back();
        EXPECT_NE(outcome.err.find("typing-tutor: practice"), std::string::npos) << outcome.err;
        // One newline means one line of message, without the help text after it.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
}

}  // namespace
}  // namespace command_test
