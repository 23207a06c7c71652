// The learner's journal for one exercise of the initial course: its record when
// it reaches its end, or, when ESC unwinds past it, how far it got.
#pragma once

#include <cstdint>
#include <memory>

#include "initial_course/course_state.h"
#include "journal/record.h"

namespace journal {
class KeyRecorder;
class Writer;
}  // namespace journal

namespace ud6 {

class ExerciseRecord {
  public:
    // Starts the exercise's figures afresh. With no journal nothing is recorded
    // and the clock is not read; with one, the keys typed are recorded in the
    // course's key_recorder until the exercise ends.
    ExerciseRecord(journal::Writer* journal, CourseState& course, std::int16_t exercise);
    // An exercise that did not reach finished() was left: it is recorded so.
    ~ExerciseRecord();
    ExerciseRecord(const ExerciseRecord&) = delete;
    ExerciseRecord& operator=(const ExerciseRecord&) = delete;

    // The exercise reached its end.
    void finished();

  private:
    void append(const journal::Entry& entry);

    journal::Writer* journal_ = nullptr;
    CourseState& course_;
    std::unique_ptr<journal::KeyRecorder> keys_;
    std::int16_t exercise_ = 0;
    std::int32_t start_seconds_ = 0;
    bool recorded_ = false;
};

}  // namespace ud6
