// Which keys and letter pairs a practice session works on: a confidence per key
// from its speed against the target and its accuracy against 97 per cent, and the
// keys and pairs of the lowest confidence among the letters the learner has met.
#pragma once

#include <string>
#include <vector>

#include "practice/letters.h"

namespace practice {

inline constexpr int DEFAULT_TARGET_CPM = 150;
// The environment variable that sets another target for the practice program.
inline constexpr const char* TARGET_CPM_VARIABLE = "TYPING_TUTOR_TARGET_CPM";
inline constexpr double TARGET_ACCURACY_PERCENT = 97.0;
// Presses over which a key's latest accuracy and speed are taken.
inline constexpr int LATEST_PRESSES = 50;
inline constexpr int MOST_FOCUS_KEYS = 3;
inline constexpr int MOST_FOCUS_PAIRS = 2;
// Pairs with fewer presses say too little to be picked.
inline constexpr int FEWEST_PAIR_PRESSES = 5;

// How a key (one code page 866 byte) or a pair (two) has been typed lately.
struct KeyScore {
    std::string key;
    int presses = 0;
    double accuracy_percent = 0;
    double chars_per_minute = 0;
};

// 1 or more: at the target speed with at least 97% right. Below 1 the weaker
// of the two shortfalls; a key never typed has 0.
double confidence(const KeyScore& score, int target_cpm);

struct Focus {
    std::string keys;                // code page 866 bytes, weakest first
    std::vector<std::string> pairs;  // two bytes each, weakest first
    friend bool operator==(const Focus&, const Focus&) = default;
};

// The keys below the target (up to three, at least the weakest one) among the
// letters met, and likewise up to two pairs made of letters met. `scores` holds
// keys and pairs; a letter met without a score counts as never typed.
Focus choose_focus(const std::vector<KeyScore>& scores, const LetterSet& met, int target_cpm);

}  // namespace practice
