// The rows of the class table, their order, and the two CSV reports.

#include "web/classroom/class_table.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "journal/key_stats.h"
#include "journal/reader.h"
#include "progress/csv_export.h"
#include "progress/key_map.h"
#include "progress/summary.h"
#include "web/classroom/html.h"
#include "web/classroom/key_svg.h"

namespace classroom {

namespace {

// An exercise counts once however large its own figure is: figures of 0, 1 and 4 give 2.
int finished(const journal::CourseProgress& course) {
    return static_cast<int>(std::count_if(
        course.exercises.begin(), course.exercises.end(),
        [](const journal::ExerciseProgress& exercise) { return exercise.finished > 0; }));
}

// The record must hold a speed test, or std::get throws; the callers here pass records from the
// summary's speed tests.
int speed_of(const journal::Record& record) {
    return std::get<journal::SpeedTest>(record.entry).speed;
}

// The latest test against the mean of up to five before it: a change of
// more than a twentieth is a rise or a fall.
std::string trend_of(const std::vector<journal::Record>& tests) {
    // One test has nothing to be measured against, and the division below would be by zero.
    if (tests.size() < 2) {
        return {};
    }
    const std::size_t last = tests.size() - 1;
    // With 8 tests, last is 7 and first is 2, so tests 2 to 6 make the mean; with 3 tests it is
    // made of tests 0 and 1.
    const std::size_t first = last >= 5 ? last - 5 : 0;
    double mean = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        mean += speed_of(tests[i]);
    }
    mean /= static_cast<double>(last - first);
    const double latest = speed_of(tests[last]);
    // Against a mean of 100, a latest speed of 106 is a rise, 94 is a fall and 103 is level.
    if (latest > mean * 1.05) {
        return "↑";
    }
    if (latest < mean * 0.95) {
        return "↓";
    }
    return "→";
}

// The order must be that of SortColumn: sort_column and sort_key turn a position here into the
// enumerator and back by a cast.
constexpr std::array<std::string_view, 10> SORT_KEYS = {"name",      "group",  "last", "initial",
                                                        "technique", "speed",  "best", "accuracy",
                                                        "trend",     "records"};

// Larger ranks come first in sort_rows: rises, then level, then falls, then learners with too few
// tests for a trend.
int trend_rank(const std::string& trend) {
    if (trend == "↑") {
        return 3;
    }
    if (trend == "→") {
        return 2;
    }
    return trend == "↓" ? 1 : 0;
}

// The row from the records with the statistics of their keys summed apart.
ClassRow row_of(const Learner& learner, const std::vector<journal::Record>& records,
                const journal::KeyStatistics& keys) {
    ClassRow row;
    row.name = learner.name;
    row.group = learner.group;
    row.id = learner_id(learner.name);
    row.records = static_cast<int>(records.size());
    // A learner without records keeps the row's defaults (no day, accuracy -1); records.back()
    // below needs at least one record.
    if (records.empty()) {
        return row;
    }
    const journal::Timestamp& time = records.back().time;
    std::array<char, 16> day{};
    std::snprintf(day.data(), day.size(), "%04d-%02d-%02d", time.year, time.month, time.day);
    row.last_day = day.data();
    const journal::Progress progress = journal::summarise(records);
    // Both alphabets go into one figure: 5 finished in the Russian course and 3 in the Latin one
    // show as 8.
    row.initial_done = finished(progress.initial_russian) + finished(progress.initial_latin);
    row.technique_done = finished(progress.technique);
    if (!progress.speed.tests.empty()) {
        const auto& latest = std::get<journal::SpeedTest>(progress.speed.tests.back().entry);
        row.latest_speed = latest.speed;
        row.accuracy_tenths = latest.accuracy_tenths;
        row.best_speed = progress.speed.best ? speed_of(*progress.speed.best) : latest.speed;
    }
    row.trend = trend_of(progress.speed.tests);
    row.weakest = weakest_keys(keys);
    return row;
}

}  // namespace

// For records that still carry their key statistics: these are summed here, while read_class_row
// sums them during the reading. Both then build the row in row_of.
ClassRow class_row(const Learner& learner, const std::vector<journal::Record>& records) {
    return row_of(learner, records, journal::journal_keys(records, journal::KeysUse::csv).all);
}

ClassRow read_class_row(const Learner& learner, const std::string& journal_path) {
    // A year of records holds some hundred times more key statistics than
    // anything else: each record's keys are summed as it is read and dropped,
    // and its letter pairs, which the row does not show, never summed.
    journal::LatestStatistics keys(std::nullopt, journal::LATEST_PRESSES);
    // The records stay, emptied of their keys, because row_of still needs their dates, courses and
    // speed tests.
    std::vector<journal::Record> records;
    journal::read_journal(journal_path, [&keys, &records](journal::Record&& record) {
        record.keys.pairs.clear();
        keys.add(record);
        record.keys = {};
        records.push_back(std::move(record));
    });
    return row_of(learner, records, keys.result());
}

