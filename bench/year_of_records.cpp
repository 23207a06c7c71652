/*
 * Makes repeatable sample data for benchmarks and reduces their timings to one figure: the same
 * index, text and starting state produce the same inputs on every run.
 */
#include "bench/year_of_records.h"

#include <algorithm>

#include "journal/key_recorder.h"

namespace bench {

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy to sort. `values` must not be empty; an even count gives the upper middle: 1,
// 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

journal::Timestamp year_time(int i) {
    return journal::Timestamp{2026, 1 + (i / 210) % 12, 1 + (i / 8) % 28, 8 + i % 12, i % 60, 0,
                              180};
}

// `text` must not be empty, since its size is the divisor.
journal::KeyStatistics typed_keys(const std::string& text, std::uint32_t& state) {
    journal::KeyRecorder keys(journal::Alphabet::russian);
    std::int64_t now = 0;
    for (int k = 0; k < 300; ++k) {
        state = state * 1103515245U + 12345U;
        const char wanted = text[(state >> 8) % text.size()];
        now += 150 + static_cast<std::int64_t>((state >> 12) % 400);
        if ((state >> 4) % 30 == 0) {
            keys.wrong(wanted, 'x', now);
        }
        keys.right(wanted, now);
    }
    return keys.statistics();
}

}  // namespace bench
