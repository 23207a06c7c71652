// The chart of typing speed over the days: one bar per calendar day, eight rows of
// Unicode blocks high (an eighth of a row per step), the speed scale on the left
// and the first and last day below, to a given width.
#pragma once

#include <string>
#include <vector>

#include "journal/summary.h"

namespace journal {

inline constexpr int CHART_ROWS = 8;

// The chart's lines without line feeds; `colour` draws the bars in green with ANSI
// escapes. Days without a test stay empty; when the days do not fit the width,
// the latest ones are shown.
std::vector<std::string> speed_chart(const std::vector<DaySpeed>& days, int width, bool colour);

}  // namespace journal
