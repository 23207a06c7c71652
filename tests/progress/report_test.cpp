// The progress report: what it makes of the records (done marks, counts, last and
// best, where the learner stopped, the speed figures) and the chart's shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "progress/progress_report.h"
#include "progress/speed_chart.h"
#include "progress/summary.h"
#include "tests/journal/journal_fixtures.h"
#include "tests/progress/command_output.h"

namespace journal_test {
namespace {

// An initial exercise typed through every frame, none skipped.
Record whole(int day, int exercise, int errors, int seconds,
             Alphabet alphabet = Alphabet::russian) {
    // Twenty frames typed and none skipped; the zeros after the errors are restarts and
    // cryptograms.
    return Record{at(day), InitialExercise{alphabet, exercise, 20, 0, errors, 0, 0, seconds}};
}

// An initial exercise that reached its end with frames skipped with TAB.
Record skipping(int day, int exercise, int skipped, int errors, int seconds) {
    // Typed and skipped frames add up to 20, so skipped = 20 is a pass in which no frame was typed
    // at all.
    return Record{at(day), InitialExercise{Alphabet::russian, exercise, 20 - skipped, skipped,
                                           errors, 0, 0, seconds}};
}

// Exercise 2 is finished with 5, 1, 1 and 6 errors. The last result is the 6, although it was the
// fastest at 200 seconds; the best is the third, since 350 seconds beats 400 at one error each.
TEST(Summary, LastIsTheLatestAndBestIsFewestErrorsThenLeastTime) {
    const std::vector<Record> records = {
        whole(1, 2, 5, 300),
        whole(2, 2, 1, 400),
        whole(3, 2, 1, 350),
        whole(4, 2, 6, 200),
        whole(4, 3, 0, 100, Alphabet::latin),
        technique(5, 4, 9, 9, 60),
        technique(5, 4, 20, 5, 90),
        technique(6, 4, 10, 5, 80),
    };
    const Progress progress = summarise(records);
    // The lists count from 0, so index 1 is exercise 2.
    const ExerciseProgress& second = progress.initial_russian.exercises[1];
    EXPECT_EQ(second.finished, 4);
    EXPECT_EQ(second.last, records[3]);
    EXPECT_EQ(second.best, records[2]);
    EXPECT_EQ(progress.initial_russian.exercises[2].finished, 0) << "the Latin one is apart";
    EXPECT_EQ(progress.initial_latin.exercises[2].finished, 1);
    const ExerciseProgress& fourth = progress.technique.exercises[3];
    EXPECT_EQ(fourth.finished, 3);
    // The first result has the fewest errors, 9, but at 0.9 a line it loses to the two at 0.5. Of
    // these, 80 seconds beats 90, although the shorter one has 10 errors and the other 20.
    EXPECT_EQ(fourth.best, records[7]) << "errors per line first, then seconds";
}

// Skipping every frame with TAB takes seconds and makes no error: such a result
// is the latest, but neither done nor the best.
TEST(Summary, AResultWithSkippedFramesIsNeitherDoneNorBest) {
    const std::vector<Record> records = {
        whole(1, 1, 3, 300),
        skipping(2, 1, 20, 0, 9),
        skipping(3, 2, 1, 0, 200),
    };
    const Progress progress = summarise(records);
    const ExerciseProgress& first = progress.initial_russian.exercises[0];
    // Two passes reached the end, but only the one without skipped frames is counted. The later
    // one with no errors in 9 seconds would otherwise win on both measures.
    EXPECT_EQ(first.finished, 1);
    EXPECT_TRUE(first.done());
    EXPECT_EQ(first.best, records[0]);
    EXPECT_EQ(first.last, records[1]);
    const ExerciseProgress& second = progress.initial_russian.exercises[1];
    EXPECT_FALSE(second.done()) << "one frame skipped is enough";
    EXPECT_EQ(second.best, std::nullopt);
    EXPECT_EQ(second.last, records[2]);
    // The course's latest record takes in skipped passes too, so it tells where the learner
    // stopped and not what was achieved.
    EXPECT_EQ(progress.initial_russian.latest, records[2]);
}

TEST(Summary, LatestRecordOfACourseIsWhereTheLearnerStopped) {
    const std::vector<Record> records = {
        whole(1, 1, 0, 60),
        left(2, Unit::initial, 2, 7),
        technique(3, 1, 0, 0, 50),
        left(4, Unit::speed_test, 0, 40),
        left(4, Unit::speed_test, 0, 0),
        speed(4, 150),
    };
    const Progress progress = summarise(records);
    // The abandoned exercise is later than the finished one, so it is the stop even though nothing
    // was completed in it.
    EXPECT_EQ(progress.initial_russian.latest, records[1]);
    EXPECT_EQ(progress.technique.latest, records[2]) << "a speed test leaves no stop";
    EXPECT_FALSE(progress.initial_latin.started());
    // The two abandoned tests reached 40 and 0; only the first is counted, and neither is listed
    // among the tests.
    EXPECT_EQ(progress.speed.abandoned, 1) << "ESC before any key is no test taken";
    EXPECT_EQ(progress.speed.tests.size(), 1U);
}

// Days with two tests give their mean: day 1 is (100 + 300) / 2 = 200 and day 5 is (140 + 160) / 2
// = 150. Day 4 has no test and gets no entry. The last five are taken by test and not by day, so
// both tests of day 1 drop out and the mean is 660 / 5 = 132.
TEST(Summary, SpeedTestsBestMeanOfLastFiveAndOneValuePerDay) {
    const std::vector<Record> records = {speed(1, 100), speed(1, 300, 12), speed(2, 120),
                                         speed(3, 130), speed(5, 140),     speed(5, 160, 12),
                                         speed(6, 110)};
    const SpeedProgress progress = summarise(records).speed;
    EXPECT_EQ(progress.tests.size(), 7U);
    EXPECT_EQ(progress.best, records[1]);
    EXPECT_DOUBLE_EQ(progress.mean_of_last_five, (120 + 130 + 140 + 160 + 110) / 5.0);
    const std::int64_t first = day_number(2026, 12, 1);
    EXPECT_EQ(progress.days, (std::vector<DaySpeed>{{first, 200.0},
                                                    {first + 1, 120.0},
                                                    {first + 2, 130.0},
                                                    {first + 4, 150.0},
                                                    {first + 5, 110.0}}));
}

// Moves on by one byte after a match, so overlapping matches count as well: "aa" is found twice in
// "aaa".
std::size_t count_in(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Offsets are added to a day number and not to a day of the month, so gaps between tests are
// written simply by leaving offsets out.
std::vector<DaySpeed> days_from(int first_day, const std::vector<std::pair<int, double>>& values) {
    std::vector<DaySpeed> days;
    for (const auto& [offset, value] : values) {
        days.push_back({day_number(2026, 12, first_day) + offset, value});
    }
    return days;
}

TEST(SpeedChart, OneBarPerDayScaledToTheBestDay) {
    // 160 is the top; 80 half of it; 20 one row; a day without a test stays empty.
    const auto lines =
        speed_chart(days_from(1, {{0, 80.0}, {1, 160.0}, {3, 20.0}}), 16, false).lines;
    const std::vector<std::string> expected = {
        "160 ┤  █", "    │  █", "    │  █",     "    │  █",      "    │█ █",
        "    │█ █", "    │█ █", "    │█ █   █", "  0 └────────", "     01.12 04.12",
    };
    // Eight rows stand for 160, so each is worth 20. The scale takes 5 of the 16 columns and
    // leaves 11: four days of a bar and a blank need 8, while bars two wide would need 12. The
    // empty third day still keeps its two columns, which makes the gap before the last bar.
    EXPECT_EQ(lines, expected);
}

TEST(SpeedChart, WideTerminalsGetWiderBarsAndSmallValuesStillShow) {
    const auto lines =
        speed_chart(days_from(10, {{0, 300.0}, {1, 3.0}, {2, 150.0}}), 40, false).lines;
    ASSERT_EQ(lines.size(), 10U);
    EXPECT_EQ(lines[0], "300 ┤██");
    EXPECT_EQ(lines[4], "    │██    ██");
    // A row is worth 300 / 8 = 37.5, so a speed of 3 is less than one eighth of a row; it is still
    // drawn as the lowest block, so that the day does not look like one without a test. 150 fills
    // exactly four rows, beginning at index 4.
    EXPECT_EQ(lines[7], "    │██ ▁▁ ██");
    EXPECT_EQ(lines[9], "     10.12 12.12");
}

TEST(SpeedChart, KeepsTheLatestDaysWhenTheyDoNotFit) {
    std::vector<std::pair<int, double>> values;
    for (int day = 0; day < 30; ++day) {
        // Day 0 has the outlier of 1000 and the later days climb from 51 to 79, so the top label
        // tells which days were used for the scale.
        values.push_back({day, day == 0 ? 1000.0 : 50.0 + day});
    }
    const SpeedChart chart = speed_chart(days_from(1, values), 20, false);
    for (const std::string& line : chart.lines) {
        EXPECT_LE(columns(line), 20U) << line;
    }
    // The day of 1000 is out of view, so the scale tops at the best day shown.
    EXPECT_TRUE(chart.lines[0].starts_with("  79 ┤")) << chart.lines[0];
    EXPECT_TRUE(chart.lines.back().ends_with("30.12")) << chart.lines.back();
    // Fourteen days fit beside a scale four digits wide.
    EXPECT_EQ(chart.hidden_days, 16U);
    // At 80 columns there is room for all thirty days, so nothing may be reported as hidden.
    EXPECT_EQ(speed_chart(days_from(1, values), 80, false).hidden_days, 0U);
}

// The axis stands at a round value below the slowest day, so that a rise from
// 150 to 190 does not look flat; at 0 where the days are alike or start near it.
TEST(SpeedChart, TheAxisStartsAtARoundValueBelowTheSlowestDay) {
    // The floor lies below the slowest day even when that day is itself a round value: 150 gives
    // 140, so its bar keeps some height. How round the value is depends on the spread: 152.5 to
    // 158 gives 152, while 1000 to 1200 gives 950.
    const struct {
        double lowest;
        double highest;
        double floor;
    } cases[] = {
        {150, 190, 140}, {151, 190, 150}, {152.5, 158, 152}, {1000, 1200, 950}, {20, 160, 0},
        {3, 300, 0},     {80, 80, 0},     {0, 100, 0},       {0.4, 0.9, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chart_floor(c.lowest, c.highest), c.floor) << c.lowest << " to " << c.highest;
    }
    const auto lines = speed_chart(days_from(1, {{0, 150.0}, {1, 170.0}, {2, 190.0}}), 16, false);
    // From 140 to 190 over eight rows, a row is worth 6.25. 170 lies 30 above the floor, or 4.8
    // rows: four full blocks and one of six eighths. 150 lies 10 above it, or 1.6 rows: one full
    // block and one of five eighths.
    const std::vector<std::string> expected = {
        "190 ┤      ██", "    │      ██", "    │      ██", "    │   ▆▆ ██",  "    │   ██ ██",
        "    │   ██ ██", "    │▅▅ ██ ██", "    │██ ██ ██", "140 └─────────", "     01.12 03.12",
    };
    EXPECT_EQ(lines.lines, expected);
}

TEST(SpeedChart, ColourOnlyWhenAsked) {
    const auto days = days_from(1, {{0, 80.0}});
    for (const std::string& line : speed_chart(days, 40, false).lines) {
        EXPECT_EQ(line.find('\033'), std::string::npos);
    }
    // The top row is where the best day's bar must stand, so the colour code is sure to be needed
    // there.
    EXPECT_NE(speed_chart(days, 40, true).lines[0].find("\033[32m"), std::string::npos);
}

TEST(ProgressReport, ShowsEveryExerciseWithItsMarkAndWhereTheLearnerStopped) {
    // Built by hand and not read from a file, so the counts of damaged and newer lines can be set
    // directly; the report has to show their sum, 3, beside the two parts.
    JournalContents contents;
    contents.records = {whole(1, 1, 3, 125), whole(2, 1, 1, 130), left(3, Unit::initial, 2, 7),
                        speed(3, 150), speed(4, 180)};
    contents.garbled = 2;
    contents.newer = 1;
    const std::string report = progress_report(contents, "/j", ReportStyle{80, false});
    // Prints the whole report with the missing piece, because a bare failed search would not show
    // what was written instead.
    const auto has = [&](const std::string& text) {
        EXPECT_NE(report.find(text), std::string::npos) << "missing: " << text << "\n" << report;
    };
    has("Журнал: /j, записей: 5\n");
    has("Пропущено строк: 3 (повреждённых: 2, из более новой версии: 1)\n");
    has("НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ, русские буквы\n");
    // 130 seconds print as 2:10. The second pass has fewer errors, so it is both the last and the
    // best result. The first result is 16 columns wide and is padded by 20; the dash in the next
    // row is padded by 35, so in both rows the best result begins 36 columns further on.
    has("     1  ✓           2  ошибок 1 за 2:10" + std::string(20, ' ') + "ошибок 1 за 2:10\n");
    has("     2  ·           0  —" + std::string(35, ' ') + "—\n");
    has("     9  ·           0  —");
    has("  Остановились: упражнение 2 прервано, пройдено кадров: 7 (03.12.2026 10:00)\n");
    has("НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ, латинские буквы\n  Ещё не начат.\n");
    has("СОВЕРШЕНСТВОВАНИЕ ТЕХНИКИ ПЕЧАТИ\n  Ещё не начат.\n");
    has("  Проверок: 2\n");
    has("  Последняя: 180 знак/мин, ошибок 4, точность 98,9 % (04.12.2026)\n");
    has("  Лучшая: 180 знак/мин (04.12.2026)\n");
    // With fewer than five tests the mean covers what there is: (150 + 180) / 2 = 165, and the
    // line names 2.
    has("  Средняя по 2 последним: 165 знак/мин\n");
    has("  180 ┤   ██\n");
    EXPECT_EQ(report.find('\033'), std::string::npos) << "plain text without colour";
}

// The mean's line agrees with its number of tests: one test is "последней".
TEST(ProgressReport, TheMeanOfTheLastTestsNamesHowManyInGoodRussian) {
    // The third row has six tests and must still say 5. Its first test, 90, is left out, so the
    // mean is exactly 100; counted in, it would pull the result below that.
    struct Row {
        std::vector<Record> tests;
        const char* line;
    };
    const Row rows[] = {
        {{speed(1, 150)}, "  Средняя по 1 последней: 150 знак/мин\n"},
        {{speed(1, 150), speed(2, 170)}, "  Средняя по 2 последним: 160 знак/мин\n"},
        {{speed(1, 90), speed(1, 100), speed(2, 100), speed(3, 100), speed(4, 100), speed(5, 100)},
         "  Средняя по 5 последним: 100 знак/мин\n"},
    };
    for (const Row& row : rows) {
        JournalContents contents;
        contents.records = row.tests;
        const std::string report = progress_report(contents, "/j", ReportStyle{80, false});
        EXPECT_NE(report.find(row.line), std::string::npos) << row.line << report;
    }
}

// The stored 15 is in tenths and prints as 1,5 with a decimal comma; 185 seconds print as 3:05.
// Colour is on here, so the heading is looked for together with its bold codes.
TEST(ProgressReport, TechniqueResultsShowErrorsPerLine) {
    JournalContents contents;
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
    contents.records = {technique(1, 3, 14, 14, 754), technique(2, 3, 12, 12, 600),
                        whole(3, 1, 2, 100)};
    // The second pass has fewer errors a line, 1.2 against 1.4, so it is the last and the best at
    // once. That is why the same text is expected in both places.
    const std::string last = "ошибок 12 (1,2 на строку) за 10:00";
    const std::string best = last;
    const struct {
        int width;
        bool one_row;
    } cases[] = {{120, true}, {80, false}, {60, false}};
    // The columns before the result take 23, and each result takes 34: together 91 before any gap,
    // which fits into 120 but not into 80 or 60.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string report = progress_report(contents, "/j", ReportStyle{c.width, false});
        const std::vector<std::string> rows = lines_of(report);
        // Exercise 3 is done only in the technique course, so the done mark picks that row out;
        // the unfinished exercise 3 of the initial course does not match.
        const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& line) {
            return line.starts_with("     3  ✓");
        });
        ASSERT_NE(row, rows.end()) << report;
        EXPECT_LE(columns(*row), static_cast<std::size_t>(c.width)) << *row;
        if (c.one_row) {
            EXPECT_EQ(count_in(*row, last), 2U) << *row;
        } else {
            // Fatal, because row[1] is read below and would lie past the end if this were the last
            // line.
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
        // Two results of 16 columns after the first 23 fit even into 60, so the layout is chosen
        // for each table and not once for the report.
        EXPECT_EQ(count_in(*first, "ошибок 2 за 1:40"), 2U) << *first;
    }
}

// A pass with skipped frames shows as the last result, with what it skipped,
// restarted and worked off, but earns no done mark and is not the best.
TEST(ProgressReport, SkippedFramesRestartsAndCryptogramsAreShown) {
    JournalContents contents;
    // Exercise 1 has a full pass followed by a skipped one, exercise 3 only a skipped one, and
    // exercise 2 a full pass with 1 restart and 6 cryptograms.
    contents.records = {
        whole(1, 1, 3, 300),
        skipping(2, 1, 20, 0, 9),
        skipping(2, 3, 20, 0, 9),
        Record{at(3), InitialExercise{Alphabet::russian, 2, 20, 0, 4, 1, 6, 400}},
    };
    const std::string report = progress_report(contents, "/j", ReportStyle{80, false});
    const auto has = [&](const std::string& text) {
        EXPECT_NE(report.find(text), std::string::npos) << "missing: " << text << "\n" << report;
    };
    const std::string tabbed = "ошибок 0 за 0:09, пропущено кадров 20";
    const std::string worked_off = "ошибок 4 за 6:40, заново 1, криптограмм 6";
    // As wide as the columns before the result, so that the best result stands straight under the
    // last.
    const std::string under(23, ' ');
    // The long results change the heading too: it announces the best result under the last instead
    // of beside it.
    has("  Упр.  Пройдено  Раз  Последний, под ним лучший\n");
    has("     1  ✓           1  " + tabbed + "\n" + under + "ошибок 3 за 5:00\n");
    has("     2  ✓           1  " + worked_off + "\n" + under + worked_off + "\n");
    has("     3  ·           0  " + tabbed + "\n" + under + "—\n");
    has("  Остановились: упражнение 2 пройдено до конца (03.12.2026 10:00)\n");

    // Without the latest record, the skipped pass of exercise 3 becomes the stop. Its sentence
    // says the end was reached but names the 20 frames skipped, and at 80 columns it goes on in a
    // second line indented by four.
    contents.records.pop_back();
    const std::string stopped = progress_report(contents, "/j", ReportStyle{80, false});
    EXPECT_NE(stopped.find("  Остановились: упражнение 3 доведено до конца, но пропущено кадров: "
                           "20\n    (02.12.2026 10:00)\n"),
              std::string::npos)
        << stopped;
}

// Nothing the report prints is wider than the terminal, down to 40 columns: long
// paths break after a "/", long results and sentences at blanks, each going on
// indented under itself.
TEST(ProgressReport, EveryLineFitsTheWidth) {
    // Has no blanks, so its only good places to break are after the slashes, and each part between
    // them is short enough for 40 columns once indented.
    const std::string path =
        "/home/a-learner-with-a-long-name/.local/state/typing-tutor/"
        "journals-of-the-class/journal-of-this-learner";
    JournalContents contents;
    // Numbers of several digits make the result texts long, and the abandoned exercise and the
    // speed tests bring in the report's other sentences and the chart.
    contents.records = {
        Record{at(1), InitialExercise{Alphabet::latin, 9, 12345, 678, 99999, 4321, 87654, 999999}},
        Record{at(2), InitialExercise{Alphabet::latin, 8, 20, 0, 0, 0, 0, 60}},
        Record{at(3), TechniqueExercise{16, 999, 99999, 1001, 999999}},
        left(4, Unit::technique, 12, 9999),
        speed(4, 150),
        speed(5, 190),
    };
    contents.garbled = 12;
    contents.newer = 3;
    contents.torn_end = true;
    for (const int width : {40, 60, 80, 100}) {
        // The limit is the same with colour, because the codes take no columns; counting them
        // would make the coloured report wrap earlier.
        for (const bool colour : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (colour ? " in colour" : ""));
            const std::string report = progress_report(contents, path, ReportStyle{width, colour});
            for (const std::string& line : lines_of(report)) {
                EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
            }
            // The path is all there, broken only between its folders.
            std::string first_lines = report.substr(0, report.find(", записей"));
            // Wrapping adds only line feeds and blanks, so removing both must give the path back.
            // The blank after "Журнал:" goes too, which is why the expected text has none. This
            // works only while the path itself contains no blank.
            std::erase(first_lines, ' ');
            std::erase(first_lines, '\n');
            EXPECT_EQ(first_lines, "Журнал:" + path) << report;
            if (width >= 80) {
                EXPECT_NE(report.find("/home/a-learner-with-a-long-name/.local/state/"),
                          std::string::npos)
                    << "unbroken where the path fits";
            }
        }
    }
}

