// The learner's journal from scripted runs of the course: the record of an
// exercise typed to its end with errors, a restart, TAB, remediation and
// cryptograms; the record of one left with ESC; none without a journal named;
// and an unwritable journal that stops nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "initial_course/driver.h"
#include "journal/reader.h"
#include "journal/writer.h"
#include "tests/initial_course/course_test_support.h"

namespace {

using ud6_test::model_line;

// TYPING_TUTOR_JOURNAL as a test sets it, unset again afterwards.
class JournalVariable {
  public:
    explicit JournalVariable(const std::string& path) {
        setenv(journal::JOURNAL_VARIABLE, path.c_str(), 1);
    }
    ~JournalVariable() { unsetenv(journal::JOURNAL_VARIABLE); }
    JournalVariable(const JournalVariable&) = delete;
    JournalVariable& operator=(const JournalVariable&) = delete;
};

// Exercise 4 with Latin letters (two drill items, four frames, then the lesson
// frames "zz" and "qq" in remedial mode) typed to its end, then again and left
// with ESC after one frame skipped. Returns the screen at every key wait.
std::vector<console::Screen> run_exercise_4_twice(std::int32_t clock_step = 95) {
    console::ScriptedBackend keys;
    const console::BackendScope scope(keys);
    console::set_background(console::CYAN);
    console::clear_screen();
    std::vector<std::function<void(const console::Screen&)>> steps;
    std::vector<console::Screen> screens;
    // Where the script runs out, the next step reads the screen it waits at.
    keys.on_wait([&](const console::Screen& s) {
        screens.push_back(s);
        if (keys.keys_left() == 0 && !steps.empty()) {
            const auto step = steps.front();
            steps.erase(steps.begin());
            step(s);
        }
    });
    keys.press_extended(80).press(13);  // Latin letters
    for (int i = 0; i < 3; ++i) {
        keys.press_extended(80);
    }
    keys.press(13).press(32);              // exercise 4, its instructions
    keys.type("x").press(9);               // one error, then TAB
    keys.type("xxxx").press(32).press(9);  // a fourth error, the frame again, TAB
    keys.type("aappa ppapa paapa apapa");  // typed to its end
    keys.advance_clock(clock_step);
    keys.type("ppaap aapap appap papap");
    keys.press(32);  // the remedial notice
    keys.type("zz");
    keys.type("x");  // an error on "qq": two cryptograms
    steps.emplace_back([&](const console::Screen& s) { keys.type(model_line(s)); });
    steps.emplace_back([&](const console::Screen&) { keys.press(9); });
    steps.emplace_back([&](const console::Screen& s) {
        EXPECT_EQ(model_line(s), "qq");
        keys.type("qq");
        keys.press(13).press(32).press(9).press(27);  // exercise 4 again, TAB, ESC
        for (int i = 3; i != 9; ++i) {
            keys.press_extended(80);
        }
        keys.press(13);  // the exit item
    });
    ud6::CourseState course;
    EXPECT_EQ(ud6::run_ud6(course), 0);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(keys.keys_left(), 0U);
    return screens;
}

class Ud6Journal : public ::testing::Test {
  protected:
    Ud6Journal() {
        std::string lesson(783, '#');
        lesson += "zz|qq~";
        directory.write("text2.ud", lesson);
    }
    ud6_test::TemporaryDirectory directory;
};

TEST_F(Ud6Journal, AnExerciseAtItsEndAndOneLeftWithEscAreRecorded) {
    const std::string path = (directory.path() / "state/journal").string();
    const JournalVariable variable(path);
    run_exercise_4_twice();

    const journal::JournalContents contents = journal::read_journal(path);
    EXPECT_EQ(contents.garbled, 0U);
    ASSERT_EQ(contents.records.size(), 2U);
    EXPECT_EQ(std::get<journal::InitialExercise>(contents.records[0].entry),
              (journal::InitialExercise{journal::Alphabet::latin, 4, /*frames=*/4,
                                        /*skipped=*/3, /*errors=*/6, /*restarted=*/1,
                                        /*cryptograms=*/1, /*seconds=*/95}));
    EXPECT_EQ(std::get<journal::LeftExercise>(contents.records[1].entry),
              (journal::LeftExercise{journal::Unit::initial, journal::Alphabet::latin, 4, 1}));
    // The keys typed go in the same records; with Latin letters the p is a p.
    const auto& keys = contents.records[0].keys.keys;
    const auto p = std::find_if(keys.begin(), keys.end(),
                                [](const journal::KeyStat& k) { return k.key == "p"; });
    ASSERT_NE(p, keys.end());
    EXPECT_EQ(p->typed, 20);  // the two drill lines of a and p
    EXPECT_EQ(p->errors, 0);
    // Every wrong key the course counted is some key's error.
    int errors = 0;
    for (const journal::KeyStat& k : keys) {
        errors += k.errors;
    }
    EXPECT_EQ(errors, 6);
    EXPECT_TRUE(contents.records[1].keys.empty()) << "the frame left was skipped untyped";
}

TEST_F(Ud6Journal, AClockSetBackGivesNoSecondsRatherThanALostRecord) {
    const std::string path = (directory.path() / "journal").string();
    const JournalVariable variable(path);
    run_exercise_4_twice(-3600);
    const journal::JournalContents contents = journal::read_journal(path);
    EXPECT_EQ(contents.garbled, 0U);
    ASSERT_EQ(contents.records.size(), 2U);
    EXPECT_EQ(std::get<journal::InitialExercise>(contents.records[0].entry).seconds, 0);
}

TEST_F(Ud6Journal, WithoutAJournalOrWithOneThatCannotBeWrittenTheCourseIsTheSame) {
    const std::vector<console::Screen> bare = run_exercise_4_twice();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "only the lesson file";

    // A directory where the journal should be: every screen as before, one line said.
    std::filesystem::create_directory(directory.path() / "in-the-way");
    const std::string path = (directory.path() / "in-the-way").string();
    const JournalVariable variable(path);
    testing::internal::CaptureStderr();
    const std::vector<console::Screen> with_failure = run_exercise_4_twice();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "typing-tutor: журнал занятий не записан / cannot write the journal: " + path +
                  ": Is a directory\n");
    ASSERT_EQ(with_failure.size(), bare.size());
    for (std::size_t i = 0; i < bare.size(); ++i) {
        EXPECT_TRUE(with_failure[i] == bare[i]) << "screen " << i;
    }
}

}  // namespace
