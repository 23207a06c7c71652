// The progress report: what it makes of the records (done marks, counts, last and
// best, where the learner stopped, the speed figures) and the chart's shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "journal/progress_report.h"
#include "journal/speed_chart.h"
#include "journal/summary.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

// Builds small sets of records in memory and checks what is derived from them: summarise folds
// them into figures for each exercise and for the speed tests, speed_chart draws one value per day
// as rows of text, and progress_report gives the whole Russian report, chart included. Records are
// listed oldest first, and the expectations index back into that list to say which one is the last
// or the best. The report and chart are compared as UTF-8 text, so widths are measured with
// columns rather than by string length.
TEST(Summary, LastIsTheLatestAndBestIsFewestErrorsThenLeastTime) {
    const std::vector<Record> records = {
        initial(1, 2, 5, 300),
        initial(2, 2, 1, 400),
        initial(3, 2, 1, 350),
        initial(4, 2, 6, 200),
        initial(4, 3, 0, 100, Alphabet::latin),
        technique(5, 4, 9, 9, 60),
        technique(5, 4, 20, 5, 90),
        technique(6, 4, 10, 5, 80),
    };
    const Progress progress = summarise(records);
    // Exercises are numbered from 1 but stored from 0, so index 1 is exercise 2. Its errors run 5,
    // 1, 1, 6: the fourth attempt is the last, and of the two with 1 error the one of 350 seconds
    // beats the one of 400.
    const ExerciseProgress& second = progress.initial_russian.exercises[1];
    EXPECT_EQ(second.finished, 4);
    EXPECT_EQ(second.last, records[3]);
    EXPECT_EQ(second.best, records[2]);
    EXPECT_EQ(progress.initial_russian.exercises[2].finished, 0) << "the Latin one is apart";
    EXPECT_EQ(progress.initial_latin.exercises[2].finished, 1);
    // Total errors do not decide here. The first attempt has the fewest, 9, but 0.9 a line, and
    // loses to the two at 0.5 a line, where 80 seconds beats 90.
    const ExerciseProgress& fourth = progress.technique.exercises[3];
    EXPECT_EQ(fourth.finished, 3);
    EXPECT_EQ(fourth.best, records[7]) << "errors per line first, then seconds";
}

TEST(Summary, LatestRecordOfACourseIsWhereTheLearnerStopped) {
    const std::vector<Record> records = {
        initial(1, 1, 0, 60),
        left(2, Unit::initial, 2, 7),
        technique(3, 1, 0, 0, 50),
        left(4, Unit::speed_test, 0, 40),
        speed(4, 150),
    };
    const Progress progress = summarise(records);
    // An exercise left unfinished is as good a latest record as a finished one, so day 2 replaces
    // day 1 here.
    EXPECT_EQ(progress.initial_russian.latest, records[1]);
    EXPECT_EQ(progress.technique.latest, records[2]) << "a speed test leaves no stop";
    EXPECT_FALSE(progress.initial_latin.started());
    // The speed test that was left is counted apart and does not join the list of finished tests.
    EXPECT_EQ(progress.speed.abandoned, 1);
    EXPECT_EQ(progress.speed.tests.size(), 1U);
}

TEST(Summary, SpeedTestsBestMeanOfLastFiveAndOneValuePerDay) {
    const std::vector<Record> records = {speed(1, 100), speed(1, 300, 12), speed(2, 120),
                                         speed(3, 130), speed(5, 140),     speed(5, 160, 12),
                                         speed(6, 110)};
    const SpeedProgress progress = summarise(records).speed;
    EXPECT_EQ(progress.tests.size(), 7U);
    EXPECT_EQ(progress.best, records[1]);
    // The sum is 660, so the mean is 132. The 300 of day 1 is the best test yet falls outside the
    // last five.
    EXPECT_DOUBLE_EQ(progress.mean_of_last_five, (120 + 130 + 140 + 160 + 110) / 5.0);
    const std::int64_t first = day_number(2026, 12, 1);
    // Tests of one day are averaged: 100 and 300 give 200, 140 and 160 give 150. Day 4 had no test
    // and gets no entry, rather than one of zero.
    EXPECT_EQ(progress.days, (std::vector<DaySpeed>{{first, 200.0},
                                                    {first + 1, 120.0},
                                                    {first + 2, 130.0},
                                                    {first + 4, 150.0},
                                                    {first + 5, 110.0}}));
}

