// The practice program at a real terminal, read through libvterm: a session typed
// as a person types it (a wrong key rings and shows), the summary, the record in
// the journal, the terminal given back; and the launcher's fourth item.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "journal/reader.h"
#include "tests/e2e/pty_terminal.h"

namespace practice_e2e {
namespace {

namespace fs = std::filesystem;

// Runs the real programs on a pseudo-terminal and checks what a person would see, then what is
// left behind. ScratchJournal supplies a journal path that goes to the program through its
// environment. Each step waits for the expected text and then for the program to wait for a key,
// so that no key is sent to a screen still being drawn. The first test ends by reading the journal
// back, after the program has exited.
struct ScratchJournal {
    // The process id keeps test runs going on at the same time apart. The folder must be declared
    // before the path, which is built from it.
    fs::path folder = fs::temp_directory_path() / ("practice-e2e-" + std::to_string(getpid()));
    fs::path path = folder / "journal";
    ScratchJournal() { fs::create_directories(folder); }
    ~ScratchJournal() {
        // With an error code remove_all reports failure without throwing, which in a destructor
        // would end the whole test program.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

std::string trimmed(const std::string& text) {
    // For "  ab " first is 2 and last is 3, so two bytes are kept. A text of spaces only has no
    // first and gives an empty string.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string{} : text.substr(first, last - first + 1);
}

// The UTF-8 characters of a line.
std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 1;
        // Continuation bytes have 10 as their top bits. "ф" is D1 84: 84 & C0 is 80, so both bytes
        // stay together, while an ASCII byte ends the character before it.
        while (at + length < utf8.size() &&
               (static_cast<unsigned char>(utf8[at + length]) & 0xC0) == 0x80) {
            ++length;
        }
        out.push_back(utf8.substr(at, length));
        at += length;
    }
    return out;
}

TEST(PracticeOnTerminal, ASessionTypedWithOneWrongKeyEndsInTheSummaryAndItsRecord) {
    const ScratchJournal journal;
    e2e::Launch launch;
    launch.program = "practice";
    launch.environment = {{"TYPING_TUTOR_JOURNAL", journal.path.string()},
                          {"TYPING_TUTOR_TARGET_CPM", "120"}};
    e2e::PtyTerminal terminal(launch);
    ASSERT_TRUE(terminal.wait_text(3, 4, "КЛАВИШИ В РАБОТЕ")) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    EXPECT_EQ(trimmed(terminal.text(8, 4, 60)), "НОРМА: 120 ЗН/МИН И НЕ МЕНЕЕ 97% ВЕРНЫХ НАЖАТИЙ");
    // A learner without records starts on the home row.
    EXPECT_NE(std::string("фываолдж").find(terminal.text(4, 6, 1)), std::string::npos)
        << terminal.dump();

    terminal.send(" ");
    // Row 13 holds the line to type; it is read only once it has text and the program waits for a
    // key.
    ASSERT_TRUE(terminal.wait_for([&] { return !trimmed(terminal.text(13, 5, 72)).empty(); }))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    const std::string line = trimmed(terminal.text(13, 5, 72));
    // Split into characters because a Cyrillic letter takes two bytes, while columns and the
    // session's count go by characters.
    const std::vector<std::string> keys = characters(line);
    ASSERT_GE(keys.size(), 3U);
    // Taken before typing, so this is the column where the first key shows, one row below the
    // line.
    const int column = terminal.cursor_column();
    EXPECT_EQ(terminal.cursor_row(), 14);

    terminal.type(keys[0]);
    terminal.type("x");  // wrong: rings, and shows at the typing place
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.bells() == 1; })) << terminal.dump();
    ASSERT_TRUE(terminal.wait_text(14, column + 1, "x")) << terminal.dump();
    // Goes on from keys[1], not keys[2]: the wrong key did not move the typing place, and the
    // expected key is still due.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        terminal.type(keys[i]);
    }
    // The last right key brings a different line, and the typing row must be blank again over the
    // width of the old one.
    ASSERT_TRUE(terminal.wait_for([&] { return trimmed(terminal.text(13, 5, 72)) != line; }))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    EXPECT_EQ(terminal.text(14, column, static_cast<int>(keys.size())),
              std::string(keys.size(), ' '));

    // The first Escape ends the session and shows the summary, the second leaves the program.
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.wait_text(3, 4, "ИТОГ ЗАНЯТИЯ")) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    EXPECT_TRUE(terminal.has_text("ОШИБОК 1")) << terminal.dump();
    terminal.send("\x1b");
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << terminal.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    // An empty difference means the program put the terminal modes back as it found them.
    EXPECT_EQ(e2e::modes_difference(terminal.modes_at_start(), terminal.modes()), "");
    EXPECT_EQ(terminal.sanitizer_reports(), "");

    const journal::JournalContents contents = journal::read_journal(journal.path.string());
    ASSERT_EQ(contents.records.size(), 1U);
    // get_if gives null when the record holds another kind of entry.
    const auto* session = std::get_if<journal::PracticeSession>(&contents.records[0].entry);
    ASSERT_NE(session, nullptr);
    // The wrong key counts as an error only: a line of 30 characters takes 31 presses and is
    // recorded as 30 characters and 1 error.
    EXPECT_EQ(session->characters, static_cast<int>(keys.size()));
    EXPECT_EQ(session->errors, 1);
    EXPECT_FALSE(contents.records[0].keys.empty());
}

TEST(PracticeOnTerminal, LauncherWithAJournalOffersPracticeAsItsThirdOfFourItems) {
    const ScratchJournal journal;
    e2e::Launch launch;
    launch.program = "launcher";
    launch.environment = {{"TYPING_TUTOR_JOURNAL", journal.path.string()}};
    e2e::PtyTerminal terminal(launch);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("╔═╗"); })) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    terminal.send(" ");
    // Row 16 is the third item's place, and the text is padded to the item's full 34 columns.
    ASSERT_TRUE(terminal.wait_text(16, 25, "   ПРАКТИКА ПО СЛАБЫМ КЛАВИШАМ    "))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    terminal.send("\x1b[B");
    terminal.send("\x1b[B");
    terminal.send("\r");
    ASSERT_TRUE(terminal.wait_text(3, 4, "КЛАВИШИ В РАБОТЕ")) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    // Escape before any line is begun goes straight back to the launcher, with no summary between.
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.wait_text(18, 25, "              ВЫХОД               "))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    // The highlight is still on the third item, so one press down reaches the way out.
    terminal.send("\x1b[B");
    terminal.send("\r");
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << terminal.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace practice_e2e
