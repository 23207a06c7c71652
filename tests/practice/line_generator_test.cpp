/*
 * Checks the practice lines made from the real word lists for a set of letters met and a focus.
 * When at least FULL_POOL list words can be typed with those letters, lines hold list words alone;
 * below that, as on the home row, pseudo-words from the letter model fill in. Most tests gather
 * many lines through words_of_lines, which checks width and blanks on the way, and then count over
 * the words. Random is seeded with fixed numbers, so a failure can be repeated.
 */
#include "practice/line_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "practice/letter_model.h"
#include "practice/word_list.h"

namespace practice {
namespace {

// The file is read once, on the first call, and the tests share the result by reference.
const std::vector<std::string>& russian_words() {
    static const auto words =
        read_word_list(TUTOR_DATA_DIR "/words1.ud", Alphabet::russian).value();
    return words;
}

// Keeps empty pieces so that the caller can notice stray blanks: "a  b" gives "a", "" and "b", and
// a trailing blank gives a last empty word.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= line.size()) {
        // With no blank left, find returns npos, which min cuts to the line's size; at then
        // becomes size + 1 and ends the loop.
        const std::size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Uses EXPECT, not ASSERT, because a fatal googletest assertion cannot stand in a function that
// returns a value.
std::vector<std::string> words_of_lines(LineGenerator& generator, int lines, int width,
                                        Random& random) {
    std::vector<std::string> words;
    for (int i = 0; i < lines; ++i) {
        const std::string line = generator.line(width, random);
        // Bytes equal screen columns here, since code page 866 has one byte per character.
        EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << to_utf8(line);
        for (const std::string& word : split(line)) {
            EXPECT_FALSE(word.empty()) << "a double or outer blank in " << to_utf8(line);
            words.push_back(word);
        }
    }
    return words;
}

Focus focus_of(const char* keys, std::vector<std::string> pairs) {
    Focus focus{to_cp866(keys), {}};
    for (const std::string& pair : pairs) {
        focus.pairs.push_back(to_cp866(pair));
    }
    return focus;
}

// One focus key or one whole pair is enough. With an empty focus no word counts as holding it.
bool holds_focus(const std::string& word, const Focus& focus) {
    for (const char key : focus.keys) {
        if (word.find(key) != std::string::npos) {
            return true;
        }
    }
    for (const std::string& pair : focus.pairs) {
        if (word.find(pair) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(LineGenerator, LinesAreWholeListWordsOfTheLettersMetWithinTheWidth) {
    struct Case {
        const char* met;
        const char* keys;
        int width;
    };
    for (const Case& c :
         {Case{"абвгдежзийклмнопрстуфхцчшщъыьэюя", "ыжщ", 64}, Case{"фываолджпркенгмить", "пр", 40},
          Case{"фываолджпркенгмитьцушщчс", "ш", 20}}) {
        LetterSet met;
        for (const char byte : to_cp866(c.met)) {
            met.set(static_cast<unsigned char>(byte));
        }
        LineGenerator generator(russian_words(), met, focus_of(c.keys, {}));
        // Fatal, because with a smaller pool pseudo-words may appear and the list check below
        // would fail for another reason.
        ASSERT_GE(generator.usable_words(), FULL_POOL) << c.met;
        const std::set<std::string> list(russian_words().begin(), russian_words().end());
        Random random(7);
        for (const std::string& word : words_of_lines(generator, 50, c.width, random)) {
            EXPECT_TRUE(list.count(word)) << to_utf8(word) << " is no word of the list";
            for (const char letter : word) {
                EXPECT_TRUE(holds(met, letter)) << to_utf8(word);
            }
        }
    }
}

TEST(LineGenerator, FocusKeysComeInMostWordsAndThreeTimesAsOftenAsInTheList) {
    const Focus focus = focus_of("ыжщ", {"ст"});
    LineGenerator generator(russian_words(), alphabet_letters(Alphabet::russian), focus);
    Random random(11);
    const std::vector<std::string> words = words_of_lines(generator, 200, 64, random);
    std::size_t holding = 0;
    for (const std::string& word : words) {
        holding += holds_focus(word, focus) ? 1 : 0;
    }
    // Multiplying avoids the rounding of a division: 2 of 5 words gives 4 < 5 and fails, while 5 /
    // 2 = 2 would let it pass.
    EXPECT_GE(holding * 2, words.size());
    // Shares are indexed by the letter's byte. A key making up 1% of the list must reach at least
    // 3% of the lines; the pair ст is not held to this.
    const std::vector<double> in_list = letter_shares(russian_words());
    const std::vector<double> in_lines = letter_shares(words);
    for (const char key : focus.keys) {
        const auto byte = static_cast<unsigned char>(key);
        EXPECT_GE(in_lines[byte], 3 * in_list[byte]) << to_utf8(std::string(1, key));
    }
}

TEST(LineGenerator, HomeRowGetsPseudoWordsOfTheModelNotRandomLetters) {
    const LetterSet home = home_row(Alphabet::russian);
    const Focus focus = focus_of("ж", {});
    LineGenerator generator(russian_words(), home, focus);
    // The opposite precondition to the first test: the home row alone must leave too few list
    // words, or no pseudo-words would be needed.
    ASSERT_LT(generator.usable_words(), FULL_POOL);
    std::set<std::string> list_pairs;
    for (const std::string& word : russian_words()) {
        // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty
        // word.
        for (std::size_t i = 0; i + 1 < word.size(); ++i) {
            list_pairs.insert(word.substr(i, 2));
        }
    }
    const std::set<std::string> list(russian_words().begin(), russian_words().end());
    Random random(3);
    std::size_t pseudo = 0;
    std::size_t pairs = 0;
    std::size_t known_pairs = 0;
    std::size_t holding = 0;
    const std::vector<std::string> words = words_of_lines(generator, 40, 60, random);
    for (const std::string& word : words) {
        for (const char letter : word) {
            ASSERT_TRUE(holds(home, letter)) << to_utf8(word);
        }
        holding += holds_focus(word, focus) ? 1 : 0;
        // List words are left out of the pair count: their pairs are known by definition and would
        // hide bad pseudo-words. At least 98 of 100 pseudo-word pairs must occur in the list.
        if (list.count(word)) {
            continue;
        }
        ++pseudo;
        for (std::size_t i = 0; i + 1 < word.size(); ++i) {
            ++pairs;
            known_pairs += list_pairs.count(word.substr(i, 2));
        }
    }
    EXPECT_GT(pseudo * 2, words.size());
    EXPECT_GE(holding * 2, words.size());
    // Letters drawn at random would make many pairs that no Russian word has.
    EXPECT_GE(known_pairs * 100, pairs * 98) << known_pairs << " of " << pairs;
}

// Letters no word of the list begins with (ъ, ь, ы, жж) do not begin a
// pseudo-word either: the model leads in to them as the words of the list do.
TEST(LetterModel, PseudoWordsBeginAsWordsOfTheListBegin) {
    const LetterModel model(russian_words());
    std::set<std::string> beginnings;
    for (const std::string& word : russian_words()) {
        // A one-letter word gives a one-letter beginning, so a one-letter pseudo-word passes only
        // if the list has that very word.
        beginnings.insert(word.substr(0, 2));
    }
    const LetterSet all = alphabet_letters(Alphabet::russian);
    Random random(7);
    for (const char* wanted : {"ъ", "ь", "ы", "ъе", "жж", "ьс"}) {
        const std::string letters = to_cp866(wanted);
        for (int i = 0; i < 200; ++i) {
            const std::string word = model.pseudo_word(all, letters, random);
            // Fatal, since a pseudo-word without the wanted letters says nothing about how the
            // model leads in to them.
            ASSERT_NE(word.find(letters), std::string::npos) << to_utf8(word);
            EXPECT_EQ(beginnings.count(word.substr(0, 2)), 1U) << to_utf8(word);
        }
    }
}

TEST(LineGenerator, SameSeedGivesSameLines) {
    const Focus focus = focus_of("ш", {"ши"});
    LineGenerator first(russian_words(), alphabet_letters(Alphabet::russian), focus);
    LineGenerator second(russian_words(), alphabet_letters(Alphabet::russian), focus);
    // Each generator needs its own Random: a shared one would have moved on after the first line,
    // and the two would differ.
    Random a(5);
    Random b(5);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(first.line(70, a), second.line(70, b));
    }
}

TEST(LineGenerator, LatinWordsForTheLatinAlphabet) {
    const auto words = read_word_list(TUTOR_DATA_DIR "/words2.ud", Alphabet::latin).value();
    LineGenerator generator(words, alphabet_letters(Alphabet::latin), focus_of("q", {}));
    Random random(9);
    std::size_t holding = 0;
    const std::vector<std::string> typed = words_of_lines(generator, 30, 60, random);
    for (const std::string& word : typed) {
        // The letter q is ASCII, so it has the same byte in code page 866 and needs no conversion.
        holding += word.find('q') != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(holding * 2, typed.size());
}

}  // namespace
}  // namespace practice
