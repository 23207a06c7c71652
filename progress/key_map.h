// `typing-tutor progress --keys`: the keyboard drawn by how well each key is typed
// over its latest presses, the weakest keys and letter pairs, the most frequent
// confusions; or one CSV row per key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "journal/key_stats.h"
#include "journal/reader.h"

namespace journal {

// What the report needs of a journal, read as a stream: its records are not kept.
struct JournalKeys {
    JournalContents contents;  // the counts of lines passed over and the error, no records
    std::size_t records = 0;
    bool latin = false;  // some Latin-alphabet record holds statistics
    // For the report: the records of the Russian alphabet (both courses) and of
    // the Latin one; for the CSV: every record, in `all`.
    KeyStatistics russian;
    KeyStatistics latin_keys;
    KeyStatistics all;
};

// How well a key is typed, from the best step to the worst: a key is at the
// first step whose accuracy and speed it reaches both.
struct KeyStep {
    std::string_view name;
    double accuracy = 0.0;  // per cent, at least
    double cpm = 0.0;       // characters per minute, at least
};
inline constexpr std::array<KeyStep, 4> KEY_STEPS = {{
    {"хорошо", 97.0, 150.0},
    {"неплохо", 94.0, 100.0},
    {"слабо", 90.0, 60.0},
    {"плохо", 0.0, 0.0},
}};
// Fewer presses than this say little of a key.
inline constexpr int RANKED_PRESSES = 10;

// The index in KEY_STEPS of the worse of the key's accuracy step and its speed
// step; a key without a timed keystroke is judged by its accuracy alone.
std::size_t key_step_of(const KeyStat& stat);
// Below 1 the key falls short of the first step's accuracy or speed.
double key_score_of(const KeyStat& stat);

enum class KeysUse : std::uint8_t { report, csv };

JournalKeys read_journal_keys(const std::string& path, KeysUse use, int presses = LATEST_PRESSES);
// The same of records already read.
JournalKeys journal_keys(std::span<const Record> records, KeysUse use,
                         int presses = LATEST_PRESSES);

// The report as UTF-8 text of at most 80 columns: ANSI colours, or marks that read
// on paper.
std::string keys_report(const JournalKeys& keys, const std::string& path, bool colour);

// A header row, then one row per key: key,typed,errors,accuracy,cpm,confused_with.
std::string keys_csv(const KeyStatistics& statistics);

}  // namespace journal
