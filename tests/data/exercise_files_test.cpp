// The technique course's exercise and speed-test files as shipped: the layout its
// readers rely on, what each exercise drills according to its menu title, and that
// every file is its readable source in data/exercises converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp866.h"
#include "technique_course/course_state.h"
#include "technique_course/exercise_files.h"
#include "tools/lesson_text/lesson_rules.h"
#include "tools/lesson_text/writing_rules.h"

namespace {

const std::filesystem::path DATA_DIR{TUTOR_DATA_DIR};
const std::filesystem::path SOURCE_DIR = DATA_DIR / "exercises";

constexpr char LINE_FEED = '\n';
constexpr unsigned char CYRILLIC_SMALL_ER = 224;
constexpr std::size_t SPEED_TEXT_LENGTH = 364;

// What an exercise drills, after its title in the exercise menu.
enum class Drill : std::uint8_t {
    cryptograms,  // groups of two letters of the exercise's set
    syllables,    // groups of one consonant-vowel shape
    words,        // whole words
    endings,      // bare endings first, then words ending in them
};

struct Exercise {
    std::int16_t number = 0;
    Drill drill = Drill::words;
    std::u32string_view detail;  // letters of a cryptogram, shape of a syllable
};

constexpr std::u32string_view VOWELS = U"аеёиоуыэюя";
constexpr std::u32string_view CONSONANTS = U"бвгджзйклмнпрстфхцчшщ";
constexpr std::u32string_view HOME_LETTERS = U"фываолдж";
constexpr std::u32string_view ALL_LETTERS = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
// The letter keys of the Russian keyboard; ё sits apart from them.
constexpr std::u32string_view KEYBOARD_LETTERS = U"йцукенгшщзхъфывапролджэячсмитьбю";

constexpr Exercise EXERCISES[] = {
    {1, Drill::cryptograms, VOWELS},       {2, Drill::syllables, U"CV"},
    {3, Drill::syllables, U"VC"},          {4, Drill::words, U""},
    {5, Drill::syllables, U"CVC"},         {6, Drill::words, U""},
    {7, Drill::syllables, U"CCV"},         {8, Drill::words, U""},
    {9, Drill::cryptograms, HOME_LETTERS}, {10, Drill::words, U""},
    {11, Drill::cryptograms, U"ол"},       {12, Drill::cryptograms, ALL_LETTERS},
    {13, Drill::syllables, U"CVCC"},       {14, Drill::endings, U""},
    {15, Drill::syllables, U"CCVC"},       {16, Drill::endings, U""},
};

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a file, each without its line feed; a last line without one is
// left out and reported through `unended`.
std::vector<std::string> ended_lines(std::string_view bytes, bool& unended) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find(LINE_FEED); end != std::string_view::npos;
         end = bytes.find(LINE_FEED, start)) {
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    unended = start < bytes.size();
    return lines;
}

// The name and frame count the course uses for exercise n.
std::pair<std::string, std::int16_t> course_file_of(std::int16_t exercise) {
    velta8::FileName name = velta8::CourseState{}.course_file_name;
    const std::int16_t frames = velta8::name_exercise_file(name, exercise);
    std::string file(name.data());
    file.erase(file.find_last_not_of(' ') + 1);
    return {file, frames};
}

