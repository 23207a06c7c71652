// The keys of a typed line for the learner's journal: the typed text lined up with
// its sample by the fewest edits (a wrong, a missing or a surplus character, or
// two neighbours swapped, one each; among those the most characters right), and
// each character of the sample told to the key recorder as it was typed. The
// course's own error count is another matter (error_count.h).
#pragma once

#include <cstdint>
#include <span>

namespace journal {
class KeyRecorder;
}

namespace velta8 {

// One step of the alignment.
enum class Edit : std::uint8_t {
    match,    // the sample's character typed
    wrong,    // another character in its place
    swapped,  // two neighbours typed in swapped order (two of each)
    surplus,  // a typed character with no place in the sample
    missing,  // a sample character left out
};

struct AlignedStep {
    Edit edit = Edit::match;
    std::int16_t sample = 0;  // position in the sample (for a surplus: the one wanted next)
    std::int16_t typed = 0;   // position in the typed text (for a missing: the next typed)
};

// The steps from the start, at most sample.size() + typed.size(). With
// `sample_goes_on`, the typed text lines up with a beginning of the sample (a
// speed test stopped by its clock), the rest of the sample left out of it.
std::int16_t align_typed_text(std::span<const char> sample, std::span<const char> typed,
                              bool sample_goes_on, std::span<AlignedStep> steps);

// Tells `keys` what the aligned text says of each sample character: typed
// `times_ms[j]` for the typed character j. The first typed key starts a line.
void record_typed_text(journal::KeyRecorder& keys, std::span<const char> sample,
                       std::span<const char> typed, std::span<const std::int64_t> times_ms,
                       bool sample_goes_on);

}  // namespace velta8
