// The finger hint over rows 2 to 8, columns 24 to 55 of the frame screen: the hand
// label on row 2, two red key boxes on rows 4 to 6 (columns 28 and 48) with the keys
// at columns 30 and 50 of row 5, and the finger names on row 8 under the boxes.
#include "initial_course/finger_hints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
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
    char byte = 0;
    if (console::utf8_to_cp866(std::u8string_view(letter, N - 1), &byte, 1) != 1) {
        throw "a key is one character of code page 866";
    }
    return byte;
}

// The key shown in the left box and the one in the right box, per pair.
constexpr auto latin_key_pair_table = std::to_array<KeyPair>({
    {'j', 'k'},   // 0
    {'d', 'f'},   // 1
    {'a', 's'},   // 2
    {'s', 'l'},   // 3
    {'g', 'h'},   // 4
    {'r', 't'},   // 5
    {'y', 'u'},   // 6
    {'v', 'b'},   // 7
    {'n', 'm'},   // 8
    {'w', 'e'},   // 9
    {'i', 'o'},   // 10
    {'x', 'c'},   // 11
    {'z', 'q'},   // 12
    {'p', 'a'},   // 13
    {' ', ' '},   // 14
    {';', 'l'},   // 15
    {',', '.'},   // 16
    {':', '"'},   // 17
    {'?', '\''},  // 18
    {'!', '-'},   // 19
    {'6', '7'},   // 20
    {'4', '5'},   // 21
    {'2', '3'},   // 22
    {'8', '9'},   // 23
    {'1', '0'},   // 24
});
static_assert(latin_key_pair_table.size() == 25);
constexpr auto russian_key_pair_table = std::to_array<KeyPair>({
    {key(u8"о"), key(u8"л")},  // 0
    {key(u8"в"), key(u8"а")},  // 1
    {key(u8"д"), key(u8"ж")},  // 2
    {key(u8"ф"), key(u8"ы")},  // 3
    {key(u8"п"), 'p'},         // 4
    {key(u8"к"), key(u8"е")},  // 5
    {key(u8"н"), key(u8"г")},  // 6
    {key(u8"м"), key(u8"и")},  // 7
    {key(u8"т"), key(u8"ь")},  // 8
    {key(u8"ц"), key(u8"у")},  // 9
    {key(u8"ш"), key(u8"щ")},  // 10
    {key(u8"ч"), key(u8"с")},  // 11
    {key(u8"б"), key(u8"ю")},  // 12
    {key(u8"й"), key(u8"я")},  // 13
    {key(u8"з"), key(u8"х")},  // 14
    {key(u8"э"), key(u8"ъ")},  // 15
    {',', '.'},                // 16
    {';', ':'},                // 17
    {'!', '"'},                // 18
    {'-', '?'},                // 19
    {' ', ' '},                // 20
    {'6', '7'},                // 21
    {'4', '5'},                // 22
    {'2', '3'},                // 23
    {'8', '9'},                // 24
    {'1', '0'},                // 25
});
static_assert(russian_key_pair_table.size() == 26);

