// The error count: the typed text is lined up with the sample position by
// position; a surplus blank, a swap, a surplus or a missing letter cost one error
// each and do not throw the rest of the line out of step.
#include "technique_course/error_count.h"

#include <algorithm>
#include <cstddef>

#include "technique_course/course_state.h"

namespace velta8 {

namespace {

constexpr char BLANK = ' ';

}  // namespace

std::int16_t errors_by_alignment(std::span<const char> sample, std::span<const char> typed,
                                 std::int16_t length) {
    const std::size_t shorter = std::min(sample.size(), typed.size());
    if (shorter < 2 || length <= 0) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), shorter - 2);
    const auto S = [&](std::size_t k) { return sample[k]; };
    const auto T = [&](std::size_t k) { return typed[k]; };

    std::int16_t errors = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < n) {
        if (S(i) == T(j)) {
            i += 1;
            j += 1;
        } else if (T(j) == BLANK && (i == 0 || T(i - 1) == BLANK)) {
            // A surplus blank. The second test looks at the typed text at the
            // sample's position, not at the blank typed before, on purpose.
            j += 1;
        } else if (S(i + 1) == T(j + 1)) {
            // One wrong character.
            i += 1;
            j += 1;
            ++errors;
        } else if (S(i + 1) == T(j) && T(j + 1) == S(i) && S(i + 2) == T(j + 2)) {
            // Two neighbours typed in swapped order.
            i += 2;
            j += 2;
            ++errors;
        } else if (T(j + 1) == S(i)) {
            // One surplus character.
            i += 1;
            j += 2;
            ++errors;
        } else if (S(i + 1) == T(j)) {
            // One character left out.
            i += 2;
            j += 1;
            ++errors;
        } else if (S(i + 2) == T(j)) {
            // Two characters left out, at no cost.
            i += 3;
            j += 1;
        } else if (T(j + 2) == S(i)) {
            // Two typed for one, at no cost; the typed text moves on by two only.
            i += 1;
            j += 2;
        } else if (i == n - 1 && T(j) == BLANK) {
            // A blank in place of the last character.
            i += 1;
            j += 1;
        } else {
            i += 1;
            j += 1;
            ++errors;
        }
    }
    return errors;
}

void count_errors(std::span<const char> sample, std::span<const char> typed) {
    course.error_count = static_cast<std::int16_t>(
        course.error_count + errors_by_alignment(sample, typed, course.line_length));
}

}  // namespace velta8
