// The key recorder: a slot per code page 866 byte, a fixed open-addressed table of
// letter pairs, and the time of the keystroke before.
#include "journal/key_recorder.h"

#include <algorithm>

#include "console/console.h"
#include "console/cp866.h"

namespace journal {

namespace {

// Counts how often each wanted character and each pair of successive letters was typed and
// mistaken, and how long the right keystrokes took. The calls right, wrong, replaced and missed
// all end in press, which updates the character's slot and the pair's; wrong and replaced first
// note the character typed instead. An interval needs a keystroke before it, so pause and
// start_line must be called where the typing breaks off. The caller supplies the clock in
// milliseconds. The tables fill up until clear, and statistics only reads them, into sorted lists.
bool is_letter(std::uint8_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= 128 && code <= 175) || (code >= 224 && code <= 241);
}

}  // namespace

// Codes above 127 can be negative as char, so the cast comes before any use as an index. In the
// Russian alphabet the folding gives two look-alike codes one slot; key_text turns that slot back
// into the Cyrillic letter for display.
std::uint8_t KeyRecorder::normal(char code) const {
    const auto byte = static_cast<std::uint8_t>(code);
    return alphabet_ == Alphabet::russian ? static_cast<std::uint8_t>(console::er_as_latin_p(byte))
                                          : byte;
}

std::string KeyRecorder::key_text(std::uint8_t code) const {
    if (alphabet_ == Alphabet::russian && code == console::key::LATIN_P) {
        return console::glyph_utf8(console::key::CYRILLIC_ER);
    }
    return console::glyph_utf8(code);
}

// Finds the pair's slot or takes a free one, probing onward from a hashed start. The unequal
// factors tell the order of the letters apart: before the modulo "ab" gives 13069 and "ba" 12417.
// Slots are never freed one by one, so the first unused slot proves that the pair is not in the
// table.
KeyRecorder::Figures* KeyRecorder::pair_figures(std::uint8_t first, std::uint8_t second) {
    const std::size_t start = ((first * 131U) ^ (second * 7U)) % PAIR_SLOTS;
    for (std::size_t probe = 0; probe < PAIR_SLOTS; ++probe) {
        PairSlot& slot = pairs_[(start + probe) % PAIR_SLOTS];
        if (!slot.used) {
            slot.used = true;
            slot.first = first;
            slot.second = second;
            return &slot.figures;
        }
        if (slot.first == first && slot.second == second) {
            return &slot.figures;
        }
    }
    return nullptr;  // the table is full: a new pair goes unrecorded
}

void KeyRecorder::confuse(std::uint8_t wanted, std::uint8_t typed) {
    if (typed == 0) {
        return;  // the lead of a key without a character, whose glyph would read as a blank
    }
    KeySlot& slot = keys_[wanted];
    // A count of zero marks a free slot. Slots fill from the front, which lets statistics stop at
    // the first zero.
    for (std::size_t i = 0; i < CONFUSION_SLOTS; ++i) {
        if (slot.confused_count[i] == 0) {
            slot.confused_with[i] = typed;
            slot.confused_count[i] = 1;
            return;
        }
        if (slot.confused_with[i] == typed) {
            ++slot.confused_count[i];
            return;
        }
    }
    // Every slot holds another character: this one is too rare to be among the
    // three the record keeps.
}

