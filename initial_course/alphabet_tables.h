// The initial course's tables per alphabet, Latin and Russian letters: where each
// exercise's section lies in the lesson file, the frames-to-end count, the drill
// strings and where each exercise's drill items begin. The course and the tool
// that lays out and checks the lesson files read them from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/cp866.h"

namespace ud6 {

inline constexpr std::int16_t LATIN = 0;    // text2.ud
inline constexpr std::int16_t RUSSIAN = 1;  // text1.ud

// The row of every per-alphabet table: Russian letters, or Latin for any other value.
constexpr std::size_t alphabet_row(std::int16_t alphabet) {
    return alphabet == RUSSIAN ? 1 : 0;
}

// Per alphabet, the offset of the byte just before each exercise's section
// (indexed by exercise 1 to 9); exercise 1's section starts the file.
inline constexpr std::array<std::array<std::int16_t, 10>, 2> lesson_offsets_table = {{
    {0, -1, 196, 434, 782, 1029, 1224, 2094, 2844, 3774},   // Latin letters
    {0, -1, 177, 713, 1184, 1852, 2047, 2942, 3817, 4567},  // Russian letters
}};

// The number the frames-to-end bar starts from, per alphabet and exercise 1 to 9.
inline constexpr std::array<std::array<std::int16_t, 10>, 2> frame_count_table = {{
    {0, 18, 25, 23, 16, 38, 34, 28, 41, 46},  // Latin letters
    {0, 19, 40, 33, 34, 38, 35, 33, 32, 37},  // Russian letters
}};

// The drill strings: items of two keys (the third character of an item repeats
// one of them), groups ended by "|". The blank of the items colon-blank-colon
// (Latin) and exclamation-blank-exclamation (Russian) is typed as a double quote.
inline constexpr std::size_t DRILL_SLOT = 120;
inline constexpr char DRILL_GROUP_END = '|';

namespace detail {

template <std::size_t N>
consteval std::array<char, DRILL_SLOT> drill_slot(const console::Cp866Text<N>& text,
                                                  std::size_t quote_index) {
    if (text.size() >= DRILL_SLOT || text.view()[quote_index] != ' ') {
        throw "a drill string does not fit its slot or has no blank for the quote";
    }
    std::array<char, DRILL_SLOT> slot{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        slot[i] = text.view()[i];
    }
    slot[quote_index] = '"';
    return slot;
}

}  // namespace detail

inline constexpr std::array<std::array<char, DRILL_SLOT>, 2> drill_strings = {
    detail::drill_slot(console::cp866(u8"jkjfdf|asalsl|ghg|rtr|yuy|vbv|nmn|wew|oio|xcx|zqzpap|l;l|"
                                      u8",.,|: :|?'?|!-!|676|454|232|898|101|"),
                       62),
    detail::drill_slot(
        console::cp866(u8"оловав|джд|фыф|пpп|кек|нгн|мим|тьт|цуц|шщш|чсч|бюб|йяй|зхз|эъэ|,.,|;:;|"
                       u8"! !|-?-|676|454|232|898|101|"),
        72),
};

// The drill string of an alphabet, zero-terminated.
constexpr const std::array<char, DRILL_SLOT>& drill_string(std::int16_t alphabet) {
    return drill_strings[alphabet_row(alphabet)];
}

// Index in the drill string of the first item of each exercise with drills.
struct DrillItemsStart {
    std::int16_t exercise = 0;
    std::array<std::int16_t, 2> index{};  // per alphabet
};
inline constexpr std::array<DrillItemsStart, 6> drill_starts = {{
    {1, {0, 0}},
    {2, {14, 15}},
    {3, {34, 35}},
    {4, {46, 51}},
    {8, {53, 63}},
    {9, {73, 79}},
}};

// Where exercise e's drill items begin; nothing for an exercise without drills.
constexpr std::optional<std::int16_t> drill_start_index(std::int16_t alphabet,
                                                        std::int16_t exercise) {
    for (const DrillItemsStart& start : drill_starts) {
        if (start.exercise == exercise) {
            return start.index[alphabet_row(alphabet)];
        }
    }
    return std::nullopt;
}

}  // namespace ud6
