// The progress report in Russian: each course and alphabet with every exercise,
// where the learner last stopped, and the speed tests with their chart.
#pragma once

#include <string>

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

}  // namespace journal
