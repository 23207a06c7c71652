// The practice sheet: the next practice lines for the learner of a journal's
// records, as UTF-8 text to print (typing-tutor practice --sheet).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "journal/record.h"

namespace practice {

inline constexpr int DEFAULT_SHEET_LINES = 10;

// `lines` lines of at most LINE_WIDTH characters for the focus the records give,
// from the word list in `data_folder` (ending in '/'). Nothing when the word list
// cannot be read.
std::optional<std::vector<std::string>> practice_sheet(std::span<const journal::Record> records,
                                                       const std::string& data_folder,
                                                       int target_cpm, int lines,
                                                       std::uint64_t seed);

}  // namespace practice
