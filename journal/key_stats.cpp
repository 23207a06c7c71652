// Key statistics: their figures, their text form in a record line, and the sum of
// each key's latest presses over a journal.
#include "journal/key_stats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <unordered_map>

#include "console/cp866.h"
#include "journal/record.h"

namespace journal {

// Turns per-key typing figures into text and back, trims them to a byte budget, and sums them over
// a journal. Writing runs from append_key_statistics through append_list to append_entry;
// parse_key_stats drives one Scanner through parse_entry and gives nullopt at the first departure
// from that form. fit_key_statistics measures with the same writer, so its lengths are those of
// the text itself. LatestStatistics files a record's entries into one History per key or pair,
// which sheds its oldest samples as new ones come, so records must be added oldest first.
double accuracy_percent(const KeyStat& stat) {
    if (stat.typed <= 0) {
        return 0.0;
    }
    const int right = std::max(0, stat.typed - stat.errors);
    return 100.0 * right / stat.typed;
}

double chars_per_minute(const KeyStat& stat) {
    if (stat.timed <= 0 || stat.time_ms <= 0) {
        return 0.0;
    }
    // 30 timed keystrokes in 9000 ms give 60000 * 30 / 9000 = 200. Both counts are above 0 here,
    // so there is no division by zero.
    return 60000.0 * stat.timed / static_cast<double>(stat.time_ms);
}

Alphabet record_alphabet(const Record& record) {
    if (const auto* e = std::get_if<InitialExercise>(&record.entry)) {
        return e->alphabet;
    }
    if (const auto* e = std::get_if<LeftExercise>(&record.entry)) {
        // The alphabet of an exercise that was left counts only where its unit is the initial one;
        // with any other unit the record is filed under Russian, and LatestStatistics::add filters
        // by that.
        return e->unit == Unit::initial ? e->alphabet : Alphabet::russian;
    }
    if (const auto* e = std::get_if<PracticeSession>(&record.entry)) {
        return e->alphabet;
    }
    return Alphabet::russian;
}

// ---- The text form ----

namespace {

void append_number(std::string& out, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so 24 are enough and the error
    // can be ignored.
    std::array<char, 24> digits{};
    auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)error;
    out.append(digits.data(), end);
}

// A key "a" with 20 typed, 3 errors, 15 timed in 4500 ms and "s" twice in its place becomes
// a=20,3,15,4500/s:2. Nothing is escaped: the reader finds its way by position.
void append_entry(std::string& out, const KeyStat& stat) {
    out += stat.key;
    out += '=';
    append_number(out, stat.typed);
    out += ',';
    append_number(out, stat.errors);
    out += ',';
    append_number(out, stat.timed);
    out += ',';
    append_number(out, stat.time_ms);
    for (const Confusion& confusion : stat.confusions) {
        out += '/';
        out += confusion.typed;
        out += ':';
        append_number(out, confusion.count);
    }
}

void append_list(std::string& out, std::string_view name, const std::vector<KeyStat>& stats) {
    // Not even the name is written for an empty list, since parse_key_stats refuses an empty
    // value.
    if (stats.empty()) {
        return;
    }
    out += '\t';
    out += name;
    out += '=';
    for (std::size_t i = 0; i < stats.size(); ++i) {
        // The space stands between entries and not after the last, because the parser takes a
        // space as the promise of another entry.
        if (i > 0) {
            out += ' ';
        }
        append_entry(out, stats[i]);
    }
}

// The shortest encoding's length: a longer one is ill-formed.
std::size_t utf8_length(char32_t code_point) {
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Reads a value front to back; every step fails for good once one has failed.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }
    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // One well-formed UTF-8 character that is no control character.
    std::optional<std::string_view> character() {
        if (at_end()) {
            return std::nullopt;
        }
        const std::size_t start = pos_;
        const auto* bytes = reinterpret_cast<const char8_t*>(text_.data());
        const std::u8string_view view(bytes, text_.size());
        const auto code_point = console::decode_utf8(view, pos_);
        // The bytes passed over must match the shortest encoding, so that one character has one
        // spelling and keys can be compared as bytes. A refusal does not put pos_ back: the caller
        // has to give up, as parse_entry does.
        if (!code_point || *code_point < 0x20 || *code_point > 0x10FFFF ||
            (*code_point >= 0xD800 && *code_point <= 0xDFFF) ||
            pos_ - start != utf8_length(*code_point)) {
            return std::nullopt;
        }
        return text_.substr(start, pos_ - start);
    }
    // Plain decimal digits, no sign, no leading zero but for 0 itself, at most `max`.
    std::optional<std::int64_t> number(std::int64_t max) {
        const std::size_t start = pos_;
        std::int64_t value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // A sixteenth digit is refused before it is added, so value stays below 10^15 and
            // cannot overflow.
            if (pos_ - start == 15) {
                return std::nullopt;
            }
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        const std::size_t length = pos_ - start;
        // "0" passes, while "" and "007" do not: each number has a single text form.
        if (length == 0 || (length > 1 && text_[start] == '0') || value > max) {
            return std::nullopt;
        }
        return value;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<KeyStat> parse_entry(Scanner& in, bool pair_key) {
    KeyStat stat;
    // The key is read by its character count before any '=' is looked for, so the '=' key itself
    // reads back: ==5,0,0,0 is that key typed five times.
    for (int i = 0; i < (pair_key ? 2 : 1); ++i) {
        const auto c = in.character();
        if (!c) {
            return std::nullopt;
        }
        stat.key += *c;
    }
    if (!in.take('=')) {
        return std::nullopt;
    }
    std::array<std::int64_t, 4> figures{};  // typed, errors, timed, time_ms
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (i > 0 && !in.take(',')) {
            return std::nullopt;
        }
        // The fourth figure is a sum of up to MAX_COUNT intervals of PAUSE_MS at most, hence its
        // larger limit.
        const auto figure = in.number(i == 3 ? PAUSE_MS * MAX_COUNT : MAX_COUNT);
        if (!figure) {
            return std::nullopt;
        }
        figures[i] = *figure;
    }
    const auto [typed, errors, timed, time_ms] = figures;
    // Only right keystrokes can be timed: with 20 typed and 3 errors, timed may reach 17 and
    // time_ms 17 * 2000 = 34000. With nothing timed, time_ms has to be 0.
    if (typed < 1 || errors > typed || timed > typed - errors || time_ms > timed * PAUSE_MS) {
        return std::nullopt;
    }
    stat.typed = static_cast<int>(typed);
    stat.errors = static_cast<int>(errors);
    stat.timed = static_cast<int>(timed);
    stat.time_ms = time_ms;
    std::int64_t confused = 0;
    while (in.take('/')) {
        const auto c = in.character();
        // A missing character, colon or count all end as an empty count, so the one test below
        // catches the three.
        const auto count = c && in.take(':') ? in.number(MAX_COUNT) : std::nullopt;
        // Counts may stay level but not rise: 3, 2, 2 passes and 2, 3 does not. The size is tested
        // before the push, so a fourth confusion is refused.
        if (!count || *count < 1 || stat.confusions.size() == MAX_CONFUSIONS ||
            (!stat.confusions.empty() && stat.confusions.back().count < *count)) {
            return std::nullopt;
        }
        confused += *count;
        stat.confusions.push_back(Confusion{std::string(*c), static_cast<int>(*count)});
    }
    // The confusions may add up to less than the errors, as a key left out is an error with
    // nothing typed in its place, but not to more.
    if (confused > stat.errors) {
        return std::nullopt;
    }
    return stat;
}

}  // namespace

