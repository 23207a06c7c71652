// The appending writer: the file and directory it makes, a torn line that must not
// swallow the next record, two writers at once, and journals it cannot write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "journal/reader.h"
#include "journal/writer.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, just like an
// empty file, so a comparison with text that is not empty also shows that the file exists.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

mode_t mode_of(const std::string& path) {
    // Zeroed first, so a failed stat gives mode 0 after its own failure is recorded.
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Drops the file type and keeps the permission bits together with the set-id and sticky bits,
    // so an unwanted special bit shows up too.
    return status.st_mode & 07777;
}

TEST(JournalWriter, CreatesAPrivateJournalWithItsHeaderOnTheFirstRecord) {
    const ScratchDirectory scratch;
    const std::string path = scratch / "state/typing-tutor/journal";
    // With a umask of 0 nothing is masked out, so a file created with 0666 would really end up as
    // 0666 and fail the check below.
    const mode_t old_umask = umask(0);  // the modes must not depend on the umask
    {
        Writer writer(path);
        // Constructing a Writer touches nothing on the disk; folders, file and header come with
        // the first append.
        EXPECT_FALSE(std::filesystem::exists(scratch / "state")) << "nothing before a record";
        EXPECT_TRUE(writer.append(initial(3, 1, 2, 90)));
        EXPECT_TRUE(writer.append(speed(4, 200)));
        EXPECT_TRUE(writer.first_failure().empty());
    }
    // The umask belongs to the whole process and has to be put back for later tests. The block
    // above uses only EXPECT, since a failed ASSERT would leave the test before this line.
    umask(old_umask);
    EXPECT_EQ(file_text(path),
              header_line() + format_record(initial(3, 1, 2, 90)) + format_record(speed(4, 200)));
    EXPECT_EQ(mode_of(path), 0600U);
    // Both folders are made by the append, and each must be private, not just the innermost one.
    EXPECT_EQ(mode_of(scratch / "state/typing-tutor"), 0700U);
    EXPECT_EQ(mode_of(scratch / "state"), 0700U);
    // No private file of the creation is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "state/typing-tutor"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(JournalWriter, StampsEachEntryWithTheLocalTime) {
    const ScratchDirectory scratch;
    const Timestamp before = local_now();
    Writer writer(scratch / "journal");
    // An Entry carries no time, so the writer stamps it; the other tests mostly append a Record,
    // which brings its own.
    ASSERT_TRUE(writer.append(Entry{LeftExercise{Unit::speed_test, Alphabet::russian, 0, 5}}));
    const JournalContents contents = read_journal(scratch / "journal");
    ASSERT_EQ(contents.records.size(), 1U);
    const Timestamp& stamped = contents.records[0].time;
    EXPECT_EQ(stamped.utc_offset_minutes, before.utc_offset_minutes);
    // Not an equality, because midnight may pass between local_now() and the append.
    EXPECT_GE(day_number(stamped.year, stamped.month, stamped.day),
              day_number(before.year, before.month, before.day));
}

TEST(JournalWriter, ATornLastLineNeverSwallowsTheNextRecord) {
    const ScratchDirectory scratch;
    const std::string path = scratch / "journal";
    {
        std::ofstream file(path, std::ios::binary);
        // The record is cut after 25 characters, inside its time, which runs to the 27th, and no
        // newline follows. The block closes the file so that the piece is on disk before the
        // writer looks at it.
        file << header_line() << format_record(speed(3, 150)).substr(0, 25);
    }
    Writer writer(path);
    ASSERT_TRUE(writer.append(speed(4, 200)));
    const JournalContents contents = read_journal(path);
    EXPECT_EQ(contents.records, std::vector<Record>{speed(4, 200)});
    // The writer has to end the torn line before adding its own. The piece then counts as one
    // garbled line; without that newline it would run into the new record and both would be lost.
    EXPECT_EQ(contents.garbled, 1U);
    EXPECT_FALSE(contents.torn_end);
}

TEST(JournalWriter, AnEmptiedJournalGetsItsHeaderAgain) {
    const ScratchDirectory scratch;
    const std::string path = scratch / "journal";
    Writer writer(path);
    ASSERT_TRUE(writer.append(speed(3, 150)));
    // The file is emptied behind the back of a writer that has already written its header. Whether
    // a header is needed must therefore be judged from the file at each append and not remembered
    // from the first one.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    ASSERT_TRUE(writer.append(speed(4, 200)));
    EXPECT_EQ(file_text(path), header_line() + format_record(speed(4, 200)));
}