// The same for the technique course's lines skipped with TAB.
TEST(Summary, ATechniqueResultWithSkippedLinesIsNeitherDoneNorBest) {
    // The second and third records have no errors at all, so on errors or errors per line they
    // would be the best; the last number, the lines skipped, is what rules them out.
    const std::vector<Record> records = {
        technique(1, 5, 4, 4, 300),
        Record{at(2), TechniqueExercise{5, 10, 0, 0, 9, /*skipped=*/10}},
        Record{at(3), TechniqueExercise{6, 10, 0, 0, 250, /*skipped=*/1}},
    };
    const Progress progress = summarise(records);
    const ExerciseProgress& fifth = progress.technique.exercises[4];
    EXPECT_EQ(fifth.finished, 1);
    EXPECT_EQ(fifth.best, records[0]);
    EXPECT_EQ(fifth.last, records[1]);
    const ExerciseProgress& sixth = progress.technique.exercises[5];
    EXPECT_FALSE(sixth.done()) << "one line skipped is enough";
    // A last result without any best one: the exercise was reached but not yet earned.
    EXPECT_EQ(sixth.best, std::nullopt);
    EXPECT_EQ(sixth.last, records[2]);

    JournalContents contents;
    contents.records = records;
    const std::string report = progress_report(contents, "/j", ReportStyle{100, false});
    EXPECT_NE(report.find("ошибок 0 (0,0 на строку) за 0:09, пропущено строк 10"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  Остановились: упражнение 6 доведено до конца, но пропущено строк: 1 "
                          "(03.12.2026 10:00)\n"),
              std::string::npos)
        << report;
    // The note on skipped lines lengthens both the result and the sentence on the stop, so narrow
    // widths are checked again with it.
    for (const int width : {40, 60}) {
        for (const std::string& line :
             lines_of(progress_report(contents, "/j", ReportStyle{width, false}))) {
            EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
        }
    }
}

