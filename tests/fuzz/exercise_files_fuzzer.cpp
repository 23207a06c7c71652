// Fuzzes the technique course's readers: the input is an exercise file, read
// line by line for the most frames an exercise has, and then a speed-test file,
// read as its text. Every line and text must stay inside its buffer.
#include <cstddef>
#include <cstdint>

#include "console/scripted.h"
#include "technique_course/course_state.h"
#include "technique_course/exercise_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::check;
using fuzz_support::write_file;

constexpr int MOST_FRAMES = 57;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char directory[] = "/tmp/exercise-files-fuzz-XXXXXX";
    fuzz_support::enter_scratch_folder(directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::ScriptedBackend keys;
    const console::BackendScope scope(keys);
    velta8::CourseState course;

    write_file("upr7.ud", data, size);
    // The name as the course builds it, with its trailing blank.
    if (course.course_file.open("upr7.ud ") == velta8::FileProblem::none) {
        for (int frame = 0; frame < MOST_FRAMES; ++frame) {
            const std::int16_t line_length =
                velta8::read_frame_line(course.course_file, course.sample_line);
            check(line_length >= 0 && line_length <= velta8::MAX_LINE_LENGTH);
            const auto length = static_cast<std::size_t>(line_length);
            // The line feed after the characters, then the end mark.
            check(course.sample_line[length] == '\n' || course.sample_line[length] == '\0');
        }
        course.course_file.close();
    }

    write_file("upr23.ud", data, size);
    if (course.course_file.open("upr23.ud") == velta8::FileProblem::none) {
        velta8::SpeedText speed_text{};
        const std::int16_t length = velta8::read_speed_text(course.course_file, speed_text);
        check(length >= 0 && length <= velta8::SPEED_TEXT_LENGTH);
        check(speed_text[velta8::SPEED_TEXT_SIZE - 1] == '\0');
        course.course_file.close();
    }
    return 0;
}
