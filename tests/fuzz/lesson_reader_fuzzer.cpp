// Fuzzes the initial course's lesson reader: the input is the lesson file, its
// first byte picks the alphabet. Every section is read frame by frame, as the
// exercise sequencing reads it, and each frame must fit the frame line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/scripted.h"
#include "initial_course/course_state.h"
#include "initial_course/lesson_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::check;
using fuzz_support::write_file;

// Far more frames than any lesson file has: a reader that never reaches an
// end mark is a hang.
constexpr int MOST_FRAMES_PER_EXERCISE = 20000;

std::size_t frame_length(const ud6::FrameLine& line) {
    std::size_t length = 0;
    while (length < line.size() && line[length] != '\0') {
        ++length;
    }
    check(length < line.size());  // end-marked inside its buffer
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The course reads its lesson file from the current directory.
    char directory[] = "/tmp/lesson-reader-fuzz-XXXXXX";
    fuzz_support::enter_scratch_folder(directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool russian = (data[0] & 1) != 0;
    write_file(russian ? "text1.ud" : "text2.ud", data + 1, size - 1);

    console::ScriptedBackend keys;
    const console::BackendScope scope(keys);
    ud6::CourseState course;
    course.alphabet = russian ? 1 : 0;
    if (russian) {
        course.lesson_file_name[4] = '1';
    }
    ud6::load_lesson_offsets(course);
    ud6::read_frame(course, 0);

    for (std::int16_t exercise = 1; exercise <= 9; ++exercise) {
        if (exercise >= 5 && exercise <= 7) {
            // The driver starts these at their section's offset.
            course.lesson_position = course.lesson_offsets[static_cast<std::size_t>(exercise)];
        } else {
            ud6::read_frame(course, 0);
        }
        int frames = 0;
        std::int16_t result = 0;
        do {
            const ud6::LessonFrame frame = ud6::read_frame(course, exercise);
            result = frame.mark;
            const std::size_t length = frame_length(frame.line);
            check(length <= 25);
            if (exercise == 5) {
                check(length <= 19);
            }
            check(result == ud6::FRAME_MARK || result == ud6::REMEDIAL_MARK ||
                  result == ud6::SECTION_MARK || result == ud6::EXERCISE_END_MARK);
            // A section mark ends a run of lesson frames; exercises with drills
            // go on reading after it.
            if (result == ud6::SECTION_MARK && (exercise < 5 || exercise > 7)) {
                result = ud6::FRAME_MARK;
            }
            check(++frames < MOST_FRAMES_PER_EXERCISE);
        } while (result >= 0);
    }
    return 0;
}
