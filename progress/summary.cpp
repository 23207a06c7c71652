// Sums the records up for the progress report. Records count in the order they
// were written: the last one read is the latest.
#include "progress/summary.h"

#include <algorithm>
#include <map>
#include <utility>

namespace journal {

namespace {

// ESC at the speed test's prompt, before any character was typed, is no test
// taken; older journals hold it as a test left with nothing typed.
bool speed_test_begun(const LeftExercise& left) {
    return left.reached > 0;
}

// One is built for each record and handed to std::visit, which picks the overload for the entry's
// kind. The call operators are const yet change the totals, because the members are references to
// what summarise owns.
struct Summariser {
    Progress& progress;
    const Record& record;
    std::map<std::int64_t, std::pair<double, int>>& speed_by_day;

    CourseProgress& initial(Alphabet alphabet) const {
        return alphabet == Alphabet::latin ? progress.initial_latin : progress.initial_russian;
    }

    // An exercise with skipped frames is its latest result, but neither a pass
    // nor a best: skipping every frame would otherwise be the best of all.
    static void finish(CourseProgress& course, int exercise, const Record& record) {
        // Exercises are numbered from 1, so exercise 3 lands in index 2. Nothing checks the number
        // here: it must lie between 1 and the size summarise gave the vector.
        ExerciseProgress& slot = course.exercises[static_cast<std::size_t>(exercise - 1)];
        slot.last = record;
        course.latest = record;
        if (!passed_whole(record.entry)) {
            return;
        }
        ++slot.finished;
        // A tie keeps the earlier record, since better_result is false for equal results. Both
        // entries are of one kind because each course is fed by a single overload.
        if (!slot.best || better_result(record.entry, slot.best->entry)) {
            slot.best = record;
        }
    }

    void operator()(const InitialExercise& e) const {
        finish(initial(e.alphabet), e.exercise, record);
    }
    void operator()(const TechniqueExercise& e) const {
        finish(progress.technique, e.exercise, record);
    }
    void operator()(const SpeedTest& e) const {
        SpeedProgress& speed = progress.speed;
        speed.tests.push_back(record);
        if (!speed.best || e.speed > std::get<SpeedTest>(speed.best->entry).speed) {
            speed.best = record;
        }
        // The first test of a day creates the pair as {0.0, 0}. Tests at 200 and 220 on one day
        // leave {420, 2}, which summarise turns into a mean of 210.
        auto& [sum, count] =
            speed_by_day[day_number(record.time.year, record.time.month, record.time.day)];
        sum += e.speed;
        ++count;
    }
    // Leaving an exercise moves only the course's latest record; the exercise's own last, best and
    // pass count stay as they were. A speed test that was left adds to the abandoned count alone
    // and never enters the means.
    void operator()(const LeftExercise& e) const {
        switch (e.unit) {
            case Unit::initial:
                initial(e.alphabet).latest = record;
                break;
            case Unit::technique:
                progress.technique.latest = record;
                break;
            case Unit::speed_test:
                if (speed_test_begun(e)) {
                    ++progress.speed.abandoned;
                }
                break;
        }
    }
    // Practice sessions are listed on their own, not as a course's exercises.
    void operator()(const PracticeSession& e) const {
        PracticeProgress& practice = progress.practice;
        const auto day_of = [](const Record& r) {
            return day_number(r.time.year, r.time.month, r.time.day);
        };
        // This has to be worked out before `latest` is overwritten below, or each session would be
        // compared with itself. Sessions on days 10, 10 and 11 give counts of 1, 2 and 1; the very
        // first has no predecessor and starts at 1.
        const bool same_day = practice.latest && day_of(*practice.latest) == day_of(record);
        practice.sessions_on_last_day = same_day ? practice.sessions_on_last_day + 1 : 1;
        ++practice.sessions;
        practice.latest = record;
        if (!practice.fastest ||
            e.speed > std::get<PracticeSession>(practice.fastest->entry).speed) {
            practice.fastest = record;
        }
        if (!practice.most_accurate ||
            e.accuracy_tenths >
                std::get<PracticeSession>(practice.most_accurate->entry).accuracy_tenths) {
            practice.most_accurate = record;
        }
    }
};

}  // namespace

bool passed_whole(const Entry& entry) {
    if (const auto* initial = std::get_if<InitialExercise>(&entry)) {
        return initial->skipped == 0;
    }
    if (const auto* technique = std::get_if<TechniqueExercise>(&entry)) {
        return technique->skipped == 0;
    }
    return true;
}

// Pairs compare errors first and seconds only on a tie: 2 errors in 90 seconds beat 3 errors in
// 60. `current` must hold the same kind as `candidate`, otherwise std::get throws.
bool better_result(const Entry& candidate, const Entry& current) {
    if (const auto* c = std::get_if<InitialExercise>(&candidate)) {
        const auto& b = std::get<InitialExercise>(current);
        return std::pair(c->errors, c->seconds) < std::pair(b.errors, b.seconds);
    }
    if (const auto* c = std::get_if<TechniqueExercise>(&candidate)) {
        const auto& b = std::get<TechniqueExercise>(current);
        return std::pair(c->errors_per_line_tenths, c->seconds) <
               std::pair(b.errors_per_line_tenths, b.seconds);
    }
    return false;
}

Progress summarise(const std::vector<Record>& records) {
    Progress progress;
    // The vectors get their full size before any record is visited, because finish indexes into
    // them and never grows them. Exercises not yet tried thus still appear, with empty results.
    progress.initial_russian.exercises.resize(INITIAL_EXERCISES);
    progress.initial_latin.exercises.resize(INITIAL_EXERCISES);
    progress.technique.exercises.resize(TECHNIQUE_EXERCISES);
    std::map<std::int64_t, std::pair<double, int>> speed_by_day;
    for (const Record& record : records) {
        std::visit(Summariser{progress, record, speed_by_day}, record.entry);
    }
    SpeedProgress& speed = progress.speed;
    const std::size_t recent = std::min<std::size_t>(5, speed.tests.size());
    double sum = 0.0;
    // With 7 tests this sums indexes 2 to 6; with 3 it starts at 0 and the mean is over those 3.
    for (std::size_t i = speed.tests.size() - recent; i < speed.tests.size(); ++i) {
        sum += std::get<SpeedTest>(speed.tests[i].entry).speed;
    }
    speed.mean_of_last_five = recent == 0 ? 0.0 : sum / static_cast<double>(recent);
    // The map iterates by ascending day number, so the days come out sorted even if the records
    // are not. A day exists only once a test was added to it, so its count is at least 1.
    for (const auto& [day, sum_and_count] : speed_by_day) {
        speed.days.push_back({day, sum_and_count.first / sum_and_count.second});
    }
    return progress;
}

}  // namespace journal
