// The pseudo-word model: trigram counts over the word list with the word's edges
// as a symbol, drawn from with a back-off to bigrams and single letters whenever
// the letters allowed never follow the context in the list.
#include "practice/letter_model.h"

#include <cstdint>
#include <optional>

namespace practice {

namespace {

constexpr int EDGE = 0;
constexpr std::size_t SHORTEST = 2;
constexpr std::size_t LONGEST = 8;
constexpr int TRIES = 60;
// Letters put before wanted ones that begin no word of the list, at most.
constexpr std::size_t LONGEST_LEAD_IN = 2;

// An index from `first` to n - 1 drawn by its weight; none where all weigh nothing.
template <typename Weight>
std::optional<std::size_t> draw_by_weight(std::size_t first, std::size_t n, const Weight& weight,
                                          Random& random) {
    std::uint64_t total = 0;
    for (std::size_t i = first; i < n; ++i) {
        total += weight(i);
    }
    if (total == 0) {
        return std::nullopt;
    }
    std::uint64_t draw = random.next() % total;
    for (std::size_t i = first; i < n; ++i) {
        if (draw < weight(i)) {
            return i;
        }
        draw -= weight(i);
    }
    return std::nullopt;
}

}  // namespace

LetterModel::LetterModel(const std::vector<std::string>& words) {
    index_.fill(-1);
    index_[EDGE] = 0;
    symbols_.push_back(EDGE);
    for (const std::string& word : words) {
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            if (index_[byte] < 0) {
                index_[byte] = static_cast<std::int16_t>(symbols_.size());
                symbols_.push_back(byte);
            }
        }
    }
    letters_ = static_cast<int>(symbols_.size());
    const auto n = static_cast<std::size_t>(letters_);
    trigrams_.assign(n * n * n, 0);
    bigrams_.assign(n * n, 0);
    unigrams_.assign(n, 0);
    for (const std::string& word : words) {
        std::size_t a = 0;
        std::size_t b = 0;
        const std::string padded = word + '\0';
        for (const char c : padded) {
            const auto next = static_cast<std::size_t>(index_[static_cast<unsigned char>(c)]);
            ++trigrams_[(a * n + b) * n + next];
            ++bigrams_[b * n + next];
            ++unigrams_[next];
            a = b;
            b = next;
        }
    }
}

int LetterModel::next_symbol(int before2, int before1, const LetterSet& allowed, bool may_end,
                             Random& random) const {
    const auto n = static_cast<std::size_t>(letters_);
    const auto a = static_cast<std::size_t>(index_[before2]);
    const auto b = static_cast<std::size_t>(index_[before1]);
    const std::uint32_t* tables[] = {&trigrams_[(a * n + b) * n], &bigrams_[b * n],
                                     unigrams_.data()};
    for (const std::uint32_t* row : tables) {
        const auto weight = [&](std::size_t i) -> std::uint64_t {
            const bool usable = i == 0 ? may_end : holds(allowed, static_cast<char>(symbols_[i]));
            return usable ? row[i] : 0;
        };
        if (const auto drawn = draw_by_weight(0, n, weight, random)) {
            return symbols_[*drawn];
        }
    }
    return EDGE;
}

void LetterModel::carry_on(std::string& word, int before2, int before1, const LetterSet& allowed,
                           Random& random) const {
    while (word.size() < LONGEST) {
        const int next = next_symbol(before2, before1, allowed, word.size() >= SHORTEST, random);
        if (next == EDGE) {
            break;
        }
        word += static_cast<char>(next);
        before2 = before1;
        before1 = next;
    }
}

std::string LetterModel::one_word(const LetterSet& allowed, Random& random) const {
    std::string word;
    carry_on(word, EDGE, EDGE, allowed, random);
    return word;
}

std::string LetterModel::pseudo_word(const LetterSet& allowed, const std::string& wanted,
                                     Random& random) const {
    for (const char c : wanted) {
        const auto byte = static_cast<unsigned char>(c);
        if (!holds(allowed, c) || index_[byte] < 0) {
            return {};
        }
    }
    std::string word;
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        word = one_word(allowed, random);
        if (word.size() >= SHORTEST && word.find(wanted) != std::string::npos) {
            return word;
        }
    }
    if (wanted.empty()) {
        return word;
    }
    // Rare letters seldom come up by themselves: the wanted letters begin the word,
    // after a letter or two that lead to them where no word of the list begins so
    // (съ, объ, ожж), and the model carries on from them.
    word = lead_in(wanted, allowed, random);
    const int before2 = word.size() > 1 ? static_cast<unsigned char>(word[word.size() - 2]) : EDGE;
    carry_on(word, before2, static_cast<unsigned char>(word.back()), allowed, random);
    return word;
}

bool LetterModel::begins_a_word(const std::string& start) const {
    const auto n = static_cast<std::size_t>(letters_);
    const auto first = static_cast<std::size_t>(index_[static_cast<unsigned char>(start[0])]);
    if (start.size() == 1) {
        return bigrams_[first] != 0;  // [EDGE][first]
    }
    const auto second = static_cast<std::size_t>(index_[static_cast<unsigned char>(start[1])]);
    return trigrams_[first * n + second] != 0;  // [EDGE][first][second]
}

int LetterModel::letter_before(const std::string& start, bool by_two, const LetterSet& allowed,
                               Random& random) const {
    const auto n = static_cast<std::size_t>(letters_);
    const auto first = static_cast<std::size_t>(index_[static_cast<unsigned char>(start[0])]);
    const std::size_t second =
        by_two ? static_cast<std::size_t>(index_[static_cast<unsigned char>(start[1])]) : 0;
    const auto count = [&](std::size_t before) -> std::uint64_t {
        if (!holds(allowed, static_cast<char>(symbols_[before]))) {
            return 0;
        }
        return by_two ? trigrams_[(before * n + first) * n + second] : bigrams_[before * n + first];
    };
    const auto drawn = draw_by_weight(1, n, count, random);
    return drawn ? symbols_[*drawn] : EDGE;
}

std::string LetterModel::lead_in(const std::string& wanted, const LetterSet& allowed,
                                 Random& random) const {
    std::string word = wanted;
    while (word.size() < wanted.size() + LONGEST_LEAD_IN && !begins_a_word(word)) {
        // A letter that comes before the word's first two in the list, or where
        // none does, before its first.
        int before = word.size() > 1 ? letter_before(word, true, allowed, random) : EDGE;
        if (before == EDGE) {
            before = letter_before(word, false, allowed, random);
        }
        if (before == EDGE) {
            break;  // nothing of the letters allowed comes before it
        }
        word.insert(word.begin(), static_cast<char>(before));
    }
    return word;
}

}  // namespace practice