// The frames of an exercise as text, the Latin p read back as the letter er.
std::vector<std::u32string> frames_of(const Exercise& exercise) {
    const auto [file, frames] = course_file_of(exercise.number);
    bool unended = false;
    const auto lines = ended_lines(read_bytes(DATA_DIR / file), unended);
    std::vector<std::u32string> texts;
    for (std::size_t k = 0; k < lines.size() && k < static_cast<std::size_t>(frames); ++k) {
        std::u32string text;
        for (const char c : lines[k]) {
            const auto byte = static_cast<unsigned char>(c);
            text += byte == 'p' ? U'р' : console::CP866_GLYPHS[byte];
        }
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::u32string> groups_of(const std::u32string& line) {
    std::vector<std::u32string> groups;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(U' ', start), line.size());
        groups.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return groups;
}

bool holds(std::u32string_view set, char32_t c) {
    return set.find(c) != std::u32string_view::npos;
}

// "C" for a consonant, "V" for a vowel, "?" for anything else.
std::u32string shape_of(const std::u32string& group) {
    std::u32string shape;
    for (const char32_t c : group) {
        shape += holds(VOWELS, c) ? U'V' : holds(CONSONANTS, c) ? U'C' : U'?';
    }
    return shape;
}

// A cryptogram group: letters of the set only, exactly two different ones.
bool is_cryptogram_group(const std::u32string& group, std::u32string_view letters) {
    const std::set<char32_t> distinct(group.begin(), group.end());
    return distinct.size() == 2 && std::all_of(distinct.begin(), distinct.end(),
                                               [&](char32_t c) { return holds(letters, c); });
}

// A word: lower-case letters, with single hyphens only between them.
bool is_word(const std::u32string& group) {
    if (group.empty() || group.front() == U'-' || group.back() == U'-' ||
        group.find(U"--") != std::u32string::npos) {
        return false;
    }
    return std::all_of(group.begin(), group.end(),
                       [](char32_t c) { return c == U'-' || holds(ALL_LETTERS, c); });
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        out += console::glyph_utf8(console::cp866_byte(c).value_or('?'));
    }
    return out;
}

TEST(DrillChecks, TellTheShapesAndGroupsApart) {
    EXPECT_EQ(shape_of(U"стол"), U"CCVC");
    EXPECT_EQ(shape_of(U"вьюга"), U"C?VCV");
    EXPECT_TRUE(is_cryptogram_group(U"олоол", U"ол"));
    EXPECT_FALSE(is_cryptogram_group(U"ооооо", U"ол"));
    EXPECT_FALSE(is_cryptogram_group(U"олоал", U"ол"));
    EXPECT_FALSE(is_cryptogram_group(U"олоом", U"олм"));
    EXPECT_TRUE(is_word(U"кое-где"));
    EXPECT_FALSE(is_word(U"кое--где"));
    EXPECT_FALSE(is_word(U"Москва"));
    EXPECT_FALSE(is_word(U"дом,"));
}

TEST(ShippedExerciseFiles, HoldAFullLineEndedByALineFeedForEveryFrame) {
    for (const Exercise& exercise : EXERCISES) {
        const auto [file, frames] = course_file_of(exercise.number);
        SCOPED_TRACE(file);
        const std::string bytes = read_bytes(DATA_DIR / file);
        bool unended = false;
        const auto lines = ended_lines(bytes, unended);
        EXPECT_FALSE(unended) << "the last line has no line feed";
        ASSERT_GE(lines.size(), static_cast<std::size_t>(frames));
        for (std::size_t k = 0; k < static_cast<std::size_t>(frames); ++k) {
            SCOPED_TRACE("line " + std::to_string(k + 1));
            const std::string& line = lines[k];
            EXPECT_LE(line.size(), static_cast<std::size_t>(velta8::MAX_LINE_LENGTH));
            // A drill line fills most of the sample box.
            EXPECT_GE(line.size(), 40U);
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.back(), ' ');
            EXPECT_EQ(line.find("  "), std::string::npos);
        }
    }
}

TEST(CourseFiles, HoldOnlyLettersAndSignsWithTheErAsLatinP) {
    std::vector<std::filesystem::path> files;
    for (int n = 1; n <= 16; ++n) {
        files.push_back(DATA_DIR / ("upr" + std::to_string(n) + ".ud"));
    }
    for (int n = 20; n <= 25; ++n) {
        files.push_back(DATA_DIR / ("upr" + std::to_string(n) + ".ud"));
    }
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = read_bytes(path);
        ASSERT_FALSE(bytes.empty());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            SCOPED_TRACE("byte " + std::to_string(i) + " = " + std::to_string(byte));
            EXPECT_NE(byte, CYRILLIC_SMALL_ER);
            const char32_t glyph = console::CP866_GLYPHS[byte];
            const bool sign = byte >= 32 && byte < 127 && !std::isalpha(byte);
            const bool letter = holds(ALL_LETTERS, glyph) || (glyph >= U'А' && glyph <= U'Я') ||
                                glyph == U'Ё' || byte == 'p';
            // Any other Latin letter is a look-alike slipped in for a Cyrillic one.
            EXPECT_TRUE(byte == LINE_FEED || sign || letter);
        }
    }
}

