// What the progress report says, worked out from the records: per course and
// alphabet every exercise with how often it was finished, its last and best
// result and where the learner last stopped; the speed tests and their days.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "journal/record.h"

namespace journal {

struct ExerciseProgress {
    int finished = 0;
    std::optional<Record> last;
    std::optional<Record> best;
};

// One course in one alphabet (the technique course has only one).
struct CourseProgress {
    std::vector<ExerciseProgress> exercises;  // index 0 is exercise 1
    std::optional<Record> latest;             // the last record: a finished or a left exercise
    bool started() const { return latest.has_value(); }
};

struct DaySpeed {
    std::int64_t day = 0;  // days since 1970-01-01, local date
    double mean_speed = 0.0;

    friend bool operator==(const DaySpeed&, const DaySpeed&) = default;
};

struct SpeedProgress {
    std::vector<Record> tests;  // finished speed tests, in order
    int abandoned = 0;          // left with ESC
    std::optional<Record> best;
    double mean_of_last_five = 0.0;
    std::vector<DaySpeed> days;  // one per day with a test, in order of the days
};

struct Progress {
    CourseProgress initial_russian;
    CourseProgress initial_latin;
    CourseProgress technique;
    SpeedProgress speed;
};

Progress summarise(const std::vector<Record>& records);

// Which of two finished exercises of the same kind is the better result: fewer
// errors (per line in the technique course), then less time.
bool better_result(const Entry& candidate, const Entry& current);

}  // namespace journal
