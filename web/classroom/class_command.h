// The teacher's commands on a class directory, given after the server's
// options: `typing-tutor web --class DIR COMMAND ...`.
//   add NAME [GROUP]     a learner with a new code, printed once
//   import FILE          learners from a CSV (name,group), each with a new code,
//                        printed once as CSV (name,group,code)
//   reset-code NAME      a new code for the learner, printed once
//   remove NAME          the learner leaves the roster (the journal stays)
//   set-password         the teacher's password, read twice without echo
//   list                 the roster without codes
// The codes are kept as hashes: a lost code is reset, never looked up.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace classroom {

// The command's exit status: 0 done, 1 failed, 2 a wrong command line.
int run_class_command(const std::string& directory, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err);

// The commands' usage, for --help.
extern const char* const CLASS_COMMANDS_USAGE;

}  // namespace classroom