// Terminal columns of a line: every character here takes one.
std::size_t columns(const std::string& line) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of a
    // box-drawing character count once. Colour escapes would be counted as text, so the callers
    // pass output made without colour.
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

std::size_t count_in(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Each pair is an offset in days from first_day of December 2026 and a value. A skipped offset
// stands for a day without a test.
std::vector<DaySpeed> days_from(int first_day, const std::vector<std::pair<int, double>>& values) {
    std::vector<DaySpeed> days;
    for (const auto& [offset, value] : values) {
        days.push_back({day_number(2026, 12, first_day) + offset, value});
    }
    return days;
}

TEST(SpeedChart, OneBarPerDayScaledToTheBestDay) {
    // 160 is the top; 80 half of it; 20 one row; a day without a test stays empty.
    const auto lines = speed_chart(days_from(1, {{0, 80.0}, {1, 160.0}, {3, 20.0}}), 16, false);
    // Eight rows cover 160, so each is worth 20: 80 fills the lower four and 20 the last one. At
    // this width a bar is one column with one blank between bars; the third day keeps its empty
    // column, which leaves three blanks before the last bar.
    const std::vector<std::string> expected = {
        "160 ┤  █", "    │  █", "    │  █",     "    │  █",      "    │█ █",
        "    │█ █", "    │█ █", "    │█ █   █", "  0 └────────", "     01.12 04.12",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SpeedChart, WideTerminalsGetWiderBarsAndSmallValuesStillShow) {
    const auto lines = speed_chart(days_from(10, {{0, 300.0}, {1, 3.0}, {2, 150.0}}), 40, false);
    ASSERT_EQ(lines.size(), 10U);
    EXPECT_EQ(lines[0], "300 ┤██");
    EXPECT_EQ(lines[4], "    │██    ██");
    // A row is worth 37.5 here, so 3 is under a tenth of one and would vanish if rounded down; it
    // gets the lowest block instead. The 150 reaches half height, which is why its bar starts at
    // row 4.
    EXPECT_EQ(lines[7], "    │██ ▁▁ ██");
    EXPECT_EQ(lines[9], "     10.12 12.12");
}

TEST(SpeedChart, KeepsTheLatestDaysWhenTheyDoNotFit) {
    std::vector<std::pair<int, double>> values;
    for (int day = 0; day < 30; ++day) {
        // Thirty days with a gap between them need 59 columns even at one column each, so 20
        // cannot hold them. The values rise by one a day to 79 on the last, which makes the newest
        // day shown also the best one shown.
        values.push_back({day, day == 0 ? 1000.0 : 50.0 + day});
    }
    const auto lines = speed_chart(days_from(1, values), 20, false);
    for (const std::string& line : lines) {
        EXPECT_LE(columns(line), 20U) << line;
    }
    // The day of 1000 is out of view, so the scale tops at the best day shown.
    EXPECT_TRUE(lines[0].starts_with("  79 ┤")) << lines[0];
    EXPECT_TRUE(lines.back().ends_with("30.12")) << lines.back();
}

TEST(SpeedChart, ColourOnlyWhenAsked) {
    const auto days = days_from(1, {{0, 80.0}});
    for (const std::string& line : speed_chart(days, 40, false)) {
        EXPECT_EQ(line.find('\033'), std::string::npos);
    }
    // The single day is its own maximum, so its bar reaches the top row and the green must appear
    // in row 0.
    EXPECT_NE(speed_chart(days, 40, true)[0].find("\033[32m"), std::string::npos);
}

TEST(ProgressReport, ShowsEveryExerciseWithItsMarkAndWhereTheLearnerStopped) {
    JournalContents contents;
    contents.records = {initial(1, 1, 3, 125), initial(2, 1, 1, 130), left(3, Unit::initial, 2, 7),
                        speed(3, 150), speed(4, 180)};
    contents.garbled = 2;
    contents.newer = 1;
    const std::string report = progress_report(contents, "/j", ReportStyle{80, false});
    // The check does not stop the test, so one run lists each missing text together with the
    // report it was sought in.
    const auto has = [&](const std::string& text) {
        EXPECT_NE(report.find(text), std::string::npos) << "missing: " << text << "\n" << report;
    };
    has("Журнал: /j, записей: 5\n");
    has("Пропущено строк: 3 (повреждённых: 2, из более новой версии: 1)\n");
    has("НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ, русские буквы\n");
    // The blanks pad the last result to a fixed column: 16 characters plus 20 here and the single
    // dash plus 35 below both make 36. Padding by bytes would break this, as Cyrillic letters take
    // two.
    has("     1  ✓           2  ошибок 1 за 2:10" + std::string(20, ' ') + "ошибок 1 за 2:10\n");
    has("     2  ·           0  —" + std::string(35, ' ') + "—\n");
    has("     9  ·           0  —");
    has("  Остановились: упражнение 2 прервано, пройдено кадров: 7 (03.12.2026 10:00)\n");
    has("НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ, латинские буквы\n  Ещё не начат.\n");
    has("СОВЕРШЕНСТВОВАНИЕ ТЕХНИКИ ПЕЧАТИ\n  Ещё не начат.\n");
    has("  Проверок: 2\n");
    has("  Последняя: 180 знак/мин, ошибок 4, точность 98,9 % (04.12.2026)\n");
    has("  Лучшая: 180 знак/мин (04.12.2026)\n");
    // With fewer than five tests the mean covers those there are: (150 + 180) / 2 = 165.
    has("  Средняя по 2 последним: 165 знак/мин\n");
    // The 150 of day 3 does not reach the top row, so its two columns and the gap are blank before
    // the bar of 180.
    has("  180 ┤   ██\n");
    EXPECT_EQ(report.find('\033'), std::string::npos) << "plain text without colour";
}

TEST(ProgressReport, TechniqueResultsShowErrorsPerLine) {
    JournalContents contents;
    // The arguments after the exercise are 12 errors, 15 tenths per line and 185 seconds, shown as
    // 1,5 and 3:05. The report uses a decimal comma where the journal line has a point.
    contents.records = {technique(1, 16, 12, 15, 185)};
    const std::string report = progress_report(contents, "/j", ReportStyle{80, true});
    EXPECT_NE(report.find("ошибок 12 (1,5 на строку) за 3:05"), std::string::npos) << report;
    EXPECT_NE(report.find("Остановились: упражнение 16 пройдено до конца"), std::string::npos);
    EXPECT_NE(report.find("\033[1mСОВЕРШЕНСТВОВАНИЕ ТЕХНИКИ ПЕЧАТИ\033[0m"), std::string::npos);
    EXPECT_NE(report.find("Проверок ещё не было."), std::string::npos);
}

// The exercise tables fit the terminal: where a row with both results would be
// wider, the best result goes on a line of its own under the last.
TEST(ProgressReport, ExerciseRowsFitTheWidth) {
    JournalContents contents;
    // The second technique attempt is both the last and the best, so its text is expected twice.
    // Each copy is 34 columns wide, and two make 68 before the number, mark and count are added:
    // too much for 80, but not for 120.
    contents.records = {technique(1, 3, 14, 14, 754), technique(2, 3, 12, 12, 600),
                        initial(3, 1, 2, 100)};
    const std::string last = "ошибок 12 (1,2 на строку) за 10:00";
    const std::string best = last;
    const struct {
        int width;
        bool one_row;
    } cases[] = {{120, true}, {80, false}, {60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string report = progress_report(contents, "/j", ReportStyle{c.width, false});
        std::vector<std::string> rows;
        std::size_t start = 0;
        for (std::size_t end = report.find('\n'); end != std::string::npos;
             start = end + 1, end = report.find('\n', start)) {
            rows.push_back(report.substr(start, end - start));
        }
        // A tick marks a finished exercise, and exercise 3 was finished in the technique course
        // alone, so this prefix cannot match a row of another table.
        const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& line) {
            return line.starts_with("     3  ✓");
        });
        ASSERT_NE(row, rows.end()) << report;
        EXPECT_LE(columns(*row), static_cast<std::size_t>(c.width)) << *row;
        if (c.one_row) {
            EXPECT_EQ(count_in(*row, last), 2U) << *row;
        } else {
            // The best result is looked for in the row after this one, so that row must exist
            // before it is read.
            ASSERT_NE(row + 1, rows.end());
            EXPECT_EQ(count_in(*row, last), 1U) << *row;
            EXPECT_NE(row[1].find(best), std::string::npos) << row[1];
            EXPECT_LE(columns(row[1]), static_cast<std::size_t>(c.width)) << row[1];
        }
        // The initial course's short results still share one row.
        const auto first = std::find_if(rows.begin(), rows.end(), [](const std::string& line) {
            return line.starts_with("     1  ✓");
        });
        ASSERT_NE(first, rows.end()) << report;
        EXPECT_EQ(count_in(*first, "ошибок 2 за 1:40"), 2U) << *first;
    }
}

}  // namespace
}  // namespace journal_test
