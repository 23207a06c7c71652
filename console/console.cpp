/*
 * Holds one process-wide console state (screen, backend pointer, owed scan code, random state) and
 * forwards the free functions to it. Drawing touches only the screen and works with no backend
 * installed. Keys, bell and clocks reach the backend through a check that throws std::logic_error
 * when there is none, so a BackendScope must be alive around them.
 */
#include "console/console.h"

namespace console {

namespace {

struct ConsoleState {
    Screen screen;
    Backend* backend = nullptr;
    // The scan code still owed after read_key returned the 0 of an extended key.
    std::uint8_t pending_scan_code = 0;
    bool scan_code_pending = false;
    std::uint32_t random_state = 1;
};

// Built on first call, so it is ready even for code running during static initialisation.
ConsoleState& state() {
    static ConsoleState instance;
    return instance;
}

Backend& active_backend() {
    Backend* backend = state().backend;
    if (backend == nullptr) {
        throw std::logic_error("console used with no backend installed");
    }
    return *backend;
}

}  // namespace

BackendScope::BackendScope(Backend& backend) : previous_(state().backend) {
    // previous_ is already saved by the initialiser list; this reset would otherwise lose it. It
    // also returns the random state to 1, so seed after creating the scope.
    state() = ConsoleState{};
    state().backend = &backend;
}

BackendScope::~BackendScope() {
    // Only the pointer is restored; the screen keeps what was last drawn.
    state().backend = previous_;
}

const Screen& screen() {
    return state().screen;
}

Backend& backend() {
    return active_backend();
}

void reset_text_mode() {
    state().screen.reset();
}

void set_background(int colour) {
    state().screen.set_background(colour);
}

int get_background() {
    return state().screen.background();
}

void set_text_colour(int colour) {
    state().screen.set_text_colour(colour);
}

int get_text_colour() {
    return state().screen.text_colour();
}

void clear_screen() {
    state().screen.clear();
}

void move_to(int row, int column) {
    state().screen.move_to(row, column);
}

void write_text(const char* text) {
    state().screen.write(text);
}

void write_texts(std::span<const TextAt<>> texts) {
    for (const TextAt<>& placed : texts) {
        move_to(placed.row, placed.column);
        write_text(placed.text);
    }
}

void set_text_window(int top, int left, int bottom, int right) {
    state().screen.set_window(top, left, bottom, right);
}

int read_key() {
    ConsoleState& s = state();
    // An extended key takes two calls: up arrow (72) gives 0, then 72 without asking the backend.
    if (s.scan_code_pending) {
        s.scan_code_pending = false;
        return s.pending_scan_code;
    }
    const Key key = active_backend().wait_key(s.screen);
    if (key.extended) {
        s.pending_scan_code = key.code;
        s.scan_code_pending = true;
        return 0;
    }
    return key.code;
}

bool key_waiting() {
    ConsoleState& s = state();
    // An owed scan code counts as waiting, and the backend is then neither asked nor given a
    // chance to paint.
    return s.scan_code_pending || active_backend().key_available(s.screen);
}

void beep() {
    active_backend().bell(state().screen);
}

std::int32_t now_seconds() {
    return active_backend().clock_seconds();
}

std::int32_t monotonic_seconds() {
    return active_backend().monotonic_seconds();
}

std::int64_t now_milliseconds() {
    return active_backend().monotonic_milliseconds();
}

void seed_random(std::uint16_t seed) {
    state().random_state = seed;
}

// The classic linear congruential generator of the C library's rand().
int random_int() {
    std::uint32_t& x = state().random_state;
    // Unsigned arithmetic wraps modulo 2^32. From state 1 it gives 1103527590, whose bits 16 to 30
    // return 16838; results span 0 to 32767.
    x = x * 1103515245U + 12345U;
    return static_cast<int>((x >> 16) & 0x7FFF);
}

}  // namespace console
