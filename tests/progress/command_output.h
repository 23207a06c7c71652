// What the progress tests share: the subcommand run with its output in files or
// on a pseudo-terminal of a given width, a text's lines, and a line's width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace journal_test {

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the subcommand with its output and errors in two files.
Output run_into_files(const std::vector<std::string>& args);
// Runs the subcommand with its output on a pseudo-terminal `width` columns wide
// (25 rows), its errors thrown away: the status and all the terminal was sent.
// A failure to open the terminal is a fatal failure of the test.
void run_on_terminal(const std::vector<std::string>& args, int width, Output& shown);

// NO_COLOR set to `value`, or unset for nullptr.
void set_no_color(const char* value);

// The lines of a text, each ended by a line feed (a last line without one is left out).
std::vector<std::string> lines_of(const std::string& text);
// Terminal columns of a line: SGR sequences take none, a UTF-8 character one.
std::size_t columns(const std::string& line);

}  // namespace journal_test