void append_key_statistics(std::string& line, const KeyStatistics& statistics) {
    append_list(line, "keys", statistics.keys);
    append_list(line, "pairs", statistics.pairs);
}

std::optional<std::vector<KeyStat>> parse_key_stats(std::string_view value, bool pair_keys) {
    Scanner in(value);
    std::vector<KeyStat> stats;
    // An entry takes a dozen bytes or more: room for all of them at once.
    stats.reserve(value.size() / 12 + 1);
    // The body runs at least once, so an empty value fails in parse_entry, and so does a value
    // ending in a space.
    do {
        auto stat = parse_entry(in, pair_keys);
        // Strictly in order of the key's bytes, so that no key comes twice.
        if (!stat || (!stats.empty() && !(stats.back().key < stat->key))) {
            return std::nullopt;
        }
        stats.push_back(std::move(*stat));
    } while (in.take(' '));
    if (!in.at_end()) {
        return std::nullopt;
    }
    return stats;
}

std::size_t key_statistics_length(const KeyStatistics& statistics) {
    std::string text;
    append_key_statistics(text, statistics);
    return text.size();
}

namespace {

// An entry costs its own text and the space before it.
std::size_t entry_length(const KeyStat& stat) {
    std::string text;
    append_entry(text, stat);
    return text.size() + 1;
}

// Keeps the entries not dropped, in their order.
void keep_undropped(std::vector<KeyStat>& stats, const std::vector<bool>& dropped) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (dropped[i]) {
            continue;
        }
        // Moving an entry onto itself could lose its text, so entries already in place are left
        // alone.
        if (kept != i) {
            stats[kept] = std::move(stats[i]);
        }
        ++kept;
    }
    stats.resize(kept);
}

