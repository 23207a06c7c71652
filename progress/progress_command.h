// `typing-tutor progress [--keys] [--csv] [--journal PATH]`: the learner's progress
// read from the journal, as a report in Russian or as CSV. The command parses the
// options (command/progress_options.*).
#pragma once

#include <string>

namespace journal {

struct ProgressOptions {
    bool csv = false;
    bool keys = false;         // the keyboard by how well each key is typed
    std::string journal_path;  // empty: the learner's own journal
};

// The usage of the subcommand, on `out_fd`.
void write_progress_usage(int out_fd);

// Writes a line to `fd`, whole, however many writes it takes.
void write_progress_text(int fd, const std::string& text);

// Runs the subcommand with its output on `out_fd` and messages on `err_fd`; the
// exit status: 0, or 1 when the journal cannot be read.
int run_progress_with(const ProgressOptions& options, int out_fd, int err_fd);

}  // namespace journal
