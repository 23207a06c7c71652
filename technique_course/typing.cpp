// The one typing loop of the course. Nothing is checked while typing: the
// characters are stored as they come and compared once the step is over.
#include "technique_course/typing.h"

#include <algorithm>

#include "console/console.h"

namespace velta8 {

Typed type_text(std::span<char> typed, std::int16_t length, bool tab_skips, const ShowTyped& show,
                std::span<std::int64_t> times_ms) {
    const auto limit =
        static_cast<std::int16_t>(std::clamp<std::size_t>(typed.size(), 0, INT16_MAX));
    const std::int16_t wanted = std::min(length, limit);
    Typed result;
    while (result.count < wanted) {
        const int c = console::er_as_latin_p(console::read_key());
        if (c == console::key::ESC) {
            result.end = TypingEnd::escape;
            return result;
        }
        if (c == console::key::TAB && tab_skips) {
            result.end = TypingEnd::skipped;
            return result;
        }
        if (c == console::key::ENTER) {
            continue;
        }
        const auto stored = static_cast<char>(c);
        typed[static_cast<std::size_t>(result.count)] = stored;
        if (static_cast<std::size_t>(result.count) < times_ms.size()) {
            times_ms[static_cast<std::size_t>(result.count)] = console::now_milliseconds();
        }
        ++result.count;
        if (!show(stored, result.count)) {
            result.end = TypingEnd::stopped;
            return result;
        }
    }
    return result;
}

}  // namespace velta8