constexpr auto latin_hand_table = std::to_array<Hand>({
    Hand::RIGHT,  // 0
    Hand::LEFT,   // 1
    Hand::LEFT,   // 2
    Hand::BOTH,   // 3
    Hand::BOTH,   // 4
    Hand::LEFT,   // 5
    Hand::RIGHT,  // 6
    Hand::LEFT,   // 7
    Hand::RIGHT,  // 8
    Hand::LEFT,   // 9
    Hand::RIGHT,  // 10
    Hand::LEFT,   // 11
    Hand::LEFT,   // 12
    Hand::BOTH,   // 13
    Hand::NONE,   // 14
    Hand::RIGHT,  // 15
    Hand::RIGHT,  // 16
    Hand::RIGHT,  // 17
    Hand::RIGHT,  // 18
    Hand::BOTH,   // 19
    Hand::RIGHT,  // 20
    Hand::LEFT,   // 21
    Hand::LEFT,   // 22
    Hand::RIGHT,  // 23
    Hand::BOTH,   // 24
});
static_assert(latin_hand_table.size() == 25);
constexpr auto russian_hand_table = std::to_array<Hand>({
    Hand::RIGHT,  // 0
    Hand::LEFT,   // 1
    Hand::RIGHT,  // 2
    Hand::LEFT,   // 3
    Hand::BOTH,   // 4
    Hand::LEFT,   // 5
    Hand::RIGHT,  // 6
    Hand::LEFT,   // 7
    Hand::RIGHT,  // 8
    Hand::LEFT,   // 9
    Hand::RIGHT,  // 10
    Hand::LEFT,   // 11
    Hand::RIGHT,  // 12
    Hand::LEFT,   // 13
    Hand::RIGHT,  // 14
    Hand::RIGHT,  // 15
    // The punctuation pairs 16 to 19 as the standard Russian layout places
    // them: the comma and full stop right of Ю, ";" on Shift+4, ":" on Shift+6,
    // "!" and the quote on Shift+1 and Shift+2, "-" on the minus key, "?" on Shift+7.
    Hand::RIGHT,  // 16
    Hand::BOTH,   // 17
    Hand::LEFT,   // 18
    Hand::RIGHT,  // 19
    Hand::NONE,   // 20
    Hand::RIGHT,  // 21
    Hand::LEFT,   // 22
    Hand::LEFT,   // 23
    Hand::RIGHT,  // 24
    Hand::BOTH,   // 25
});
static_assert(russian_hand_table.size() == 26);

// The finger of the left key and the finger of the right key, per pair.
constexpr auto latin_finger_table = std::to_array<FingerPair>({
    {Finger::INDEX, Finger::MIDDLE},   // 0
    {Finger::MIDDLE, Finger::INDEX},   // 1
    {Finger::LITTLE, Finger::RING},    // 2
    {Finger::RING, Finger::RING},      // 3
    {Finger::INDEX, Finger::INDEX},    // 4
    {Finger::INDEX, Finger::INDEX},    // 5
    {Finger::INDEX, Finger::INDEX},    // 6
    {Finger::INDEX, Finger::INDEX},    // 7
    {Finger::INDEX, Finger::INDEX},    // 8
    {Finger::RING, Finger::MIDDLE},    // 9
    {Finger::MIDDLE, Finger::RING},    // 10
    {Finger::RING, Finger::MIDDLE},    // 11
    {Finger::LITTLE, Finger::LITTLE},  // 12
    {Finger::LITTLE, Finger::LITTLE},  // 13
    {Finger::NONE, Finger::NONE},      // 14
    {Finger::LITTLE, Finger::RING},    // 15
    {Finger::MIDDLE, Finger::RING},    // 16
    {Finger::LITTLE, Finger::LITTLE},  // 17
    {Finger::LITTLE, Finger::LITTLE},  // 18
    {Finger::LITTLE, Finger::LITTLE},  // 19
    {Finger::INDEX, Finger::INDEX},    // 20
    {Finger::INDEX, Finger::INDEX},    // 21
    {Finger::RING, Finger::MIDDLE},    // 22
    {Finger::MIDDLE, Finger::RING},    // 23
    {Finger::LITTLE, Finger::LITTLE},  // 24
});
static_assert(latin_finger_table.size() == 25);
constexpr auto russian_finger_table = std::to_array<FingerPair>({
    {Finger::INDEX, Finger::MIDDLE},   // 0
    {Finger::MIDDLE, Finger::INDEX},   // 1
    {Finger::RING, Finger::LITTLE},    // 2
    {Finger::LITTLE, Finger::RING},    // 3
    {Finger::INDEX, Finger::INDEX},    // 4
    {Finger::INDEX, Finger::INDEX},    // 5
    {Finger::INDEX, Finger::INDEX},    // 6
    {Finger::INDEX, Finger::INDEX},    // 7
    {Finger::INDEX, Finger::INDEX},    // 8
    {Finger::RING, Finger::MIDDLE},    // 9
    {Finger::MIDDLE, Finger::RING},    // 10
    {Finger::RING, Finger::MIDDLE},    // 11
    {Finger::MIDDLE, Finger::RING},    // 12
    {Finger::LITTLE, Finger::LITTLE},  // 13
    {Finger::LITTLE, Finger::LITTLE},  // 14
    {Finger::LITTLE, Finger::LITTLE},  // 15
    {Finger::LITTLE, Finger::LITTLE},  // 16
    {Finger::INDEX, Finger::INDEX},    // 17
    {Finger::LITTLE, Finger::RING},    // 18
    {Finger::LITTLE, Finger::INDEX},   // 19
    {Finger::NONE, Finger::NONE},      // 20
    {Finger::INDEX, Finger::INDEX},    // 21
    {Finger::INDEX, Finger::INDEX},    // 22
    {Finger::RING, Finger::MIDDLE},    // 23
    {Finger::MIDDLE, Finger::RING},    // 24
    {Finger::LITTLE, Finger::LITTLE},  // 25
});
static_assert(russian_finger_table.size() == 26);

