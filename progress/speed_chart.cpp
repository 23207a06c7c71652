// Draws the speed chart. The scale runs from a round value below the slowest day
// in view, at the axis, to the best day's mean at the top, so that a rise from 150
// to 190 shows; a day with any test shows at least the lowest block.
#include "progress/speed_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace journal {

namespace {

// An eighth of a cell to a full cell.
constexpr std::array<const char*, 9> BLOCKS = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr int STEPS_PER_ROW = 8;
constexpr const char* GREEN = "\033[32m";
constexpr const char* RESET = "\033[0m";

// "dd.mm" of a day number.
std::string day_label(std::int64_t day) {
    const std::time_t seconds = static_cast<std::time_t>(day) * 86400;
    std::tm date{};
    gmtime_r(&seconds, &date);
    std::array<char, 16> text{};
    std::strftime(text.data(), text.size(), "%d.%m", &date);
    return text.data();
}

std::string right_aligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The smallest of 1, 2, 5, 10, 20, 50... that is at least `value`.
double round_step(double value) {
    double step = 1.0;
    while (step < value) {
        for (const double factor : {2.0, 2.5, 2.0}) {
            step *= factor;
            if (step >= value) {
                break;
            }
        }
    }
    return step;
}

}  // namespace

double chart_floor(double lowest, double highest) {
    if (highest <= lowest || lowest <= 0.0) {
        return 0.0;
    }
    // With a step of about a quarter of the spread, the spread fills three fifths
    // of the chart's height at least.
    const double step = round_step((highest - lowest) / 4.0);
    const double floor = std::floor(lowest / step) * step;
    return std::max(0.0, floor < lowest ? floor : floor - step);
}

namespace {

bool slower(const DaySpeed& a, const DaySpeed& b) {
    return a.mean_speed < b.mean_speed;
}

// Where the chart's parts go, for the days to draw and the width.
struct ChartLayout {
    std::size_t label_width = 0;
    int available = 0;  // the columns for the bars
    std::int64_t first_day = 0;
    std::int64_t last_day = 0;
    int span = 0;  // days in view, with or without tests
    int columns_per_day = 0;
    int bar_width = 0;
    std::vector<DaySpeed>::const_iterator in_view{};
    double top = 0;
    double bottom = 0;
};

ChartLayout chart_layout(const std::vector<DaySpeed>& days, int width) {
    ChartLayout layout;
    // The scale is as wide as the best day's figure over all days, so that the
    // window of days can be chosen before the best day in view is known.
    const double best_ever = std::max_element(days.begin(), days.end(), slower)->mean_speed;
    layout.label_width = std::to_string(std::lround(best_ever)).size();
    // The scale, its tick and the bars.
    layout.available = std::max(1, width - static_cast<int>(layout.label_width) - 2);

    layout.last_day = days.back().day;
    layout.first_day =
        std::max<std::int64_t>(days.front().day, layout.last_day - layout.available + 1);
    layout.span = static_cast<int>(layout.last_day - layout.first_day + 1);
    layout.columns_per_day = std::clamp(layout.available / layout.span, 1, 3);
    layout.bar_width = layout.columns_per_day == 1 ? 1 : layout.columns_per_day - 1;
    layout.in_view = std::find_if(days.begin(), days.end(),
                                  [&](const DaySpeed& day) { return day.day >= layout.first_day; });
    layout.top = std::max_element(layout.in_view, days.end(), slower)->mean_speed;
    layout.bottom =
        chart_floor(std::min_element(layout.in_view, days.end(), slower)->mean_speed, layout.top);
    return layout;
}

// Steps of an eighth of a row for each day in view; 0 for days without a test.
std::vector<int> day_steps(const std::vector<DaySpeed>& days, const ChartLayout& layout) {
    std::vector<int> steps(static_cast<std::size_t>(layout.span), 0);
    const double top = layout.top;
    const double bottom = layout.bottom;
    for (auto day = layout.in_view; day != days.end(); ++day) {
        const double share = top > bottom ? (day->mean_speed - bottom) / (top - bottom) : 0.0;
        const int step = static_cast<int>(std::lround(share * CHART_ROWS * STEPS_PER_ROW));
        steps[static_cast<std::size_t>(day->day - layout.first_day)] = std::max(step, 1);
    }
    return steps;
}

// The bars of one row, without trailing blanks.
std::string row_bars(const std::vector<int>& steps, int row, const ChartLayout& layout) {
    std::string bars;
    for (const int step : steps) {
        const int filled = std::clamp(step - row * STEPS_PER_ROW, 0, STEPS_PER_ROW);
        for (int c = 0; c < layout.bar_width; ++c) {
            bars += BLOCKS[static_cast<std::size_t>(filled)];
        }
        if (layout.columns_per_day > 1) {
            bars += ' ';
        }
    }
    while (bars.ends_with(' ')) {
        bars.pop_back();
    }
    return bars;
}

std::string chart_row(const std::vector<int>& steps, int row, const ChartLayout& layout,
                      bool colour) {
    const std::string top_label = std::to_string(std::lround(layout.top));
    std::string line = row == CHART_ROWS - 1 ? right_aligned(top_label, layout.label_width) + " ┤"
                                             : std::string(layout.label_width, ' ') + " │";
    const std::string bars = row_bars(steps, row, layout);
    if (colour && !bars.empty()) {
        line += GREEN + bars + RESET;
    } else {
        line += bars;
    }
    return line;
}

std::string axis_line(const ChartLayout& layout) {
    std::string axis =
        right_aligned(std::to_string(std::lround(layout.bottom)), layout.label_width) + " └";
    for (int c = 0; c < layout.span * layout.columns_per_day; ++c) {
        axis += "─";
    }
    return axis;
}

// The first day under the first bar, the last under its bar or as far right as
// the width allows.
std::string day_labels_line(const ChartLayout& layout) {
    const std::string first_label = day_label(layout.first_day);
    const std::string last_label = day_label(layout.last_day);
    std::string under(layout.label_width + 2, ' ');
    under += first_label;
    if (layout.span > 1) {
        const int first_size = static_cast<int>(first_label.size());
        const int column = std::min((layout.span - 1) * layout.columns_per_day,
                                    layout.available - static_cast<int>(last_label.size()));
        if (column > first_size) {
            under += std::string(static_cast<std::size_t>(column - first_size), ' ') + last_label;
        }
    }
    return under;
}

}  // namespace

SpeedChart speed_chart(const std::vector<DaySpeed>& days, int width, bool colour) {
    if (days.empty()) {
        return {};
    }
    const ChartLayout layout = chart_layout(days, width);
    const std::vector<int> steps = day_steps(days, layout);
    std::vector<std::string> lines;
    for (int row = CHART_ROWS - 1; row >= 0; --row) {
        lines.push_back(chart_row(steps, row, layout, colour));
    }
    lines.push_back(axis_line(layout));
    lines.push_back(day_labels_line(layout));
    return {lines, static_cast<std::size_t>(layout.in_view - days.begin())};
}

}  // namespace journal
