// Fuzzes the alignment of a typed text with its sample for the key statistics:
// the steps walk both texts from their starts to their ends, each as its kind
// says, with no more edits than the plainest alignment; the keys they record
// make a record line that reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "journal/key_recorder.h"
#include "journal/record.h"
#include "technique_course/key_alignment.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // At most a speed test's text each, as the course hands them over.
    constexpr std::size_t LONGEST = 366;
    const bool goes_on = (data[0] & 1) != 0;
    const std::size_t split = 2 + data[1] % (size - 1);
    const std::string sample(data + 2, data + std::min(split, std::min(size, 2 + LONGEST)));
    const std::string typed(data + std::min(split, size),
                            data + std::min(size, std::min(split, size) + LONGEST));
    std::vector<velta8::AlignedStep> steps(sample.size() + typed.size());
    const std::int16_t count = velta8::align_typed_text(sample, typed, goes_on, steps);
    check(count >= 0 && static_cast<std::size_t>(count) <= steps.size());

    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t edits = 0;
    for (std::int16_t k = 0; k < count; ++k) {
        const velta8::AlignedStep& s = steps[static_cast<std::size_t>(k)];
        check(static_cast<std::size_t>(s.sample) == i && static_cast<std::size_t>(s.typed) == j);
        switch (s.edit) {
            case velta8::Edit::match:
                check(i < sample.size() && j < typed.size() && sample[i] == typed[j]);
                ++i, ++j;
                break;
            case velta8::Edit::wrong:
                check(i < sample.size() && j < typed.size() && sample[i] != typed[j]);
                ++i, ++j, ++edits;
                break;
            case velta8::Edit::swapped:
                check(i + 1 < sample.size() && j + 1 < typed.size() && sample[i] == typed[j + 1] &&
                      sample[i + 1] == typed[j]);
                i += 2, j += 2, ++edits;
                break;
            case velta8::Edit::surplus:
                check(j < typed.size());
                ++j, ++edits;
                break;
            case velta8::Edit::missing:
                check(i < sample.size());
                ++i, ++edits;
                break;
        }
    }
    check(j == typed.size() && (goes_on ? i <= sample.size() : i == sample.size()));
    check(edits <= std::max(sample.size(), typed.size()));

    std::vector<std::int64_t> times(typed.size());
    for (std::size_t t = 0; t < times.size(); ++t) {
        times[t] = static_cast<std::int64_t>(t) * (data[t % size] * 16);
    }
    journal::KeyRecorder keys;
    velta8::record_typed_text(keys, sample, typed, times, goes_on);
    const journal::Record record{journal::Timestamp{}, journal::SpeedTest{}, keys.statistics()};
    const std::string line = journal::format_record(record);
    check(line.size() < 4096);
    const journal::ParsedLine parsed =
        journal::parse_line(std::string_view(line).substr(0, line.size() - 1));
    check(parsed.kind == journal::LineKind::record && parsed.record == record);
    return 0;
}
