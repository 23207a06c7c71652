// Practice lines: whole words of the word list made of the letters the learner
// has met, most of them holding a focus key or pair, joined by single blanks up
// to the width of the line; pseudo-words of the letter model where too few real
// words fit. Pure: the lines depend on the inputs and the generator's state only.
#pragma once

#include <string>
#include <vector>

#include "practice/focus.h"
#include "practice/letter_model.h"
#include "practice/letters.h"
#include "practice/random.h"

namespace practice {

// The widest practice line: what the typing box of the session screen holds.
inline constexpr int LINE_WIDTH = 70;

// Of every word picked, this share holds a focus key or pair (the rest are any
// words of the letters met, so that the focus keys come among others).
inline constexpr double FOCUS_SHARE = 0.9;
// A target (focus key or pair) with fewer real words than this gets pseudo-words
// in the share of the words it lacks.
inline constexpr std::size_t FULL_POOL = 40;

class LineGenerator {
  public:
    // `words`: the word list, most frequent first, code page 866.
    LineGenerator(std::vector<std::string> words, const LetterSet& met, const Focus& focus);

    // One line of at most `width` characters (at least one word, even a longer one).
    std::string line(int width, Random& random);

    const LetterSet& met() const { return met_; }
    // The words of the list made of the letters met.
    std::size_t usable_words() const { return usable_.size(); }

  private:
    struct Target {
        std::string letters;    // a focus key, or a pair
        double weight = 0;      // how often it is picked
        std::vector<int> pool;  // usable words holding it, most frequent first
    };
    std::string pick_word(Random& random);
    const Target& draw_target(Random& random) const;
    std::string word_for(const Target& target, Random& random);
    bool recently_used(const std::string& word) const;
    double focus_density(const std::string& word) const;

    std::vector<std::string> words_;
    LetterSet met_;
    std::vector<int> usable_;
    std::vector<Target> targets_;
    LetterModel model_;
    std::vector<std::string> recent_;
};

// How many times each letter occurs among the letters of `words`, per byte.
std::vector<double> letter_shares(const std::vector<std::string>& words);

}  // namespace practice