TEST(SpeedTestFiles, HoldOneLineOfAtLeast364Characters) {
    for (int n = 20; n <= 25; ++n) {
        SCOPED_TRACE(n);
        const std::string bytes = read_bytes(DATA_DIR / ("upr" + std::to_string(n) + ".ud"));
        EXPECT_GE(bytes.find(LINE_FEED), SPEED_TEXT_LENGTH);
        EXPECT_EQ(bytes.find(LINE_FEED), bytes.size() - 1) << "one line, ended by a line feed";
    }
}

// The part of each text that is typed: counts by which typing speeds compare.
struct TextMeasure {
    double mean_word_length = 0;
    int capitals = 0;
    int punctuation = 0;
};

TEST(SpeedTestFiles, AreProseOfComparableDifficulty) {
    std::vector<TextMeasure> measures;
    for (int n = 20; n <= 25; ++n) {
        SCOPED_TRACE(n);
        const std::string bytes = read_bytes(DATA_DIR / ("upr" + std::to_string(n) + ".ud"));
        ASSERT_GE(bytes.size(), SPEED_TEXT_LENGTH);
        const std::string typed = bytes.substr(0, SPEED_TEXT_LENGTH);
        const std::string text = console::to_utf8(typed);
        const auto first = static_cast<unsigned char>(typed.front());
        EXPECT_TRUE(first >= 128 && first < 160) << "starts with a capital letter";
        EXPECT_EQ(typed.find("  "), std::string::npos);
        TextMeasure measure;
        int letters = 0;
        int words = 0;
        bool in_word = false;
        for (const char c : typed) {
            const auto byte = static_cast<unsigned char>(c);
            const bool letter = byte >= 128 || byte == 'p';
            if (letter) {
                ++letters;
                words += in_word ? 0 : 1;
            }
            in_word = letter || (in_word && c == '-');
            measure.capitals += byte >= 128 && byte < 160 ? 1 : 0;
            measure.punctuation += std::ispunct(byte) ? 1 : 0;
        }
        ASSERT_GT(words, 0);
        measure.mean_word_length = static_cast<double>(letters) / words;
        // Sentences of ordinary prose: a few capitals, commas and full stops.
        EXPECT_GE(measure.capitals, 3) << text;
        EXPECT_LE(measure.capitals, 10) << text;
        EXPECT_GE(measure.punctuation, 5) << text;
        EXPECT_LE(measure.punctuation, 16) << text;
        measures.push_back(measure);
    }
    const auto [shortest, longest] = std::minmax_element(
        measures.begin(), measures.end(),
        [](const auto& a, const auto& b) { return a.mean_word_length < b.mean_word_length; });
    EXPECT_LE(longest->mean_word_length / shortest->mean_word_length, 1.15);
}

TEST(CryptogramExercises, PairTwoOfTheirLettersInGroupsOfOneLength) {
    for (const Exercise& exercise : EXERCISES) {
        if (exercise.drill != Drill::cryptograms) {
            continue;
        }
        SCOPED_TRACE(exercise.number);
        for (const auto& line : frames_of(exercise)) {
            const auto groups = groups_of(line);
            for (const auto& group : groups) {
                EXPECT_TRUE(is_cryptogram_group(group, exercise.detail)) << utf8(group);
                EXPECT_EQ(group.size(), groups.front().size()) << utf8(line);
            }
        }
    }
}

