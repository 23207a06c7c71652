// The furniture and texts the practice screens share: the initial course's double
// frame, header box and space prompt, and the figures written as text.
#pragma once

#include <string>
#include <vector>

#include "initial_course/screen_furniture.h"
#include "practice/focus.h"
#include "practice/practice_state.h"

namespace practice {

// The screens are drawn as the initial course draws its own.
using ud6::draw_screen_frame;
using ud6::write_at;

// "ПРАКТИКА" in the initial course's header box at rows 2 to 5 from column 62.
void draw_header();
// "НАЖМИТЕ ПРОБЕЛ" on its cyan blocks at (row, column), blinking light red.
void draw_space_prompt(int row, int column);
// Reads keys until Space (true) or ESC (false); any other key is passed over.
bool space_or_escape();

const KeyScore* find_score(const std::vector<KeyScore>& scores, const std::string& key);
// The target the confidence is measured against (code page 866).
std::string target_text(int target_cpm);
// "  91%   84 зн/мин", or "не печаталась".
std::string short_score_text(const KeyScore* score);
// The session's running figures (code page 866).
std::string figures_text(const SessionFigures& figures);

}  // namespace practice
