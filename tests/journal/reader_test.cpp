// The reader against damaged journals: what it keeps, what it counts, and that
// the way the bytes arrive makes no difference.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <optional>

#include "journal/reader.h"
#include "journal/writer.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

std::string line_of(const Record& record) {
    return format_record(record);
}

// The three records differ in kind and contents, so a record that is lost, repeated or swapped
// shows when the kept list is compared with the expected one.
const Record FIRST = speed(3, 180);
const Record SECOND = initial(4, 2, 5, 300);
const Record THIRD = technique(5, 7, 3, 3, 100);

TEST(JournalReader, KeepsEveryRecordAndCountsWhatItPassesOver) {
    const std::string header = header_line();
    // Thirty characters end two letters into the kind: the version and its tab take 2, the time
    // 25, the next tab 1. The piece has no newline, so each case decides what follows it.
    const std::string torn = line_of(SECOND).substr(0, 30);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Record> records;
        // Counts lines that were ended by a newline and still could not be read. An overlong line
        // counts once, however far it runs past MAX_LINE_BYTES.
        std::size_t garbled;
        std::size_t newer;
        // Set when the bytes stop without a final newline, and then that tail is not counted as
        // garbled. The same torn piece gives torn_end at the end of the journal, but one garbled
        // line once a newline and another record follow it.
        bool torn_end;
    } cases[] = {
        {"empty", "", {}, 0, 0, false},
        {"header only", header, {}, 0, 0, false},
        {"whole", header + line_of(FIRST) + line_of(SECOND), {FIRST, SECOND}, 0, 0, false},
        {"torn last line", header + line_of(FIRST) + torn, {FIRST}, 0, 0, true},
        {"torn line, then a record on a line of its own",
         header + line_of(FIRST) + torn + "\n" + line_of(THIRD),
         {FIRST, THIRD},
         1,
         0,
         false},
        {"garbled line in the middle",
         header + line_of(FIRST) + "an editor was here\n" + line_of(THIRD),
         {FIRST, THIRD},
         1,
         0,
         false},
        {"zeros left by a power cut",
         header + line_of(FIRST) + std::string(512, '\0') + "\n" + line_of(THIRD),
         {FIRST, THIRD},
         1,
         0,
         false},
        {"newer version",
         header + "3\t2027-01-01T00:00:00+00:00\tspeed\tnew=1\n" + line_of(FIRST),
         {FIRST},
         0,
         1,
         false},
        {"newer header, records of both versions",
         "typing-tutor journal 3\n" + line_of(FIRST) + "4\tz\n",
         {FIRST},
         0,
         1,
         false},
        {"no header at all", line_of(FIRST), {FIRST}, 0, 0, false},
        {"two journals run together",
         header + line_of(FIRST) + header + line_of(SECOND),
         {FIRST, SECOND},
         0,
         0,
         false},
        {"overlong line",
         header + std::string(MAX_LINE_BYTES + 10, 'x') + "\n" + line_of(FIRST),
         {FIRST},
         1,
         0,
         false},
        {"overlong torn tail",
         header + line_of(FIRST) + std::string(3 * MAX_LINE_BYTES, 'x'),
         {FIRST},
         0,
         0,
         true},
        {"blank lines and CR LF",
         header + "\n\n" + line_of(FIRST).insert(line_of(FIRST).size() - 1, "\r"),
         {FIRST},
         0,
         0,
         false},
        {"not a journal",
         "\x7f"
         "ELF\x02\x01\x01 binary\nrubbish\n",
         {},
         2,
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole, and byte by byte: a line split across reads is still one line.
        JournalParser bytewise;
        for (const char byte : c.bytes) {
            // The explicit length of 1 lets the zero bytes through as data. The view points at the
            // loop variable, so it is good only for the length of this call.
            bytewise.feed(std::string_view(&byte, 1));
        }
        // Both ways must give the same four results. The empty case reaches finish() without a
        // single feed(), so finish() has to work on an untouched parser as well.
        for (const JournalContents& contents : {parse_journal(c.bytes), bytewise.finish()}) {
            EXPECT_EQ(contents.records, c.records);
            EXPECT_EQ(contents.garbled, c.garbled);
            EXPECT_EQ(contents.newer, c.newer);
            EXPECT_EQ(contents.torn_end, c.torn_end);
        }
    }
}

TEST(JournalReader, MissingAndUnreadableJournalsAreToldApart) {
    const ScratchDirectory scratch;
    // An absent file is a state of its own and not a failure: missing is set and error stays
    // empty.
    const JournalContents missing = read_journal(scratch / "no-such-journal");
    EXPECT_TRUE(missing.missing);
    EXPECT_TRUE(missing.error.empty());

    // The scratch folder exists, so it must not pass for a missing journal; the reason it cannot
    // be read belongs in error.
    const JournalContents directory = read_journal(scratch.path());
    EXPECT_FALSE(directory.missing);
    EXPECT_FALSE(directory.error.empty());
}

