// Reading a word list: binary, a CR before LF dropped as in every data file.
#include "practice/word_list.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace practice {

// Turns the raw bytes of a word list into words, kept in file order with repeats left in.
// read_word_list loads the whole file, and parse_word_list then cuts, trims and filters it in
// memory.
std::string_view word_list_file(Alphabet alphabet) {
    return alphabet == Alphabet::russian ? "words1.ud" : "words2.ud";
}

std::vector<std::string> parse_word_list(std::string_view bytes, Alphabet alphabet) {
    std::vector<std::string> words;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        // A last line without LF makes end the full size, so end + 1 would pass the bytes; the min
        // stops there.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty() &&
            std::all_of(line.begin(), line.end(), [&](char c) { return is_letter(alphabet, c); })) {
            words.emplace_back(line);
        }
    }
    return words;
}

std::optional<std::vector<std::string>> read_word_list(const std::string& path, Alphabet alphabet) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // An empty file passes both tests and gives an empty list, distinct from nullopt.
    if (file.bad()) {
        return std::nullopt;
    }
    return parse_word_list(bytes, alphabet);
}

}  // namespace practice
