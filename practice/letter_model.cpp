// The pseudo-word model: trigram counts over the word list with the word's edges
// as a symbol, drawn from with a back-off to bigrams and single letters whenever
// the letters allowed never follow the context in the list.
#include "practice/letter_model.h"

namespace practice {

namespace {

constexpr int EDGE = 0;
constexpr std::size_t SHORTEST = 2;
constexpr std::size_t LONGEST = 8;
constexpr int TRIES = 60;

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
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const bool usable = i == 0 ? may_end : holds(allowed, static_cast<char>(symbols_[i]));
            total += usable ? row[i] : 0;
        }
        if (total == 0) {
            continue;
        }
        std::uint64_t draw = random.next() % total;
        for (std::size_t i = 0; i < n; ++i) {
            const bool usable = i == 0 ? may_end : holds(allowed, static_cast<char>(symbols_[i]));
            const std::uint64_t weight = usable ? row[i] : 0;
            if (draw < weight) {
                return symbols_[i];
            }
            draw -= weight;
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
    // Rare letters seldom come up by themselves: the wanted letters begin the word
    // and the model carries on from them.
    word = wanted;
    const int before2 =
        wanted.size() > 1 ? static_cast<unsigned char>(wanted[wanted.size() - 2]) : EDGE;
    carry_on(word, before2, static_cast<unsigned char>(wanted.back()), allowed, random);
    return word;
}

}  // namespace practice
