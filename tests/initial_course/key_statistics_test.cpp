// The keys of typed frames as the journal gets them: every keystroke checked on
// the frame screen lands on the key that was wanted, with its time from the
// keystroke before; the stored p is the er in Russian and a p in Latin.
#include <gtest/gtest.h>

#include "initial_course/frame_screen.h"
#include "initial_course/remediation.h"
#include "journal/key_recorder.h"
#include "tests/initial_course/course_test_support.h"

namespace ud6 {
namespace {

using journal::KeyStat;

class FrameKeyStatistics : public ud6_test::FrameRunConsole {
  protected:
    journal::KeyRecorder recorder{journal::Alphabet::russian};
};

TEST_F(FrameKeyStatistics, EachKeystrokeLandsOnTheWantedKey) {
    course.current_exercise = 1;
    course.key_recorder = &recorder;
    // The lesson's er is the Latin p; a Cyrillic р typed is the same key.
    keys.type_at_intervals("ф", 500)   // the line's first key: no time
        .type_at_intervals("р", 300)   // timed
        .type_at_intervals("а", 250)   // wrong for в
        .type_at_intervals("в", 200)   // timed from the wrong key
        .type_at_intervals("ы", 300)   // wrong for the blank: the reminder
        .type_at_intervals("ж", 100)   // passed over at the reminder
        .type_at_intervals(" ", 400)   // the blank, after reading the reminder: no time
        .type_at_intervals("ы", 2500)  // a pause: no time
        .type_at_intervals("ф", 150);
    EXPECT_EQ(present_frame(course, ud6_test::frame_of("фpв ыф")), FrameEnd::typed);
    const journal::KeyStatistics stats = recorder.statistics();
    const std::vector<KeyStat> expected = {
        {" ", 2, 1, {{"ы", 1}}, 0, 0}, {"в", 2, 1, {{"а", 1}}, 1, 200}, {"р", 1, 0, {}, 1, 300},
        {"ф", 2, 0, {}, 1, 150},       {"ы", 1, 0, {}, 0, 0},
    };
    EXPECT_EQ(stats.keys, expected);
    EXPECT_TRUE(stats.pairs.empty());
    EXPECT_EQ(course.exercise_stats.errors, 1);  // the course's own count: the blank is none
}

TEST_F(FrameKeyStatistics, AFrameStartedAfreshStartsItsTimesAfreshAndPairsCountFromFive) {
    course.current_exercise = 1;
    course.key_recorder = &recorder;
    const FrameLine line = make_drill_line('j', 'k');   // "kkjjk jjkjk jkkjk kjkjk"
    keys.type_at_intervals("kwxyz", 100).type("abc ");  // four errors, the prompt
    keys.type_at_intervals("kkjjk jjkjk jkkjk kjkjk", 100);
    present_frame(course, line);
    const journal::KeyStatistics stats = recorder.statistics();
    const std::vector<KeyStat> expected_keys = {
        {" ", 3, 0, {}, 3, 300},
        {"j", 9, 0, {}, 9, 900},
        // Refused four times at the second place; each line's first k has no time.
        {"k", 16, 4, {{"w", 1}, {"x", 1}, {"y", 1}}, 10, 1000},
    };
    EXPECT_EQ(stats.keys, expected_keys);
    const std::vector<KeyStat> expected_pairs = {
        {"jk", 7, 0, {}, 7, 700},
        {"kj", 5, 0, {}, 5, 500},
        {"kk", 6, 4, {}, 2, 200},
    };
    EXPECT_EQ(stats.pairs, expected_pairs);
}

TEST_F(FrameKeyStatistics, BackFromTheCryptogramsTheLineGoesOnWithoutAPairAcrossThem) {
    course.current_exercise = 2;
    course.key_recorder = &recorder;
    keys.type("fa").type("x");             // wrong for the s of "fas dad"
    keys.type("aassa ssasa saasa asasa");  // the cryptograms: "ss" four times
    keys.type("ssaas aasas assas sasas");
    keys.type("s dad");  // the s again: after the last s of the cryptograms, but no pair
    present_remedial_frame(course, ud6_test::frame_of("fas dad"));
    const journal::KeyStatistics stats = recorder.statistics();
    for (const KeyStat& pair : stats.pairs) {
        EXPECT_NE(pair.key, "ss");
    }
    ASSERT_EQ(stats.keys.size(), 5U);
    EXPECT_EQ(stats.keys[4].key, "s");
    EXPECT_EQ(stats.keys[4].typed, 2 + 20);  // the line's s twice, 20 in the cryptograms
    EXPECT_EQ(stats.keys[4].errors, 1);
}

}  // namespace
}  // namespace ud6