// Drops the least typed entries (of equal counts, the first) until the length
// fits the budget; field_name is what the field costs beyond its entries.
void drop_least_typed(std::vector<KeyStat>& stats, std::size_t field_name, std::size_t& length,
                      std::size_t budget) {
    std::vector<std::size_t> order(stats.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Positions are sorted and not the entries, whose order by key must survive for the parser.
    // Typed counts 9, 5, 7 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stats[a].typed < stats[b].typed; });
    std::vector<bool> dropped(stats.size(), false);
    std::size_t left = stats.size();
    for (const std::size_t i : order) {
        // length is shared with the caller and goes down with each drop, so the call for the keys
        // goes on from where the call for the pairs stopped.
        if (length <= budget) {
            break;
        }
        dropped[i] = true;
        length -= entry_length(stats[i]);
        if (--left == 0) {
            length -= field_name;  // the tab and "name=" go with the last entry
        }
    }
    keep_undropped(stats, dropped);
}

}  // namespace

void fit_key_statistics(KeyStatistics& statistics, std::size_t budget) {
    std::size_t length = key_statistics_length(statistics);
    if (length <= budget) {
        return;
    }
    // The name counts one byte short because entry_length charges a space even to the last entry,
    // which has none. A lone pair of 18 bytes takes 7 + 18 = 25, and 19 + 6 are taken off. Keys
    // are dropped only if the line is still too long with every pair gone.
    drop_least_typed(statistics.pairs, std::string_view("\tpairs=").size() - 1, length, budget);
    drop_least_typed(statistics.keys, std::string_view("\tkeys=").size() - 1, length, budget);
}

// ---- The latest presses of every key ----

namespace {

// A key of up to two UTF-8 characters (eight bytes) packed into one number, so
// that the sums of a whole journal compare and hash numbers, not strings.
std::uint64_t packed(std::string_view text) {
    std::uint64_t code = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
        // The first byte goes lowest: "ab" becomes 0x6261. Without the inner cast a byte above
        // 0x7F could be sign-extended and fill the higher bytes with ones.
        code |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return code;
}

std::string unpacked(std::uint64_t code) {
    std::string text;
    // Stops once only zero bytes are left, which works because text read by Scanner holds no
    // character below 0x20.
    for (; code != 0; code >>= 8) {
        text += static_cast<char>(code & 0xFF);
    }
    return text;
}

struct PackedConfusion {
    std::uint64_t typed = 0;
    int count = 0;
};

// One record's figures for a key, kept so that they can be subtracted again later. A confusion
// slot with count 0 is unused.
struct Sample {
    int typed = 0;
    int errors = 0;
    int timed = 0;
    std::int64_t time_ms = 0;
    std::array<PackedConfusion, MAX_CONFUSIONS> confusions{};
};

// One key's records, newest last, no more of the oldest than its latest presses need.
struct History {
    std::uint64_t key = 0;
    std::deque<Sample> samples;
    Sample sum;
    std::vector<PackedConfusion> confusions;  // summed over the samples, in no order

    // Adds with sign 1 and takes back with sign -1. An entry that falls to 0 is erased, and the
    // return right after it keeps the invalid iterator from being used.
    void add_confusion(const PackedConfusion& c, int sign) {
        for (auto it = confusions.begin(); it != confusions.end(); ++it) {
            if (it->typed == c.typed) {
                it->count += sign * c.count;
                if (it->count <= 0) {
                    confusions.erase(it);
                }
                return;
            }
        }
        if (sign > 0) {
            confusions.push_back(c);
        }
    }

    void add(const Sample& s, int sign) {
        sum.typed += sign * s.typed;
        sum.errors += sign * s.errors;
        sum.timed += sign * s.timed;
        sum.time_ms += sign * s.time_ms;
        for (const PackedConfusion& c : s.confusions) {
            if (c.count > 0) {
                add_confusion(c, sign);
            }
        }
    }

