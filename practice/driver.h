// The practice program as the learner meets it: a screen naming the focus, a
// session of about two and a half minutes of lines, the summary, and again or out.
#pragma once

#include <string>
#include <vector>

#include "practice/practice_state.h"

namespace practice {

// The program: the journal named in the environment (none: nothing is read or
// written), the target speed from TYPING_TUTOR_TARGET_CPM, the word lists of the
// current directory. Returns the exit status.
int run_practice();
int run_practice(PracticeState& state);

// A session lasts until the line that ends after this many seconds.
inline constexpr int SESSION_SECONDS = 150;

}  // namespace practice
