// The typing step the exercise lines and the speed test share: keys read one by
// one into a buffer until enough are typed or a key or the caller ends it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace velta8 {

// How a typing step ended.
enum class TypingEnd : std::uint8_t {
    done,     // every character asked for was typed
    escape,   // ESC: the user leaves the exercise or the test
    skipped,  // TAB on an exercise line: the frame is skipped
    stopped,  // the caller's check after a character ended the step
};

struct Typed {
    TypingEnd end = TypingEnd::done;
    std::int16_t count = 0;  // characters stored
};

// Shows a character just stored (the count includes it) and says whether the
// step goes on.
using ShowTyped = std::function<bool(char c, std::int16_t count)>;

// Reads keys into `typed` from position 0 until `length` characters (at most
// the buffer's size) are stored. ESC ends the step, and TAB too where
// `tab_skips`; Enter is passed over; a Cyrillic er is stored as the Latin p.
// Where `times_ms` has room, each character stored gets its keystroke's time on
// the millisecond clock, at the same position.
Typed type_text(std::span<char> typed, std::int16_t length, bool tab_skips, const ShowTyped& show,
                std::span<std::int64_t> times_ms = {});

}  // namespace velta8
