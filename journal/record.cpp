// The text form of a journal record: writing one line and reading it back. The
// reader accepts exactly what the writer writes, so that a torn or garbled line
// can never pass for a record with wrong figures.
#include "journal/record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <vector>

#include "journal/record_fields.h"

namespace journal {

namespace {

// Writing and reading both walk the field table of the record's kind, so they agree on names and
// order. format_record puts down the version, the time, the entry and the key statistics;
// parse_line takes them back in that order through a Fields cursor and gives up on the line at the
// first mismatch. The small to_ functions turn text into numbers and return nullopt instead of a
// corrected value. The functions at the end work out accuracy, error rates, day numbers and the
// current time without touching the text form.
void append_number(std::string& out, std::int64_t value, int min_digits = 1) {
    // A 64-bit number takes at most 20 characters with its sign, so to_chars cannot run out of
    // room and its error can be dropped.
    std::array<char, 24> digits{};
    auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)error;
    const auto length = static_cast<int>(end - digits.data());
    for (int pad = length; pad < min_digits; ++pad) {
        out += '0';
    }
    out.append(digits.data(), end);
}

void append_field(std::string& out, std::string_view name, int value) {
    out += '\t';
    out += name;
    out += '=';
    append_number(out, value);
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
    out += '\t';
    out += name;
    out += '=';
    out += value;
}

void append_tenths(std::string& out, std::string_view name, int tenths) {
    out += '\t';
    out += name;
    out += '=';
    // 125 becomes 12.5 and 5 becomes 0.5, the forms to_tenths reads back. The value must not be
    // negative, or the remainder would bring a sign of its own after the point.
    append_number(out, tenths / 10);
    out += '.';
    append_number(out, tenths % 10);
}

void append_timestamp(std::string& out, const Timestamp& t) {
    append_number(out, t.year, 4);
    out += '-';
    append_number(out, t.month, 2);
    out += '-';
    append_number(out, t.day, 2);
    out += 'T';
    append_number(out, t.hour, 2);
    out += ':';
    append_number(out, t.minute, 2);
    out += ':';
    append_number(out, t.second, 2);
    const int offset = t.utc_offset_minutes;
    out += offset < 0 ? '-' : '+';
    // The sign is already written, so only the magnitude is split: -210 minutes gives -03:30.
    // Dividing the negative number would put further signs among the digits.
    const int magnitude = offset < 0 ? -offset : offset;
    append_number(out, magnitude / 60, 2);
    out += ':';
    append_number(out, magnitude % 60, 2);
}

// The kind and its fields, as the table of kinds lists them.
void append_entry(std::string& out, const Entry& entry) {
    const KindRow& kind = kind_row(entry);
    out += '\t';
    out += kind.name;
    for (const FieldRow& field : kind.fields) {
        if (!field_written(field, entry)) {
            continue;
        }
        const int value = field.get(entry);
        switch (field.type) {
            case FieldType::count:
                append_field(out, field.name, value);
                break;
            case FieldType::tenths:
                append_tenths(out, field.name, value);
                break;
            case FieldType::alphabet:
                append_field(out, field.name, alphabet_name(static_cast<Alphabet>(value)));
                break;
            case FieldType::course:
                append_field(out, field.name, unit_name(static_cast<Unit>(value)));
                break;
        }
    }
}

// The fields of one line, read front to back.
class Fields {
  public:
    // Two tabs in a row give an empty field and an empty line gives one empty field, so a stray
    // tab is not swallowed. The fields are views into the line, whose bytes must outlive this
    // object.
    explicit Fields(std::string_view line) {
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            fields_.push_back(
                line.substr(start, tab == std::string_view::npos ? tab : tab - start));
            if (tab == std::string_view::npos) {
                break;
            }
            start = tab + 1;
        }
    }

