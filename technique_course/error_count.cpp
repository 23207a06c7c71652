// The error count: the typed text is lined up with the sample position by
// position; a surplus blank, a swap, a surplus or a missing letter cost one error
// each and do not throw the rest of the line out of step.
#include "technique_course/error_count.h"

#include <algorithm>
#include <cstddef>

namespace velta8 {

namespace {

constexpr char BLANK = ' ';

// How far the sample and the typed text move on, and the errors it costs.
struct Step {
    std::size_t sample;
    std::size_t typed;
    std::int16_t errors;
};

// The first rule that fits at sample position i and typed position j, both
// below n; every look-ahead stays below n + 2.
Step next_step(std::span<const char> S, std::span<const char> T, std::size_t i, std::size_t j,
               std::size_t n) {
    if (S[i] == T[j]) {
        return {1, 1, 0};
    }
    // A surplus blank. The second test looks at the typed text at the sample's
    // position, not at what was typed before the blank, on purpose.
    if (T[j] == BLANK && (i == 0 || T[i - 1] == BLANK)) {
        return {0, 1, 0};
    }
    // One wrong character.
    if (S[i + 1] == T[j + 1]) {
        return {1, 1, 1};
    }
    // Two neighbours typed in swapped order.
    if (S[i + 1] == T[j] && T[j + 1] == S[i] && S[i + 2] == T[j + 2]) {
        return {2, 2, 1};
    }
    // One surplus character.
    if (T[j + 1] == S[i]) {
        return {1, 2, 1};
    }
    // One character left out.
    if (S[i + 1] == T[j]) {
        return {2, 1, 1};
    }
    // Two characters left out, at no cost.
    if (S[i + 2] == T[j]) {
        return {3, 1, 0};
    }
    // Two typed for one, at no cost; the typed text moves on by two only.
    if (T[j + 2] == S[i]) {
        return {1, 2, 0};
    }
    // A blank in place of the last character.
    if (i == n - 1 && T[j] == BLANK) {
        return {1, 1, 0};
    }
    return {1, 1, 1};
}

}  // namespace

std::int16_t count_errors(std::span<const char> sample, std::span<const char> typed,
                          std::int16_t length) {
    const std::size_t shorter = std::min(sample.size(), typed.size());
    if (shorter < 2 || length <= 0) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), shorter - 2);
    std::int16_t errors = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < n) {
        const Step step = next_step(sample, typed, i, j, n);
        i += step.sample;
        j += step.typed;
        errors = static_cast<std::int16_t>(errors + step.errors);
    }
    return errors;
}

}  // namespace velta8
