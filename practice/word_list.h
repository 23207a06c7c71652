// The word lists practice lines are made of: words1.ud (Russian) and words2.ud
// (Latin letters) in the data folder, one word per line in code page 866, the
// most frequent first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "practice/letters.h"

namespace practice {

std::string_view word_list_file(Alphabet alphabet);

// The words of a list's bytes: lines of letters of the alphabet only; any other
// line (a damaged or foreign one) is passed over.
std::vector<std::string> parse_word_list(std::string_view bytes, Alphabet alphabet);

// The list read from `path`, nothing when it cannot be read.
std::optional<std::vector<std::string>> read_word_list(const std::string& path, Alphabet alphabet);

}  // namespace practice
