// The CSV export. The columns are the journal's own field names; a field that a
// record's kind does not have is left empty.
#include "journal/csv_export.h"

#include <array>
#include <cstdio>

namespace journal {

namespace {

// Turns journal records into CSV text: a header row, then one row for each record in the order
// given. A row is a fixed array of strings indexed by Column, so the order of the enumerators is
// the order of the fields in the output. For each record records_csv empties the row, writes the
// time and kind, and lets std::visit pick the RowFiller overload that writes the rest; append_row
// then quotes and joins the cells. A new column needs its enumerator and its HEADER name at the
// same position.
enum Column : std::size_t {
    DATE,
    TIME,
    UTC_OFFSET_MINUTES,
    KIND,
    COURSE,
    ALPHABET,
    EXERCISE,
    FRAMES,
    SKIPPED,
    RESTARTED,
    CRYPTOGRAMS,
    LINES,
    ERRORS,
    ERRORS_PER_LINE,
    TEXT,
    CHARACTERS,
    SPEED,
    ACCURACY,
    REACHED,
    SECONDS,
    COLUMN_COUNT
};

// Matched to Column by position alone. A name too many does not compile, but one too few does, and
// leaves the last heading empty.
constexpr std::array<std::string_view, COLUMN_COUNT> HEADER = {"date",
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
                                                               "seconds"};

using Row = std::array<std::string, COLUMN_COUNT>;

// Integer arithmetic keeps the decimal point a point in any locale and avoids rounding: 973 gives
// 97.3 and 5 gives 0.5. The value must not be negative, since the remainder would bring a minus
// sign of its own after the point.
std::string tenths_text(int tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Pads with a zero, so 7 gives 07; a longer number is not cut to two digits, only to the seven
// characters the buffer holds.
std::string two_digits(int value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", value);
    return text.data();
}

// The visitor for a record's entry. It refers to the caller's row, which is why its const
// operators can write there, and it must not outlive that row. std::visit needs an overload for
// each kind of entry, so a new kind without one does not compile.
struct RowFiller {
    Row& row;

    void operator()(const InitialExercise& e) const {
        row[COURSE] = "initial";
        row[ALPHABET] = alphabet_name(e.alphabet);
        row[EXERCISE] = std::to_string(e.exercise);
        row[FRAMES] = std::to_string(e.frames);
        row[SKIPPED] = std::to_string(e.skipped);
        row[ERRORS] = std::to_string(e.errors);
        row[RESTARTED] = std::to_string(e.restarted);
        row[CRYPTOGRAMS] = std::to_string(e.cryptograms);
        row[SECONDS] = std::to_string(e.seconds);
    }
    void operator()(const TechniqueExercise& e) const {
        row[COURSE] = "technique";
        row[EXERCISE] = std::to_string(e.exercise);
        row[LINES] = std::to_string(e.lines);
        row[ERRORS] = std::to_string(e.errors);
        row[ERRORS_PER_LINE] = tenths_text(e.errors_per_line_tenths);
        row[SECONDS] = std::to_string(e.seconds);
    }
    // The text's number has a column of its own, and the exercise column stays empty.
    void operator()(const SpeedTest& e) const {
        row[COURSE] = "speed";
        row[TEXT] = std::to_string(e.text);
        row[CHARACTERS] = std::to_string(e.characters);
        row[SECONDS] = std::to_string(e.seconds);
        row[ERRORS] = std::to_string(e.errors);
        row[SPEED] = std::to_string(e.speed);
        row[ACCURACY] = tenths_text(e.accuracy_tenths);
    }
    void operator()(const LeftExercise& e) const {
        row[COURSE] = unit_name(e.unit);
        // Only the initial course has an alphabet to show, and a speed test has no exercise
        // number. A speed test that was left therefore adds just its course and how far it got.
        if (e.unit == Unit::initial) {
            row[ALPHABET] = alphabet_name(e.alphabet);
        }
        if (e.unit != Unit::speed_test) {
            row[EXERCISE] = std::to_string(e.exercise);
        }
        row[REACHED] = std::to_string(e.reached);
    }
    void operator()(const PracticeSession& e) const {
        row[COURSE] = "practice";
        row[ALPHABET] = alphabet_name(e.alphabet);
        row[CHARACTERS] = std::to_string(e.characters);
        row[SECONDS] = std::to_string(e.seconds);
        row[ERRORS] = std::to_string(e.errors);
        row[SPEED] = std::to_string(e.speed);
        row[ACCURACY] = tenths_text(e.accuracy_tenths);
    }
};

// Empty cells keep their commas, so each row has 20 fields and 19 separators whatever the record's
// kind. The last row ends in a line break too.
void append_row(std::string& out, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += csv_field(row[i]);
    }
    out += "\r\n";
}

}  // namespace

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". Other text, the empty field included, passes unchanged.
std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string records_csv(const std::vector<Record>& records) {
    std::string out;
    // A rough size to save reallocations; the string still grows when the rows are longer.
    out.reserve(64 + records.size() * 80);
    Row row;
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
        row[i] = HEADER[i];
    }
    append_row(out, row);
    for (const Record& record : records) {
        // Without this reset a cell that the next kind does not write, such as the alphabet, would
        // carry over from the record before.
        row = Row{};
        const Timestamp& t = record.time;
        row[DATE] = std::to_string(t.year) + "-" + two_digits(t.month) + "-" + two_digits(t.day);
        row[TIME] = two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
        // The date and time are written as the record holds them; the offset is given beside them
        // and not applied.
        row[UTC_OFFSET_MINUTES] = std::to_string(t.utc_offset_minutes);
        row[KIND] = kind_name(record.entry);
        std::visit(RowFiller{row}, record.entry);
        append_row(out, row);
    }
    return out;
}

}  // namespace journal