    bool at_end() const { return next_ == fields_.size(); }
    std::optional<std::string_view> next() {
        if (at_end()) {
            return std::nullopt;
        }
        return fields_[next_++];
    }
    // The value of the next field, which must be NAME=VALUE.
    std::optional<std::string_view> value(std::string_view name) {
        // The field is used up even when its name does not match. That does no harm in read_entry,
        // which then rejects the whole line.
        const auto field = next();
        // The size test comes first so that the index after the name exists. The equals sign there
        // keeps the name errors from matching errors_per_line=1.7.
        if (!field || field->size() <= name.size() || !field->starts_with(name) ||
            (*field)[name.size()] != '=') {
            return std::nullopt;
        }
        return field->substr(name.size() + 1);
    }
    // The value of the next field if it is NAME=VALUE; otherwise nothing is taken.
    std::optional<std::string_view> value_if(std::string_view name) {
        if (at_end()) {
            return std::nullopt;
        }
        const std::string_view field = fields_[next_];
        if (field.size() <= name.size() || !field.starts_with(name) || field[name.size()] != '=') {
            return std::nullopt;
        }
        ++next_;
        return field.substr(name.size() + 1);
    }

  private:
    std::vector<std::string_view> fields_;
    std::size_t next_ = 0;
};

// Plain decimal digits, no sign, no leading zero but for 0 itself.
std::optional<int> to_count(std::string_view text, int max = MAX_COUNT) {
    // Nine digits reach 999999999 at most, so the sum below fits an int before it is compared with
    // max. Refusing a leading zero leaves one spelling for each number: 7 is read, 07 is not.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> to_count_in(std::optional<std::string_view> text, int min, int max) {
    if (!text) {
        return std::nullopt;
    }
    const auto value = to_count(*text, max);
    if (!value || *value < min) {
        return std::nullopt;
    }
    return value;
}

// "12.5" as 125.
std::optional<int> to_tenths(std::optional<std::string_view> text, int max_tenths) {
    if (!text || text->size() < 3 || (*text)[text->size() - 2] != '.') {
        return std::nullopt;
    }
    // The whole part goes through to_count, so 0.5 is read, while .5 and 00.5 are refused.
    const auto whole = to_count(text->substr(0, text->size() - 2));
    const auto tenth = to_count_in(text->substr(text->size() - 1), 0, 9);
    if (!whole || !tenth || *whole > max_tenths / 10) {
        return std::nullopt;
    }
    const int tenths = *whole * 10 + *tenth;
    // The whole part alone does not settle the limit: with max_tenths at 1000, 100.1 passes the
    // check above and is stopped here as 1001.
    if (tenths > max_tenths) {
        return std::nullopt;
    }
    return tenths;
}

// Unlike to_count this accepts leading zeros, as in month 07. It does not check the length, so the
// caller must know that the text reaches at + count.
std::optional<int> fixed_digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

int days_in_month(int year, int month) {
    constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

// YYYY-MM-DDTHH:MM:SS+HH:MM
std::optional<Timestamp> to_timestamp(std::optional<std::string_view> field) {
    constexpr std::string_view SHAPE = "0000-00-00T00:00:00+00:00";
    if (!field || field->size() != SHAPE.size()) {
        return std::nullopt;
    }
    const std::string_view text = *field;
    // Only the punctuation is compared here. The digits are left to fixed_digits, and the sign at
    // position 19 is checked on its own because it has two valid forms.
    for (std::size_t i = 0; i < SHAPE.size(); ++i) {
        const bool digit_place = SHAPE[i] == '0';
        const bool sign_place = i == 19;
        if (!digit_place && !sign_place && text[i] != SHAPE[i]) {
            return std::nullopt;
        }
    }
    if (text[19] != '+' && text[19] != '-') {
        return std::nullopt;
    }
    const auto year = fixed_digits(text, 0, 4);
    const auto month = fixed_digits(text, 5, 2);
    const auto day = fixed_digits(text, 8, 2);
    const auto hour = fixed_digits(text, 11, 2);
    const auto minute = fixed_digits(text, 14, 2);
    const auto second = fixed_digits(text, 17, 2);
    const auto offset_hours = fixed_digits(text, 20, 2);
    const auto offset_minutes = fixed_digits(text, 23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offset_hours ||
        !offset_minutes) {
        return std::nullopt;
    }
    // The month is tested before days_in_month uses it as an index, so month 13 never reaches the
    // array. Second 60 is let through for a leap second.
    if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
        *day > days_in_month(*year, *month) || *hour > 23 || *minute > 59 || *second > 60 ||
        *offset_minutes > 59) {  // any hours the local time zone may give
        return std::nullopt;
    }
    const int offset = *offset_hours * 60 + *offset_minutes;
    return Timestamp{
        *year, *month, *day, *hour, *minute, *second, text[19] == '-' ? -offset : offset};
}

