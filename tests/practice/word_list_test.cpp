#include "practice/word_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "practice/letters.h"

namespace practice {
namespace {

std::vector<std::string> shipped(Alphabet alphabet) {
    const auto words = read_word_list(
        std::string(TUTOR_DATA_DIR "/") + std::string(word_list_file(alphabet)), alphabet);
    EXPECT_TRUE(words.has_value());
    return words.value_or(std::vector<std::string>{});
}

TEST(WordList, ShippedListsHoldTenThousandDistinctWordsOfTheirLetters) {
    for (const Alphabet alphabet : {Alphabet::russian, Alphabet::latin}) {
        const auto path = std::string(TUTOR_DATA_DIR "/") + std::string(word_list_file(alphabet));
        const auto words = shipped(alphabet);
        EXPECT_GE(words.size(), 10'000U) << path;
        // Every line was a word: none was passed over for a foreign byte.
        std::ifstream file(path, std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(file, line);) {
            ++lines;
        }
        EXPECT_EQ(lines, words.size()) << path;
        const std::set<std::string> distinct(words.begin(), words.end());
        EXPECT_EQ(distinct.size(), words.size()) << path;
    }
}

TEST(WordList, RussianListWritesYoAsYeAndCountsCommonWordsFirst) {
    const auto words = shipped(Alphabet::russian);
    ASSERT_GE(words.size(), 100U);
    const std::set<std::string> top(words.begin(), words.begin() + 100);
    for (const char* common : {"не", "на", "что", "как", "это"}) {
        EXPECT_TRUE(top.count(to_cp866(common))) << common;
    }
    // Yo has no place in the list (the byte is not a letter of the alphabet here).
    EXPECT_FALSE(is_letter(Alphabet::russian, to_cp866("ё")[0]));
    const std::set<std::string> all(words.begin(), words.end());
    EXPECT_TRUE(all.count(to_cp866("еще")));
    // Names are written with a capital in the texts and are left out.
    EXPECT_FALSE(all.count(to_cp866("москва")));
}

TEST(WordList, LinesOfOtherBytesArePassedOver) {
    const std::string bytes = to_cp866("мама\r\nМама\n\nпапа2\nрука\nhello\nнога");
    EXPECT_EQ(parse_word_list(bytes, Alphabet::russian),
              (std::vector<std::string>{to_cp866("мама"), to_cp866("рука"), to_cp866("нога")}));
    EXPECT_EQ(parse_word_list("hello\nWorld\nok\n", Alphabet::latin),
              (std::vector<std::string>{"hello", "ok"}));
}

TEST(WordList, MissingFileReadsAsNothing) {
    EXPECT_FALSE(read_word_list("/nonexistent/words1.ud", Alphabet::russian).has_value());
}

}  // namespace
}  // namespace practice