TEST(CryptogramExercises, WholeKeyboardOneReachesEveryLetterKey) {
    const auto twelve = std::find_if(std::begin(EXERCISES), std::end(EXERCISES),
                                     [](const Exercise& e) { return e.number == 12; });
    const auto lines = frames_of(*twelve);
    std::u32string all;
    for (const auto& line : lines) {
        all += line;
    }
    for (const char32_t key : KEYBOARD_LETTERS) {
        EXPECT_TRUE(holds(all, key)) << utf8(std::u32string(1, key));
    }
}

TEST(SyllableExercises, TypeGroupsOfTheShapeInTheirTitle) {
    for (const Exercise& exercise : EXERCISES) {
        if (exercise.drill != Drill::syllables) {
            continue;
        }
        SCOPED_TRACE(exercise.number);
        std::set<std::u32string> distinct;
        for (const auto& line : frames_of(exercise)) {
            for (const auto& group : groups_of(line)) {
                EXPECT_EQ(utf8(shape_of(group)), utf8(std::u32string(exercise.detail)))
                    << utf8(group);
                distinct.insert(group);
            }
        }
        // Many syllables, not a few repeated.
        EXPECT_GE(distinct.size(), 60U);
    }
}

TEST(WordExercises, UseWholeWordsGrowingLongerFromExerciseToExercise) {
    double previous_mean = 0;
    for (const Exercise& exercise : EXERCISES) {
        if (exercise.drill != Drill::words) {
            continue;
        }
        SCOPED_TRACE(exercise.number);
        std::size_t letters = 0;
        std::size_t words = 0;
        for (const auto& line : frames_of(exercise)) {
            for (const auto& group : groups_of(line)) {
                EXPECT_TRUE(is_word(group)) << utf8(group);
                letters += group.size();
                ++words;
            }
        }
        ASSERT_GT(words, 0U);
        const double mean = static_cast<double>(letters) / static_cast<double>(words);
        EXPECT_GT(mean, previous_mean + 1.0);
        previous_mean = mean;
    }
}

TEST(EndingExercises, DrillTheEndingsTheirLinesBeginWith) {
    for (const Exercise& exercise : EXERCISES) {
        if (exercise.drill != Drill::endings) {
            continue;
        }
        SCOPED_TRACE(exercise.number);
        const std::size_t ending_length = exercise.number == 14 ? 2 : 3;
        for (const auto& line : frames_of(exercise)) {
            const auto groups = groups_of(line);
            std::set<std::u32string> endings;
            std::size_t k = 0;
            for (; k < groups.size() && groups[k].size() == ending_length; ++k) {
                endings.insert(groups[k]);
            }
            ASSERT_FALSE(endings.empty()) << utf8(line);
            ASSERT_LT(k + 4, groups.size()) << "a few words after the endings: " << utf8(line);
            for (; k < groups.size(); ++k) {
                const auto& word = groups[k];
                EXPECT_TRUE(is_word(word)) << utf8(word);
                EXPECT_GT(word.size(), ending_length) << utf8(word);
                EXPECT_TRUE(
                    endings.count(word.substr(word.size() - std::min(word.size(), ending_length))))
                    << utf8(word);
            }
        }
    }
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// The typed part of each speed-test text, as stored.
std::vector<std::string> typed_speed_texts() {
    std::vector<std::string> texts;
    for (int n = 20; n <= 25; ++n) {
        const std::string bytes = read_bytes(DATA_DIR / ("upr" + std::to_string(n) + ".ud"));
        texts.push_back(bytes.substr(0, SPEED_TEXT_LENGTH));
    }
    return texts;
}

// The speed test shows its text in a window of this width, wrapping at the edge.
constexpr std::size_t TEXT_WINDOW_WIDTH = 73;

// What the learner meets at the end of the typed part and at each row break.
std::vector<std::string> speed_text_faults(std::string_view typed) {
    std::vector<std::string> faults;
    if (!lesson_text::ends_sentence(typed)) {
        faults.push_back(
            "the typed part ends inside a sentence: \"" +
            console::to_utf8(typed.substr(typed.size() - std::min<std::size_t>(typed.size(), 20))) +
            "\"");
    }
    // A row ends with the blank after its last word: a letter on both sides of
    // the break splits a word, and a blank after it starts the next row one
    // column to the right of the others.
    for (std::size_t row_end = TEXT_WINDOW_WIDTH; row_end < typed.size();
         row_end += TEXT_WINDOW_WIDTH) {
        if (typed[row_end - 1] == ' ') {
            continue;
        }
        const std::string row = std::to_string(row_end / TEXT_WINDOW_WIDTH);
        const std::string around = console::to_utf8(typed.substr(row_end - 8, 8)) + "|" +
                                   console::to_utf8(typed.substr(row_end, 8));
        faults.push_back(
            "row " + row +
            (typed[row_end] == ' ' ? " starts with a blank: \"" : " breaks inside a word: \"") +
            around + "\"");
    }
    return faults;
}

// The letters but ё that none of the texts types, in small or capital form.
std::u32string letters_missing(const std::vector<std::string>& texts) {
    std::set<char32_t> seen;
    for (const std::string& text : texts) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            const char32_t glyph = byte == 'p' ? U'р' : console::CP866_GLYPHS[byte];
            seen.insert(glyph >= U'А' && glyph <= U'Я' ? glyph + (U'а' - U'А') : glyph);
        }
    }
    std::u32string missing;
    for (const char32_t letter : ALL_LETTERS) {
        if (letter != U'ё' && !seen.count(letter)) {
            missing += letter;
        }
    }
    return missing;
}

