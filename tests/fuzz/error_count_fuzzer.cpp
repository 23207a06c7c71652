// Fuzzes the error count by alignment: the input is split into a sample and a
// typed text, each in a buffer of exactly its size, so that any look past its
// end is caught; and once more in the course's own buffers at every length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "technique_course/course_state.h"
#include "technique_course/error_count.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::int16_t length = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const std::size_t split = 2 + data[2] % (size - 2);
    const std::vector<char> sample(data + 3, data + std::max<std::size_t>(3, split));
    const std::vector<char> typed(data + std::max<std::size_t>(3, split), data + size);
    const std::int16_t errors = velta8::errors_by_alignment(sample, typed, length);
    check(errors >= 0);
    check(errors <= std::max<std::int16_t>(length, 0));

    // The exercise line and the speed test, in the buffers the course uses.
    using velta8::course;
    course = velta8::CourseState{};
    std::copy_n(sample.begin(), std::min(sample.size(), course.sample_line.size()),
                course.sample_line.begin());
    std::copy_n(typed.begin(), std::min(typed.size(), course.typed_line.size()),
                course.typed_line.begin());
    course.line_length =
        static_cast<std::int16_t>(std::clamp<int>(length, 0, velta8::MAX_LINE_LENGTH));
    velta8::count_errors(course.sample_line, course.typed_line);
    check(course.error_count >= 0 && course.error_count <= course.line_length);

    std::copy_n(sample.begin(), std::min(sample.size(), course.speed_text.size()),
                course.speed_text.begin());
    std::copy_n(typed.begin(), std::min(typed.size(), course.speed_typed.size()),
                course.speed_typed.begin());
    course.error_count = 0;
    course.line_length =
        static_cast<std::int16_t>(std::clamp<int>(length, 0, velta8::SPEED_TEXT_LENGTH - 1));
    velta8::count_errors(course.speed_text, course.speed_typed);
    check(course.error_count >= 0 && course.error_count <= course.line_length);
    return 0;
}
