// The readable source of a lesson text file, UTF-8 with one frame per line and its
// mark at the end of the line, and its layout into the course's code page 866 file
// with each exercise's section at its offset.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lesson_text {

// The mark that stands for the word mark (a blank) of exercise 5 in a source,
// where a blank at the end of a line could not be seen.
inline constexpr std::u8string_view VISIBLE_WORD_MARK = u8"␣";

struct LaidOut {
    std::string file;                   // code page 866, as the course reads it
    std::vector<std::string> problems;  // source lines that could not be laid out, and
                                        // every rule the laid-out file breaks
};

LaidOut lay_out_lessons(std::string_view source, int alphabet);

}  // namespace lesson_text