TEST(SpeedTestFiles, EndASentenceAtTheLastTypedCharacterAndBreakRowsBetweenWords) {
    const std::vector<std::string> texts = typed_speed_texts();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE("upr" + std::to_string(20 + k));
        const std::vector<std::string> faults = speed_text_faults(texts[k]);
        EXPECT_TRUE(faults.empty()) << joined(faults);
    }
    // Broken copies of a shipped text: a letter in place of its final full stop,
    // letters on both sides of its first row break, and the blank that ends its
    // first row moved to the start of the second.
    std::string open_end = texts.front();
    open_end.back() = static_cast<char>(160);
    std::string split_word = texts.front();
    split_word[TEXT_WINDOW_WIDTH - 1] = split_word[TEXT_WINDOW_WIDTH] = static_cast<char>(160);
    std::string leading_blank = texts.front();
    std::swap(leading_blank[TEXT_WINDOW_WIDTH - 1], leading_blank[TEXT_WINDOW_WIDTH]);
    EXPECT_EQ(speed_text_faults(open_end).size(), 1U);
    EXPECT_TRUE(speed_text_faults(open_end).front().starts_with("the typed part ends inside"));
    EXPECT_EQ(speed_text_faults(split_word).size(), 1U);
    EXPECT_TRUE(speed_text_faults(split_word).front().starts_with("row 1 breaks inside a word"));
    ASSERT_EQ(speed_text_faults(leading_blank).size(), 1U);
    EXPECT_TRUE(speed_text_faults(leading_blank).front().starts_with("row 1 starts with a blank"));
}

TEST(SpeedTestFiles, TogetherTypeEveryLetterButYo) {
    const std::vector<std::string> texts = typed_speed_texts();
    EXPECT_EQ(utf8(letters_missing(texts)), "");
    // Broken copies: every ф and Ф made a в and В.
    std::vector<std::string> without = texts;
    for (std::string& text : without) {
        std::replace(text.begin(), text.end(), static_cast<char>(228), static_cast<char>(162));
        std::replace(text.begin(), text.end(), static_cast<char>(148), static_cast<char>(130));
    }
    EXPECT_EQ(utf8(letters_missing(without)), "ф");
}

