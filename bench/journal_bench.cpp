// The journal's costs: appending one record (what an exercise end pays), and
// `typing-tutor progress` on a journal of 100,000 records, as a report and as CSV.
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

#include "journal/csv_export.h"
#include "journal/progress_report.h"
#include "journal/reader.h"
#include "journal/record.h"
#include "journal/writer.h"
#include "tests/support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A learner's mix of records over a year: mostly exercises, a speed test after each
// technique exercise, now and then an exercise left with ESC.
journal::Record sample_record(int i) {
    using namespace journal;
    const Timestamp time{2026, 1 + (i / 9000) % 12, 1 + (i / 300) % 28, 8 + i % 12, i % 60, 0, 180};
    switch (i % 5) {
        case 0:
            return {time, InitialExercise{i % 2 == 0 ? Alphabet::russian : Alphabet::latin,
                                          1 + i % INITIAL_EXERCISES, 40, i % 3, i % 17, i % 2,
                                          2 * (i % 17), 200 + i % 500}};
        case 1:
            return {time, TechniqueExercise{1 + i % TECHNIQUE_EXERCISES, 12, i % 30,
                                            (i % 30) * 10 / 12, 150 + i % 300}};
        case 2:
        case 3:
            return {time, SpeedTest{FIRST_SPEED_TEXT + i % 6, 363, 90 + i % 90, i % 20,
                                    363 * 60 / (90 + i % 90), 1000 - (i % 20) * 1000 / 363}};
        default:
            return {time, LeftExercise{Unit::initial, Alphabet::russian, 1 + i % 9, i % 40}};
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int record_count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const test_support::ScratchFolder directory("journal-bench");
    const std::string path = directory / "typing-tutor/journal";

    std::vector<double> append_us;
    {
        journal::Writer writer(path);
        for (int i = 0; i < record_count; ++i) {
            const journal::Record record = sample_record(i);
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
    return 0;
}
