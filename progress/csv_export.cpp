// The CSV export. The columns are the journal's own field names; a field that a
// record's kind does not have is left empty.
#include "progress/csv_export.h"

#include <array>
#include <cstdio>

#include "journal/record_fields.h"

namespace journal {

namespace {

// Builds the CSV text in memory, header first and then a row for each record in the order given.
// The enumerators index both HEADER and Row, so the three must keep one order. records_csv sets
// date, time, offset and kind by position, while fill_row finds the column of each remaining field
// by its name in HEADER. append_row passes every cell through csv_field, so cells are stored
// unquoted until then.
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
    // Kept last so that it equals the number of columns, 20; column_of also returns it for a name
    // it does not find.
    COLUMN_COUNT
};

// A new column needs its name here at the same position as its enumerator. With too few names the
// array still compiles and ends in empty ones.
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

// Pads with a zero, so 7 becomes 07; a longer number is not shortened to two digits.
std::string two_digits(int value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", value);
    return text.data();
}

std::size_t column_of(std::string_view name) {
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
        if (HEADER[i] == name) {
            return i;
        }
    }
    return COLUMN_COUNT;
}

// The kind's fields, each in the column of its name; the course column holds the
// kind where the kind has no course field.
void fill_row(Row& row, const Entry& entry) {
    const KindRow& kind = kind_row(entry);
    // Set before the loop so that a field named course overwrites it.
    row[COURSE] = kind.name;
    for (const FieldRow& field : kind.fields) {
        const std::size_t column = column_of(field.name);
        // A field whose name has no column is left out, and one with Presence::when is filled only
        // if field_written confirms it for this entry.
        if (column < COLUMN_COUNT &&
            (field.presence != Presence::when || field_written(field, entry))) {
            row[column] = field_text(field, entry);
        }
    }
}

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

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside a quoted field is doubled: a"b comes out as "a""b".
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
    // Only a size hint that saves reallocations: 100 records reserve 8064 bytes, and longer text
    // still grows the string.
    out.reserve(64 + records.size() * 80);
    Row row;
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
        row[i] = HEADER[i];
    }
    append_row(out, row);
    for (const Record& record : records) {
        // Empties the cells of the row before; without it, a field this kind lacks would show the
        // previous record's value.
        row = Row{};
        const Timestamp& t = record.time;
        row[DATE] = std::to_string(t.year) + "-" + two_digits(t.month) + "-" + two_digits(t.day);
        row[TIME] = two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
        row[UTC_OFFSET_MINUTES] = std::to_string(t.utc_offset_minutes);
        row[KIND] = kind_name(record.entry);
        fill_row(row, record.entry);
        append_row(out, row);
    }
    return out;
}

}  // namespace journal
