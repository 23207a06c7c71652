// The console operations every program draws and reads keys through: the text
// screen, the keyboard, the bell, the clock and the pseudo-random numbers.
// The operations change the in-memory screen; a backend paints it when the
// program waits (for a key, on the bell, before a child starts) and supplies keys.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "console/colours.h"
#include "console/screen.h"
#include "console/text_at.h"

namespace console {

// Character codes of the keys with a meaning of their own.
namespace key {
inline constexpr std::uint8_t BACKSPACE = 8;
inline constexpr std::uint8_t TAB = 9;
inline constexpr std::uint8_t ENTER = 13;
inline constexpr std::uint8_t ESC = 27;
inline constexpr std::uint8_t SPACE = 32;
// The scan codes of the up and down arrows. Compared as whole codes they are
// also the letters H and P, which therefore move a menu's highlight too.
inline constexpr std::uint8_t UP = 72;
inline constexpr std::uint8_t DOWN = 80;
// The Cyrillic small er and the Latin small p it looks like.
inline constexpr std::uint8_t CYRILLIC_ER = 224;
inline constexpr std::uint8_t LATIN_P = 112;
}  // namespace key

// The data files hold the Latin p wherever a Cyrillic small er is meant, so
// typed text stores a Cyrillic er as that p; every other code is kept.
constexpr int er_as_latin_p(int code) {
    return code == key::CYRILLIC_ER ? key::LATIN_P : code;
}

// One keystroke as the keyboard delivers it: a character byte of code page 866,
// or, for a key without a character (arrows, function keys), its PC scan code.
struct Key {
    std::uint8_t code = 0;
    bool extended = false;

    friend bool operator==(const Key&, const Key&) = default;
};

// What paints the screen and supplies keys: the terminal for the programs, a
// script for the tests. The screen is handed over at every wait so that the
// backend paints exactly what the program has drawn so far.
class Backend {
  public:
    virtual ~Backend() = default;

    // Paints the screen, then blocks until a keystroke arrives.
    virtual Key wait_key(const Screen& screen) = 0;
    // True when a keystroke is already waiting: one typed ahead of the screen,
    // which the program reads to drop it. Paints the screen when none is.
    virtual bool key_available(const Screen& screen) = 0;
    // Sounds the bell, with the screen as drawn: at once, or with the paint
    // that comes before the program next waits.
    virtual void bell(const Screen& screen) = 0;
    // Calendar time in whole seconds, 32 bits.
    virtual std::int32_t clock_seconds() = 0;
    // Whole seconds on a clock that only moves on, whatever is done to the
    // calendar clock; 32 bits, from an arbitrary start. For measuring durations.
    virtual std::int32_t monotonic_seconds() = 0;
    // Milliseconds on the same kind of clock, 64 bits: for the time between
    // keystrokes.
    virtual std::int64_t monotonic_milliseconds() = 0;
    // A child process is about to take the terminal over, and has given it back.
    virtual void suspend(const Screen& /*screen*/) {}
    virtual void resume() {}
};

// Thrown at a key wait when no more input can ever come (the terminal is gone,
// or a test's key script has run out). Programs let it end them; nothing in a
// course catches it.
class InputEnded : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Makes `backend` the one the operations use, with a fresh screen and state,
// until the returned scope ends. Only one is installed at a time.
class BackendScope {
  public:
    explicit BackendScope(Backend& backend);
    ~BackendScope();
    BackendScope(const BackendScope&) = delete;
    BackendScope& operator=(const BackendScope&) = delete;

  private:
    Backend* previous_;
};

// The screen as the operations have drawn it (tests inspect it).
const Screen& screen();
Backend& backend();

void reset_text_mode();
void set_background(int colour);
int get_background();
void set_text_colour(int colour);
int get_text_colour();
void clear_screen();
void move_to(int row, int column);
void write_text(const char* text);
// Each text at its place, in the colours in force, in order.
void write_texts(std::span<const TextAt<>> texts);
void set_text_window(int top, int left, int bottom, int right);
int read_key();
bool key_waiting();
void beep();
std::int32_t now_seconds();
std::int32_t monotonic_seconds();
std::int64_t now_milliseconds();
void seed_random(std::uint16_t seed);
int random_int();

// Seconds from `earlier` to `later` on the 32-bit clock, without signed overflow.
constexpr std::int32_t seconds_between(std::int32_t earlier, std::int32_t later) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) -
                                     static_cast<std::uint32_t>(earlier));
}

}  // namespace console
