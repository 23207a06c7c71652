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

SpeedChart speed_chart(const std::vector<DaySpeed>& days, int width, bool colour) {
    if (days.empty()) {
        return {};
    }
    const auto by_speed = [](const DaySpeed& a, const DaySpeed& b) {
        return a.mean_speed < b.mean_speed;
    };
    // The scale is as wide as the best day's figure over all days, so that the
    // window of days can be chosen before the best day in view is known.
    const double best_ever = std::max_element(days.begin(), days.end(), by_speed)->mean_speed;
    const std::size_t label_width = std::to_string(std::lround(best_ever)).size();
    // The scale, its tick and the bars.
    const int available = std::max(1, width - static_cast<int>(label_width) - 2);

    const std::int64_t last_day = days.back().day;
    const std::int64_t first_day =
        std::max<std::int64_t>(days.front().day, last_day - available + 1);
    const int span = static_cast<int>(last_day - first_day + 1);
    const int columns_per_day = std::clamp(available / span, 1, 3);
    const int bar_width = columns_per_day == 1 ? 1 : columns_per_day - 1;
    const auto in_view = std::find_if(days.begin(), days.end(),
                                      [&](const DaySpeed& day) { return day.day >= first_day; });
    const double top = std::max_element(in_view, days.end(), by_speed)->mean_speed;
    const double bottom =
        chart_floor(std::min_element(in_view, days.end(), by_speed)->mean_speed, top);
    const std::string top_label = std::to_string(std::lround(top));

    // Steps of an eighth of a row for each day in view; 0 for days without a test.
    std::vector<int> steps(static_cast<std::size_t>(span), 0);
    for (auto day = in_view; day != days.end(); ++day) {
        const double share = top > bottom ? (day->mean_speed - bottom) / (top - bottom) : 0.0;
        const int step = static_cast<int>(std::lround(share * CHART_ROWS * STEPS_PER_ROW));
        steps[static_cast<std::size_t>(day->day - first_day)] = std::max(step, 1);
    }

    std::vector<std::string> lines;
    for (int row = CHART_ROWS - 1; row >= 0; --row) {
        std::string line = row == CHART_ROWS - 1 ? right_aligned(top_label, label_width) + " ┤"
                                                 : std::string(label_width, ' ') + " │";
        std::string bars;
        for (const int step : steps) {
            const int filled = std::clamp(step - row * STEPS_PER_ROW, 0, STEPS_PER_ROW);
            for (int c = 0; c < bar_width; ++c) {
                bars += BLOCKS[static_cast<std::size_t>(filled)];
            }
            if (columns_per_day > 1) {
                bars += ' ';
            }
        }
        while (bars.ends_with(' ')) {
            bars.pop_back();
        }
        if (colour && !bars.empty()) {
            line += GREEN + bars + RESET;
        } else {
            line += bars;
        }
        lines.push_back(line);
    }
    std::string axis = right_aligned(std::to_string(std::lround(bottom)), label_width) + " └";
    for (int c = 0; c < span * columns_per_day; ++c) {
        axis += "─";
    }
    lines.push_back(axis);

    // The first day under the first bar, the last under its bar or as far right as
    // the width allows.
    const std::string first_label = day_label(first_day);
    const std::string last_label = day_label(last_day);
    std::string under(label_width + 2, ' ');
    under += first_label;
    if (span > 1) {
        const int first_size = static_cast<int>(first_label.size());
        const int column =
            std::min((span - 1) * columns_per_day, available - static_cast<int>(last_label.size()));
        if (column > first_size) {
            under += std::string(static_cast<std::size_t>(column - first_size), ' ') + last_label;
        }
    }
    lines.push_back(under);
    return {lines, static_cast<std::size_t>(in_view - days.begin())};
}

}  // namespace journal
