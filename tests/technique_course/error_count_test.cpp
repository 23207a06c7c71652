// The error count by alignment: the course's table of typed variants, and the
// look two places ahead into what earlier lines left in the typed buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "course_fixture.h"
#include "technique_course/error_count.h"

namespace velta8 {
namespace {

using testing::cp;

template <std::size_t N>
void put(std::array<char, N>& buffer, std::string_view bytes) {
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
}

struct AlignmentCase {
    const char* typed;
    int errors;
};

class CountErrors : public testing::CourseTest {};

TEST_F(CountErrors, TypedVariantsOfOneSample) {
    const AlignmentCase cases[] = {
        {"мама мыла окно", 0},  // as the sample
        {"мама мыла акно", 1},  // one wrong letter
        {"амма мыла окно", 1},  // two letters swapped
        {"маама мыла окн", 1},  // a surplus letter; the missing last one is not counted
        {" мама мыла окн", 0},  // a leading blank passed over
        {"мама  мыла окн", 0},  // a double blank
        {"мама ма окно  ", 0},  // two letters left out
        {"мама мыла окн ", 0},  // a blank at the last place of the sample
        {"мама мыыыла ок", 1},
        {"мма мыла окно ", 7},  // taken for a surplus letter, the line never recovers
        // A blank is passed over by what the typed text holds one place before
        // the sample's position, not before the blank itself.
        {"мама мл ла окн", 2},
        {"мама мы  а окн", 3},
    };
    for (const auto& c : cases) {
        course = CourseState{};
        put(course.sample_line, cp("мама мыла окно\n"));
        // The first frame of a run: zeros after the typed text.
        put(course.typed_line, cp(c.typed));
        ASSERT_EQ(cp(c.typed).size(), 14U) << c.typed;
        EXPECT_EQ(count_errors(course.sample_line, course.typed_line, 14), c.errors) << c.typed;
    }
}

TEST_F(CountErrors, LooksIntoWhatAnEarlierLineLeftInTheTypedBuffer) {
    put(course.sample_line, "ab\n");
    put(course.typed_line, "ax");
    EXPECT_EQ(count_errors(course.sample_line, course.typed_line, 2), 1);
    // A longer line typed before left "cb" behind: the sample's "b", found two
    // places on in the typed buffer, makes "x" one of two typed for one, at no cost.
    put(course.typed_line, "axcb");
    put(course.typed_line, "ax");
    EXPECT_EQ(count_errors(course.sample_line, course.typed_line, 2), 0);
}

TEST_F(CountErrors, NeverReadsPastTheBuffers) {
    // The longest texts the course compares: every look-ahead stays inside.
    std::array<char, SAMPLE_LINE_SIZE> sample{};
    std::array<char, TYPED_LINE_SIZE> typed{};
    sample.fill('a');
    typed.fill('b');
    EXPECT_EQ(count_errors(sample, typed, MAX_LINE_LENGTH), MAX_LINE_LENGTH);
    // A length beyond what the buffers can hold is held to it.
    EXPECT_EQ(count_errors(sample, typed, 200), MAX_LINE_LENGTH);
    std::array<char, SPEED_TEXT_SIZE> text{};
    std::array<char, SPEED_TYPED_SIZE> speed_typed{};
    text.fill('a');
    speed_typed.fill('b');
    EXPECT_EQ(count_errors(text, speed_typed, 363), 363);
}

TEST_F(CountErrors, ComparesBytesAsTheyAre) {
    // The capital er is not the Latin p the course stores for the small one.
    put(course.sample_line, cp("pак\n"));
    put(course.typed_line, cp("Рак"));
    EXPECT_EQ(count_errors(course.sample_line, course.typed_line, 3), 1);
}

}  // namespace
}  // namespace velta8
