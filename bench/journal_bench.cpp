// The journal's costs: appending one record (what an exercise end pays), and
// `typing-tutor progress` on a journal of 100,000 records, as a report and as CSV;
// then the same journal with the statistics of the keys typed in every record:
// the size of a record, and `progress --keys` as a report and as CSV.
// Prints medians; no test asserts any of these.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "journal/key_recorder.h"
#include "journal/reader.h"
#include "journal/record.h"
#include "journal/writer.h"
#include "progress/csv_export.h"
#include "progress/key_map.h"
#include "progress/progress_report.h"
#include "tests/support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Takes its own copy, so the caller's order survives the sort. The list must not be empty. For an
// even count it gives the upper of the two middle values: of four, the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A learner's mix of records over a year: mostly exercises, a speed test after each
// technique exercise, now and then an exercise left with ESC.
journal::Record sample_record(int i) {
    using namespace journal;
    // The day stays within 1 to 28, so the date is valid in every month. For i = 9300 this gives
    // month 2, day 1 + 31 % 28 = 4, hour 8 and minute 0.
    const Timestamp time{2026, 1 + (i / 9000) % 12, 1 + (i / 300) % 28, 8 + i % 12, i % 60, 0, 180};
    switch (i % 5) {
        case 0:
            // Only multiples of 5 come here, so the alphabets take turns: 0 is Russian, 5 Latin,
            // 10 Russian. TypingLearner::unit makes the same choice from i, which keeps a record
            // and its keys in one alphabet.
            return {time, InitialExercise{i % 2 == 0 ? Alphabet::russian : Alphabet::latin,
                                          1 + i % INITIAL_EXERCISES, 40, i % 3, i % 17, i % 2,
                                          2 * (i % 17), 200 + i % 500}};
        case 1:
            return {time, TechniqueExercise{1 + i % TECHNIQUE_EXERCISES, 12, i % 30,
                                            (i % 30) * 10 / 12, 150 + i % 300}};
        case 2:
        case 3:
            // The speed and the last value are derived from the others. For i = 22 they are 363,
            // 112 and 2, so 21780 / 112 = 194 and 1000 - 2000 / 363 = 995.
            return {time, SpeedTest{FIRST_SPEED_TEXT + i % 6, 363, 90 + i % 90, i % 20,
                                    363 * 60 / (90 + i % 90), 1000 - (i % 20) * 1000 / 363}};
        default:
            return {time, LeftExercise{Unit::initial, Alphabet::russian, 1 + i % 9, i % 40}};
    }
}

// What a learner types in one unit: a text of some 300 characters, typed with an
// error now and then (more on a few keys) and an interval of 150 to 600 ms, a
// pause now and then.
class TypingLearner {
  public:
    // Makes a fresh recorder for each unit, while the random state and the clock run on from the
    // unit before. The results therefore depend on the order of the calls, and the same order
    // gives the same journal.
    journal::KeyStatistics unit(int i) {
        journal::KeyRecorder keys(i % 5 == 0 && i % 2 != 0 ? journal::Alphabet::latin
                                                           : journal::Alphabet::russian);
        const std::string& text = i % 5 == 0 && i % 2 != 0 ? latin_ : russian_;
        // Starts somewhere in the first half of the text, so units differ in the letters they
        // hold. The index wraps at the end of the text, which lets 300 characters come from a
        // shorter one.
        const std::size_t start = next() % (text.size() / 2);
        for (std::size_t k = start; k < start + 300; ++k) {
            // True for the very first character and then after every 60, so a unit has five lines
            // and start_line always comes before the first key.
            if (k % 60 == start % 60) {
                keys.start_line();
            }
            const char wanted = text[k % text.size()];
            now_ += 150 + static_cast<std::int64_t>(next() % 450) + (next() % 50 == 0 ? 3000 : 0);
            // Both weak letters are Cyrillic, and their CP866 bytes do not occur in the ASCII
            // text, so Latin units have no weak keys.
            const bool weak = wanted == weak_[0] || wanted == weak_[1];
            // A weak key goes wrong about once in 6 presses, another once in 40. The error is
            // recorded first and the right press 300 ms later, as the correction of it.
            if (next() % (weak ? 6 : 40) == 0) {
                keys.wrong(wanted, static_cast<char>(text[next() % text.size()]), now_);
                now_ += 300;
            }
            keys.right(wanted, now_);
        }
        return keys.statistics();
    }

  private:
    std::uint32_t next() {
        // A linear congruential generator that relies on unsigned overflow wrapping at 2^32. The
        // low 8 bits are dropped because in such a generator they repeat after very few steps.
        state_ = state_ * 1103515245U + 12345U;
        return state_ >> 8;
    }

    std::string russian_ = console::to_cp866(
        "съешь же ещё этих мягких французских булок да выпей чаю. Широкая электрификация "
        "южных губерний даст мощный толчок подъёму сельского хозяйства, 1234567890! В чащах "
        "юга жил бы цитрус? Да, но фальшивый экземпляр; ");
    std::string latin_ =
        "the quick brown fox jumps over the lazy dog; pack my box with five "
        "dozen liquor jugs, 1234567890! ";
    std::string weak_ = console::to_cp866("щы");
    std::uint32_t state_ = 7;
    std::int64_t now_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int record_count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const test_support::ScratchFolder directory("journal-bench");
    const std::string path = directory / "typing-tutor/journal";

