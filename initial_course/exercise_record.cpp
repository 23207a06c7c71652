// Turns the figures of an exercise into the journal's records. An exercise that
// showed no frame at all (its lesson file missing) leaves no record.
#include "initial_course/exercise_record.h"

#include <algorithm>

#include "console/console.h"
#include "initial_course/alphabet_tables.h"
#include "journal/key_recorder.h"
#include "journal/writer.h"

namespace ud6 {

namespace {

journal::Alphabet journal_alphabet(std::int16_t alphabet) {
    return alphabet_row(alphabet) == alphabet_row(RUSSIAN) ? journal::Alphabet::russian
                                                           : journal::Alphabet::latin;
}

// The calendar clock may be set back while an exercise runs; a record never
// holds negative seconds, which no reader would take.
std::int32_t elapsed_seconds(std::int32_t start, std::int32_t end) {
    return std::max(std::int32_t{0}, console::seconds_between(start, end));
}

}  // namespace

ExerciseRecord::ExerciseRecord(journal::Writer* journal, CourseState& course, std::int16_t exercise)
    : journal_(journal), course_(course), exercise_(exercise) {
    course.exercise_stats = ExerciseStats{};
    course.key_recorder = nullptr;
    if (journal_ != nullptr) {
        start_seconds_ = console::now_seconds();
        keys_ = std::make_unique<journal::KeyRecorder>(journal_alphabet(course.alphabet));
        course.key_recorder = keys_.get();
    }
}

// The record with the keys typed in the exercise, in the same one line.
void ExerciseRecord::append(const journal::Entry& entry) {
    journal_->append(journal::Record{journal::local_now(), entry, keys_->statistics()});
}

void ExerciseRecord::finished() {
    recorded_ = true;
    const ExerciseStats& stats = course_.exercise_stats;
    if (journal_ == nullptr || stats.frames_done + stats.cryptograms == 0) {
        return;
    }
    append(journal::InitialExercise{journal_alphabet(course_.alphabet), exercise_, stats.frames,
                                    stats.skipped, stats.errors, stats.restarted, stats.cryptograms,
                                    elapsed_seconds(start_seconds_, console::now_seconds())});
}

ExerciseRecord::~ExerciseRecord() {
    course_.key_recorder = nullptr;
    if (recorded_ || journal_ == nullptr) {
        return;
    }
    try {
        append(journal::LeftExercise{journal::Unit::initial, journal_alphabet(course_.alphabet),
                                     exercise_, course_.exercise_stats.frames_done});
    } catch (...) {
        // Out of memory while unwinding: the record is lost, the course goes on.
    }
}

}  // namespace ud6
