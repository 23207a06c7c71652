// The notice a window too small for the 80x25 screen shows instead of it: what
// size is needed, what size the window has, and how to leave, centred in what
// room there is.
#pragma once

#include <string>
#include <vector>

namespace console {

struct NoticeLine {
    int row = 0;  // 0-based, in the window
    int column = 0;
    std::wstring text;

    friend bool operator==(const NoticeLine&, const NoticeLine&) = default;
};

// The lines for a window of `rows` by `columns` cells: wrapped at word breaks to
// the window's width, centred across and down, as many as fit.
std::vector<NoticeLine> too_small_notice(int rows, int columns);

}  // namespace console