    void push(const KeyStat& stat, int presses) {
        Sample s{stat.typed, stat.errors, stat.timed, stat.time_ms, {}};
        for (std::size_t i = 0; i < stat.confusions.size() && i < MAX_CONFUSIONS; ++i) {
            s.confusions[i] =
                PackedConfusion{packed(stat.confusions[i].typed), stat.confusions[i].count};
        }
        add(s, 1);
        samples.push_back(s);
        // Whole records are dropped, and only while the rest still holds enough presses. With
        // presses at 100 and samples of 60, 50 and 45, dropping 60 would leave 95, so all stay; a
        // further 10 makes 165, 60 goes and 105 remain. The newest sample stays whatever its size.
        while (samples.size() > 1 && sum.typed - samples.front().typed >= presses) {
            // The front must be subtracted before it is popped, or sum would no longer match the
            // samples.
            add(samples.front(), -1);
            samples.pop_front();
        }
    }

    KeyStat stat() const {
        KeyStat out{unpacked(key), sum.typed, sum.errors, {}, sum.timed, sum.time_ms};
        for (const PackedConfusion& c : confusions) {
            out.confusions.push_back(Confusion{unpacked(c.typed), c.count});
        }
        std::stable_sort(out.confusions.begin(), out.confusions.end(),
                         [](const Confusion& a, const Confusion& b) {
                             // Equal counts are ordered by text, so the result does not hang on
                             // the order in which confusions arrived.
                             return a.count != b.count ? a.count > b.count : a.typed < b.typed;
                         });
        // The cut is made on this copy only. The full list stays in the history, where a fourth
        // confusion can move up once older samples leave.
        if (out.confusions.size() > MAX_CONFUSIONS) {
            out.confusions.resize(MAX_CONFUSIONS);
        }
        return out;
    }
};

struct Histories {
    std::vector<History> list;
    std::unordered_map<std::uint64_t, std::size_t> index;

    void add(const KeyStat& stat, int presses) {
        const std::uint64_t key = packed(stat.key);
        // The index stored is the place the new history is about to take, so this must come before
        // the push_back. Places are kept instead of pointers because the list moves its elements
        // as it grows.
        auto [it, fresh] = index.try_emplace(key, list.size());
        if (fresh) {
            list.push_back(History{key, {}, {}, {}});
        }
        list[it->second].push(stat, presses);
    }

    std::vector<KeyStat> stats() const {
        std::vector<KeyStat> out;
        out.reserve(list.size());
        for (const History& h : list) {
            out.push_back(h.stat());
        }
        // Packed numbers do not sort like their text, so the order is made on the unpacked keys;
        // it is the order parse_key_stats demands.
        std::sort(out.begin(), out.end(),
                  [](const KeyStat& a, const KeyStat& b) { return a.key < b.key; });
        return out;
    }
};

}  // namespace

struct LatestStatistics::State {
    std::optional<Alphabet> alphabet;
    int presses = 1;
    Histories keys;
    Histories pairs;
};

LatestStatistics::LatestStatistics(std::optional<Alphabet> alphabet, int presses)
    : state_(std::make_unique<State>()) {
    state_->alphabet = alphabet;
    // With 0 or less taken as 1, a key keeps just its newest record, provided each record has it
    // typed at least once.
    state_->presses = std::max(1, presses);
}

// Defined here because the unique_ptr needs the complete State to delete it.
LatestStatistics::~LatestStatistics() = default;

void LatestStatistics::add(const Record& record) {
    if (record.keys.empty()) {
        return;
    }
    const Alphabet alphabet = record_alphabet(record);
    // Noted before the filter below, so a sum over Russian records alone still tells that Latin
    // ones were seen.
    if (alphabet == Alphabet::latin) {
        saw_latin_ = true;
    }
    if (state_->alphabet && *state_->alphabet != alphabet) {
        return;
    }
    for (const KeyStat& stat : record.keys.keys) {
        state_->keys.add(stat, state_->presses);
    }
    for (const KeyStat& stat : record.keys.pairs) {
        state_->pairs.add(stat, state_->presses);
    }
}

KeyStatistics LatestStatistics::result() const {
    return KeyStatistics{state_->keys.stats(), state_->pairs.stats()};
}

KeyStatistics latest_statistics(std::span<const Record> records, std::optional<Alphabet> alphabet,
                                int presses) {
    LatestStatistics latest(alphabet, presses);
    for (const Record& record : records) {
        latest.add(record);
    }
    return latest.result();
}

}  // namespace journal