// Every line of the technique course's files and every speed text, as stored.
std::map<std::string, std::vector<std::string>> course_texts() {
    std::map<std::string, std::vector<std::string>> texts;
    for (const Exercise& exercise : EXERCISES) {
        const auto [file, frames] = course_file_of(exercise.number);
        bool unended = false;
        auto lines = ended_lines(read_bytes(DATA_DIR / file), unended);
        lines.resize(std::min(lines.size(), static_cast<std::size_t>(frames)));
        texts[file] = lines;
    }
    const std::vector<std::string> speed = typed_speed_texts();
    for (std::size_t k = 0; k < speed.size(); ++k) {
        texts["upr" + std::to_string(20 + k) + ".ud"] = {speed[k]};
    }
    return texts;
}

TEST(CourseFiles, WriteMonthAndWeekdayNamesSmallInsideASentence) {
    auto texts = course_texts();
    for (const auto& [file, lines] : texts) {
        for (const std::string& line : lines) {
            const auto faults = lesson_text::calendar_name_faults(line, lesson_text::RUSSIAN);
            EXPECT_TRUE(faults.empty()) << file << ": " << joined(faults);
        }
    }
    // A broken copy: the news item's "субботу" with a capital.
    std::string& news = texts.at("upr24.ud").front();
    const std::size_t at = news.find(console::to_cp866("субботу"));
    ASSERT_NE(at, std::string::npos);
    news[at] = static_cast<char>(145);
    const auto faults = lesson_text::calendar_name_faults(news, lesson_text::RUSSIAN);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_TRUE(faults.front().starts_with("\"Субботу\" inside a sentence"));
}

// Every line of every exercise and speed-test file, as stored.
std::map<std::string, std::vector<std::string>> course_file_lines() {
    std::map<std::string, std::vector<std::string>> files;
    for (const int n :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25}) {
        const std::string name = "upr" + std::to_string(n) + ".ud";
        bool unended = false;
        files[name] = ended_lines(read_bytes(DATA_DIR / name), unended);
    }
    return files;
}

std::vector<std::string> unwanted_words_in(
    const std::map<std::string, std::vector<std::string>>& files) {
    std::vector<std::string> found;
    for (const auto& [file, lines] : files) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            for (const std::string& fault :
                 lesson_text::unwanted_word_faults(lines[k], lesson_text::RUSSIAN)) {
                found.push_back(file + ":" + std::to_string(k + 1) + ": " + fault);
            }
        }
    }
    return found;
}

TEST(CourseFiles, UseNoUnwantedWord) {
    auto files = course_file_lines();
    ASSERT_EQ(files.size(), 22U);
    const auto found = unwanted_words_in(files);
    EXPECT_TRUE(found.empty()) << joined(found);
    // Broken copies: a syllable with a vulgar reading in exercise 7, an
    // abbreviation in a speed text.
    std::string& syllables = files.at("upr7.ud").front();
    syllables = console::to_cp866("сpа ") + syllables;
    std::string& speed = files.at("upr22.ud").front();
    speed.insert(0, console::to_cp866("Цена 10 pуб. "));
    const auto planted = unwanted_words_in(files);
    ASSERT_EQ(planted.size(), 2U) << joined(planted);
    EXPECT_TRUE(planted[0].starts_with("upr22.ud:1: \"pуб\": an abbreviation")) << planted[0];
    EXPECT_TRUE(planted[1].starts_with("upr7.ud:1: \"сpа\": reads as a vulgar word")) << planted[1];
}

// Lines that one file shares with another, as "file:line = file:line".
std::vector<std::string> shared_lines(
    const std::map<std::string, std::vector<std::string>>& files) {
    std::map<std::string, std::string> first_place;
    std::vector<std::string> shared;
    for (const auto& [file, lines] : files) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string place = file + ":" + std::to_string(k + 1);
            const auto [known, fresh] = first_place.emplace(lines[k], place);
            if (!fresh && !known->second.starts_with(file + ":")) {
                shared.push_back(known->second + " = " + place);
            }
        }
    }
    return shared;
}

