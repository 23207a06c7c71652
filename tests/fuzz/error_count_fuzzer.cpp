// Fuzzes the error count by alignment: the input is split into a sample and a
// typed text, each in a buffer of exactly its size, so that any look past its
// end is caught; and once more in the course's own buffers at every length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "technique_course/course_state.h"
#include "technique_course/error_count.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::int16_t length = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const std::size_t split = 2 + data[2] % (size - 2);
    const std::vector<char> sample(data + 3, data + std::max<std::size_t>(3, split));
    const std::vector<char> typed(data + std::max<std::size_t>(3, split), data + size);
    const std::int16_t errors = velta8::count_errors(sample, typed, length);
    check(errors >= 0);
    check(errors <= std::max<std::int16_t>(length, 0));

    // The exercise line and the speed test, in the buffers the course uses.
    velta8::CourseState course;
    std::copy_n(sample.begin(), std::min(sample.size(), course.sample_line.size()),
                course.sample_line.begin());
    std::copy_n(typed.begin(), std::min(typed.size(), course.typed_line.size()),
                course.typed_line.begin());
    const auto line_length =
        static_cast<std::int16_t>(std::clamp<int>(length, 0, velta8::MAX_LINE_LENGTH));
    const std::int16_t line_errors =
        velta8::count_errors(course.sample_line, course.typed_line, line_length);
    check(line_errors >= 0 && line_errors <= line_length);

    velta8::SpeedText speed_text{};
    std::copy_n(sample.begin(), std::min(sample.size(), speed_text.size()), speed_text.begin());
    std::copy_n(typed.begin(), std::min(typed.size(), course.speed_typed.size()),
                course.speed_typed.begin());
    const auto counted =
        static_cast<std::int16_t>(std::clamp<int>(length, 0, velta8::SPEED_TEXT_LENGTH - 1));
    const std::int16_t speed_errors = velta8::count_errors(speed_text, course.speed_typed, counted);
    check(speed_errors >= 0 && speed_errors <= counted);
    return 0;
}
