// The test backend: keys come from a script, the clock is a counter the script
// moves, the bell is counted, and the screen stays in memory to be inspected.
// A wait with no key left throws InputEnded, so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "console/console.h"

namespace console {

class ScriptedBackend : public Backend {
  public:
    // Keys the user presses when the program waits for one. Text is UTF-8 and
    // becomes code page 866 bytes, as the terminal's keyboard would deliver it.
    ScriptedBackend& type(std::string_view utf8);
    ScriptedBackend& press(std::uint8_t code);           // one byte: 13, 27, 9, 224...
    ScriptedBackend& press_extended(std::uint8_t scan);  // 0 then the scan code
    // Keys already waiting when the program next asks (typed ahead): key_waiting
    // sees them. Ordinary keys are typed only once the program waits.
    ScriptedBackend& type_ahead(std::string_view utf8);
    // Moves every clock on when the script reaches this point: time passes.
    ScriptedBackend& advance_clock(std::int32_t seconds);
    // Moves the millisecond clock on, and the clocks of whole seconds by the
    // seconds it crosses, as between two keystrokes.
    ScriptedBackend& advance_milliseconds(std::int64_t milliseconds);
    // Each character of the text typed `interval_ms` after the key before.
    ScriptedBackend& type_at_intervals(std::string_view utf8, std::int64_t interval_ms);
    // Sets the calendar clock forward (or back, for a negative number) when the
    // script reaches this point; the monotonic clock does not move.
    ScriptedBackend& shift_calendar_clock(std::int32_t seconds);

    Key wait_key(const Screen& screen) override;
    bool key_available(const Screen& screen) override;
    void bell(const Screen& screen) override;
    std::int32_t clock_seconds() override { return clock_; }
    std::int32_t monotonic_seconds() override { return monotonic_; }
    std::int64_t monotonic_milliseconds() override { return milliseconds_; }
    void suspend(const Screen& screen) override;
    void resume() override;

    void set_clock(std::int32_t seconds) { clock_ = seconds; }
    void set_milliseconds(std::int64_t milliseconds) { milliseconds_ = milliseconds; }
    int bell_count() const { return bells_; }
    int key_waits() const { return key_waits_; }
    int suspensions() const { return suspensions_; }
    std::size_t keys_left() const;
    // Called with the screen at every key wait, before the key is taken.
    void on_wait(std::function<void(const Screen&)> observer) { observer_ = std::move(observer); }

  private:
    struct Entry {
        Key key;
        bool ahead = false;
        bool clock = false;
        bool calendar_only = false;
        std::int32_t seconds = 0;
        std::int64_t milliseconds = 0;  // moves the millisecond clock alone, when not 0
    };

    void run_clock_entries();

    std::deque<Entry> script_;
    std::function<void(const Screen&)> observer_;
    std::int32_t clock_ = 1'000'000;
    std::int32_t monotonic_ = 5'000;
    std::int64_t milliseconds_ = 5'000'000;
    int bells_ = 0;
    int key_waits_ = 0;
    int suspensions_ = 0;
};

}  // namespace console
