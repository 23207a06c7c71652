// A simulated learner for the practice tests and the learning benchmark: every key
// takes a steady time and is seldom missed, except the planted weak keys, which
// are slower or typed as another key; with learning on, each press of a weak key
// brings its time and its error chance a little nearer the learner's usual ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/key_recorder.h"
#include "practice/random.h"

namespace simulated {

struct WeakKey {
    char key = 0;             // code page 866
    double interval_ms = 0;   // its time from the keystroke before
    double error_chance = 0;  // how often it is typed wrong
    char confused_with = 0;   // what is typed then (0: a neighbouring letter)
};

struct Profile {
    std::vector<WeakKey> weak;
    double usual_interval_ms = 240;  // 250 characters a minute
    double usual_error_chance = 0.002;
    // Per press of a weak key, the share of the gap to the usual figures that is
    // left (1: never learns).
    double keep_per_press = 1.0;
};

class Learner {
  public:
    Learner(Profile profile, std::uint64_t seed);

    struct Stroke {
        char typed = 0;
        std::int64_t interval_ms = 0;
    };
    // The next keystroke where `wanted` is to be typed.
    Stroke press(char wanted);
    // Whether the weak key's figures are now the usual ones (within a hair).
    bool weak_key_learned(char key) const;

  private:
    WeakKey* weak(char key);
    Profile profile_;
    practice::Random random_;
};

// Types `text` key by key as a course that checks every keystroke at once: a wrong
// key is followed by another try. The clock moves on by each keystroke's time.
// Returns the keystrokes pressed.
std::int64_t type_checked(Learner& learner, journal::KeyRecorder& recorder, const std::string& text,
                          std::int64_t& clock_ms);

}  // namespace simulated
