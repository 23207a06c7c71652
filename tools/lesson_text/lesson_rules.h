// What a lesson text file of the initial course must keep: where each exercise's
// section lies, how many frames and section marks it holds, and which keys its
// frames may use at each point of the course, given the drill groups before them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "initial_course/alphabet_tables.h"

namespace lesson_text {

inline constexpr int LATIN = ud6::LATIN;      // text2.ud
inline constexpr int RUSSIAN = ud6::RUSSIAN;  // text1.ud
inline constexpr int EXERCISES = 9;

inline constexpr char FRAME_MARK = '`';
inline constexpr char WORD_MARK = ' ';  // the frame mark of exercise 5, whose frames are words
inline constexpr char REMEDIAL_MARK = '|';
inline constexpr char SECTION_MARK = '}';
inline constexpr char END_MARK = '~';

inline constexpr int WORD_EXERCISE = 5;
inline constexpr int CAPITALS_EXERCISE = 7;
inline constexpr int PUNCTUATION_EXERCISE = 8;
inline constexpr int DIGITS_EXERCISE = 9;

// The remedial frame copies a frame into 26 bytes, its end mark included.
inline constexpr std::size_t MAX_FRAME_LENGTH = 25;
inline constexpr std::size_t WORD_LENGTH = 4;
inline constexpr std::size_t WORD_COUNT = 39;

// The offset of the byte just before exercise e's section (-1 for exercise 1).
std::int16_t lesson_offset(int alphabet, int exercise);

// The offset of the last byte exercise e's section may use; for exercise 9, none.
std::size_t section_limit(int alphabet, int exercise);

// The number of lesson frames that brings the frames-to-end bar down to one cell
// on the exercise's last frame.
int lesson_frame_count(int alphabet, int exercise);

// The keys of the course's drill string, grouped as the drill groups show them.
struct KeyPlan {
    std::string drill_characters;  // what cryptograms can drill: every drill-string key
    std::string letters;           // the small letters, exercises 1 to 4
    std::string capitals;          // their capitals, in the same order
    std::array<std::vector<std::string>, EXERCISES + 1> groups;  // per exercise, its groups' keys
};
const KeyPlan& key_plan(int alphabet);

// Each group of an exercise with drills is followed by one run of lesson frames,
// so its section holds one section mark fewer than it has groups.
int section_mark_count(int alphabet, int exercise);

struct Frame {
    std::string text;  // code page 866
    char mark = FRAME_MARK;
    std::size_t offset = 0;  // of the frame's first character
};

struct Section {
    int exercise = 0;
    std::size_t start = 0;
    std::size_t end = 0;  // offset of the end mark, or the file size when there is none
    bool closed = false;  // ended by its end mark
    std::vector<Frame> frames;
};

// The frames of exercise e's section as the course's reader takes them: the first
// character of a frame without a test, then characters up to the next mark.
Section read_section(std::string_view file, int alphabet, int exercise);

// Everything in the file that breaks the layout or the teaching order, one line
// per problem; empty for a good file.
std::vector<std::string> check_lesson_file(std::string_view file, int alphabet);

}  // namespace lesson_text
