// The focus: each letter's confidence, the weakest letters and pairs chosen.
#include "practice/focus.h"

#include <algorithm>

namespace practice {

namespace {

struct Ranked {
    std::string key;
    double confidence = 0;
};

// Weakest first; ties in code page order so that the choice never wavers.
void sort_weakest_first(std::vector<Ranked>& ranked) {
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.confidence < b.confidence; });
}

// The weakest below the target, up to `most`; the weakest of all when none is below.
void pick(const std::vector<Ranked>& ranked, std::size_t most, std::vector<std::string>& out) {
    for (const Ranked& r : ranked) {
        if (out.size() == most || (r.confidence >= 1 && !out.empty())) {
            break;
        }
        out.push_back(r.key);
    }
}

}  // namespace

double confidence(const KeyScore& score, int target_cpm) {
    if (score.presses == 0 || target_cpm <= 0) {
        return 0;
    }
    const double speed = score.chars_per_minute / target_cpm;
    const double accuracy = score.accuracy_percent / TARGET_ACCURACY_PERCENT;
    return std::min(speed, accuracy);
}

namespace {

// Gives the score's letter, where it is among the keys, its confidence.
void rate_key(std::vector<Ranked>& keys, const KeyScore& score, int target_cpm) {
    for (Ranked& key : keys) {
        if (key.key == score.key) {
            key.confidence = confidence(score, target_cpm);
        }
    }
}

}  // namespace

Focus choose_focus(const std::vector<KeyScore>& scores, const LetterSet& met, int target_cpm) {
    std::vector<Ranked> keys;
    std::vector<Ranked> pairs;
    for (const char letter : letters_of(met)) {
        keys.push_back({std::string(1, letter), 0});
    }
    for (const KeyScore& score : scores) {
        if (score.key.size() == 1 && holds(met, score.key[0])) {
            rate_key(keys, score, target_cpm);
        } else if (score.key.size() == 2 && holds(met, score.key[0]) && holds(met, score.key[1]) &&
                   score.presses >= FEWEST_PAIR_PRESSES) {
            pairs.push_back({score.key, confidence(score, target_cpm)});
        }
    }
    sort_weakest_first(keys);
    sort_weakest_first(pairs);
    std::vector<std::string> chosen_keys;
    Focus focus;
    pick(keys, MOST_FOCUS_KEYS, chosen_keys);
    pick(pairs, MOST_FOCUS_PAIRS, focus.pairs);
    for (const std::string& key : chosen_keys) {
        focus.keys += key;
    }
    return focus;
}

}  // namespace practice
