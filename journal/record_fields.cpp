// The table of record kinds and fields. Each field reaches its member through a
// pair of small functions made from a pointer to it.
#include "journal/record_fields.h"

#include <array>
#include <string>
#include <type_traits>
#include <utility>

namespace journal {

namespace {

// These tables describe the journal's text form: the writer and the reader walk the rows of a kind
// from first to last, so the order of rows is the order of fields in a line. Each row carries its
// name, type and range, and reaches its member through functions that turn it into an int and
// back. kind_row finds the table for an entry and record_kinds lists them all, while field_written
// and field_text answer for a single field. Moving or renaming a row changes which existing lines
// can be read.
template <typename E, auto Member>
constexpr FieldRow field(std::string_view name, FieldType type = FieldType::count, int min = 0,
                         int max = MAX_COUNT) {
    using Value = std::remove_cvref_t<decltype(std::declval<E&>().*Member)>;
    // The member is a template argument, so the lambdas capture nothing. std::get throws if the
    // entry holds another kind, so a row may be used only with entries of its own kind.
    return FieldRow{
        name,
        type,
        min,
        max,
        [](const Entry& entry) { return static_cast<int>(std::get<E>(entry).*Member); },
        [](Entry& entry, int value) { std::get<E>(entry).*Member = static_cast<Value>(value); },
    };
}

template <typename E, auto Member>
constexpr FieldRow tenths(std::string_view name, int max) {
    // The limit is in tenths as well: 1000 allows up to 100.0.
    return field<E, Member>(name, FieldType::tenths, 0, max);
}

template <typename E, auto Member>
constexpr FieldRow alphabet(std::string_view name) {
    return field<E, Member>(name, FieldType::alphabet);
}

// A field that only some entries of a kind hold.
constexpr FieldRow when(FieldRow row, bool (*applies)(const Entry&)) {
    row.presence = Presence::when;
    row.applies = applies;
    return row;
}

using I = InitialExercise;
constexpr std::array INITIAL_FIELDS = {
    alphabet<I, &I::alphabet>("alphabet"),
    field<I, &I::exercise>("exercise", FieldType::count, 1, INITIAL_EXERCISES),
    field<I, &I::frames>("frames"),
    field<I, &I::skipped>("skipped"),
    field<I, &I::errors>("errors"),
    field<I, &I::restarted>("restarted"),
    field<I, &I::cryptograms>("cryptograms"),
    field<I, &I::seconds>("seconds"),
};

using T = TechniqueExercise;
// Lines skipped with TAB came after version 1: only where there are any, so that
// every other line reads as before.
constexpr FieldRow technique_skipped() {
    // The minimum of 1 goes with unless_zero: a zero is never written, so skipped=0 in a line is
    // refused.
    FieldRow row = field<T, &T::skipped>("skipped", FieldType::count, 1);
    row.presence = Presence::unless_zero;
    row.min_version = 2;
    return row;
}
constexpr std::array TECHNIQUE_FIELDS = {
    field<T, &T::exercise>("exercise", FieldType::count, 1, TECHNIQUE_EXERCISES),
    field<T, &T::lines>("lines"),
    technique_skipped(),
    field<T, &T::errors>("errors"),
    tenths<T, &T::errors_per_line_tenths>("errors_per_line", MAX_COUNT),
    field<T, &T::seconds>("seconds"),
};

using S = SpeedTest;
constexpr std::array SPEED_FIELDS = {
    field<S, &S::text>("text", FieldType::count, FIRST_SPEED_TEXT, LAST_SPEED_TEXT),
    field<S, &S::characters>("characters"),
    field<S, &S::seconds>("seconds"),
    field<S, &S::errors>("errors"),
    field<S, &S::speed>("speed"),
    tenths<S, &S::accuracy_tenths>("accuracy", 1000),
};

using L = LeftExercise;
bool left_in(const Entry& entry, Unit unit) {
    return std::get<L>(entry).unit == unit;
}
// The course comes first and settles which fields follow: a speed test has no
// exercise (0), only the initial course an alphabet.
constexpr FieldRow left_course() {
    FieldRow row = field<L, &L::unit>("course", FieldType::course);
    // Replaces the whole entry, so this row must stay first or it would wipe out fields already
    // read. Setting exercise to 0 for a speed test matters because no later row sets it; the other
    // courses start at 1 and have it overwritten.
    row.set = [](Entry& entry, int value) {
        const auto unit = static_cast<Unit>(value);
        entry = L{unit, Alphabet::russian, unit == Unit::speed_test ? 0 : 1, 0};
    };
    return row;
}
// Two rows are named exercise, but their conditions exclude each other, so at most one applies.
// Exercise 12 is thus valid for the technique course and out of range for the initial one.
constexpr std::array LEFT_FIELDS = {
    left_course(),
    when(alphabet<L, &L::alphabet>("alphabet"),
         [](const Entry& e) { return left_in(e, Unit::initial); }),
    when(field<L, &L::exercise>("exercise", FieldType::count, 1, INITIAL_EXERCISES),
         [](const Entry& e) { return left_in(e, Unit::initial); }),
    when(field<L, &L::exercise>("exercise", FieldType::count, 1, TECHNIQUE_EXERCISES),
         [](const Entry& e) { return left_in(e, Unit::technique); }),
    field<L, &L::reached>("reached"),
};

using P = PracticeSession;
constexpr std::array PRACTICE_FIELDS = {
    alphabet<P, &P::alphabet>("alphabet"), field<P, &P::characters>("characters"),
    field<P, &P::seconds>("seconds"),      field<P, &P::errors>("errors"),
    field<P, &P::speed>("speed"),          tenths<P, &P::accuracy_tenths>("accuracy", 1000),
};

// The rows must follow the order of the alternatives in Entry, since kind_row uses the variant's
// index to pick one. The number is the first format version that knows the kind.
const std::array<KindRow, std::variant_size_v<Entry>> KINDS = {{
    {"initial", 1, [] { return Entry{I{}}; }, INITIAL_FIELDS},
    {"technique", 1, [] { return Entry{T{}}; }, TECHNIQUE_FIELDS},
    {"speed", 1, [] { return Entry{S{}}; }, SPEED_FIELDS},
    {"left", 1, [] { return Entry{L{}}; }, LEFT_FIELDS},
    {"practice", 2, [] { return Entry{P{}}; }, PRACTICE_FIELDS},
}};

}  // namespace

std::span<const KindRow> record_kinds() {
    return KINDS;
}

const KindRow& kind_row(const Entry& entry) {
    return KINDS[entry.index()];
}

// append_entry and record_version both ask here, so a line's version is raised only by fields that
// are really written.
bool field_written(const FieldRow& field, const Entry& entry) {
    switch (field.presence) {
        case Presence::always:
            return true;
        case Presence::when:
            return field.applies(entry);
        case Presence::unless_zero:
            return field.get(entry) != 0;
    }
    return true;
}

std::string field_text(const FieldRow& field, const Entry& entry) {
    // Gives the value even where field_written says no, so a caller that wants only the fields of
    // the line must ask that first. Tenths look as they do in the journal: 985 becomes 98.5.
    const int value = field.get(entry);
    switch (field.type) {
        case FieldType::count:
            return std::to_string(value);
        case FieldType::tenths:
            return std::to_string(value / 10) + "." + std::to_string(value % 10);
        case FieldType::alphabet:
            return std::string(alphabet_name(static_cast<Alphabet>(value)));
        case FieldType::course:
            return std::string(unit_name(static_cast<Unit>(value)));
    }
    return std::to_string(value);
}

}  // namespace journal
