// The keys of typed lines for the journal: the alignment by the fewest edits as a
// table of typed variants beside the course's own count (which stays as it is),
// and the keys it puts each error and keystroke time down to.
#include <gtest/gtest.h>

#include <vector>

#include "course_fixture.h"
#include "journal/key_recorder.h"
#include "technique_course/error_count.h"
#include "technique_course/key_alignment.h"

namespace journal {
// Readable failures: "key=typed,errors,timed,ms/confusion:count".
inline void PrintTo(const KeyStat& stat, std::ostream* out) {
    std::string text;
    append_key_statistics(text, KeyStatistics{{stat}, {}});
    *out << text.substr(6);
}
}  // namespace journal

namespace velta8 {
namespace {

using journal::KeyStat;
using testing::cp;

// The steps as marks: = right, x wrong, s swapped, + surplus, - missing.
std::string steps_of(const std::string& sample, const std::string& typed, bool goes_on) {
    std::vector<AlignedStep> steps(sample.size() + typed.size());
    const std::int16_t count = align_typed_text(sample, typed, goes_on, steps);
    std::string marks;
    for (std::int16_t k = 0; k < count; ++k) {
        marks += "=xs+-"[static_cast<int>(steps[static_cast<std::size_t>(k)].edit)];
    }
    return marks;
}

// The course's count of a typed exercise line, in buffers as the course holds them.
int course_count(const std::string& sample, const std::string& typed) {
    SampleLine s{};
    TypedLine t{};
    std::copy(sample.begin(), sample.end(), s.begin());
    s[sample.size()] = '\n';
    std::copy(typed.begin(), typed.end(), t.begin());
    return count_errors(s, t, static_cast<std::int16_t>(typed.size()));
}

TEST(KeyAlignment, TypedVariantsOfOneSample) {
    const std::string sample = cp("мама мыла окно");
    const struct {
        const char* typed;
        const char* steps;
        int course_errors;
    } cases[] = {
        {"мама мыла окно", "==============", 0},
        {"мама мыла акно", "==========x===", 1},
        {"амма мыла окно", "s============", 1},
        // A surplus letter, and the last one left out for it.
        {"маама мыла окн", "==+===========-", 1},
        // A letter left out, a surplus blank at the end for it: the course takes
        // it for a surplus letter and never recovers; the keys get two errors.
        {"мма мыла окно ", "=-============+", 7},
        // A surplus blank, which the course passes over.
        {" мама мыла окн", "+=============-", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(steps_of(sample, cp(c.typed), false), c.steps) << c.typed;
        EXPECT_EQ(course_count(sample, cp(c.typed)), c.course_errors) << c.typed;
    }
    // A test stopped by its clock covers a beginning of its text only.
    EXPECT_EQ(steps_of(sample, cp("мама мы"), true), "=======");
    EXPECT_EQ(steps_of(sample, cp("мама мв"), true), "======x");
    EXPECT_EQ(steps_of(sample, cp("мама мы"), false), "=======-------");
}

// Each typed character 100 ms after the one before.
journal::KeyStatistics recorded(const std::string& sample_utf8, const std::string& typed_utf8) {
    const std::string sample = cp(sample_utf8);
    const std::string typed = cp(typed_utf8);
    std::vector<std::int64_t> times;
    for (std::size_t j = 0; j < typed.size(); ++j) {
        times.push_back(1000 + 100 * static_cast<std::int64_t>(j));
    }
    journal::KeyRecorder keys;
    record_typed_text(keys, sample, typed, times, false);
    return keys.statistics();
}

TEST(KeyAlignment, EachErrorGoesToTheKeyThatWasWanted) {
    const struct {
        const char* typed;
        std::vector<KeyStat> keys;
    } cases[] = {
        // Swapped: the first wanted key gets the error, the second no time.
        {"амма", {{"а", 2, 0, {}, 1, 100}, {"м", 2, 1, {{"а", 1}}, 1, 100}}},
        // A surplus а where the second м was wanted: a press of м, and wrong.
        {"маама", {{"а", 2, 0, {}, 2, 200}, {"м", 3, 1, {{"а", 1}}, 1, 100}}},
        // The а left out is an error without a keystroke; the blank at the end is
        // put down to the last key wanted, the last а.
        {"мма ", {{"а", 3, 2, {{" ", 1}}, 1, 100}, {"м", 2, 0, {}, 1, 100}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recorded("мама", c.typed).keys, c.keys) << c.typed;
    }
}

TEST(KeyAlignment, TheLineThatTheCourseCannotRecoverGetsItsTwoErrors) {
    const journal::KeyStatistics stats = recorded("мама мыла окно", "мма мыла окно ");
    const auto find = [&](std::string_view key) {
        for (const KeyStat& k : stats.keys) {
            if (k.key == key) {
                return k;
            }
        }
        return KeyStat{};
    };
    EXPECT_EQ(find("м"), (KeyStat{"м", 3, 0, {}, 2, 200}));
    EXPECT_EQ(find("а"), (KeyStat{"а", 3, 1, {}, 2, 200}));
    EXPECT_EQ(find("о"), (KeyStat{"о", 3, 1, {{" ", 1}}, 2, 200}));
    int errors = 0;
    for (const KeyStat& k : stats.keys) {
        errors += k.errors;
    }
    EXPECT_EQ(errors, 2);
}

}  // namespace
}  // namespace velta8
