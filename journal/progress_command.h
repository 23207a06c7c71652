// `typing-tutor progress [--csv] [--journal PATH]`: the learner's progress read
// from the journal, as a report in Russian or as CSV.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace journal {

struct ProgressOptions {
    bool csv = false;
    bool keys = false;         // the keyboard by how well each key is typed
    std::string journal_path;  // empty: the learner's own journal
};

// The options after the word "progress"; nullopt, with `error` set, for a usage
// mistake.
std::optional<ProgressOptions> parse_progress_options(const std::vector<std::string>& args,
                                                      std::string& error);

// Runs the subcommand with its output on `out_fd` and messages on `err_fd`; the
// exit status: 0, 1 when the journal cannot be read, 2 for a usage mistake.
int run_progress(const std::vector<std::string>& args, int out_fd, int err_fd);

}  // namespace journal
