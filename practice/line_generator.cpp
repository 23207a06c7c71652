// The practice line: a target (focus key or pair) drawn by weight for most words,
// a word drawn from its pool among the commonest, no word twice within a few.
#include "practice/line_generator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace practice {

namespace {

// Words are drawn from the commonest this many of a pool, so that lines read as
// everyday language.
constexpr std::size_t COMMONEST = 400;
// A word does not come again within this many words.
constexpr std::size_t RECENT = 12;
constexpr int DRAWS_PER_WORD = 8;
constexpr int DENSITY_DRAWS = 3;

bool made_of(const std::string& word, const LetterSet& letters) {
    return std::all_of(word.begin(), word.end(), [&](char c) { return holds(letters, c); });
}

constexpr double WEIGHT_POWER = 0.75;
constexpr double SMALLEST_SHARE = 1e-4;

// The pair's occurrences per letter of the list.
double pair_share(const std::vector<std::string>& words, const std::string& pair) {
    double pairs = 0;
    double letters = 0;
    for (const std::string& word : words) {
        letters += static_cast<double>(word.size());
        for (std::size_t at = word.find(pair); at != std::string::npos;
             at = word.find(pair, at + 1)) {
            pairs += 1;
        }
    }
    return letters > 0 ? pairs / letters : 0;
}

}  // namespace

std::vector<double> letter_shares(const std::vector<std::string>& words) {
    std::vector<double> shares(256, 0.0);
    double total = 0;
    for (const std::string& word : words) {
        for (const char c : word) {
            shares[static_cast<unsigned char>(c)] += 1;
            total += 1;
        }
    }
    for (double& share : shares) {
        share = total > 0 ? share / total : 0;
    }
    return shares;
}

LineGenerator::LineGenerator(std::vector<std::string> words, const LetterSet& met,
                             const Focus& focus)
    : words_(std::move(words)), met_(met), model_(words_) {
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (made_of(words_[i], met_)) {
            usable_.push_back(static_cast<int>(i));
        }
    }
    // A frequent key must come more often than a rare one to stand out as much
    // against its usual share, yet a rare one must come often enough to be
    // practised: the weights follow the share to the power 3/4.
    const std::vector<double> shares = letter_shares(words_);
    std::vector<std::string> wanted;
    for (const char key : focus.keys) {
        wanted.emplace_back(1, key);
    }
    wanted.insert(wanted.end(), focus.pairs.begin(), focus.pairs.end());
    for (const std::string& letters : wanted) {
        if (!made_of(letters, met_)) {
            continue;
        }
        Target target{letters, 0, {}};
        for (const int i : usable_) {
            if (words_[static_cast<std::size_t>(i)].find(letters) != std::string::npos) {
                target.pool.push_back(i);
            }
        }
        const double share = letters.size() == 1 ? shares[static_cast<unsigned char>(letters[0])]
                                                 : pair_share(words_, letters);
        target.weight = std::pow(std::max(share, SMALLEST_SHARE), WEIGHT_POWER);
        targets_.push_back(std::move(target));
    }
}

bool LineGenerator::recently_used(const std::string& word) const {
    return std::find(recent_.begin(), recent_.end(), word) != recent_.end();
}

std::string LineGenerator::word_for(const Target& target, Random& random) {
    const double real_share = std::min(1.0, static_cast<double>(target.pool.size()) / FULL_POOL);
    if (random.fraction() >= real_share) {
        std::string pseudo = model_.pseudo_word(met_, target.letters, random);
        if (!pseudo.empty()) {
            return pseudo;
        }
    }
    if (target.pool.empty()) {
        return {};
    }
    // Of a few words drawn, the one densest in focus letters: short words rich in
    // them make the focus come often without odd words.
    const std::size_t span = std::min(target.pool.size(), COMMONEST);
    const std::string* best = nullptr;
    double best_density = -1;
    for (int draw = 0; draw < DENSITY_DRAWS; ++draw) {
        const std::string& word = words_[static_cast<std::size_t>(
            target.pool[random.below(static_cast<std::uint32_t>(span))])];
        const double density = focus_density(word);
        if (density > best_density) {
            best = &word;
            best_density = density;
        }
    }
    return *best;
}

double LineGenerator::focus_density(const std::string& word) const {
    int hits = 0;
    for (const Target& target : targets_) {
        for (std::size_t at = word.find(target.letters); at != std::string::npos;
             at = word.find(target.letters, at + 1)) {
            ++hits;
        }
    }
    return static_cast<double>(hits) / static_cast<double>(word.size() + 1);
}

// A target drawn by its weight.
const LineGenerator::Target& LineGenerator::draw_target(Random& random) const {
    double total = 0;
    for (const Target& t : targets_) {
        total += t.weight;
    }
    double point = random.fraction() * total;
    for (const Target& t : targets_) {
        if (point < t.weight) {
            return t;
        }
        point -= t.weight;
    }
    return targets_.back();
}

std::string LineGenerator::pick_word(Random& random) {
    std::string word;
    for (int draw = 0; draw < DRAWS_PER_WORD; ++draw) {
        if (!targets_.empty() && random.fraction() < FOCUS_SHARE) {
            word = word_for(draw_target(random), random);
        } else if (usable_.size() >= FULL_POOL) {
            const std::size_t span = std::min(usable_.size(), COMMONEST * 4);
            word = words_[static_cast<std::size_t>(
                usable_[random.below(static_cast<std::uint32_t>(span))])];
        } else {
            word = model_.pseudo_word(met_, {}, random);
        }
        if (!word.empty() && !recently_used(word)) {
            break;
        }
    }
    recent_.push_back(word);
    if (recent_.size() > RECENT) {
        recent_.erase(recent_.begin());
    }
    return word;
}

std::string LineGenerator::line(int width, Random& random) {
    std::string text;
    const auto room = static_cast<std::size_t>(std::max(width, 1));
    for (int misses = 0; misses < DRAWS_PER_WORD;) {
        const std::string word = pick_word(random);
        if (word.empty()) {
            ++misses;
            continue;
        }
        const std::size_t needed = text.empty() ? word.size() : text.size() + 1 + word.size();
        if (needed > room && !text.empty()) {
            ++misses;
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += word;
        if (text.size() >= room) {
            break;
        }
    }
    return text;
}

}  // namespace practice
