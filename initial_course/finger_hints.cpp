// The finger hint over rows 2 to 8, columns 24 to 55 of the frame screen: the hand
// label on row 2, two red key boxes on rows 4 to 6 (columns 28 and 48) with the keys
// at columns 30 and 50 of row 5, and the finger names on row 8 under the boxes.
#include "initial_course/finger_hints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "console/console.h"
#include "console/cp866.h"
#include "console/text_at.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"

namespace ud6 {

namespace {

using console::cp866;

enum class Hand : std::uint8_t { NONE, LEFT, RIGHT, BOTH };
enum class Finger : std::uint8_t { NONE, INDEX, MIDDLE, RING, LITTLE };

struct KeyPair {
    char left = ' ';
    char right = ' ';
};

struct FingerPair {
    Finger left = Finger::NONE;
    Finger right = Finger::NONE;
};

// One key of the Russian rows, written as its letter.
template <std::size_t N>
consteval char key(const char8_t (&letter)[N]) {
    return console::cp866_width<1>(letter).view()[0];
}

// Everything the hint shows of a pair: the key in the left box and the one in
// the right box, the hand label, and the finger of each key.
struct PairHint {
    KeyPair keys;
    Hand hand = Hand::NONE;
    FingerPair fingers;
};

// One row per pair, indexed by the pair's number.
constexpr auto latin_pair_hints = std::to_array<PairHint>({
    {{'j', 'k'}, Hand::RIGHT, {Finger::INDEX, Finger::MIDDLE}},    // 0
    {{'d', 'f'}, Hand::LEFT, {Finger::MIDDLE, Finger::INDEX}},     // 1
    {{'a', 's'}, Hand::LEFT, {Finger::LITTLE, Finger::RING}},      // 2
    {{'s', 'l'}, Hand::BOTH, {Finger::RING, Finger::RING}},        // 3
    {{'g', 'h'}, Hand::BOTH, {Finger::INDEX, Finger::INDEX}},      // 4
    {{'r', 't'}, Hand::LEFT, {Finger::INDEX, Finger::INDEX}},      // 5
    {{'y', 'u'}, Hand::RIGHT, {Finger::INDEX, Finger::INDEX}},     // 6
    {{'v', 'b'}, Hand::LEFT, {Finger::INDEX, Finger::INDEX}},      // 7
    {{'n', 'm'}, Hand::RIGHT, {Finger::INDEX, Finger::INDEX}},     // 8
    {{'w', 'e'}, Hand::LEFT, {Finger::RING, Finger::MIDDLE}},      // 9
    {{'i', 'o'}, Hand::RIGHT, {Finger::MIDDLE, Finger::RING}},     // 10
    {{'x', 'c'}, Hand::LEFT, {Finger::RING, Finger::MIDDLE}},      // 11
    {{'z', 'q'}, Hand::LEFT, {Finger::LITTLE, Finger::LITTLE}},    // 12
    {{'p', 'a'}, Hand::BOTH, {Finger::LITTLE, Finger::LITTLE}},    // 13
    {{' ', ' '}, Hand::NONE, {Finger::NONE, Finger::NONE}},        // 14
    {{';', 'l'}, Hand::RIGHT, {Finger::LITTLE, Finger::RING}},     // 15
    {{',', '.'}, Hand::RIGHT, {Finger::MIDDLE, Finger::RING}},     // 16
    {{':', '"'}, Hand::RIGHT, {Finger::LITTLE, Finger::LITTLE}},   // 17
    {{'?', '\''}, Hand::RIGHT, {Finger::LITTLE, Finger::LITTLE}},  // 18
    {{'!', '-'}, Hand::BOTH, {Finger::LITTLE, Finger::LITTLE}},    // 19
    {{'6', '7'}, Hand::RIGHT, {Finger::INDEX, Finger::INDEX}},     // 20
    {{'4', '5'}, Hand::LEFT, {Finger::INDEX, Finger::INDEX}},      // 21
    {{'2', '3'}, Hand::LEFT, {Finger::RING, Finger::MIDDLE}},      // 22
    {{'8', '9'}, Hand::RIGHT, {Finger::MIDDLE, Finger::RING}},     // 23
    {{'1', '0'}, Hand::BOTH, {Finger::LITTLE, Finger::LITTLE}},    // 24
});
static_assert(latin_pair_hints.size() == 25);
constexpr auto russian_pair_hints = std::to_array<PairHint>({
    {{key(u8"о"), key(u8"л")}, Hand::RIGHT, {Finger::INDEX, Finger::MIDDLE}},   // 0
    {{key(u8"в"), key(u8"а")}, Hand::LEFT, {Finger::MIDDLE, Finger::INDEX}},    // 1
    {{key(u8"д"), key(u8"ж")}, Hand::RIGHT, {Finger::RING, Finger::LITTLE}},    // 2
    {{key(u8"ф"), key(u8"ы")}, Hand::LEFT, {Finger::LITTLE, Finger::RING}},     // 3
    {{key(u8"п"), 'p'}, Hand::BOTH, {Finger::INDEX, Finger::INDEX}},            // 4
    {{key(u8"к"), key(u8"е")}, Hand::LEFT, {Finger::INDEX, Finger::INDEX}},     // 5
    {{key(u8"н"), key(u8"г")}, Hand::RIGHT, {Finger::INDEX, Finger::INDEX}},    // 6
    {{key(u8"м"), key(u8"и")}, Hand::LEFT, {Finger::INDEX, Finger::INDEX}},     // 7
    {{key(u8"т"), key(u8"ь")}, Hand::RIGHT, {Finger::INDEX, Finger::INDEX}},    // 8
    {{key(u8"ц"), key(u8"у")}, Hand::LEFT, {Finger::RING, Finger::MIDDLE}},     // 9
    {{key(u8"ш"), key(u8"щ")}, Hand::RIGHT, {Finger::MIDDLE, Finger::RING}},    // 10
    {{key(u8"ч"), key(u8"с")}, Hand::LEFT, {Finger::RING, Finger::MIDDLE}},     // 11
    {{key(u8"б"), key(u8"ю")}, Hand::RIGHT, {Finger::MIDDLE, Finger::RING}},    // 12
    {{key(u8"й"), key(u8"я")}, Hand::LEFT, {Finger::LITTLE, Finger::LITTLE}},   // 13
    {{key(u8"з"), key(u8"х")}, Hand::RIGHT, {Finger::LITTLE, Finger::LITTLE}},  // 14
    {{key(u8"э"), key(u8"ъ")}, Hand::RIGHT, {Finger::LITTLE, Finger::LITTLE}},  // 15
    // The punctuation pairs 16 to 19 as the standard Russian layout places
    // them: the comma and full stop right of Ю, ";" on Shift+4, ":" on Shift+6,
    // "!" and the quote on Shift+1 and Shift+2, "-" on the minus key, "?" on Shift+7.
    {{',', '.'}, Hand::RIGHT, {Finger::LITTLE, Finger::LITTLE}},  // 16
    {{';', ':'}, Hand::BOTH, {Finger::INDEX, Finger::INDEX}},     // 17
    {{'!', '"'}, Hand::LEFT, {Finger::LITTLE, Finger::RING}},     // 18
    {{'-', '?'}, Hand::RIGHT, {Finger::LITTLE, Finger::INDEX}},   // 19
    {{' ', ' '}, Hand::NONE, {Finger::NONE, Finger::NONE}},       // 20
    {{'6', '7'}, Hand::RIGHT, {Finger::INDEX, Finger::INDEX}},    // 21
    {{'4', '5'}, Hand::LEFT, {Finger::INDEX, Finger::INDEX}},     // 22
    {{'2', '3'}, Hand::LEFT, {Finger::RING, Finger::MIDDLE}},     // 23
    {{'8', '9'}, Hand::RIGHT, {Finger::MIDDLE, Finger::RING}},    // 24
    {{'1', '0'}, Hand::BOTH, {Finger::LITTLE, Finger::LITTLE}},   // 25
});
static_assert(russian_pair_hints.size() == 26);

// How many frame screens without a hint pass before the hint of previous_hint_pair
// comes back, indexed by previous_hint_pair - hint_base; 0 means it does not come
// back in that section.
constexpr std::array<std::array<std::int16_t, 20>, 2> hint_return_table = {{
    {2, 2, 2, 2, 2, 2, 2, 3, 2, 1, 4, 4, 6, 0, 0, 0, 0, 0, 0, 0},  // Latin
    {2, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0},  // Russian
}};

constexpr auto LEFT_HAND = cp866(u8"ЛЕВАЯ PУКА");
constexpr auto RIGHT_HAND = cp866(u8"ПPАВАЯ PУКА");
constexpr auto BOTH_HANDS = cp866(u8"ЛЕВАЯ РУКА    |    ПРАВАЯ РУКА");
constexpr auto INDEX_FINGER = cp866(u8"УКАЗАТЕЛЬНЫЙ");
constexpr auto MIDDLE_FINGER = cp866(u8"СРЕДНИЙ");
constexpr auto RING_FINGER = cp866(u8"БЕЗЫМЯННЫЙ");
constexpr auto LITTLE_FINGER = cp866(u8"МИЗИНЕЦ");
constexpr auto BOX_TOP = cp866(u8"┌───┐");
constexpr auto BOX_MIDDLE = cp866(u8"│   │");
constexpr auto BOX_BOTTOM = cp866(u8"└───┘");

// Hand labels on row 2; no text where the pair has no hand.
constexpr console::TextAt<> hand_label(Hand hand) {
    switch (hand) {
        case Hand::LEFT:
            return {2, 35, LEFT_HAND.c_str()};
        case Hand::RIGHT:
            return {2, 35, RIGHT_HAND.c_str()};
        case Hand::BOTH:
            return {2, 25, BOTH_HANDS.c_str()};
        case Hand::NONE:
            break;
    }
    return {};
}

// Finger names on row 8, centred under the left box; under the right box they
// stand RIGHT_BOX_SHIFT columns further on.
constexpr console::TextAt<> finger_name(Finger finger) {
    switch (finger) {
        case Finger::INDEX:
            return {8, 24, INDEX_FINGER.c_str()};
        case Finger::MIDDLE:
            return {8, 27, MIDDLE_FINGER.c_str()};
        case Finger::RING:
            return {8, 25, RING_FINGER.c_str()};
        case Finger::LITTLE:
            return {8, 27, LITTLE_FINGER.c_str()};
        case Finger::NONE:
            break;
    }
    return {};
}

constexpr int RIGHT_BOX_SHIFT = 20;

// The row of pair p, or nothing for an index outside the alphabet's tables.
std::optional<PairHint> pair_hint(std::int16_t alphabet, std::int16_t p) {
    const auto& table = alphabet_row(alphabet) == alphabet_row(RUSSIAN)
                            ? std::span<const PairHint>(russian_pair_hints)
                            : std::span<const PairHint>(latin_pair_hints);
    if (p < 0 || static_cast<std::size_t>(p) >= table.size()) {
        return std::nullopt;
    }
    return table[static_cast<std::size_t>(p)];
}

// An index outside the table counts as an entry of 0: the hint stays off until
// the next drill item brings a pair.
std::int16_t hint_return_count(std::int16_t alphabet, std::int16_t index) {
    const auto& table = hint_return_table[alphabet_row(alphabet)];
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) {
        return 0;
    }
    return table[static_cast<std::size_t>(index)];
}

void write_label(const console::TextAt<>& label, int shift = 0) {
    if (label.text == nullptr) {
        return;
    }
    console::move_to(label.row, label.column + shift);
    console::write_text(label.text);
}

void write_key(int column, char key) {
    const char text[2] = {key, '\0'};
    console::move_to(5, column);
    console::write_text(text);
}

void draw_hint(const PairHint& hint) {
    console::set_text_colour(console::YELLOW);
    write_label(hand_label(hint.hand));
    console::set_text_colour(console::RED);
    for (const int column : {28, 48}) {
        console::move_to(4, column);
        console::write_text(BOX_TOP);
        console::move_to(5, column);
        console::write_text(BOX_MIDDLE);
        console::move_to(6, column);
        console::write_text(BOX_BOTTOM);
    }
    console::set_text_colour(console::WHITE);
    write_key(30, hint.keys.left);
    write_key(50, hint.keys.right);
    console::set_text_colour(console::YELLOW);
    write_label(finger_name(hint.fingers.left));
    write_label(finger_name(hint.fingers.right), RIGHT_BOX_SHIFT);
}

}  // namespace

void show_finger_hint(CourseState& course, std::int16_t k) {
    // A drill item after hintless frames advances NO_HINT itself; it stands for
    // the pair after the one that was in force when the hint went off.
    if (k > NO_HINT) {
        k = static_cast<std::int16_t>(course.previous_hint_pair + 1);
        course.hint_pair = k;
    }
    if (k == NO_HINT) {
        ++course.hintless_frames;
        const auto index = static_cast<std::int16_t>(course.previous_hint_pair - course.hint_base);
        if (hint_return_count(course.alphabet, index) == course.hintless_frames) {
            course.hintless_frames = 0;
            course.hint_pair = course.previous_hint_pair;
        }
        return;
    }
    if (const auto hint = pair_hint(course.alphabet, k)) {
        draw_hint(*hint);
    }
}

}  // namespace ud6
