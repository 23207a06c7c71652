// The record kinds and their fields as one table: the record line is written and
// read by it, the CSV fills its columns from it, and the manual page's field list
// is held to it by a test. A new field is a row here (and a member of its struct).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "journal/record.h"

namespace journal {

enum class FieldType : std::uint8_t {
    count,     // plain decimal digits
    tenths,    // one decimal with a point: "12.5"
    alphabet,  // "russian" or "latin"
    course,    // "initial", "technique" or "speed"
};

enum class Presence : std::uint8_t {
    always,
    when,         // only where `applies` holds for what was read before it
    unless_zero,  // left out of the line when 0; the CSV shows it always
};

struct FieldRow {
    std::string_view name;
    FieldType type = FieldType::count;
    int min = 0;  // the range a reader takes (tenths for FieldType::tenths)
    int max = MAX_COUNT;
    int (*get)(const Entry& entry) = nullptr;  // enumerations as their value
    void (*set)(Entry& entry, int value) = nullptr;
    Presence presence = Presence::always;
    bool (*applies)(const Entry& entry) = nullptr;
    int min_version = 1;  // the oldest record version that may hold the field
};

struct KindRow {
    std::string_view name;      // the kind field of the line
    int min_version = 1;        // the oldest record version that may hold the kind
    Entry (*make)() = nullptr;  // the entry before any field is read
    std::span<const FieldRow> fields;
};

// In the order of the alternatives of Entry.
std::span<const KindRow> record_kinds();
const KindRow& kind_row(const Entry& entry);

// Whether a field is in the record line of `entry`.
bool field_written(const FieldRow& field, const Entry& entry);
// The text of a field's value, as the line and the CSV write it.
std::string field_text(const FieldRow& field, const Entry& entry);

}  // namespace journal
