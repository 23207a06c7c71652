// What the classroom's benchmarks share: a learner's year of records, each
// with the statistics of some 300 keys, and the timing of what they measure.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "journal/key_stats.h"
#include "journal/record.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start);
double median(std::vector<double> values);

// The time of the i-th record of a year: a few a day, some 210 a month.
journal::Timestamp year_time(int i);
// The statistics of 300 keys of `text` (code page 866) typed with a wrong key
// now and then; `state` carries the pseudo-random sequence on.
journal::KeyStatistics typed_keys(const std::string& text, std::uint32_t& state);

}  // namespace bench