TEST(CourseFiles, ShareNoLineBetweenFiles) {
    auto texts = course_texts();
    const auto shared = shared_lines(texts);
    EXPECT_TRUE(shared.empty()) << joined(shared);
    // A broken copy: exercise 9 opens with exercise 1's first line.
    texts.at("upr9.ud").front() = texts.at("upr1.ud").front();
    EXPECT_EQ(shared_lines(texts), std::vector<std::string>{"upr1.ud:1 = upr9.ud:1"});
}

// The rhythm of a cryptogram line: its letters renamed A, B, C... in the order
// they first come, so that lines of other letters but one rhythm look alike.
std::u32string rhythm_of(const std::u32string& line) {
    std::u32string names;
    std::u32string rhythm;
    for (const char32_t c : line) {
        if (c == U' ') {
            rhythm += c;
            continue;
        }
        std::size_t k = names.find(c);
        if (k == std::u32string::npos) {
            k = names.size();
            names += c;
        }
        rhythm += static_cast<char32_t>(U'A' + k);
    }
    return rhythm;
}

std::size_t rhythms_in(const std::vector<std::u32string>& lines) {
    std::set<std::u32string> rhythms;
    for (const auto& line : lines) {
        rhythms.insert(rhythm_of(line));
    }
    return rhythms.size();
}

// Fewer rhythms than this and the lines are typed by rote.
constexpr std::size_t MIN_CRYPTOGRAM_RHYTHMS = 6;

TEST(CryptogramExercises, VaryTheirRhythm) {
    EXPECT_EQ(rhythm_of(U"ааоао оаоаа"), U"AABAB BABAA");
    EXPECT_EQ(rhythm_of(U"ооаоа аоаоо"), U"AABAB BABAA");
    for (const Exercise& exercise : EXERCISES) {
        if (exercise.drill != Drill::cryptograms) {
            continue;
        }
        SCOPED_TRACE(exercise.number);
        std::vector<std::u32string> lines = frames_of(exercise);
        EXPECT_GE(rhythms_in(lines), MIN_CRYPTOGRAM_RHYTHMS);
        // A broken copy: every line recast in the rhythm of the first.
        const std::u32string first = rhythm_of(lines.front());
        for (auto& line : lines) {
            const std::u32string letters = [&] {
                std::u32string seen;
                for (const char32_t c : line) {
                    if (c != U' ' && seen.find(c) == std::u32string::npos) {
                        seen += c;
                    }
                }
                return seen;
            }();
            std::u32string recast;
            for (const char32_t c : first) {
                const std::size_t k = c == U' ' ? letters.size() : c - U'A';
                recast += k < letters.size() ? letters[k] : U' ';
            }
            line = recast;
        }
        EXPECT_EQ(rhythms_in(lines), 1U);
    }
}

// The initial clusters of the syllables of an exercise that none of them start with.
std::u32string clusters_missing(const std::vector<std::u32string>& lines,
                                const std::vector<std::u32string>& clusters) {
    std::u32string missing;
    for (const auto& cluster : clusters) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            const auto groups = groups_of(line);
            return std::any_of(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.starts_with(cluster); });
        });
        if (!found) {
            missing += cluster + U" ";
        }
    }
    return missing;
}

TEST(SyllableExercises, StartWithTheFrequentClustersOfTwoConsonants) {
    // Exercise 15's groups are words: no word of consonant, consonant, vowel,
    // consonant begins with гд, and the few that begin with вт are colloquial.
    const std::vector<std::pair<std::int16_t, std::vector<std::u32string>>> cases = {
        {7, {U"вс", U"дл", U"гд", U"вт", U"вн", U"ср", U"сд"}},
        {15, {U"вс", U"дл", U"вн", U"ср", U"сд"}},
    };
    for (const auto& [number, clusters] : cases) {
        SCOPED_TRACE(number);
        const Exercise exercise{number, Drill::syllables, U""};
        std::vector<std::u32string> lines = frames_of(exercise);
        EXPECT_EQ(utf8(clusters_missing(lines, clusters)), "");
        // A broken copy: the syllables that start with вс dropped.
        for (auto& line : lines) {
            std::u32string kept;
            for (const auto& group : groups_of(line)) {
                if (!group.starts_with(U"вс")) {
                    kept += (kept.empty() ? U"" : U" ") + group;
                }
            }
            line = kept;
        }
        EXPECT_EQ(utf8(clusters_missing(lines, clusters)), "вс ");
    }
}

