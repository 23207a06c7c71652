// The practice session's screen: the course frame, the header, the focus keys
// with their accuracy and speed, the line to type in its box with the typed line
// under it, and the running figures; the keystroke check of each line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/key_recorder.h"
#include "practice/focus.h"
#include "practice/line_generator.h"
#include "practice/practice_state.h"

namespace practice {

enum class LineEnd : std::uint8_t { typed, skipped, left };

// Everything but the lines: frame, header, focus panel, empty typing box.
void draw_session_screen(const Focus& focus, const std::vector<KeyScore>& scores, int target_cpm);
// The running figures under the box.
void show_session_figures(const SessionFigures& figures);

// Lets the learner type `line`: a right key is written under its model, a wrong
// one rings the bell and stays shown in red until the right key replaces it.
// Every keystroke goes to `recorder` and the figures. TAB skips the line, ESC
// leaves the session.
LineEnd type_practice_line(const std::string& line, journal::KeyRecorder& recorder,
                           SessionFigures& figures);

}  // namespace practice