std::optional<int> to_alphabet(std::string_view text) {
    if (text == "russian") {
        return static_cast<int>(Alphabet::russian);
    }
    if (text == "latin") {
        return static_cast<int>(Alphabet::latin);
    }
    return std::nullopt;
}

std::optional<int> to_course(std::string_view text) {
    // Compared with the writer's own unit_name, so a course is spelled the same way in both
    // directions.
    for (const Unit unit : {Unit::initial, Unit::technique, Unit::speed_test}) {
        if (text == unit_name(unit)) {
            return static_cast<int>(unit);
        }
    }
    return std::nullopt;
}

std::optional<int> field_value(const FieldRow& field, std::string_view text) {
    switch (field.type) {
        case FieldType::count:
            return to_count_in(text, field.min, field.max);
        case FieldType::tenths:
            // No least value is passed, and none below 0 can arise, since to_tenths accepts no
            // sign.
            return to_tenths(text, field.max);
        case FieldType::alphabet:
            return to_alphabet(text);
        case FieldType::course:
            return to_course(text);
    }
    return std::nullopt;
}

// The kind's fields, in the table's order; nothing for a field out of place or
// out of its range, or one the line's version cannot hold.
std::optional<Entry> read_entry(Fields& f, const KindRow& kind, int version) {
    // Starts from the kind's defaults, which remain for fields the line does not carry. Because
    // applies looks at the entry as filled so far, a field that decides about others must stand
    // before them in the table.
    Entry entry = kind.make();
    for (const FieldRow& field : kind.fields) {
        std::optional<std::string_view> text;
        // An absent field of this sort is no mistake: the cursor stays where it is and the next
        // row tries the same text.
        if (field.presence == Presence::unless_zero) {
            text = f.value_if(field.name);
            if (!text) {
                continue;
            }
        } else if (field.presence == Presence::when && !field.applies(entry)) {
            continue;
        } else {
            text = f.value(field.name);
        }
        const auto value = text ? field_value(field, *text) : std::nullopt;
        // A field newer than its line spoils the line: skipped=3 of a technique exercise is read
        // in version 2 but rejected in version 1.
        if (!value || version < field.min_version) {
            return std::nullopt;
        }
        field.set(entry, *value);
    }
    return entry;
}

// The optional statistics fields at the end of a record of version 2.
bool read_key_statistics(Fields& f, KeyStatistics& statistics) {
    // keys must come before pairs. In the other order pairs is taken, keys is left unread, and
    // parse_line rejects the line for its leftover field.
    if (const auto keys = f.value_if("keys")) {
        auto stats = parse_key_stats(*keys, false);
        if (!stats) {
            return false;
        }
        statistics.keys = std::move(*stats);
    }
    if (const auto pairs = f.value_if("pairs")) {
        auto stats = parse_key_stats(*pairs, true);
        if (!stats) {
            return false;
        }
        statistics.pairs = std::move(*stats);
    }
    return true;
}

// The oldest version that can hold the record.
int record_version(const Record& record) {
    const KindRow& kind = kind_row(record.entry);
    // The highest demand wins: a technique exercise without key statistics is version 1 with no
    // skipped lines and version 2 with three, while a practice session is version 2 in either
    // case.
    int version = record.keys.empty() ? 1 : 2;
    version = std::max(version, kind.min_version);
    for (const FieldRow& field : kind.fields) {
        if (field_written(field, record.entry)) {
            version = std::max(version, field.min_version);
        }
    }
    return version;
}

}  // namespace

std::string_view alphabet_name(Alphabet alphabet) {
    return alphabet == Alphabet::latin ? "latin" : "russian";
}

