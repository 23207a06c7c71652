// The progress report in Russian: each course and alphabet with every exercise,
// where the learner last stopped, and the speed tests with their chart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "journal/reader.h"

namespace journal {

struct ReportStyle {
    int width = 80;       // the terminal's columns
    bool colour = false;  // ANSI colours and bold headings
};

// The whole report as UTF-8 text; `path` names the journal in its first line.
std::string progress_report(const JournalContents& contents, const std::string& path,
                            const ReportStyle& style);

// The line for a journal with no record in it.
std::string empty_journal_line(const std::string& path, bool missing);

// The columns a text takes in the terminal: one a character, none for an ANSI
// escape sequence.
std::size_t columns(std::string_view text);

// A line broken into lines of at most `width` columns: at blanks where it can,
// after a "/" or inside a word where it must; the lines after the first start
// `indent` blanks in.
std::vector<std::string> wrap_line(const std::string& text, std::size_t width, std::size_t indent);

}  // namespace journal
