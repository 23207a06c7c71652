// The records of the learner's journal and their text form: one line of tab-separated
// fields, the format version first, then the local date and time, the kind and the
// kind's own fields as name=value pairs in a fixed order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "journal/key_stats.h"

namespace journal {

// The newest version this program reads and writes. A record holding nothing that
// version 1 lacks (key statistics, a practice session, skipped lines of the
// technique course) is written as version 1, so that older readers go on reading it.
inline constexpr int FORMAT_VERSION = 2;
// The first line of every journal.
inline constexpr std::string_view HEADER_PREFIX = "typing-tutor journal ";

enum class Alphabet : std::uint8_t { latin, russian };
// Where an exercise was left: the initial course, the technique course, or the
// technique course's speed test.
enum class Unit : std::uint8_t { initial, technique, speed_test };

// The local date and time a record was written, with the offset from UTC.
struct Timestamp {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utc_offset_minutes = 0;

    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// An exercise of the initial course that reached its end.
struct InitialExercise {
    Alphabet alphabet = Alphabet::russian;
    int exercise = 1;
    int frames = 0;   // frames typed to their end
    int skipped = 0;  // frames skipped with TAB
    int errors = 0;
    int restarted = 0;    // frames started again after the fourth error
    int cryptograms = 0;  // cryptograms typed to work off errors
    int seconds = 0;

    friend bool operator==(const InitialExercise&, const InitialExercise&) = default;
};

// An exercise of the technique course that reached its end.
struct TechniqueExercise {
    int exercise = 1;
    int lines = 0;
    int errors = 0;
    int errors_per_line_tenths = 0;  // errors per line, to one decimal
    int seconds = 0;
    int skipped = 0;  // lines skipped with TAB, among `lines`

    friend bool operator==(const TechniqueExercise&, const TechniqueExercise&) = default;
};

// A speed test ended by its last character or by the time limit.
struct SpeedTest {
    int text = 20;       // the number of the speed-test file, 20 to 25
    int characters = 0;  // characters the speed and the comparison cover
    int seconds = 0;
    int errors = 0;
    int speed = 0;            // characters per minute, as the course shows it
    int accuracy_tenths = 0;  // per cent of the characters typed without an error

    friend bool operator==(const SpeedTest&, const SpeedTest&) = default;
};

// An exercise (or a speed test) left with ESC, and how far it got: frames of the
// initial course, lines of the technique course, characters of a speed test.
struct LeftExercise {
    Unit unit = Unit::initial;
    Alphabet alphabet = Alphabet::russian;  // the initial course only
    int exercise = 1;                       // 0 for a speed test
    int reached = 0;

    friend bool operator==(const LeftExercise&, const LeftExercise&) = default;
};

// A session of the practice program.
struct PracticeSession {
    Alphabet alphabet = Alphabet::russian;
    int characters = 0;
    int errors = 0;
    int seconds = 0;
    int speed = 0;            // characters per minute
    int accuracy_tenths = 0;  // per cent of the characters typed without an error

    friend bool operator==(const PracticeSession&, const PracticeSession&) = default;
};

using Entry =
    std::variant<InitialExercise, TechniqueExercise, SpeedTest, LeftExercise, PracticeSession>;

struct Record {
    Timestamp time;
    Entry entry;
    KeyStatistics keys{};  // empty in records of version 1

    friend bool operator==(const Record&, const Record&) = default;
};

// The first line of a journal, with its line feed.
std::string header_line();

// One record as one line, with its line feed.
std::string format_record(const Record& record);

// How one line of a journal reads.
enum class LineKind : std::uint8_t { record, header, blank, newer_version, garbled };

struct ParsedLine {
    LineKind kind = LineKind::garbled;
    Record record;  // set for LineKind::record
};

// Reads one line without its line feed. Anything that is not exactly what
// format_record writes (or a header, or a record of a newer version) is garbled.
ParsedLine parse_line(std::string_view line);

// The largest count a field may hold; anything larger is taken for garbage.
inline constexpr int MAX_COUNT = 100'000'000;

// Range checks shared by the writer's callers and the reader.
inline constexpr int INITIAL_EXERCISES = 9;
inline constexpr int TECHNIQUE_EXERCISES = 16;
inline constexpr int FIRST_SPEED_TEXT = 20;
inline constexpr int LAST_SPEED_TEXT = 25;

// The text form of an alphabet and a unit in the journal and the CSV.
std::string_view alphabet_name(Alphabet alphabet);
std::string_view unit_name(Unit unit);
// The kind field of an entry.
std::string_view kind_name(const Entry& entry);

// Per cent of `characters` typed without an error, in tenths, rounded; 0 for no
// characters, and never below 0 when the errors outnumber the characters.
int accuracy_tenths(int characters, int errors);
// Errors per line in tenths, rounded; 0 for no lines.
int errors_per_line_tenths(int errors, int lines);

// Days since 1970-01-01 of a civil date, for grouping by day.
std::int64_t day_number(int year, int month, int day);

// The current local date and time.
Timestamp local_now();

}  // namespace journal