std::string_view unit_name(Unit unit) {
    switch (unit) {
        case Unit::initial:
            return "initial";
        case Unit::technique:
            return "technique";
        case Unit::speed_test:
            return "speed";
    }
    return "initial";
}

std::string_view kind_name(const Entry& entry) {
    return kind_row(entry).name;
}

std::string header_line() {
    std::string line(HEADER_PREFIX);
    append_number(line, FORMAT_VERSION);
    line += '\n';
    return line;
}

std::string format_record(const Record& record) {
    std::string line;
    line.reserve(record.keys.empty() ? 160 : 1024);
    append_number(line, record_version(record));
    line += '\t';
    append_timestamp(line, record.time);
    append_entry(line, record.entry);
    append_key_statistics(line, record.keys);
    line += '\n';
    return line;
}

ParsedLine parse_line(std::string_view line) {
    // One carriage return is dropped, so lines ended by CR LF read like the others.
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        return {LineKind::blank, {}};
    }
    if (line.starts_with(HEADER_PREFIX)) {
        // Any valid count will do as the header's version, even one above FORMAT_VERSION, because
        // each record states its own.
        return {to_count(line.substr(HEADER_PREFIX.size())) ? LineKind::header : LineKind::garbled,
                {}};
    }
    Fields fields(line);
    const auto version = to_count_in(fields.next(), 1, MAX_COUNT);
    if (!version) {
        return {LineKind::garbled, {}};
    }
    // Decided before the time and the kind are looked at, since a newer version may shape them
    // differently.
    if (*version > FORMAT_VERSION) {
        return {LineKind::newer_version, {}};
    }
    const auto time = to_timestamp(fields.next());
    const auto kind = fields.next();
    if (!time || !kind) {
        return {LineKind::garbled, {}};
    }
    std::optional<Entry> entry;
    for (const KindRow& row : record_kinds()) {
        // A kind newer than its line leaves the entry empty, so practice in a version 1 line ends
        // up garbled.
        if (kind == row.name && *version >= row.min_version) {
            entry = read_entry(fields, row, *version);
            break;
        }
    }
    KeyStatistics statistics;
    // The order of the tests matters: the statistics are read only after a good entry, and at_end
    // then sees what is left. In a version 1 line keys= is never read, so it counts as a leftover
    // and spoils the line.
    if (!entry || (*version >= 2 && !read_key_statistics(fields, statistics)) || !fields.at_end()) {
        return {LineKind::garbled, {}};
    }
    return {LineKind::record, Record{*time, *entry, std::move(statistics)}};
}

int accuracy_tenths(int characters, int errors) {
    if (characters <= 0 || errors >= characters) {
        return 0;
    }
    // Widened to 64 bits because a count near MAX_COUNT times 1000 overflows an int. Adding half
    // the divisor rounds: 3 characters with 1 error give 2001 / 3 = 667, or 66.7 per cent. Very
    // few errors can round up to 1000: 1 in 3000 does.
    const std::int64_t right = characters - (errors > 0 ? errors : 0);
    return static_cast<int>((right * 1000 + characters / 2) / characters);
}

int errors_per_line_tenths(int errors, int lines) {
    if (lines <= 0 || errors <= 0) {
        return 0;
    }
    // 5 errors in 3 lines give (50 + 1) / 3 = 17, or 1.7 per line.
    return static_cast<int>((static_cast<std::int64_t>(errors) * 10 + lines / 2) / lines);
}

// Howard Hinnant's days-from-civil.
std::int64_t day_number(int year, int month, int day) {
    // January and February count with the year before, so a leap day falls at the year's end and
    // shifts no later month. For 1970-01-01 y is 1969, era 4 and year_of_era 369; day_of_year is
    // 306, day_of_era 135080, and 584388 + 135080 - 719468 gives 0.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t m = month;
    const std::int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

Timestamp local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        // If the local time cannot be had, the record gets the default time, the start of 1970
        // with no offset, which to_timestamp still accepts.
        return Timestamp{};
    }
    // The C library counts years from 1900 and months from 0, and gives the UTC offset in seconds.
    return Timestamp{local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     static_cast<int>(local.tm_gmtoff / 60)};
}

}  // namespace journal