// Practice sessions have a section of their own after the speed tests: how many,
// the latest, the best speed and the best accuracy (each the first to reach it)
// and the last day, with the sessions of that day; it fits down to 40 columns.
TEST(ProgressReport, PracticeSessionsHaveTheirOwnSection) {
    JournalContents contents;
    // The third number is the accuracy in tenths, the fourth the hour. Days 2 and 3 share the best
    // speed, 170, and the best accuracy, 99.0 %, and the report must name day 2 for both. The two
    // hours on day 3 make two sessions of one day, of which the evening one is the latest.
    contents.records = {practice(1, 120, 950), practice(2, 170, 990), speed(2, 150),
                        practice(3, 170, 990, 9), practice(3, 140, 960, 18)};
    const std::string report = progress_report(contents, "/j", ReportStyle{80, false});
    // Compared with the end of the report, so this also shows that no section follows the practice
    // one.
    EXPECT_TRUE(
        report.ends_with("\nПРАКТИКА ПО СЛАБЫМ КЛАВИШАМ\n"
                         "  Занятий: 4\n"
                         "  Последнее: 140 знак/мин, точность 96,0 %, ошибок 9 за 2:30 "
                         "(03.12.2026)\n"
                         "  Лучшая скорость: 170 знак/мин (02.12.2026)\n"
                         "  Лучшая точность: 99,0 % (02.12.2026)\n"
                         "  Последний день занятий: 03.12.2026, занятий за день: 2\n"))
        << report;
    // The sessions are no course's exercises and no speed tests.
    EXPECT_NE(report.find("Проверок: 1\n"), std::string::npos) << report;
    // The two halves of the initial course and the technique course each say they were not begun,
    // so the practice sessions were not taken for exercises.
    EXPECT_EQ(count_in(report, "Ещё не начат."), 3U) << report;
    for (const int width : {40, 60}) {
        const std::string narrow = progress_report(contents, "/j", ReportStyle{width, true});
        for (const std::string& line : lines_of(narrow)) {
            EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
        }
        EXPECT_NE(narrow.find("Занятий: 4"), std::string::npos) << narrow;
    }
    // Without sessions the report has no such section.
    contents.records = {speed(2, 150)};
    EXPECT_EQ(progress_report(contents, "/j", ReportStyle{80, false}).find("ПРАКТИКА"),
              std::string::npos);
}

