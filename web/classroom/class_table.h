// The teacher's class table: a row per learner worked out from the learner's
// journal, sorted by any column, and the class and every record as CSV.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/record.h"
#include "web/classroom/roster.h"

namespace classroom {

struct ClassRow {
    std::string name;
    std::string group;
    std::string id;
    std::string last_day;  // YYYY-MM-DD; empty when nothing is recorded
    int initial_done = 0;  // exercises of the initial course finished (either alphabet)
    int technique_done = 0;
    int latest_speed = 0;  // of the last speed test; 0 without one
    int best_speed = 0;
    int accuracy_tenths = -1;  // of the last speed test; -1 without one
    std::string trend;         // "↑", "↓", "→", or empty with fewer than two tests
    std::string weakest;       // "ш 82%, щ 85%": the weakest keys of the latest presses
    int records = 0;
    bool typing_now = false;
};

// One learner's row from the records of the journal (oldest first).
ClassRow class_row(const Learner& learner, const std::vector<journal::Record>& records);
// The same row read from the journal at `journal_path`, without holding its
// records' key statistics.
ClassRow read_class_row(const Learner& learner, const std::string& journal_path);

enum class SortColumn : std::uint8_t {
    name,
    group,
    last_day,
    initial,
    technique,
    latest_speed,
    best_speed,
    accuracy,
    trend,
    records
};
// "name", "group", "last", "initial", "technique", "speed", "best", "accuracy",
// "trend", "records"; name for anything else.
SortColumn sort_column(std::string_view key);
std::string_view sort_key(SortColumn column);
// Sorted within each group as the teacher asked; the best first for figures.
void sort_rows(std::vector<ClassRow>& rows, SortColumn column);

std::string class_csv(const std::vector<ClassRow>& rows);
// A record's CSV row (without the name and group) and the header of them.
std::string records_csv_header();
std::string records_csv_rows(const Learner& learner, const std::vector<journal::Record>& records);

}  // namespace classroom
