// What the progress report says, worked out from the records: per course and
// alphabet every exercise with how often it was passed, its last and best
// result and where the learner last stopped; the speed tests and their days.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "journal/record.h"

namespace journal {

struct ExerciseProgress {
    int finished = 0;            // passes through every frame or line, none skipped
    std::optional<Record> last;  // the latest that reached its end, frames skipped or not
    std::optional<Record> best;  // the best of the passes through every frame
    bool done() const { return finished > 0; }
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
    int abandoned = 0;          // left with ESC after typing began
    std::optional<Record> best;
    double mean_of_last_five = 0.0;
    std::vector<DaySpeed> days;  // one per day with a test, in order of the days
};

// The sessions of the practice program, in both alphabets together.
struct PracticeProgress {
    int sessions = 0;
    std::optional<Record> latest;
    std::optional<Record> fastest;        // the first with the highest speed
    std::optional<Record> most_accurate;  // the first with the highest accuracy
    int sessions_on_last_day = 0;         // on the local date of the latest
};

struct Progress {
    CourseProgress initial_russian;
    CourseProgress initial_latin;
    CourseProgress technique;
    SpeedProgress speed;
    PracticeProgress practice;
};

Progress summarise(const std::vector<Record>& records);

// Whether an exercise that reached its end was typed through every frame (or
// line): one with frames or lines skipped with TAB was not.
bool passed_whole(const Entry& entry);

// Which of two finished exercises of the same kind is the better result: fewer
// errors (per line in the technique course), then less time.
bool better_result(const Entry& candidate, const Entry& current);

}  // namespace journal
