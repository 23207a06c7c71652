// The learner's letters and key scores, read off the journal's records.
#include "practice/learner.h"

#include <type_traits>
#include <variant>

#include "journal/key_stats.h"

namespace practice {

namespace {

// Anything but Latin becomes Russian; journal_alphabet is the same mapping the other way.
Alphabet from_journal(journal::Alphabet alphabet) {
    return alphabet == journal::Alphabet::latin ? Alphabet::latin : Alphabet::russian;
}

// The letters of `alphabet` a record brings in.
LetterSet letters_of_record(const journal::Record& record, Alphabet alphabet) {
    // Each kind of entry gets its own branch at compile time. An empty set means the record adds
    // nothing to the union that letters_met builds.
    return std::visit(
        [&](const auto& entry) -> LetterSet {
            using T = std::decay_t<decltype(entry)>;
            if constexpr (std::is_same_v<T, journal::InitialExercise>) {
                return from_journal(entry.alphabet) == alphabet
                           ? exercise_letters(alphabet, entry.exercise)
                           : LetterSet{};
            } else if constexpr (std::is_same_v<T, journal::TechniqueExercise> ||
                                 std::is_same_v<T, journal::SpeedTest>) {
                // The technique course is typed in Russian letters.
                return alphabet == Alphabet::russian ? alphabet_letters(alphabet) : LetterSet{};
            } else if constexpr (std::is_same_v<T, journal::LeftExercise>) {
                // An exercise left unfinished in the initial course brings in no letters, while
                // one left in another unit counts as the whole Russian alphabet.
                return entry.unit != journal::Unit::initial && alphabet == Alphabet::russian
                           ? alphabet_letters(alphabet)
                           : LetterSet{};
            } else {
                // A practice session lands here: its lines are made from letters already met, so
                // it can add none.
                return LetterSet{};
            }
        },
        record.entry);
}

}  // namespace

journal::Alphabet journal_alphabet(Alphabet alphabet) {
    return alphabet == Alphabet::latin ? journal::Alphabet::latin : journal::Alphabet::russian;
}

// Walks back from the end, so the records must stand oldest first, as the driver keeps them by
// appending. A Latin initial exercise followed by a speed test gives Russian. An exercise left
// outside the initial course does not decide, and the search goes on to older records.
Alphabet learner_alphabet(std::span<const journal::Record> records) {
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (const auto* initial = std::get_if<journal::InitialExercise>(&it->entry)) {
            return from_journal(initial->alphabet);
        }
        if (const auto* practice = std::get_if<journal::PracticeSession>(&it->entry)) {
            return from_journal(practice->alphabet);
        }
        if (const auto* left = std::get_if<journal::LeftExercise>(&it->entry);
            left != nullptr && left->unit == journal::Unit::initial) {
            return from_journal(left->alphabet);
        }
        if (std::holds_alternative<journal::TechniqueExercise>(it->entry) ||
            std::holds_alternative<journal::SpeedTest>(it->entry)) {
            return Alphabet::russian;
        }
    }
    return Alphabet::russian;
}

LetterSet letters_met(std::span<const journal::Record> records, Alphabet alphabet) {
    // Every zone is drilled from the home position, whichever exercise was taken.
    LetterSet met = home_row(alphabet);
    for (const journal::Record& record : records) {
        // A union, so the order of the records does not matter and a letter once met stays met;
        // with no records the home row alone remains.
        met |= letters_of_record(record, alphabet);
    }
    return met;
}

std::vector<KeyScore> key_scores(std::span<const journal::Record> records, Alphabet alphabet) {
    const journal::KeyStatistics latest =
        journal::latest_statistics(records, journal_alphabet(alphabet), LATEST_PRESSES);
    std::vector<KeyScore> scores;
    // Goes through the two lists by pointer, without copying them, so the scores of single keys
    // come before those of pairs.
    for (const auto* list : {&latest.keys, &latest.pairs}) {
        for (const journal::KeyStat& stat : *list) {
            const std::string key = to_cp866(stat.key);
            // Only one or two bytes may pass, since choose_focus tells a key from a pair by this
            // length alone.
            if (key.empty() || key.size() > 2) {
                continue;
            }
            scores.push_back({key, stat.typed, journal::accuracy_percent(stat),
                              journal::chars_per_minute(stat)});
        }
    }
    return scores;
}

}  // namespace practice
