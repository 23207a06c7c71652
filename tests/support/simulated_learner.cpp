// The simulated learner: a steady hand with a few planted weaknesses.
#include "tests/support/simulated_learner.h"

#include <cmath>
#include <utility>

namespace simulated {

namespace {

// A small spread around every time, so that no two keystrokes are alike.
constexpr double SPREAD = 0.15;

}  // namespace

Learner::Learner(Profile profile, std::uint64_t seed)
    : profile_(std::move(profile)), random_(seed) {}

// Points into the profile itself, so press can lower the weakness in place; nullptr means an
// ordinary key.
WeakKey* Learner::weak(char key) {
    for (WeakKey& w : profile_.weak) {
        if (w.key == key) {
            return &w;
        }
    }
    return nullptr;
}

// With usual figures of 200 ms and 0.02, a weak key counts as learned below 210 ms and 0.04. Keys
// not listed as weak count as learned from the start.
bool Learner::weak_key_learned(char key) const {
    for (const WeakKey& w : profile_.weak) {
        if (w.key == key) {
            return w.interval_ms < profile_.usual_interval_ms * 1.05 &&
                   w.error_chance < profile_.usual_error_chance * 2;
        }
    }
    return true;
}

Learner::Stroke Learner::press(char wanted) {
    WeakKey* w = weak(wanted);
    const double interval = w != nullptr ? w->interval_ms : profile_.usual_interval_ms;
    const double error_chance = w != nullptr ? w->error_chance : profile_.usual_error_chance;
    Stroke stroke;
    stroke.interval_ms = std::llround(interval * (1 - SPREAD + 2 * SPREAD * random_.fraction()));
    stroke.typed = wanted;
    if (random_.fraction() < error_chance) {
        // Flipping the lowest bit always gives a different character, 'b' becoming 'c', so a
        // planned error never types the wanted key.
        const char neighbour = static_cast<char>(static_cast<unsigned char>(wanted) ^ 1U);
        stroke.typed = w != nullptr && w->confused_with != 0 ? w->confused_with : neighbour;
    }
    if (w != nullptr) {
        const double keep = profile_.keep_per_press;
        // Each press, right or wrong, shrinks the distance to the usual figures: with 200 ms
        // usual, 400 ms weak and a keep of 0.9, the next intervals are 380 and 362. The current
        // stroke has already used the old values.
        w->interval_ms =
            profile_.usual_interval_ms + (w->interval_ms - profile_.usual_interval_ms) * keep;
        w->error_chance =
            profile_.usual_error_chance + (w->error_chance - profile_.usual_error_chance) * keep;
    }
    return stroke;
}

// Repeats each character until it is typed right, so the count returned includes the wrong
// strokes. The caller's clock moves on with every stroke and can carry over to the next line.
std::int64_t type_checked(Learner& learner, journal::KeyRecorder& recorder, const std::string& text,
                          std::int64_t& clock_ms) {
    std::int64_t keystrokes = 0;
    recorder.start_line();
    for (const char wanted : text) {
        for (;;) {
            const Learner::Stroke stroke = learner.press(wanted);
            clock_ms += stroke.interval_ms;
            ++keystrokes;
            if (stroke.typed == wanted) {
                recorder.right(wanted, clock_ms);
                break;
            }
            recorder.wrong(wanted, stroke.typed, clock_ms);
        }
    }
    return keystrokes;
}

}  // namespace simulated
