// The learner's journal around the launcher: `progress`, `--no-journal`, the
// variable that names the journal to the courses, and the messages of a course
// that could not write it, said once after the launcher has ended.
#pragma once

#include <string>
#include <thread>

#include "command/command_line.h"

namespace tutor_command {

int show_progress(Context& context, Arguments rest);
void keep_no_journal(Context& context);

// Names the learner's journal to the courses in the launcher's environment, or,
// with --no-journal (or no home to keep it in), makes sure that none is named.
void name_journal(Context& context);

// While it lives, standard error goes to a pipe that a thread of its own reads
// into memory (up to a cap), so that what a course writes there never lands on
// its screen and is kept even on a full disk; when it ends, standard error is put
// back and each distinct line that was written is written to it once.
class CollectedMessages {
  public:
    CollectedMessages();
    ~CollectedMessages();
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;

  private:
    void collect();

    int saved_stderr_ = -1;
    int messages_ = -1;  // the read end of standard error's pipe
    int stop_[2] = {-1, -1};
    std::string text_;
    std::thread collector_;
};

}  // namespace tutor_command
