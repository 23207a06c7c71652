// The notice a window too small for the 80x25 screen shows instead of it: what
// size is needed, what size the window has, and how to leave, centred in what
// room there is.
#pragma once

#include <string>
#include <vector>

#include "console/text_at.h"

namespace console {

// A line of the notice, at its place in the window (0-based).
using NoticeLine = TextAt<std::wstring>;

// The lines for a window of `rows` by `columns` cells: wrapped at word breaks to
// the window's width, centred across and down, as many as fit.
std::vector<NoticeLine> too_small_notice(int rows, int columns);

}  // namespace console
