// The options of `typing-tutor progress`, read by the command's option parser,
// and the subcommand run with them. In the journal's namespace, beside the
// progress room it hands the options to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "progress/progress_command.h"

namespace journal {

// The options after the word "progress"; nullopt, with `error` set, for a usage
// mistake.
std::optional<ProgressOptions> parse_progress_options(const std::vector<std::string>& args,
                                                      std::string& error);

// Runs the subcommand with its output on `out_fd` and messages on `err_fd`; the
// exit status: 0, 1 when the journal cannot be read, 2 for a usage mistake.
int run_progress(const std::vector<std::string>& args, int out_fd, int err_fd);

}  // namespace journal