void KeyRecorder::press(char wanted_code, Press kind, std::int64_t now_ms) {
    const std::uint8_t wanted = normal(wanted_code);
    const bool error = kind != Press::right;
    const bool keystroke = kind != Press::missed;
    const std::int64_t interval = now_ms - last_ms_;
    // A mistake counts as typed but adds no time. An interval below zero, from a clock that
    // stepped back, or above PAUSE_MS is left out, so timed can be smaller than typed.
    const bool timed = kind == Press::right && timing_ && interval >= 0 && interval <= PAUSE_MS;
    const auto count = [&](Figures& f) {
        ++f.typed;
        if (error) {
            ++f.errors;
        }
        if (timed) {
            ++f.timed;
            f.time_ms += interval;
        }
    };
    count(keys_[wanted].figures);
    // Here previous_ is still the character before this one, or -1 at the start of a line. A space
    // between two words is no letter, so no pair spans it.
    if (previous_ >= 0 && is_letter(static_cast<std::uint8_t>(previous_)) && is_letter(wanted)) {
        if (Figures* pair = pair_figures(static_cast<std::uint8_t>(previous_), wanted)) {
            count(*pair);
        }
    }
    ++presses_;
    // A missed character brings no time of its own and must leave last_ms_ alone. A wrong key does
    // move it: wrong at 1200 and right at 1500 times the right key at 300.
    if (keystroke) {
        last_ms_ = now_ms;
        timing_ = true;
    }
    // After a wrong key the same key is wanted again, after the same one before it.
    if (kind != Press::wrong) {
        previous_ = wanted;
    }
}

void KeyRecorder::right(char wanted, std::int64_t now_ms) {
    press(wanted, Press::right, now_ms);
}

void KeyRecorder::wrong(char wanted, char typed, std::int64_t now_ms) {
    confuse(normal(wanted), normal(typed));
    press(wanted, Press::wrong, now_ms);
}

// Unlike after wrong, the typing has moved on, so the wanted character becomes the first half of
// the next pair.
void KeyRecorder::replaced(char wanted, char typed, std::int64_t now_ms) {
    confuse(normal(wanted), normal(typed));
    press(wanted, Press::replaced, now_ms);
}

void KeyRecorder::missed(char wanted) {
    press(wanted, Press::missed, 0);
}

// Only the interval is dropped; the next letter still counts in its pair, untimed.
void KeyRecorder::pause() {
    timing_ = false;
}

void KeyRecorder::start_line() {
    timing_ = false;
    previous_ = -1;
}

// last_ms_ may keep its old value, because nothing is timed until a keystroke sets timing_ again.
void KeyRecorder::clear() {
    keys_ = {};
    pairs_ = {};
    timing_ = false;
    previous_ = -1;
    presses_ = 0;
}

KeyStatistics KeyRecorder::statistics() const {
    const auto stat_of = [](std::string key, const Figures& f) {
        return KeyStat{std::move(key), f.typed, f.errors, {}, f.timed, f.time_ms};
    };
    KeyStatistics out;
    for (std::size_t code = 0; code < keys_.size(); ++code) {
        const KeySlot& slot = keys_[code];
        if (slot.figures.typed == 0) {
            continue;
        }
        KeyStat stat = stat_of(key_text(static_cast<std::uint8_t>(code)), slot.figures);
        for (std::size_t i = 0; i < CONFUSION_SLOTS && slot.confused_count[i] > 0; ++i) {
            stat.confusions.push_back(
                Confusion{key_text(slot.confused_with[i]), slot.confused_count[i]});
        }
        // Sorted before the cut, so that the rarest confusions are the ones dropped; among equal
        // counts the one seen first stays ahead.
        std::stable_sort(stat.confusions.begin(), stat.confusions.end(),
                         [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
        if (stat.confusions.size() > MAX_CONFUSIONS) {
            stat.confusions.resize(MAX_CONFUSIONS);
        }
        out.keys.push_back(std::move(stat));
    }
    for (const PairSlot& slot : pairs_) {
        // Pairs typed too seldom are left out here but keep their slots, and appear once they
        // reach the minimum.
        if (slot.used && slot.figures.typed >= PAIR_MIN_TYPED) {
            out.pairs.push_back(
                stat_of(key_text(slot.first) + key_text(slot.second), slot.figures));
        }
    }
    // Orders by the bytes of the UTF-8 text. The pairs come out of the table in hash order, so
    // without sorting their order would mean nothing to a reader.
    const auto by_key = [](const KeyStat& a, const KeyStat& b) { return a.key < b.key; };
    std::sort(out.keys.begin(), out.keys.end(), by_key);
    std::sort(out.pairs.begin(), out.pairs.end(), by_key);
    fit_key_statistics(out);
    return out;
}

}  // namespace journal
