// The CSV export read back by Python's csv module, a parser that knows RFC 4180.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "journal/record_fields.h"
#include "progress/csv_export.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The rows Python's csv module reads from `text`, printed back with separators
// that cannot occur in the fields.
Table parse_with_python(const std::string& text) {
    const ScratchDirectory scratch;
    const std::string path = scratch / "export.csv";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before Python opens it. Binary mode keeps each CR and LF as written.
    std::ofstream(path, std::ios::binary) << text;
    // newline="" hands the csv module the line ends untouched, so a CR LF inside quotes comes back
    // as it went in. strict=True turns malformed quoting into an exception, which shows below as a
    // non-zero exit status.
    const std::string command =
        "python3 -c 'import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"), "
        "strict=True))\n"
        "sys.stdout.write(\"\\x1e\".join(\"\\x1f\".join(row) for row in rows))' " +
        path;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while (pipe != nullptr && (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    // EXPECT does not stop the function, so a pipe that failed to open is carried as null past the
    // reading loop and counted here as status -1.
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << "python3 failed on:\n" << text;
    Table table;
    // A row begins with one empty field because a separator stands between fields: "a" followed by
    // one \x1f is the two fields "a" and "". Starting from no fields would also leave row.back()
    // without an element.
    std::vector<std::string> row(1);
    for (const char c : output) {
        if (c == '\x1e') {
            table.push_back(row);
            row.assign(1, "");
        } else if (c == '\x1f') {
            row.emplace_back();
        } else {
            row.back() += c;
        }
    }
    // join puts no separator after the last row, so that row is still pending here. Empty output
    // therefore gives one row with one empty field, not an empty table.
    table.push_back(row);
    return table;
}

TEST(CsvExport, FieldsThatNeedQuotesSurviveAParser) {
    const std::vector<std::string> fields = {
        "plain", "a,b", "say \"hi\"", "two\nlines", "cr\rlf\r\n", "", "\"", "упражнение, 3",
    };
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line.append(i > 0 ? "," : "").append(csv_field(fields[i]));
    }
    EXPECT_EQ(csv_field("plain"), "plain");
    EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    // The expected table has a single row: a line break that got out of its quotes would split it
    // into more.
    EXPECT_EQ(parse_with_python(line + "\r\n"), Table{fields});
}

TEST(CsvExport, EveryRecordIsOneRowUnderTheHeader) {
    // One record for each shape of row, with offsets on both sides of zero. The two abandoned
    // exercises differ in their unit, which decides whether alphabet and exercise are filled in.
    const std::vector<Record> records = {
        Record{Timestamp{2026, 12, 5, 9, 7, 3, 180},
               InitialExercise{Alphabet::latin, 2, 14, 1, 3, 1, 2, 312}},
        Record{Timestamp{2026, 12, 6, 23, 0, 0, -330}, TechniqueExercise{16, 12, 7, 5, 95, 2}},
        Record{Timestamp{2026, 12, 7, 8, 0, 0, 0}, SpeedTest{25, 300, 181, 6, 99, 980}},
        Record{Timestamp{2026, 12, 7, 8, 5, 0, 0},
               LeftExercise{Unit::initial, Alphabet::russian, 9, 4}},
        Record{Timestamp{2026, 12, 7, 8, 6, 0, 0},
               LeftExercise{Unit::speed_test, Alphabet::russian, 0, 120}},
    };
    const std::string csv = records_csv(records);
    // Checked on the raw text, since the parser reads the same rows with or without a final line
    // end.
    EXPECT_TRUE(csv.ends_with("\r\n"));
    // Ratios are stored in tenths: the technique record's 5 is written 0.5, the speed test's 980
    // is written 98.0. A column that does not apply stays empty, so the abandoned speed test shows
    // neither its alphabet nor its exercise 0.
    const Table expected = {
        {"date",
         "time",
         "utc_offset_minutes",
         "kind",
         "course",
         "alphabet",
         "exercise",
         "frames",
         "skipped",
         "restarted",
         "cryptograms",
         "lines",
         "errors",
         "errors_per_line",
         "text",
         "characters",
         "speed",
         "accuracy",
         "reached",
         "seconds"},
        {"2026-12-05", "09:07:03", "180", "initial", "initial", "latin", "2", "14", "1", "1",
         "2",          "",         "3",   "",        "",        "",      "",  "",   "",  "312"},
        {"2026-12-06", "23:00:00", "-330", "technique", "technique", "", "16", "", "2", "",
         "",           "12",       "7",    "0.5",       "",          "", "",   "", "",  "95"},
        {"2026-12-07", "08:00:00", "0", "speed", "speed", "",    "",   "",     "", "",
         "",           "",         "6", "",      "25",    "300", "99", "98.0", "", "181"},
        {"2026-12-07", "08:05:00", "0", "left", "initial", "russian", "9", "", "",  "",
         "",           "",         "",  "",     "",        "",        "",  "", "4", ""},
        {"2026-12-07", "08:06:00", "0", "left", "speed", "", "", "", "",    "",
         "",           "",         "",  "",     "",      "", "", "", "120", ""},
    };
    EXPECT_EQ(parse_with_python(csv), expected);
}

// Every field of the journal's table of kinds has a column of its own name.
TEST(CsvExport, EveryFieldOfTheRecordTableHasItsColumn) {
    const Table header = parse_with_python(records_csv({}));
    ASSERT_EQ(header.size(), 1U);
    // Ties the export to the journal's own table: a field added to a kind without a column of that
    // name fails here. The check goes one way, so columns such as date need no entry in the table.
    for (const KindRow& kind : record_kinds()) {
        for (const FieldRow& field : kind.fields) {
            EXPECT_NE(std::ranges::find(header[0], std::string(field.name)), header[0].end())
                << kind.name << " " << field.name;
        }
    }
}

TEST(CsvExport, NoRecordsGivesTheHeaderAlone) {
    EXPECT_EQ(parse_with_python(records_csv({})).size(), 1U);
}

}  // namespace
}  // namespace journal_test
