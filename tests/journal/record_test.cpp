// The record line: what each kind writes, that it reads back as it was, and that
// anything else reads as garbled (or as a newer version), never as a record.
#include <gtest/gtest.h>

#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

// Each record is checked in both directions against a line spelled out in full, so a change made
// alike in the writer and the parser still fails here.
TEST(RecordLine, EachKindWritesItsDocumentedLine) {
    const struct {
        // Figures are written as the record holds them and are not worked out again: the technique
        // record with 7 errors in 12 lines holds 5 tenths and writes 0.5, although 7 / 12 would
        // round to 0.6. The offset of -330 minutes is written as -05:30.
        Record record;
        std::string line;
    } cases[] = {
        {Record{Timestamp{2026, 12, 5, 9, 7, 3, 180},
                InitialExercise{Alphabet::latin, 2, 14, 1, 3, 1, 2, 312}},
         "1\t2026-12-05T09:07:03+03:00\tinitial\talphabet=latin\texercise=2\tframes=14\t"
         "skipped=1\terrors=3\trestarted=1\tcryptograms=2\tseconds=312\n"},
        {Record{Timestamp{2026, 1, 31, 23, 59, 59, -330}, TechniqueExercise{16, 12, 7, 5, 95}},
         "1\t2026-01-31T23:59:59-05:30\ttechnique\texercise=16\tlines=12\terrors=7\t"
         "errors_per_line=0.5\tseconds=95\n"},
        // Skipped lines are written only where there are any, in a line of version 2.
        {Record{Timestamp{2026, 1, 31, 8, 0, 0, 0}, TechniqueExercise{3, 10, 0, 0, 9, 10}},
         "2\t2026-01-31T08:00:00+00:00\ttechnique\texercise=3\tlines=10\tskipped=10\t"
         "errors=0\terrors_per_line=0.0\tseconds=9\n"},
        {Record{Timestamp{2026, 12, 20, 0, 0, 0, 0}, SpeedTest{25, 300, 181, 6, 99, 980}},
         "1\t2026-12-20T00:00:00+00:00\tspeed\ttext=25\tcharacters=300\tseconds=181\t"
         "errors=6\tspeed=99\taccuracy=98.0\n"},
        {Record{Timestamp{2026, 12, 20, 8, 0, 0, 60},
                LeftExercise{Unit::initial, Alphabet::russian, 9, 4}},
         "1\t2026-12-20T08:00:00+01:00\tleft\tcourse=initial\talphabet=russian\texercise=9\t"
         "reached=4\n"},
        {Record{Timestamp{2026, 12, 20, 8, 0, 0, 60},
                LeftExercise{Unit::technique, Alphabet::russian, 3, 0}},
         "1\t2026-12-20T08:00:00+01:00\tleft\tcourse=technique\texercise=3\treached=0\n"},
        {Record{Timestamp{2026, 12, 20, 8, 0, 0, 60},
                LeftExercise{Unit::speed_test, Alphabet::russian, 0, 120}},
         "1\t2026-12-20T08:00:00+01:00\tleft\tcourse=speed\treached=120\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_record(c.record), c.line);
        std::string_view line = c.line;
        // The parser takes a line without its newline, so the last character is dropped from the
        // view; the text itself stays whole for the messages below.
        line.remove_suffix(1);
        const ParsedLine parsed = parse_line(line);
        ASSERT_EQ(parsed.kind, LineKind::record) << c.line;
        // Comparing whole records also covers fields the line leaves out. A left speed test writes
        // neither alphabet nor exercise, so the parser must fill in russian and 0 for the records
        // to be equal.
        EXPECT_EQ(parsed.record, c.record) << c.line;
    }
}

TEST(RecordLine, HeaderNamesTheVersion) {
    // New journals get version 2, but a header of any of the versions tried here is accepted. The
    // header does not decide how the records are read, since every record line starts with a
    // version of its own.
    EXPECT_EQ(header_line(), "typing-tutor journal 2\n");
    EXPECT_EQ(parse_line("typing-tutor journal 1").kind, LineKind::header);
    EXPECT_EQ(parse_line("typing-tutor journal 7").kind, LineKind::header);
}

TEST(RecordLine, AnythingButAWholeRecordIsNoRecord) {
    // Several damaged lines below are made from this one by cutting it or adding to it.
    const std::string good =
        "1\t2026-12-05T09:07:03+03:00\ttechnique\texercise=16\tlines=12\terrors=7\t"
        "errors_per_line=0.5\tseconds=95";
    // If this line itself were refused, the cases made from it would pass for the wrong reason.
    ASSERT_EQ(parse_line(good).kind, LineKind::record);
    // Several cases lie one step past a value that EachKindWritesItsDocumentedLine accepts:
    // exercise 10 after 9 in the initial course, exercise 17 after 16 in technique, text 26 after
    // 25. Others change only the form, such as 01 for 1 or a comma for the decimal point. Cutting
    // 3 characters from the good line leaves "seconds" with no value; cutting only one would leave
    // seconds=9, a well-formed field.
    const struct {
        // A std::string and not a C string, because two cases hold zero bytes, where a C string
        // would end.
        std::string line;
        // The leading number is judged before the rest: 3 and 12 give newer_version even when
        // nothing after them makes sense, while 0 and x1 are garbled.
        LineKind kind;
    } cases[] = {
        {"", LineKind::blank},
        {"3\t2027-01-01T00:00:00+00:00\tspeed\twhatever=1", LineKind::newer_version},
        {"12\tanything at all", LineKind::newer_version},
        {good.substr(0, good.size() - 3), LineKind::garbled},  // torn inside the last field
        {good.substr(0, 40), LineKind::garbled},
        {good + "\textra=1", LineKind::garbled},
        {good + "\t", LineKind::garbled},
        {"0\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=1", LineKind::garbled},
        {"x1\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=1", LineKind::garbled},
        {"1\t2026-02-29T09:07:03+03:00\tleft\tcourse=speed\treached=1", LineKind::garbled},
        {"1\t2026-12-05 09:07:03+03:00\tleft\tcourse=speed\treached=1", LineKind::garbled},
        {"1\t2026-12-05T24:07:03+03:00\tleft\tcourse=speed\treached=1", LineKind::garbled},
        {"1\t2026-12-05T09:07:03*03:00\tleft\tcourse=speed\treached=1", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=-1", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=01", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=1000000000", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=sped\treached=1", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\treached=1\tcourse=speed", LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=initial\talphabet=greek\texercise=1\t"
         "reached=1",
         LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tleft\tcourse=initial\talphabet=latin\texercise=10\t"
         "reached=1",
         LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\ttechnique\texercise=17\tlines=1\terrors=0\t"
         "errors_per_line=0.0\tseconds=1",
         LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\ttechnique\texercise=1\tlines=1\terrors=0\t"
         "errors_per_line=0,5\tseconds=1",
         LineKind::garbled},
        // skipped: never in version 1, never 0, only in its place.
        {"1\t2026-12-05T09:07:03+03:00\ttechnique\texercise=1\tlines=4\tskipped=2\t"
         "errors=0\terrors_per_line=0.0\tseconds=1",
         LineKind::garbled},
        {"2\t2026-12-05T09:07:03+03:00\ttechnique\texercise=1\tlines=4\tskipped=0\t"
         "errors=0\terrors_per_line=0.0\tseconds=1",
         LineKind::garbled},
        {"2\t2026-12-05T09:07:03+03:00\ttechnique\texercise=1\tlines=4\terrors=0\t"
         "skipped=2\terrors_per_line=0.0\tseconds=1",
         LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tspeed\ttext=26\tcharacters=1\tseconds=1\terrors=0\t"
         "speed=1\taccuracy=100.0",
         LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tspeed\ttext=20\tcharacters=1\tseconds=1\terrors=0\t"
         "speed=1\taccuracy=100.1",
         LineKind::garbled},
        {"1\t2026-12-05T09:07:03+03:00\tsurprise\treached=1", LineKind::garbled},
        {std::string("1\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=1") + '\0',
         LineKind::garbled},
        {std::string(30, '\0'), LineKind::garbled},
        {"typing-tutor journal one", LineKind::garbled},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_line(c.line).kind, c.kind) << "line: " << c.line;
    }
}

