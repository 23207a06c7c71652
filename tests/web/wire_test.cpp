// The wire between server and page: screen updates as runs of changed cells,
// and the page's keys turned into what a terminal sends, nothing else.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "web/wire.h"

namespace web {
namespace {

using namespace std::string_view_literals;

std::size_t at(int row, int column) {
    return static_cast<std::size_t>(row * COLUMNS + column);
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

TEST(ScreenUpdate, SendsRunsOfTheChangedCellsOnly) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> changed;  // (row, column) given glyph 'x', attribute 0x1E
        std::string runs;                          // after the three header bytes
    } cases[] = {
        {"nothing changed", {}, ""},
        {"one cell", {{13, 28}}, bytes({13, 28, 1, 'x', 0x1E})},
        {"a gap of one joins the run",
         {{2, 5}, {2, 7}},
         bytes({2, 5, 3, 'x', 0x1E, ' ', 0x07, 'x', 0x1E})},
        {"a longer gap starts another",
         {{2, 5}, {2, 8}},
         bytes({2, 5, 1, 'x', 0x1E, 2, 8, 1, 'x', 0x1E})},
        {"rows stay apart", {{0, 79}, {1, 0}}, bytes({0, 79, 1, 'x', 0x1E, 1, 0, 1, 'x', 0x1E})},
        {"the last cell", {{24, 79}}, bytes({24, 79, 1, 'x', 0x1E})},
    };
    for (const auto& c : cases) {
        WireScreen shown{};
        WireScreen now{};
        for (const auto& [row, column] : c.changed) {
            now[at(row, column)] = {'x', 0x1E};
        }
        const std::string message = screen_update(shown, now, Cursor{13, 29, true}, false);
        EXPECT_EQ(message.substr(0, 3), bytes({CURSOR_SHOWN, 13, 29})) << c.name;
        EXPECT_EQ(message.substr(3), c.runs) << c.name;
        EXPECT_EQ(shown, now) << c.name << ": what the page has is not brought up to date";
        EXPECT_EQ(screen_update(shown, now, Cursor{13, 29, true}, false).size(), 3u) << c.name;
    }
}

TEST(ScreenUpdate, FlagsTheHiddenCursorAndTheBell) {
    WireScreen shown{};
    const WireScreen now{};
    EXPECT_EQ(screen_update(shown, now, Cursor{0, 0, false}, true), bytes({BELL_RANG, 0, 0}));
    EXPECT_EQ(screen_update(shown, now, Cursor{24, 79, true}, true),
              bytes({CURSOR_SHOWN | BELL_RANG, 24, 79}));
}

TEST(ScreenUpdate, AFullScreenFitsRowByRow) {
    WireScreen shown{};
    WireScreen now{};
    for (auto& cell : now) {
        cell = {0xB0, 0x4E};
    }
    const std::string message = screen_update(shown, now, Cursor{}, false);
    EXPECT_EQ(message.size(), 3u + 25u * (3u + 160u));
    EXPECT_EQ(message.substr(3, 3), bytes({0, 0, 80}));
}

TEST(TerminalKeys, TurnsThePagesKeysIntoTerminalBytesAndDropsTheRest) {
    const struct {
        std::string_view message;
        std::vector<std::string> keys;
    } cases[] = {
        {"a"sv, {"a"}},
        {"й"sv, {"й"}},
        {"ЁёЯ"sv, {"Ё", "ё", "Я"}},
        {"\r"sv, {"\r"}},
        {"\t"sv, {"\t"}},
        {"\x1b"sv, {"\x1b"}},
        {"\x03"sv, {"\x03"}},  // Ctrl+C: the programs' own way out
        {"\x7f"sv, {"\x7f"}},
        {"\b"sv, {"\x7f"}},
        {"\xee\x80\x80"sv, {"\x1b[A"}},                // up
        {"\xee\x80\x83"sv, {"\x1b[D"}},                // left
        {"\xee\x80\x8a"sv, {"\x1bOP"}},                // F1
        {"\xee\x80\x95"sv, {"\x1b[24~"}},              // F12
        {"\xee\x80\x96"sv, {}},                        // past the special keys
        {"\x1a\x1c\x00\x11\x13\n"sv, {}},              // Ctrl+Z, Ctrl+\, NUL, XON, XOFF, line feed
        {"\xc2\x85\xc2\x9b"sv, {}},                    // C1 controls, CSI among them
        {"\x80\xff\xc3"sv, {}},                        // ill-formed UTF-8
        {"\xed\xa0\x80"sv, {}},                        // a surrogate
        {"a\x1b[Ab"sv, {"a", "\x1b", "[", "A", "b"}},  // a page's escape is typed, not a sequence
        {"€"sv, {"€"}},  // a character the programs will decline themselves
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminal_keys(c.message), c.keys)
            << testing::PrintToString(std::string(c.message));
    }
}

}  // namespace
}  // namespace web
