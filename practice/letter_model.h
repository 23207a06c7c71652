// A letter-sequence model of the word list: how often each letter follows the two
// before it (and, where those never occur, the one before it, or any letter). It
// makes pseudo-words that read like the language from a limited set of letters,
// where too few real words can be made of the letters a learner has met.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "practice/letters.h"
#include "practice/random.h"

namespace practice {

class LetterModel {
  public:
    explicit LetterModel(const std::vector<std::string>& words);

    // A pseudo-word of 2 to 8 letters of `allowed` holding `wanted` (a letter or a
    // pair), or empty when the model cannot make one of those letters.
    std::string pseudo_word(const LetterSet& allowed, const std::string& wanted,
                            Random& random) const;

  private:
    // Symbol 0 stands for the word's edge; letters are their code page 866 bytes.
    static constexpr int SYMBOLS = 256;
    int next_symbol(int before2, int before1, const LetterSet& allowed, bool may_end,
                    Random& random) const;
    // The word carried on from its last two symbols (EDGE before its start)
    // until the model ends it or it is as long as a word may be.
    void carry_on(std::string& word, int before2, int before1, const LetterSet& allowed,
                  Random& random) const;
    std::string one_word(const LetterSet& allowed, Random& random) const;
    // Whether a word of the list begins with the first one or two letters of `start`.
    bool begins_a_word(const std::string& start) const;
    // A letter of `allowed` drawn by how often it comes before the first two
    // letters of `start` in the list (`by_two`), or before its first; EDGE for none.
    int letter_before(const std::string& start, bool by_two, const LetterSet& allowed,
                      Random& random) const;
    // `wanted`, after a letter or two of `allowed` (drawn by how often they come
    // before it in the list) where no word of the list begins as it does.
    std::string lead_in(const std::string& wanted, const LetterSet& allowed, Random& random) const;

    // Trigram counts are kept for the letters in use only: an index per byte.
    std::array<std::int16_t, SYMBOLS> index_{};
    int letters_ = 0;
    std::vector<std::uint32_t> trigrams_;  // [before2][before1][next] over indices
    std::vector<std::uint32_t> bigrams_;   // [before1][next]
    std::vector<std::uint32_t> unigrams_;  // [next]
    std::vector<int> symbols_;             // index -> symbol
};

}  // namespace practice