// The months that a list of words leaves out.
std::u32string months_missing(const std::vector<std::u32string>& lines) {
    constexpr std::u32string_view MONTHS[] = {
        U"январь", U"февраль", U"март",     U"апрель",  U"май",    U"июнь",
        U"июль",   U"август",  U"сентябрь", U"октябрь", U"ноябрь", U"декабрь",
    };
    std::set<std::u32string> words;
    for (const auto& line : lines) {
        for (const auto& group : groups_of(line)) {
            words.insert(group);
        }
    }
    std::u32string missing;
    for (const std::u32string_view month : MONTHS) {
        if (!words.count(std::u32string(month))) {
            missing += std::u32string(month) + U" ";
        }
    }
    return missing;
}

TEST(WordExercises, TheListOfMonthsNamesAllTwelve) {
    std::vector<std::u32string> lines = frames_of({6, Drill::words, U""});
    EXPECT_EQ(utf8(months_missing(lines)), "");
    // A broken copy: май left out.
    for (auto& line : lines) {
        const std::size_t at = (U" " + line + U" ").find(U" май ");
        if (at != std::u32string::npos) {
            line.erase(at, std::min<std::size_t>(4, line.size() - at));
        }
    }
    EXPECT_EQ(utf8(months_missing(lines)), "май ");
}

// The shipped file for a source: the letter er as the Latin p, code page 866,
// a line feed after every line.
std::string converted(const std::string& source) {
    std::string out;
    const std::u8string text(source.begin(), source.end());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code_point = console::decode_utf8(text, pos);
        if (!code_point) {
            ADD_FAILURE() << "ill-formed UTF-8 at byte " << pos;
            return {};
        }
        if (*code_point == U'\r' && pos < text.size() && text[pos] == u8'\n') {
            continue;
        }
        const auto byte = *code_point == U'р' ? std::optional<unsigned char>('p')
                                              : console::cp866_byte(*code_point);
        if (!byte) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(*code_point)
                          << " is not in code page 866";
            return {};
        }
        out += static_cast<char>(*byte);
    }
    if (!out.empty() && out.back() != LINE_FEED) {
        out += LINE_FEED;
    }
    return out;
}

TEST(CourseFiles, AreTheirSourcesConverted) {
    std::vector<int> numbers;
    for (int n = 1; n <= 16; ++n) {
        numbers.push_back(n);
    }
    for (int n = 20; n <= 25; ++n) {
        numbers.push_back(n);
    }
    for (const int n : numbers) {
        const std::string name = "upr" + std::to_string(n);
        SCOPED_TRACE(name);
        const std::string source = read_bytes(SOURCE_DIR / (name + ".txt"));
        ASSERT_FALSE(source.empty());
        // A Latin p in a source would come out as the letter er.
        EXPECT_EQ(source.find('p'), std::string::npos);
        bool unended = false;
        const auto shipped = ended_lines(read_bytes(DATA_DIR / (name + ".ud")), unended);
        const auto expected = ended_lines(converted(source), unended);
        EXPECT_FALSE(unended);
        EXPECT_EQ(shipped.size(), expected.size()) << "lines";
        for (std::size_t k = 0; k < std::min(shipped.size(), expected.size()); ++k) {
            EXPECT_EQ(console::to_utf8(shipped[k]), console::to_utf8(expected[k]))
                << "line " << k + 1;
        }
    }
}

}  // namespace