// Each child appends its own numbered records as fast as it can.
void append_numbered(const std::string& path, int writer_number, int count) {
    // Built in the child, after the fork, so the two processes share no Writer.
    Writer writer(path);
    for (int i = 0; i < count; ++i) {
        // The writer's number travels as the exercise and the running number as reached; the
        // parent sorts the records out by these two.
        if (!writer.append(left(1, Unit::technique, writer_number, i))) {
            _exit(1);
        }
    }
    // Leaves by _exit so that the child neither returns into the test body nor runs the
    // destructors and exit handlers it inherited from the parent.
    _exit(0);
}

TEST(JournalWriter, TwoWritersAtOnceNeitherMixNorLoseALine) {
    const ScratchDirectory scratch;
    // The folder does not exist yet, so the children also compete to create the folder, the file
    // and its header.
    const std::string path = scratch / "new/journal";
    constexpr int RECORDS_EACH = 5000;
    std::vector<pid_t> children;
    for (int writer_number = 1; writer_number <= 2; ++writer_number) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            append_numbered(path, writer_number, RECORDS_EACH);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status means something only if the child exited by itself, so WIFEXITED comes
        // first; a child killed by a signal fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = file_text(path);
    EXPECT_TRUE(text.starts_with(header_line()));
    // The search starts at 1 to pass over the header at position 0, which the line above has
    // checked.
    EXPECT_EQ(text.find(header_line(), 1), std::string::npos) << "one header only";
    const JournalContents contents = read_journal(path);
    EXPECT_EQ(contents.garbled, 0U);
    EXPECT_FALSE(contents.torn_end);
    ASSERT_EQ(contents.records.size(), 2U * RECORDS_EACH);
    // The number expected next from each writer. Writers are numbered 1 and 2, so index 0 stays
    // unused.
    std::array<int, 3> next = {0, 0, 0};
    for (const Record& record : contents.records) {
        const auto& entry = std::get<LeftExercise>(record.entry);
        // Guards the index below: any other number could reach outside the array.
        ASSERT_TRUE(entry.exercise == 1 || entry.exercise == 2);
        // The writers may alternate in any way, but each one's numbers must run 0, 1, 2 and so on.
        // After 1/0, 2/0, 1/1 the array holds {0, 2, 1}. Together with the total of 10000 this
        // shows that no record was lost or doubled.
        ASSERT_EQ(entry.reached, next[static_cast<std::size_t>(entry.exercise)]++);
    }
}

