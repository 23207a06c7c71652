/*
 * Queues keys and clock moves in one script through chainable calls, then plays it back as the
 * program asks for input. Clock entries at the front are applied at a key wait or an availability
 * check, so scripted time stands still between those calls. A wait then takes one key, while an
 * availability check leaves the keys in place.
 */
#include "console/scripted.h"

#include <algorithm>

#include "console/cp866.h"

namespace console {

ScriptedBackend& ScriptedBackend::type(std::string_view utf8) {
    for (const char c : to_cp866(utf8)) {
        press(static_cast<std::uint8_t>(c));
    }
    return *this;
}

ScriptedBackend& ScriptedBackend::press(std::uint8_t code) {
    script_.push_back(Entry{Key{code, false}});
    return *this;
}

ScriptedBackend& ScriptedBackend::press_extended(std::uint8_t scan) {
    script_.push_back(Entry{Key{scan, true}});
    return *this;
}

ScriptedBackend& ScriptedBackend::type_ahead(std::string_view utf8) {
    for (const char c : to_cp866(utf8)) {
        script_.push_back(Entry{Key{static_cast<std::uint8_t>(c), false}, true});
    }
    return *this;
}

ScriptedBackend& ScriptedBackend::advance_clock(std::int32_t seconds) {
    script_.push_back(Entry{Key{}, false, true, false, seconds});
    return *this;
}

ScriptedBackend& ScriptedBackend::advance_milliseconds(std::int64_t milliseconds) {
    script_.push_back(Entry{Key{}, false, true, false, 0, milliseconds});
    return *this;
}

ScriptedBackend& ScriptedBackend::type_at_intervals(std::string_view utf8,
                                                    std::int64_t interval_ms) {
    for (const char c : to_cp866(utf8)) {
        // The pause goes before its key, the first one included: "ab" at 100 queues +100, a, +100,
        // b.
        advance_milliseconds(interval_ms);
        press(static_cast<std::uint8_t>(c));
    }
    return *this;
}

ScriptedBackend& ScriptedBackend::shift_calendar_clock(std::int32_t seconds) {
    script_.push_back(Entry{Key{}, false, true, true, seconds});
    return *this;
}

void ScriptedBackend::run_clock_entries() {
    const auto moved = [](std::int32_t clock, std::int32_t seconds) {
        // Added as unsigned so that a clock passing the 32-bit limit wraps instead of overflowing
        // a signed integer.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(clock) +
                                         static_cast<std::uint32_t>(seconds));
    };
    while (!script_.empty() && script_.front().clock) {
        const Entry& entry = script_.front();
        if (entry.milliseconds != 0) {
            const std::int64_t before = milliseconds_;
            milliseconds_ += entry.milliseconds;
            // Counts second boundaries crossed, so short steps add up: 200 ms from 5000900 gives
            // 5001 - 5000 = 1, though 200 / 1000 alone is 0.
            const auto crossed = static_cast<std::int32_t>(milliseconds_ / 1000 - before / 1000);
            monotonic_ = moved(monotonic_, crossed);
            clock_ = moved(clock_, crossed);
        } else {
            clock_ = moved(clock_, entry.seconds);
            if (!entry.calendar_only) {
                monotonic_ = moved(monotonic_, entry.seconds);
                milliseconds_ += static_cast<std::int64_t>(entry.seconds) * 1000;
            }
        }
        // Popped last, since `entry` refers to the front element.
        script_.pop_front();
    }
}

Key ScriptedBackend::wait_key(const Screen& screen) {
    ++key_waits_;
    run_clock_entries();
    if (observer_) {
        observer_(screen);
    }
    // Checked after the observer has run, so it sees the screen even at the wait that throws.
    if (script_.empty()) {
        throw InputEnded("the key script ran out at a key wait");
    }
    const Key key = script_.front().key;
    script_.pop_front();
    return key;
}

bool ScriptedBackend::key_available(const Screen& /*screen*/) {
    run_clock_entries();
    // Looks at the front key alone: an ordinary key there hides typed-ahead ones behind it.
    return !script_.empty() && script_.front().ahead;
}

void ScriptedBackend::bell(const Screen& /*screen*/) {
    ++bells_;
}

void ScriptedBackend::suspend(const Screen& /*screen*/) {
    ++suspensions_;
}

void ScriptedBackend::resume() {}

std::size_t ScriptedBackend::keys_left() const {
    return static_cast<std::size_t>(
        std::count_if(script_.begin(), script_.end(), [](const Entry& e) { return !e.clock; }));
}

}  // namespace console
