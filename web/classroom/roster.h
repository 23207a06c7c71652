// The class's roster: DIR/roster.csv, UTF-8, a header row `name,group,code`
// and one learner a line. A code is either digits a teacher wrote in by hand
// or, as the class commands write it, an Argon2id hash of the digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace classroom {

struct Learner {
    std::string name;
    std::string group;  // may be empty
    std::string code;   // empty: no code asked; digits; or "$argon2id$..."
};

struct Roster {
    std::vector<Learner> learners;      // in the file's order
    std::vector<std::string> problems;  // lines passed over, each said in one line

    const Learner* find(std::string_view name) const;
};

inline constexpr std::string_view ROSTER_HEADER = "name,group,code";
inline constexpr std::size_t MAX_NAME_BYTES = 100;

// A header line as headers are compared: in lower case, without spaces, tabs
// or carriage returns.
std::string header_key(std::string_view line);

// The fields of one CSV line (RFC 4180 quoting; no line breaks inside fields).
// Nothing for a line whose quotes do not close.
std::optional<std::vector<std::string>> csv_fields(std::string_view line);

// Reads a roster's bytes: a line that breaks a rule (no name, a name twice,
// a name with control characters or not UTF-8, a code that is neither digits
// nor a hash) is passed over and named in `problems`. A missing or wrong
// header is a problem too, and then nothing is read.
Roster parse_roster(std::string_view text);

// The roster's text as parse_roster reads it back.
std::string format_roster(const std::vector<Learner>& learners);

// A name fit for the roster and the pages: trimmed, 1..MAX_NAME_BYTES bytes of
// UTF-8 without control characters. Nothing otherwise.
std::optional<std::string> clean_name(std::string_view text);

// The learner's journal file name in the class directory's journals/ folder,
// from a hash of the name: never the name itself, so that no name can lead
// out of the folder or clash with another file.
std::string learner_id(std::string_view name);

}  // namespace classroom
