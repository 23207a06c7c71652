// Turns the figures of an exercise or a speed test into the journal's records. A
// unit that ended for a data file it could not use leaves no record.
#include "technique_course/unit_record.h"

#include <algorithm>

#include "journal/key_recorder.h"
#include "journal/writer.h"

namespace velta8 {

namespace {

// The number of the speed-test file, "upr20.ud" to "upr25.ud".
int speed_text_number(const FileName& name) {
    return (name[3] - '0') * 10 + (name[4] - '0');
}

// The calendar clock may be set back during a unit; a record never holds
// negative seconds, which no reader would take.
std::int32_t seconds_of(const UnitFigures& figures) {
    return std::max(std::int32_t{0}, figures.seconds);
}

// The record with the keys typed in the unit, in the same one line.
void append(journal::Writer& journal, const CourseState& course, const journal::Entry& entry) {
    journal::Record record{journal::local_now(), entry};
    if (course.key_recorder != nullptr) {
        record.keys = course.key_recorder->statistics();
    }
    journal.append(record);
}

}  // namespace

UnitKeys::UnitKeys(journal::Writer* journal, CourseState& course) : course_(course) {
    if (journal != nullptr) {
        keys_ = std::make_unique<journal::KeyRecorder>(journal::Alphabet::russian);
    }
    course_.key_recorder = keys_.get();
}

UnitKeys::~UnitKeys() {
    course_.key_recorder = nullptr;
}

void record_exercise(journal::Writer* journal, const CourseState& course, std::int16_t frame_count,
                     ExerciseEnd end) {
    if (journal == nullptr) {
        return;
    }
    const UnitFigures& figures = course.unit_figures;
    if (end == ExerciseEnd::completed) {
        append(*journal, course,
               journal::TechniqueExercise{
                   course.exercise_choice, frame_count, course.error_count,
                   journal::errors_per_line_tenths(course.error_count, frame_count),
                   seconds_of(figures), figures.skipped});
    } else if (figures.left) {
        append(*journal, course,
               journal::LeftExercise{journal::Unit::technique, journal::Alphabet::russian,
                                     course.exercise_choice, figures.done});
    }
}

void record_speed_test(journal::Writer* journal, const CourseState& course,
                       std::optional<std::int16_t> counted) {
    if (journal == nullptr) {
        return;
    }
    const UnitFigures& figures = course.unit_figures;
    if (counted) {
        append(*journal, course,
               journal::SpeedTest{speed_text_number(course.course_file_name), *counted,
                                  seconds_of(figures), course.error_count, course.typing_speed,
                                  journal::accuracy_tenths(*counted, course.error_count)});
    } else if (figures.left && figures.done > 0) {
        // ESC at the prompt, or before the first key, is no test taken.
        append(*journal, course,
               journal::LeftExercise{journal::Unit::speed_test, journal::Alphabet::russian, 0,
                                     figures.done});
    }
}

}  // namespace velta8