    std::vector<double> append_us;
    {
        // The writer lives in its own block, so it is gone before the journal is read back below.
        journal::Writer writer(path);
        for (int i = 0; i < record_count; ++i) {
            const journal::Record record = sample_record(i);
            // The record is made before the clock starts, so only the append is measured. Just the
            // entry is passed on; the sample's time is not used for this journal.
            const auto start = Clock::now();
            writer.append(record.entry);
            append_us.push_back(microseconds_since(start));
        }
    }
    const double first_append_us = append_us.front();

    constexpr int RUNS = 5;
    std::vector<double> report_ms;
    std::vector<double> csv_ms;
    std::size_t report_bytes = 0;
    std::size_t csv_bytes = 0;
    for (int run = 0; run < RUNS; ++run) {
        auto start = Clock::now();
        const journal::JournalContents contents = journal::read_journal(path);
        report_bytes = journal::progress_report(contents, path, {120, false}).size();
        report_ms.push_back(microseconds_since(start) / 1000.0);

        // The journal is read from disk again instead of reusing contents, so that this figure
        // covers reading and writing just as a separate run of the command would.
        start = Clock::now();
        csv_bytes = journal::records_csv(journal::read_journal(path).records).size();
        csv_ms.push_back(microseconds_since(start) / 1000.0);
    }

    std::printf("records                              %d (%ju bytes)\n", record_count,
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    std::printf("append, first (creates the journal)  %.1f us\n", first_append_us);
    std::printf("append, median                       %.2f us\n", median(append_us));
    std::printf("progress report, read + lay out      %.1f ms (%zu bytes), median of %d\n",
                median(report_ms), report_bytes, RUNS);
    std::printf("progress --csv, read + write         %.1f ms (%zu bytes), median of %d\n",
                median(csv_ms), csv_bytes, RUNS);

    // The same journal, every record with the keys typed in it.
    const std::string keys_path = directory / "typing-tutor/journal-keys";
    std::vector<std::size_t> line_bytes;
    {
        journal::Writer writer(keys_path);
        TypingLearner learner;
        for (int i = 0; i < record_count; ++i) {
            journal::Record record = sample_record(i);
            record.keys = learner.unit(i);
            // Formatted once more only to learn its length. Nothing in this loop is timed, so the
            // extra work distorts no figure.
            line_bytes.push_back(journal::format_record(record).size());
            writer.append(record);
        }
    }
    // The largest a record can grow: every byte a wanted key, each confused many ways.
    journal::KeyRecorder everything;
    // Every byte from 1 to 255 is wanted, and mistaken for the 11 bytes after it, three times
    // over. The sum wraps round in a char: 250 + 11 = 261 becomes 5.
    for (int round = 0; round < 3; ++round) {
        for (int wanted = 1; wanted < 256; ++wanted) {
            for (int typed = 1; typed < 12; ++typed) {
                everything.wrong(static_cast<char>(wanted), static_cast<char>(wanted + typed),
                                 round * 1000);
            }
            everything.right(static_cast<char>(wanted), round * 1000 + 1999);
        }
    }
    // The entry's numbers are given many digits as well, so that they too lengthen the line. This
    // record is only measured and is not written to the journal.
    const std::size_t largest_possible =
        journal::format_record(
            journal::Record{journal::Timestamp{},
                            journal::SpeedTest{25, 99999, 99999, 99999, 99999, 1000},
                            everything.statistics()})
            .size();

    std::vector<double> keys_ms;
    std::vector<double> keys_csv_ms;
    std::size_t keys_bytes = 0;
    std::size_t keys_csv_bytes = 0;
    for (int run = 0; run < RUNS; ++run) {
        auto start = Clock::now();
        // The reader is told what the keys are for, and the report and the CSV ask for different
        // uses. Each timing therefore includes its own reading of the file.
        const journal::JournalKeys keys =
            journal::read_journal_keys(keys_path, journal::KeysUse::report);
        keys_bytes = journal::keys_report(keys, keys_path, false).size();
        keys_ms.push_back(microseconds_since(start) / 1000.0);

        start = Clock::now();
        keys_csv_bytes =
            journal::keys_csv(journal::read_journal_keys(keys_path, journal::KeysUse::csv).all)
                .size();
        keys_csv_ms.push_back(microseconds_since(start) / 1000.0);
    }
    std::printf("records with key statistics          %d (%ju bytes)\n", record_count,
                static_cast<std::uintmax_t>(std::filesystem::file_size(keys_path)));
    std::printf(
        "record with statistics, median       %zu bytes, largest %zu\n",
        static_cast<std::size_t>(median(std::vector<double>(line_bytes.begin(), line_bytes.end()))),
        *std::max_element(line_bytes.begin(), line_bytes.end()));
    std::printf("record with statistics, at most      %zu bytes (every key, all confused)\n",
                largest_possible);
    std::printf("progress --keys, read + lay out      %.1f ms (%zu bytes), median of %d\n",
                median(keys_ms), keys_bytes, RUNS);
    std::printf("progress --keys --csv                %.1f ms (%zu bytes), median of %d\n",
                median(keys_csv_ms), keys_csv_bytes, RUNS);
    return 0;
}