static_assert(latin_key_pair_table.size() == latin_hand_table.size() &&
              latin_key_pair_table.size() == latin_finger_table.size());
static_assert(russian_key_pair_table.size() == russian_hand_table.size() &&
              russian_key_pair_table.size() == russian_finger_table.size());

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

struct Placed {
    const char* text = nullptr;
    int column = 0;
};

// Hand labels on row 2.
constexpr Placed hand_label(Hand hand) {
    switch (hand) {
        case Hand::LEFT:
            return {LEFT_HAND.c_str(), 35};
        case Hand::RIGHT:
            return {RIGHT_HAND.c_str(), 35};
        case Hand::BOTH:
            return {BOTH_HANDS.c_str(), 25};
        case Hand::NONE:
            break;
    }
    return {};
}

// Finger names on row 8, centred under the left box; under the right box they
// stand 20 columns further on.
constexpr Placed finger_name(Finger finger) {
    switch (finger) {
        case Finger::INDEX:
            return {INDEX_FINGER.c_str(), 24};
        case Finger::MIDDLE:
            return {MIDDLE_FINGER.c_str(), 27};
        case Finger::RING:
            return {RING_FINGER.c_str(), 25};
        case Finger::LITTLE:
            return {LITTLE_FINGER.c_str(), 27};
        case Finger::NONE:
            break;
    }
    return {};
}

constexpr int RIGHT_BOX_SHIFT = 20;

struct PairHint {
    KeyPair keys;
    Hand hand = Hand::NONE;
    FingerPair fingers;
};

// The row of pair p, or nothing for an index outside the alphabet's tables.
std::optional<PairHint> pair_hint(std::int16_t alphabet, std::int16_t p) {
    const auto pick = [p](const auto& keys, const auto& hands,
                          const auto& fingers) -> std::optional<PairHint> {
        if (p < 0 || static_cast<std::size_t>(p) >= keys.size()) {
            return std::nullopt;
        }
        const auto i = static_cast<std::size_t>(p);
        return PairHint{keys[i], hands[i], fingers[i]};
    };
    if (alphabet_row(alphabet) == alphabet_row(RUSSIAN)) {
        return pick(russian_key_pair_table, russian_hand_table, russian_finger_table);
    }
    return pick(latin_key_pair_table, latin_hand_table, latin_finger_table);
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

void write_at(int row, const Placed& placed, int shift = 0) {
    if (placed.text == nullptr) {
        return;
    }
    console::move_to(row, placed.column + shift);
    console::write_text(placed.text);
}

void write_key(int column, char key) {
    const char text[2] = {key, '\0'};
    console::move_to(5, column);
    console::write_text(text);
}

void draw_hint(const PairHint& hint) {
    console::set_text_colour(console::YELLOW);
    write_at(2, hand_label(hint.hand));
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
    write_at(8, finger_name(hint.fingers.left));
    write_at(8, finger_name(hint.fingers.right), RIGHT_BOX_SHIFT);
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
