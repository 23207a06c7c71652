// The sheet: the focus and the lines of a session, written out instead of typed.
#include "practice/sheet.h"

#include <algorithm>

#include "practice/learner.h"
#include "practice/line_generator.h"
#include "practice/word_list.h"

namespace practice {

// Rebuilds a session's lines without a keyboard: the records give the alphabet, the letters met
// and the focus, and these with the word list feed one LineGenerator. An empty word list counts as
// an unreadable one.
std::optional<std::vector<std::string>> practice_sheet(std::span<const journal::Record> records,
                                                       const std::string& data_folder,
                                                       int target_cpm, int lines,
                                                       std::uint64_t seed) {
    const Alphabet alphabet = learner_alphabet(records);
    auto words = read_word_list(data_folder + std::string(word_list_file(alphabet)), alphabet);
    if (!words || words->empty()) {
        return std::nullopt;
    }
    const LetterSet met = letters_met(records, alphabet);
    const Focus focus = choose_focus(key_scores(records, alphabet), met, target_cpm);
    // The list is moved out here, so `words` must not be read below.
    LineGenerator generator(std::move(*words), met, focus);
    Random random(seed);
    std::vector<std::string> sheet;
    // A negative count would become a huge size; clamped, it yields an empty sheet.
    sheet.reserve(static_cast<std::size_t>(std::max(lines, 0)));
    for (int i = 0; i < lines; ++i) {
        sheet.push_back(to_utf8(generator.line(LINE_WIDTH, random)));
    }
    return sheet;
}

}  // namespace practice