// A path is whatever bytes the learner or a folder name holds: none of them may
// reach the terminal as a control character.
TEST(ProgressReport, ControlCharactersOfThePathShowAsQuestionMarks) {
    JournalContents contents;
    contents.records = {speed(1, 100)};
    // The literal is split because a hex escape takes in the hex digits after it: joined, \x9b and
    // the 2 would be read as a single escape. The bytes C2 9B are the UTF-8 form of U+009B, a
    // control character that some terminals obey like ESC [.
    const std::string path =
        "/tmp/\033]0;title\a/\x7f\xc2\x9b"
        "2J/журнал";
    const std::string report = progress_report(contents, path, ReportStyle{80, false});
    // Each control character becomes one question mark: ESC, BEL, DEL and the two bytes of U+009B
    // together. The Cyrillic name has bytes above 7F too and must come through unchanged.
    EXPECT_TRUE(report.starts_with("Журнал: /tmp/?]0;title?/??2J/журнал, записей: 1\n")) << report;
    EXPECT_TRUE(empty_journal_line(path, true).starts_with("Журнала пока нет (/tmp/?]0;title?/"));
}

TEST(WrapLine, BreaksAtBlanksThenAfterSlashesThenWhereItMust) {
    using Lines = std::vector<std::string>;
    // A line exactly as wide as the limit stays whole. A run of blanks at a break is dropped, but
    // leading blanks are kept and are no place to break: "    abcdefgh" in 8 is cut inside the
    // word, after abcd. The indent counts in the width, so "abcdefghij" in 4 goes on with only
    // three letters a line. Letters count as characters and colour codes as nothing. An indent of
    // 5 in a width of 3 would leave no room for text, so it is left out.
    const struct {
        std::string text;
        std::size_t width;
        std::size_t indent;
        Lines lines;
    } cases[] = {
        {"abc def", 7, 2, {"abc def"}},
        {"abc def ghi", 8, 2, {"abc def", "  ghi"}},
        {"abcd efgh", 4, 0, {"abcd", "efgh"}},
        {"ab    cd", 4, 0, {"ab", "cd"}},
        {"    abcdefgh", 8, 2, {"    abcd", "  efgh"}},
        {"/home/user/long", 9, 2, {"/home/", "  user/", "  long"}},
        {"abcdefghij", 4, 1, {"abcd", " efg", " hij"}},
        {"ошибок 12", 6, 0, {"ошибок", "12"}},
        {"\033[1mabc\033[0m def", 3, 0, {"\033[1mabc\033[0m", "def"}},
        {"abc def", 3, 5, {"abc", "def"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_line(c.text, c.width, c.indent), c.lines) << c.text << " in " << c.width;
    }
}

}  // namespace
}  // namespace journal_test
