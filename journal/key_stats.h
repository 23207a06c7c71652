// The statistics of the keys typed in one journal record: for every character the
// learner had to type (and every letter pair met often enough), how often, how many
// times wrong and with what in its place, and how fast its right keystrokes came.
// Also their text form in the record line, and the figures the reports read off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

enum class Alphabet : std::uint8_t;
struct Record;

// A character typed in place of the wanted one (UTF-8), and how often.
struct Confusion {
    std::string typed;
    int count = 0;

    friend bool operator==(const Confusion&, const Confusion&) = default;
};

struct KeyStat {
    std::string key;  // UTF-8: one character, or two for a letter pair
    int typed = 0;    // times it had to be typed
    int errors = 0;   // times it was typed wrong, left out, or a surplus key came in its place
    std::vector<Confusion> confusions;  // most frequent first; at most 3 in one record
    int timed = 0;             // right keystrokes with a time (longer intervals are pauses)
    std::int64_t time_ms = 0;  // the sum of those intervals, each from the keystroke before

    friend bool operator==(const KeyStat&, const KeyStat&) = default;
};

struct KeyStatistics {
    std::vector<KeyStat> keys;
    std::vector<KeyStat> pairs;  // letter pairs met at least PAIR_MIN_TYPED times in a record

    bool empty() const { return keys.empty() && pairs.empty(); }
    friend bool operator==(const KeyStatistics&, const KeyStatistics&) = default;
};

// An interval longer than this between two keystrokes is a pause and is not timed.
inline constexpr std::int64_t PAUSE_MS = 2000;
inline constexpr int PAIR_MIN_TYPED = 5;
inline constexpr std::size_t MAX_CONFUSIONS = 3;
// How many of its newest presses a key is judged by in the reports.
inline constexpr int LATEST_PRESSES = 100;
// The most the two statistics fields may take of a record line, so that a record
// stays well inside the reader's 4096 bytes a line.
inline constexpr std::size_t STATISTICS_BUDGET_BYTES = 3600;

// Per cent right, 0 to 100 (0 when never typed).
double accuracy_percent(const KeyStat& stat);
// Characters per minute over the timed keystrokes: 60000 * timed / time_ms; 0 untimed.
double chars_per_minute(const KeyStat& stat);

// Every key and pair, summed over the newest records until it has at least `presses`
// presses (or over all the records holding it). Records oldest first, as the reader
// returns them; only those of `alphabet` (all when nullopt). Keys and pairs come
// sorted by their UTF-8 text; their confusions most frequent first, at most 3.
KeyStatistics latest_statistics(std::span<const Record> records, std::optional<Alphabet> alphabet,
                                int presses);

// The same, fed one record at a time (oldest first), for a journal read as a stream.
class LatestStatistics {
  public:
    LatestStatistics(std::optional<Alphabet> alphabet, int presses);
    ~LatestStatistics();
    LatestStatistics(const LatestStatistics&) = delete;
    LatestStatistics& operator=(const LatestStatistics&) = delete;

    void add(const Record& record);
    KeyStatistics result() const;
    // Whether any record so far was of the Latin alphabet and held statistics.
    bool saw_latin() const { return saw_latin_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    bool saw_latin_ = false;
};

// The alphabet a record's keys were typed in.
Alphabet record_alphabet(const Record& record);

// The text form of the statistics: the fields "keys=" and "pairs=" of a record line,
// each only when it has an entry. Entries are separated by a space, each
//   KEY=typed,errors,timed,time_ms
// followed by /CHAR:count for each confusion; KEY is one character (two for a
// pair) and CHAR one, read by their UTF-8 length, so that a space, a comma or a
// digit is a key like any other.
void append_key_statistics(std::string& line, const KeyStatistics& statistics);
// Reads the value of a "keys=" or "pairs=" field (`pair_keys`: two characters a
// key); nullopt for anything append_key_statistics would not write.
std::optional<std::vector<KeyStat>> parse_key_stats(std::string_view value, bool pair_keys);

// The length of the two fields as append_key_statistics writes them.
std::size_t key_statistics_length(const KeyStatistics& statistics);
// Drops the least typed pairs, then the least typed keys, until the fields fit in
// `budget` bytes.
void fit_key_statistics(KeyStatistics& statistics, std::size_t budget = STATISTICS_BUDGET_BYTES);

}  // namespace journal
