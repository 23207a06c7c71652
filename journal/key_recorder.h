// What the typing loops tell about every keystroke, kept for the journal: each
// wanted key (a code page 866 byte) with its presses, its errors, what was typed in
// its place and the time of its right keystrokes, and the same for letter pairs.
// Fixed tables: nothing is allocated while typing.
#pragma once

#include <array>
#include <cstdint>

#include "journal/key_stats.h"
#include "journal/record.h"

namespace journal {

class KeyRecorder {
  public:
    // In the Russian alphabet the lessons' Latin p is the er, and so is a typed р.
    explicit KeyRecorder(Alphabet alphabet = Alphabet::russian) : alphabet_(alphabet) {}

    // A right keystroke, timed from the keystroke before unless a pause or a new
    // line came between.
    void right(char wanted, std::int64_t now_ms);
    // A wrong keystroke where `wanted` was to be typed, which is still to be typed
    // next (a surplus key, or a key checked at once and refused).
    void wrong(char wanted, char typed, std::int64_t now_ms);
    // A wrong keystroke in place of `wanted`, after which the text moves on.
    void replaced(char wanted, char typed, std::int64_t now_ms);
    // A key left out: an error, and no keystroke.
    void missed(char wanted);
    // The next right keystroke has no time.
    void pause();
    // A line begins: no time for its first keystroke, and no pair with the line before.
    void start_line();
    void clear();

    bool empty() const { return presses_ == 0; }
    // Every key typed, every letter pair typed PAIR_MIN_TYPED times or more, bounded
    // to fit a record line.
    KeyStatistics statistics() const;

  private:
    static constexpr std::size_t CONFUSION_SLOTS = 8;
    static constexpr std::size_t PAIR_SLOTS = 1024;

    struct Figures {
        std::int32_t typed = 0;
        std::int32_t errors = 0;
        std::int32_t timed = 0;
        std::int64_t time_ms = 0;
    };
    struct KeySlot {
        Figures figures;
        std::array<std::uint8_t, CONFUSION_SLOTS> confused_with{};
        std::array<std::int32_t, CONFUSION_SLOTS> confused_count{};
    };
    struct PairSlot {
        bool used = false;
        std::uint8_t first = 0;
        std::uint8_t second = 0;
        Figures figures;
    };

    std::uint8_t normal(char code) const;
    Figures* pair_figures(std::uint8_t first, std::uint8_t second);
    enum class Press : std::uint8_t { right, wrong, replaced, missed };
    // The press of `wanted`: its figures and its pair's.
    void press(char wanted, Press kind, std::int64_t now_ms);
    void confuse(std::uint8_t wanted, std::uint8_t typed);
    std::string key_text(std::uint8_t code) const;

    Alphabet alphabet_ = Alphabet::russian;
    std::array<KeySlot, 256> keys_{};
    std::array<PairSlot, PAIR_SLOTS> pairs_{};
    std::int64_t last_ms_ = 0;
    bool timing_ = false;  // last_ms_ holds the keystroke before
    int previous_ = -1;    // the wanted key before, for pairs; -1 at a line's start
    std::int64_t presses_ = 0;
};

}  // namespace journal