TEST(RecordFigures, AccuracyAndErrorsPerLineRoundToOneDecimal) {
    // Both figures are whole numbers of tenths, rounded to the nearest. For 12 and 7 the accuracy
    // is 5 / 12 = 41.67 percent, so 417, and the errors per line are 7 / 12 = 0.583, so 6.
    const struct {
        // Stands for the characters in the first figure and for the lines in the second. A count
        // of 0 gives 0 for both instead of a division by zero.
        int count;
        // May exceed the count: with 25 errors over 10 the accuracy stops at 0 and does not go
        // negative, while the errors per line still come to 2.5.
        int errors;
        int accuracy;
        int per_line;
    } cases[] = {
        {363, 0, 1000, 0}, {363, 4, 989, 0}, {300, 6, 980, 0}, {3, 1, 667, 3},
        {3, 2, 333, 7},    {0, 0, 0, 0},     {10, 25, 0, 25},  {12, 7, 417, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accuracy_tenths(c.count, c.errors), c.accuracy) << c.count << " " << c.errors;
        // The two functions take their arguments in opposite order, count first above and errors
        // first here. Both are ints, so the compiler would not notice a swap.
        EXPECT_EQ(errors_per_line_tenths(c.errors, c.count), c.per_line)
            << c.errors << " over " << c.count;
    }
}

TEST(DayNumber, CountsCalendarDaysAcrossMonthsAndLeapYears) {
    // Fixes the starting day. The checks below compare differences only and would hold for any
    // other start.
    EXPECT_EQ(day_number(1970, 1, 1), 0);
    // 2024 has a 29 February between these dates, hence 2 days; the same dates in 2026 are 1 day
    // apart.
    EXPECT_EQ(day_number(2024, 3, 1) - day_number(2024, 2, 28), 2);
    EXPECT_EQ(day_number(2026, 3, 1) - day_number(2026, 2, 28), 1);
    EXPECT_EQ(day_number(2027, 1, 1) - day_number(2026, 12, 31), 1);
}

}  // namespace
}  // namespace journal_test
