// The learner's journal for the technique course: the record of an exercise or a
// speed test once it has ended, from the figures the course state holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "technique_course/course_state.h"
#include "technique_course/exercise_runner.h"

namespace journal {
class KeyRecorder;
class Writer;
}  // namespace journal

namespace velta8 {

// The keys typed in one exercise or speed test, recorded in course.key_recorder
// while the scope lasts, and only with a journal.
class UnitKeys {
  public:
    UnitKeys(journal::Writer* journal, CourseState& course);
    ~UnitKeys();
    UnitKeys(const UnitKeys&) = delete;
    UnitKeys& operator=(const UnitKeys&) = delete;

  private:
    CourseState& course_;
    std::unique_ptr<journal::KeyRecorder> keys_;
};

// An exercise of `frame_count` frames that ended as `end`; nothing without a journal.
void record_exercise(journal::Writer* journal, const CourseState& course, std::int16_t frame_count,
                     ExerciseEnd end);
// A speed test that covered `counted` characters, or none when it was left.
void record_speed_test(journal::Writer* journal, const CourseState& course,
                       std::optional<std::int16_t> counted);

}  // namespace velta8
