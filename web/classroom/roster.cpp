// Parsing and writing of the roster; the learner's id from the name's hash.

#include "web/classroom/roster.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace classroom {

namespace {

// Turns the roster's bytes into learners and problems, and learners back into text. parse_roster
// drops a byte order mark, insists on the header, then hands each line that is not blank to
// take_row, which splits it with csv_fields, checks the fields and adds either a learner or a
// problem to the one Roster being filled. format_roster goes the other way, quoting through
// csv_field. learner_id stands apart and needs only the name.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Goes from lead byte to lead byte; the lead tells how many continuation bytes (10xxxxxx) must
// follow. For 0xd0 0x96 the lead is in 0xc2..0xdf, so one more byte is checked and i moves on by
// 2.
bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int more = 0;
        if (byte < 0x80) {
            more = 0;
        } else if (byte >= 0xc2 && byte <= 0xdf) {
            more = 1;
        } else if (byte >= 0xe0 && byte <= 0xef) {
            more = 2;
        } else if (byte >= 0xf0 && byte <= 0xf4) {
            more = 3;
        } else {
            // 0x80..0xbf can only continue a character, 0xc0 and 0xc1 could only begin overlong
            // forms, and 0xf5 upwards would lie past U+10FFFF.
            return false;
        }
        // The last byte needed is at i + more; a character cut off by the end of the text stops
        // here, before the loop below would read past it.
        if (i + static_cast<std::size_t>(more) >= text.size()) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xc0) !=
                0x80) {
                return false;
            }
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed and
        // count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool valid_code(std::string_view code) {
    if (code.empty()) {
        return true;
    }
    if (code.rfind("$argon2id$", 0) == 0) {
        // The library's size counts the closing NUL, hence strictly less.
        return code.size() < crypto_pwhash_STRBYTES && !has_control(code);
    }
    return code.size() <= 12 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string csv_field(std::string_view text) {
    // Blanks at either end call for quotes as well as commas and quotes do. Lee "Al" is written as
    // "Lee ""Al""".
    if (text.find_first_of(",\"") == std::string_view::npos && trim(text) == text) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

}  // namespace

// The pointer leads into `learners`: adding a learner may move the vector's elements and leave it
// dangling.
const Learner* Roster::find(std::string_view name) const {
    const auto found =
        std::find_if(learners.begin(), learners.end(),
                     [name](const Learner& learner) { return learner.name == name; });
    return found == learners.end() ? nullptr : &*found;
}

std::optional<std::vector<std::string>> csv_fields(std::string_view line) {
    // One field is there from the start, so an empty line gives one empty field and "a," gives
    // two.
    std::vector<std::string> fields(1);
    bool quoted = false;
    bool was_quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && trim(fields.back()).empty() && !was_quoted) {
            // A quote opens a quoted field only when nothing but blanks came before it, and those
            // blanks are dropped. Elsewhere, as in 5" x, it is an ordinary character.
            fields.back().clear();
            quoted = true;
            was_quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
            was_quoted = false;
        } else if (!was_quoted || (c != ' ' && c != '\t' && c != '\r')) {
            // After a closing quote blanks are skipped but other characters still join the field:
            // "a" b gives ab.
            fields.back() += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    return fields;
}

std::optional<std::string> clean_name(std::string_view text) {
    const std::string_view name = trim(text);
    if (name.empty() || name.size() > MAX_NAME_BYTES || has_control(name) || !valid_utf8(name)) {
        return std::nullopt;
    }
    return std::string(name);
}

std::string header_key(std::string_view line) {
    std::string key(line);
    std::erase_if(key, [](char c) { return c == '\r' || c == ' ' || c == '\t'; });
    // Only ASCII letters change, whatever the locale: "Name, Group, Code" becomes
    // "name,group,code".
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return key;
}

namespace {

// The header, in any case and with any spaces.
bool is_header(std::string_view line) {
    return header_key(line) == ROSTER_HEADER;
}

// One learner's line: the learner added to the roster, or what is wrong with it.
void take_row(Roster& roster, std::string_view line, const std::string& where) {
    const std::optional<std::vector<std::string>> fields = csv_fields(line);
    if (!fields || fields->size() > 3) {
        roster.problems.push_back(where + "not three fields name,group,code");
        return;
    }
    const std::optional<std::string> name = clean_name((*fields)[0]);
    // Group and code may be left out: a line with just a name gives a learner with both empty.
    const std::string group(fields->size() > 1 ? trim((*fields)[1]) : "");
    const std::string code(fields->size() > 2 ? trim((*fields)[2]) : "");
    if (!name) {
        roster.problems.push_back(where +
                                  "no name, or a name of control characters, "
                                  "not UTF-8 or too long");
    } else if (group.size() > MAX_NAME_BYTES || has_control(group) || !valid_utf8(group)) {
        roster.problems.push_back(where + "the group is not a short line of UTF-8");
    } else if (!valid_code(code)) {
        roster.problems.push_back(where + "the code is neither digits nor a hash");
    } else if (roster.find(*name) != nullptr) {
        // The name was trimmed before the search, so "Ann" and "Ann " are the same learner. The
        // first line stands and the later one is reported.
        roster.problems.push_back(where + "the name " + *name + " is there twice");
    } else {
        roster.learners.push_back({*name, group, code});
    }
}

}  // namespace

Roster parse_roster(std::string_view text) {
    Roster roster;
    // Left in place, the UTF-8 byte order mark would become part of the first header field and the
    // header would not match.
    if (text.substr(0, 3) == "\xef\xbb\xbf") {
        text.remove_prefix(3);
    }
    // Counts blank lines and the header too, so a problem names the line as an editor shows it.
    int number = 0;
    bool header = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a line break `end` is npos, and substr then takes all that
        // remains.
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string where = "roster.csv line " + std::to_string(number) + ": ";
        if (header) {
            if (!is_header(line)) {
                roster.problems.push_back(where + "the header must be " +
                                          std::string(ROSTER_HEADER));
                return roster;
            }
            header = false;
            continue;
        }
        if (trim(line).empty()) {
            continue;
        }
        take_row(roster, line, where);
    }
    // Still set only when the text was empty, as the first line either clears it or returns above.
    if (header) {
        roster.problems.emplace_back("roster.csv: no header");
    }
    return roster;
}

// Values are written unchecked. A line break inside one would split its row when read back, so
// they must have passed the checks of a roster before.
std::string format_roster(const std::vector<Learner>& learners) {
    std::string text = std::string(ROSTER_HEADER) + "\n";
    for (const Learner& learner : learners) {
        text += csv_field(learner.name) + "," + csv_field(learner.group) + "," +
                csv_field(learner.code) + "\n";
    }
    return text;
}

std::string learner_id(std::string_view name) {
    std::array<unsigned char, 16> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(name.data()), name.size(), nullptr,
                       0);
    // 16 bytes make 32 hex digits and a closing NUL. The hash has no key, so a name gives the same
    // id on every run.
    std::array<char, 33> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return std::string(hex.data());
}

}  // namespace classroom
