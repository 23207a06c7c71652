// The alignment of a typed text with its sample for the key statistics: a table
// of the least cost of lining up every end of the sample with every end of the
// typed text, then a walk from the start along the cheapest steps.
#include "technique_course/key_alignment.h"

#include <cstddef>
#include <vector>

#include "journal/key_recorder.h"

namespace velta8 {

namespace {

// An edit costs far more than a right character earns: the fewest edits first,
// then the most characters right.
constexpr std::int32_t EDIT = 1024;
constexpr std::int32_t RIGHT = -1;

class CostTable {
  public:
    CostTable(std::span<const char> sample, std::span<const char> typed, bool sample_goes_on)
        : s_(sample),
          t_(typed),
          width_(typed.size() + 1),
          cost_((sample.size() + 1) * (typed.size() + 1), 0) {
        const std::size_t m = s_.size();
        const std::size_t n = t_.size();
        for (std::size_t i = m + 1; i-- > 0;) {
            for (std::size_t j = n + 1; j-- > 0;) {
                at(i, j) = least(i, j, sample_goes_on);
            }
        }
    }

    std::int32_t at(std::size_t i, std::size_t j) const { return cost_[i * width_ + j]; }

    // The steps possible at (i, j), each with its cost from there on.
    bool matches(std::size_t i, std::size_t j) const {
        return i < s_.size() && j < t_.size() && s_[i] == t_[j];
    }
    bool swaps(std::size_t i, std::size_t j) const {
        return i + 1 < s_.size() && j + 1 < t_.size() && s_[i] == t_[j + 1] && s_[i + 1] == t_[j] &&
               s_[i] != s_[i + 1];
    }

  private:
    std::int32_t& at(std::size_t i, std::size_t j) { return cost_[i * width_ + j]; }

    std::int32_t least(std::size_t i, std::size_t j, bool sample_goes_on) const {
        const std::size_t m = s_.size();
        const std::size_t n = t_.size();
        if (j == n) {
            return sample_goes_on ? 0 : static_cast<std::int32_t>(m - i) * EDIT;
        }
        if (i == m) {
            return static_cast<std::int32_t>(n - j) * EDIT;
        }
        std::int32_t best = at(i + 1, j + 1) + (matches(i, j) ? RIGHT : EDIT);
        if (swaps(i, j)) {
            best = std::min(best, at(i + 2, j + 2) + EDIT);
        }
        best = std::min(best, at(i, j + 1) + EDIT);
        best = std::min(best, at(i + 1, j) + EDIT);
        return best;
    }

    std::span<const char> s_;
    std::span<const char> t_;
    std::size_t width_;
    std::vector<std::int32_t> cost_;
};

bool recordable(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code != 255;  // 255 stands for a text past its file's end
}

}  // namespace

std::int16_t align_typed_text(std::span<const char> sample, std::span<const char> typed,
                              bool sample_goes_on, std::span<AlignedStep> steps) {
    const CostTable table(sample, typed, sample_goes_on);
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t count = 0;
    const auto step = [&](Edit edit, std::size_t di, std::size_t dj) {
        if (count < steps.size()) {
            steps[count++] =
                AlignedStep{edit, static_cast<std::int16_t>(i), static_cast<std::int16_t>(j)};
        }
        i += di;
        j += dj;
    };
    while (j < typed.size() || (i < sample.size() && !sample_goes_on)) {
        const std::int32_t here = table.at(i, j);
        if (i < sample.size() && j < typed.size()) {
            if (table.matches(i, j) && here == table.at(i + 1, j + 1) + RIGHT) {
                step(Edit::match, 1, 1);
                continue;
            }
            if (!table.matches(i, j) && here == table.at(i + 1, j + 1) + EDIT) {
                step(Edit::wrong, 1, 1);
                continue;
            }
            if (table.swaps(i, j) && here == table.at(i + 2, j + 2) + EDIT) {
                step(Edit::swapped, 2, 2);
                continue;
            }
        }
        if (j < typed.size() && here == table.at(i, j + 1) + EDIT) {
            step(Edit::surplus, 0, 1);
            continue;
        }
        step(Edit::missing, 1, 0);
    }
    return static_cast<std::int16_t>(count);
}

void record_typed_text(journal::KeyRecorder& keys, std::span<const char> sample,
                       std::span<const char> typed, std::span<const std::int64_t> times_ms,
                       bool sample_goes_on) {
    if (sample.empty() || times_ms.size() < typed.size()) {
        return;
    }
    std::vector<AlignedStep> steps(sample.size() + typed.size());
    const std::int16_t count = align_typed_text(sample, typed, sample_goes_on, steps);
    keys.start_line();
    for (std::int16_t k = 0; k < count; ++k) {
        const AlignedStep& s = steps[static_cast<std::size_t>(k)];
        const auto i = static_cast<std::size_t>(s.sample);
        const auto j = static_cast<std::size_t>(s.typed);
        // A surplus at the end of the sample is put down to its last character.
        const char wanted = sample[std::min(i, sample.size() - 1)];
        if (!recordable(wanted)) {
            continue;
        }
        switch (s.edit) {
            case Edit::match:
                keys.right(wanted, times_ms[j]);
                break;
            case Edit::wrong:
                keys.replaced(wanted, typed[j], times_ms[j]);
                break;
            case Edit::swapped:
                keys.replaced(wanted, typed[j], times_ms[j]);
                if (recordable(sample[i + 1])) {
                    keys.pause();  // typed right, but its time is the swap's
                    keys.right(sample[i + 1], times_ms[j + 1]);
                }
                break;
            case Edit::surplus:
                keys.wrong(wanted, typed[j], times_ms[j]);
                break;
            case Edit::missing:
                keys.missed(wanted);
                break;
        }
    }
}

}  // namespace velta8