// The position found is the enumerator's value: "speed" stands at 5, which is
// SortColumn::latest_speed.
SortColumn sort_column(std::string_view key) {
    const auto found = std::find(SORT_KEYS.begin(), SORT_KEYS.end(), key);
    return found == SORT_KEYS.end() ? SortColumn::name
                                    : static_cast<SortColumn>(found - SORT_KEYS.begin());
}

std::string_view sort_key(SortColumn column) {
    return SORT_KEYS[static_cast<std::size_t>(column)];
}

// Groups are compared first whatever the column, so a group's rows stay together. The sort is
// stable: rows equal in the column keep the order they came in.
void sort_rows(std::vector<ClassRow>& rows, SortColumn column) {
    const auto figure = [column](const ClassRow& row) -> long {
        switch (column) {
            case SortColumn::initial:
                return row.initial_done;
            case SortColumn::technique:
                return row.technique_done;
            case SortColumn::latest_speed:
                return row.latest_speed;
            case SortColumn::best_speed:
                return row.best_speed;
            case SortColumn::accuracy:
                return row.accuracy_tenths;
            case SortColumn::trend:
                return trend_rank(row.trend);
            case SortColumn::records:
                return row.records;
            // Name, group and last day are compared as text below and do not reach this function.
            default:
                return 0;
        }
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const ClassRow& a, const ClassRow& b) {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        switch (column) {
            case SortColumn::name:
            case SortColumn::group:
                return a.name < b.name;
            case SortColumn::last_day:
                // Days written YYYY-MM-DD sort as text in the order of time; the empty day of a
                // learner without records is the smallest and comes last.
                return a.last_day > b.last_day;
            default:
                // The comparison must stay strict, as std::stable_sort requires. An accuracy of -1
                // puts learners without a test after the others of their group.
                return figure(a) > figure(b);
        }
    });
}

std::string class_csv(const std::vector<ClassRow>& rows) {
    std::string csv =
        "\xef\xbb\xbfname,group,last_day,initial_done,technique_done,latest_speed,best_speed,"
        "accuracy,trend,weakest_keys,records\r\n";
    for (const ClassRow& row : rows) {
        // Tenths are written with a point by whole-number division: 974 becomes 97.4, and -1, no
        // test, an empty cell.
        const std::string accuracy = row.accuracy_tenths < 0
                                         ? ""
                                         : std::to_string(row.accuracy_tenths / 10) + "." +
                                               std::to_string(row.accuracy_tenths % 10);
        csv += safe_csv_cell(row.name) + "," + safe_csv_cell(row.group) + "," + row.last_day + "," +
               std::to_string(row.initial_done) + "," + std::to_string(row.technique_done) + "," +
               std::to_string(row.latest_speed) + "," + std::to_string(row.best_speed) + "," +
               accuracy + "," + safe_csv_cell(row.trend) + "," + safe_csv_cell(row.weakest) + "," +
               std::to_string(row.records) + "\r\n";
    }
    return csv;
}

// Taken from the export of no records at all, so the columns are named by the same function that
// writes the rows.
std::string records_csv_header() {
    const std::string all = journal::records_csv({});
    return "\xef\xbb\xbfname,group," + all.substr(0, all.find("\r\n")) + "\r\n";
}

std::string records_csv_rows(const Learner& learner, const std::vector<journal::Record>& records) {
    const std::string all = journal::records_csv(records);
    const std::string prefix = safe_csv_cell(learner.name) + "," + safe_csv_cell(learner.group);
    std::string rows;
    // The first line is the header, which records_csv_header gives once for all learners; the rows
    // begin after its line end.
    std::size_t start = all.find("\r\n");
    // Here start stands on the line end before the next row. In "h\r\na\r\n" it is 1, the row "a"
    // is taken, then start is 4 and 4 + 2 is the whole size, so the loop ends.
    while (start != std::string::npos && start + 2 < all.size()) {
        start += 2;
        const std::size_t end = all.find("\r\n", start);
        // The journal's own fields are figures, dates and kind names of its
        // own making: a negative offset from UTC stays a number.
        rows += prefix;
        rows += ',';
        // Should the last row have no line end, end is npos: append takes the rest of the text and
        // the loop stops.
        rows.append(all, start, end - start);
        rows += "\r\n";
        start = end;
    }
    return rows;
}

}  // namespace classroom
