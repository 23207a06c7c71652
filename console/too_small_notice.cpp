// The too-small notice: two sentences laid out for the window they appear in.

#include "console/too_small_notice.h"

#include <algorithm>

#include "console/screen.h"

namespace console {

namespace {

// Each paragraph starts a new line; within one, words wrap at the window's edge.
std::vector<std::wstring> paragraphs(int rows, int columns) {
    // Sizes read columns first, the reverse of the parameters: 20 rows by 60 columns are told as
    // 60x20.
    const std::wstring needed =
        std::to_wstring(SCREEN_COLUMNS) + L"x" + std::to_wstring(SCREEN_ROWS);
    const std::wstring present = std::to_wstring(columns) + L"x" + std::to_wstring(rows);
    return {
        L"Окно терминала мало: нужно " + needed + L", сейчас " + present + L".",
        L"Увеличьте окно или нажмите Ctrl+C, чтобы выйти.",
    };
}

// Greedy word wrap; a word longer than the width is cut.
void wrap(const std::wstring& paragraph, std::size_t width, std::vector<std::wstring>& lines) {
    std::wstring line;
    std::size_t start = 0;
    while (start < paragraph.size()) {
        std::size_t end = paragraph.find(L' ', start);
        if (end == std::wstring::npos) {
            end = paragraph.size();
        }
        std::wstring word = paragraph.substr(start, end - start);
        start = end + 1;
        // The 1 is the joining blank: at width 10 a line of 4 takes a word of 5 but not one of 6.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        // The line is empty by now, so the pieces keep their order; at width 4 a word of 10 gives
        // 4, 4 and a rest of 2 that starts the next line. The width must be above 0, or erase
        // would never shorten the word.
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line += (line.empty() ? L"" : L" ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
}

}  // namespace

std::vector<NoticeLine> too_small_notice(int rows, int columns) {
    // Keeps a zero or negative width away from wrap.
    if (rows <= 0 || columns <= 0) {
        return {};
    }
    std::vector<std::wstring> lines;
    for (const std::wstring& paragraph : paragraphs(rows, columns)) {
        wrap(paragraph, static_cast<std::size_t>(columns), lines);
    }
    // Drops lines from the end, so top below cannot go negative.
    if (lines.size() > static_cast<std::size_t>(rows)) {
        lines.resize(static_cast<std::size_t>(rows));
    }
    const int top = (rows - static_cast<int>(lines.size())) / 2;
    std::vector<NoticeLine> notice;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = static_cast<int>(lines[i].size());
        // No wrapped line is wider than the window, so the column is at least 0; an odd spare cell
        // stays on the right.
        notice.push_back({top + static_cast<int>(i), (columns - width) / 2, lines[i]});
    }
    return notice;
}

}  // namespace console
