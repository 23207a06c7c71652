// The chart of typing speed over the days: one bar per calendar day, eight rows of
// Unicode blocks high (an eighth of a row per step), the speed scale on the left
// and the first and last day below, to a given width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "progress/summary.h"

namespace journal {

inline constexpr int CHART_ROWS = 8;

struct SpeedChart {
    std::vector<std::string> lines;  // without line feeds, none wider than asked
    std::size_t hidden_days = 0;     // earlier days with a test that did not fit
};

// The chart of the days; `colour` draws the bars in green with ANSI escapes. Days
// without a test stay empty; when the days do not fit the width, the latest ones
// are shown.
SpeedChart speed_chart(const std::vector<DaySpeed>& days, int width, bool colour);

// The speed at the chart's axis: a round value (a multiple of 1, 2 or 5 times a
// power of ten, about a quarter of the spread) below the slowest day in view; 0
// when all days are alike.
double chart_floor(double lowest, double highest);

}  // namespace journal
