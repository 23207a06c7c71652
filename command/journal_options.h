// The learner's journal around the launcher: `progress`, `--no-journal`, the
// variable that names the journal to the courses, and the messages of a course
// that could not write it, said once after the launcher has ended.
#pragma once

#include "command/command_line.h"

namespace tutor_command {

int show_progress(Context& context, Arguments rest);
void keep_no_journal(Context& context);

// Names the learner's journal to the courses in the launcher's environment, or,
// with --no-journal (or no home to keep it in), makes sure that none is named.
void name_journal(Context& context);

// While it lives, standard error goes to a private unlinked file, so that what a
// course writes there never lands on its screen; when it ends, standard error is
// put back and each distinct line that was written is written to it once.
class CollectedMessages {
  public:
    CollectedMessages();
    ~CollectedMessages();
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;

  private:
    int saved_stderr_ = -1;
    int file_ = -1;
};

}  // namespace tutor_command
