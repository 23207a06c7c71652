// The summary after a session: each focus key's and pair's accuracy and speed
// before and after it, the session's speed and accuracy, and the choice of
// another session (Space) or the way back (ESC).
#pragma once

#include <vector>

#include "practice/focus.h"
#include "practice/practice_state.h"

namespace practice {

// Draws the summary and returns true for another session.
bool show_summary(const Focus& focus, const std::vector<KeyScore>& before,
                  const std::vector<KeyScore>& after, const SessionFigures& figures,
                  int target_cpm);

}  // namespace practice
