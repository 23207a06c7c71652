// The title screen's logo: the word НАБОР in outlined capitals, nine rows of 50
// characters drawn in yellow at rows 7 to 15 from column 16, and the cells inside
// the outlines that are filled with magenta blocks (rows 8 to 14, columns 18 to 63).
#pragma once

#include <array>
#include <cstdint>

#include "console/cp866.h"

namespace launcher {

inline constexpr int LOGO_TOP_ROW = 7;
inline constexpr int LOGO_LEFT_COLUMN = 16;
inline constexpr std::size_t LOGO_WIDTH = 50;

// Each letter is a closed double-line outline; a one-cell stroke runs inside it.
inline constexpr std::array LOGO = {
    console::cp866_width<LOGO_WIDTH>(u8" ╔═╗  ╔═╗ ╔═══════╗ ╔═══════╗ ╔═══════╗ ╔═══════╗ "),
    console::cp866_width<LOGO_WIDTH>(u8" ║ ║  ║ ║ ║       ║ ║       ║ ║       ║ ║       ║ "),
    console::cp866_width<LOGO_WIDTH>(u8" ║ ║  ║ ║ ║ ╔═══╗ ║ ║ ╔═════╝ ║ ╔═══╗ ║ ║ ╔═══╗ ║ "),
    console::cp866_width<LOGO_WIDTH>(u8" ║ ╚══╝ ║ ║ ╚═══╝ ║ ║ ╚═════╗ ║ ║   ║ ║ ║ ╚═══╝ ║ "),
    console::cp866_width<LOGO_WIDTH>(u8" ║      ║ ║       ║ ║       ║ ║ ║   ║ ║ ║       ║ "),
    console::cp866_width<LOGO_WIDTH>(u8" ║ ╔══╗ ║ ║ ╔═══╗ ║ ║ ╔═══╗ ║ ║ ║   ║ ║ ║ ╔═════╝ "),
    console::cp866_width<LOGO_WIDTH>(u8" ║ ║  ║ ║ ║ ║   ║ ║ ║ ╚═══╝ ║ ║ ╚═══╝ ║ ║ ║       "),
    console::cp866_width<LOGO_WIDTH>(u8" ║ ║  ║ ║ ║ ║   ║ ║ ║       ║ ║       ║ ║ ║       "),
    console::cp866_width<LOGO_WIDTH>(u8" ╚═╝  ╚═╝ ╚═╝   ╚═╝ ╚═══════╝ ╚═══════╝ ╚═╝       "),
};

struct LogoCell {
    std::int16_t row = 0;
    std::int16_t column = 0;
};

// The strokes inside the outlines, row by row.
inline constexpr std::array<LogoCell, 114> logo_fill_cells = {{
    {8, 18},  {8, 23},  {8, 27},  {8, 28},  {8, 29},  {8, 30},  {8, 31},  {8, 32},  {8, 33},
    {8, 37},  {8, 38},  {8, 39},  {8, 40},  {8, 41},  {8, 42},  {8, 43},  {8, 47},  {8, 48},
    {8, 49},  {8, 50},  {8, 51},  {8, 52},  {8, 53},  {8, 57},  {8, 58},  {8, 59},  {8, 60},
    {8, 61},  {8, 62},  {8, 63},  {9, 18},  {9, 23},  {9, 27},  {9, 33},  {9, 37},  {9, 47},
    {9, 53},  {9, 57},  {9, 63},  {10, 18}, {10, 23}, {10, 27}, {10, 33}, {10, 37}, {10, 47},
    {10, 53}, {10, 57}, {10, 63}, {11, 18}, {11, 19}, {11, 20}, {11, 21}, {11, 22}, {11, 23},
    {11, 27}, {11, 28}, {11, 29}, {11, 30}, {11, 31}, {11, 32}, {11, 33}, {11, 37}, {11, 38},
    {11, 39}, {11, 40}, {11, 41}, {11, 42}, {11, 43}, {11, 47}, {11, 53}, {11, 57}, {11, 58},
    {11, 59}, {11, 60}, {11, 61}, {11, 62}, {11, 63}, {12, 18}, {12, 23}, {12, 27}, {12, 33},
    {12, 37}, {12, 43}, {12, 47}, {12, 53}, {12, 57}, {13, 18}, {13, 23}, {13, 27}, {13, 33},
    {13, 37}, {13, 43}, {13, 47}, {13, 53}, {13, 57}, {14, 18}, {14, 23}, {14, 27}, {14, 33},
    {14, 37}, {14, 38}, {14, 39}, {14, 40}, {14, 41}, {14, 42}, {14, 43}, {14, 47}, {14, 48},
    {14, 49}, {14, 50}, {14, 51}, {14, 52}, {14, 53}, {14, 57},
}};

}  // namespace launcher