// `--journal` may name anything: a FIFO without a writer would wait for ever and
// a device like /dev/zero never ends, so only a regular file is read.
TEST(JournalReader, OnlyARegularFileIsRead) {
    const ScratchDirectory scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The read runs on its own thread so that a reader stuck on the FIFO becomes a failed check
    // here and not a hanging test.
    auto reading = std::async(std::launch::async, [&] { return read_journal(fifo); });
    // Five seconds is a limit and not a delay, since wait_for returns as soon as the reader does.
    // After a timeout the reader has to be released: both get() and the destructor of a future
    // from std::async wait for the thread to end.
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a FIFO waits for a writer";
        close(open(fifo.c_str(), O_WRONLY));  // a writer that goes at once ends the wait
    }
    const JournalContents from_fifo = reading.get();
    EXPECT_FALSE(from_fifo.missing);
    EXPECT_FALSE(from_fifo.error.empty());

    // Opening /dev/null succeeds and the first read reports the end, so judged by its bytes alone
    // it would look like an empty journal. Only a look at the file's type can give an error here.
    const JournalContents device = read_journal("/dev/null");
    EXPECT_FALSE(device.missing);
    EXPECT_FALSE(device.error.empty());
}

TEST(JournalReader, ReadsAFileLargerThanOneReadBuffer) {
    const ScratchDirectory scratch;
    std::vector<Record> written;
    {
        // The inner block closes the stream, which flushes the last lines to the file before
        // read_journal opens it.
        std::ofstream file(scratch / "journal", std::ios::binary);
        file << header_line();
        for (int i = 0; i < 2000; ++i) {
            // The loop index goes into each record, so a line lost, doubled or moved where two
            // reads meet breaks the comparison. A line takes 56 to 59 bytes, about 117 KB in all,
            // and the changing length moves the line ends about within the buffer.
            written.push_back(
                Record{at(1 + i % 28), LeftExercise{Unit::speed_test, Alphabet::russian, 0, i}});
            file << format_record(written.back());
        }
    }
    const JournalContents contents = read_journal(scratch / "journal");
    EXPECT_EQ(contents.records, written);
    EXPECT_EQ(contents.garbled, 0U);
}

// The time zone of the test's length.
class ScopedZone {
  public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            // The text is copied before setenv runs, because the pointer from getenv may no longer
            // be good once the variable changes.
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // The C library keeps the zone it worked out earlier; tzset makes it read TZ again.
        tzset();
    }
    ~ScopedZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            // An unset TZ must be unset again and not left empty: the C library takes an unset one
            // as the system's zone and an empty one as UTC.
            unsetenv("TZ");
        }
        tzset();
    }
    // A copy would put the old zone back a second time, perhaps while another zone is in force.
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

  private:
    // Empty when TZ was not set at all, which differs from a TZ set to an empty string.
    std::optional<std::string> old_;
};

// Time zones as far from UTC as the C library goes (POSIX allows 24:59 either way).
TEST(JournalReader, TakesEveryUtcOffsetTheWriterStamps) {
    const ScratchDirectory scratch;
    // A POSIX zone gives what must be added to local time to reach UTC, so its sign is the reverse
    // of the stamped offset: XXX-5:45 is 5 * 60 + 45 = 345 minutes ahead of UTC, and XXX+15 is 900
    // minutes behind.
    const struct {
        const char* zone;
        int minutes;
    } cases[] = {
        {"XXX-15", 15 * 60},          {"XXX+15", -15 * 60},      {"XXX-24:59", 24 * 60 + 59},
        {"XXX+24:59", -24 * 60 - 59}, {"XXX-5:45", 5 * 60 + 45}, {"UTC0", 0},
    };
    int file_number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedZone zone(c.zone);
        // A new file for each zone keeps the count of records at one and the stamp under test at
        // index 0.
        const std::string path = scratch / ("journal" + std::to_string(++file_number));
        Writer writer(path);
        ASSERT_TRUE(writer.append(Entry{LeftExercise{Unit::speed_test, Alphabet::russian, 0, 1}}));
        const JournalContents contents = read_journal(path);
        EXPECT_EQ(contents.garbled, 0U);
        ASSERT_EQ(contents.records.size(), 1U);
        EXPECT_EQ(contents.records[0].time.utc_offset_minutes, c.minutes);
    }
}

}  // namespace
}  // namespace journal_test