// A pipe standing in for standard error; the read end holds what was said.
struct Messages {
    std::array<int, 2> fds{-1, -1};
    // Non-blocking, because this object keeps the write end open itself: a blocking read of the
    // drained pipe would wait for ever instead of reporting an end.
    Messages() { EXPECT_EQ(pipe2(fds.data(), O_NONBLOCK), 0); }
    ~Messages() {
        close(fds[0]);
        close(fds[1]);
    }
    // A copy would close the same two descriptors again.
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
    // Reads until the pipe is empty and so takes the text out of it; a second call returns only
    // what was written since.
    std::string said() const {
        std::string text;
        std::array<char, 512> buffer{};
        ssize_t got = 0;
        while ((got = read(fds[0], buffer.data(), buffer.size())) > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return text;
    }
};

TEST(JournalWriter, AJournalThatCannotBeWrittenIsSaidOnceAndStopsNothing) {
    const ScratchDirectory scratch;
    std::ofstream(scratch / "a-file") << "x";
    ASSERT_EQ(mkdir((scratch / "a-directory").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((scratch / "a-fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    // Some reasons are the system's own error texts, others are the writer's. /dev/full can be
    // opened and fails only when written to, with "No space left on device"; the reason expected
    // here shows that it is turned down for its type before that.
    std::vector<Case> cases = {
        {scratch / "a-directory", "Is a directory"},
        {scratch / "a-file/journal", "Not a directory"},
        {scratch / "a-file/deeper/journal", "Not a directory"},
        {scratch / "a-fifo", "not a regular file"},  // and no wait for a reader
        {"/dev/full", "not a regular file"},
        {"relative/journal", "not an absolute path"},
    };
    if (geteuid() != 0) {  // permissions do not stop root
        // Mode 0500 lets the folder be entered and listed, but nothing can be created in it.
        ASSERT_EQ(mkdir((scratch / "read-only").c_str(), 0500), 0);
        cases.push_back({scratch / "read-only/typing-tutor/journal", "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Declared before the writer and so destroyed after it, which keeps the descriptor open as
        // long as the writer may use it.
        const Messages messages;
        Writer writer(c.path, messages.fds[1]);
        EXPECT_FALSE(writer.append(speed(3, 150)));
        // Fails like the first, yet must add no message: the comparison below allows the line once
        // only.
        EXPECT_FALSE(writer.append(speed(4, 160)));
        EXPECT_EQ(writer.first_failure(), c.reason);
        EXPECT_EQ(messages.said(),
                  "typing-tutor: журнал занятий не записан / cannot write the journal: " + c.path +
                      ": " + c.reason + "\n");
    }
}

// Someone else's file or folder planted on the way to the journal: the writer
// writes nothing through it and says why.
TEST(JournalWriter, NeverWritesThroughALinkOrAFolderOthersControl) {
    const ScratchDirectory scratch;
    const std::string victim = scratch / "victim";
    std::ofstream(victim) << "victim";
    ASSERT_EQ(mkdir((scratch / "state").c_str(), 0700), 0);
    // Here the journal's own name is the link, pointing at a file that the user could write.
    ASSERT_EQ(symlink(victim.c_str(), (scratch / "state/journal").c_str()), 0);
    ASSERT_EQ(mkdir((scratch / "shared").c_str(), 0700), 0);
    // mkdir passes its mode through the umask, which would usually take away the write permission
    // for others; chmod sets it exactly.
    ASSERT_EQ(chmod((scratch / "shared").c_str(), 0777), 0);  // not sticky
    ASSERT_EQ(mkdir((scratch / "linked").c_str(), 0700), 0);
    // The link itself lies in a private folder, so the refusal has to come from looking at the
    // folder it leads to.
    ASSERT_EQ(symlink((scratch / "shared").c_str(), (scratch / "linked/typing-tutor").c_str()), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {scratch / "state/journal", "a symbolic link"},
        {scratch / "linked/typing-tutor/journal",
         "others may write in the folder " + scratch / "linked/typing-tutor"},
        {scratch / "shared/typing-tutor/journal",
         "others may write in the folder " + scratch / "shared"},
    };
    if (geteuid() == 0) {  // only root can give files away
        constexpr uid_t OTHER = 65534;
        ASSERT_EQ(mkdir((scratch / "theirs").c_str(), 0755), 0);
        ASSERT_EQ(chown((scratch / "theirs").c_str(), OTHER, OTHER), 0);
        ASSERT_EQ(mkdir((scratch / "mine").c_str(), 0700), 0);
        ASSERT_EQ(symlink((scratch / "theirs").c_str(), (scratch / "mine/typing-tutor").c_str()),
                  0);
        // The content is a proper header, which leaves the owner as the only ground for refusal.
        std::ofstream(scratch / "mine/their-journal") << header_line();
        ASSERT_EQ(chown((scratch / "mine/their-journal").c_str(), OTHER, OTHER), 0);
        ASSERT_EQ(mkdir((scratch / "sticky").c_str(), 0700), 0);
        ASSERT_EQ(chmod((scratch / "sticky").c_str(), 01777), 0);
        ASSERT_EQ(symlink((scratch / "mine").c_str(), (scratch / "sticky/state").c_str()), 0);
        // lchown changes the link itself, where chown would follow it and give away "mine". The
        // folder behind the link stays the user's own, so the reason can only be the owner of the
        // link.
        ASSERT_EQ(lchown((scratch / "sticky/state").c_str(), OTHER, OTHER), 0);
        cases.push_back(
            {scratch / "mine/typing-tutor/journal",
             "the folder " + scratch / "mine/typing-tutor" + " belongs to another user"});
        cases.push_back({scratch / "mine/their-journal", "a file of another user"});
        cases.push_back({scratch / "sticky/state/journal",
                         scratch / "sticky/state" + " is a symbolic link of another user"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Messages messages;
        Writer writer(c.path, messages.fds[1]);
        EXPECT_FALSE(writer.append(speed(3, 150)));
        EXPECT_EQ(messages.said(),
                  "typing-tutor: журнал занятий не записан / cannot write the journal: " + c.path +
                      ": " + c.reason + "\n");
    }
    // The refusal alone would not show that nothing was written first; the untouched content does.
    EXPECT_EQ(file_text(victim), "victim");
    // No entries at all: not even the typing-tutor folder was created in the shared one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "shared"),
                            std::filesystem::directory_iterator()),
              0);
}

TEST(JournalWriter, ALinkOfTheUsersOwnToAFolderOfTheirsIsFollowed) {
    const ScratchDirectory scratch;
    ASSERT_EQ(mkdir((scratch / "elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink((scratch / "elsewhere").c_str(), (scratch / "state").c_str()), 0);
    Writer writer(scratch / "state/typing-tutor/journal");
    ASSERT_TRUE(writer.append(speed(3, 150))) << writer.first_failure();
    // Read through the real folder and not the link, which shows that the link was followed and
    // not replaced by a new folder.
    EXPECT_EQ(file_text(scratch / "elsewhere/typing-tutor/journal"),
              header_line() + format_record(speed(3, 150)));
}

// A record that does not fit (a full disk; here a file size limit in a child)
// is taken back whole: the next record lands on a clean journal.
TEST(JournalWriter, ARecordCutShortIsTakenBack) {
    const ScratchDirectory scratch;
    const std::string path = scratch / "journal";
    {
        Writer writer(path);
        ASSERT_TRUE(writer.append(speed(3, 150)));
    }
    const std::string before = file_text(path);
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privilege.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would kill the child at the limit; ignored, it leaves the write
        // to report the failure.
        signal(SIGXFSZ, SIG_IGN);
        // Leaves room for 10 more bytes, so the record is cut part way instead of being refused
        // from the start.
        const rlimit limit{before.size() + 10, before.size() + 10};
        Writer writer(path);
        // The order matters: the limit is in force before the append, and the failure is read
        // after it. Checks made in the child would not reach the parent's results, so everything
        // is folded into the exit status.
        _exit(setrlimit(RLIMIT_FSIZE, &limit) == 0 && !writer.append(speed(4, 200)) &&
                      writer.first_failure() == "No space left on device"
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The bytes that did fit must be gone again, leaving the journal exactly as it was.
    EXPECT_EQ(file_text(path), before);
    Writer writer(path);
    ASSERT_TRUE(writer.append(speed(5, 210)));
    const JournalContents contents = read_journal(path);
    EXPECT_EQ(contents.records, (std::vector<Record>{speed(3, 150), speed(5, 210)}));
    EXPECT_EQ(contents.garbled, 0U);
}

TEST(JournalFromEnvironment, OnlyWhenTheVariableNamesAJournal) {
    unsetenv(JOURNAL_VARIABLE);
    EXPECT_EQ(journal_from_environment(), nullptr);
    setenv(JOURNAL_VARIABLE, "", 1);
    // A variable set to an empty string counts as no journal, the same as an unset one.
    EXPECT_EQ(journal_from_environment(), nullptr);
    setenv(JOURNAL_VARIABLE, "/somewhere/journal", 1);
    // The path need not exist, because a Writer creates nothing until its first append.
    const auto writer = journal_from_environment();
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->path(), "/somewhere/journal");
    unsetenv(JOURNAL_VARIABLE);
}

TEST(DefaultJournalPath, FollowsXdgStateHomeAndFallsBackToHome) {
    const struct {
        // A null pointer stands for an unset variable. An empty or relative value is passed over
        // in the same way, and the path is then built from HOME.
        const char* state_home;
        const char* home;
        std::string path;
    } cases[] = {
        {"/state", "/home/a", "/state/typing-tutor/journal"},
        {nullptr, "/home/a", "/home/a/.local/state/typing-tutor/journal"},
        {"", "/home/a", "/home/a/.local/state/typing-tutor/journal"},
        {"relative/state", "/home/a", "/home/a/.local/state/typing-tutor/journal"},
    };
    const std::string saved_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const char* saved_state = std::getenv("XDG_STATE_HOME");
    // The text is copied because the pointer may go stale once the loop sets the variable.
    // Afterwards the pointer only tells whether the variable was set, and the copy supplies the
    // value.
    const std::string saved_state_text = saved_state != nullptr ? saved_state : "";
    for (const auto& c : cases) {
        if (c.state_home == nullptr) {
            unsetenv("XDG_STATE_HOME");
        } else {
            setenv("XDG_STATE_HOME", c.state_home, 1);
        }
        setenv("HOME", c.home, 1);
        EXPECT_EQ(default_journal_path(), c.path);
    }
    setenv("HOME", saved_home.c_str(), 1);
    if (saved_state != nullptr) {
        setenv("XDG_STATE_HOME", saved_state_text.c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
}

}  // namespace
}  // namespace journal_test
