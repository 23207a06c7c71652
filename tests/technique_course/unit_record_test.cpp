// The learner's journal from scripted runs of the course: an exercise at its end,
// the speed test after it, a speed test and an exercise left with ESC; nothing
// without a journal named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "course_fixture.h"
#include "journal/reader.h"
#include "journal/writer.h"
#include "technique_course/driver.h"
#include "tests/support/utf8.h"

namespace velta8 {
namespace {

using console::key::DOWN;
using console::key::ENTER;
using console::key::ESC;
using console::key::SPACE;
using console::key::TAB;
using console::key::UP;
using testing::cp;

class UnitRecord : public testing::CourseTest {
  protected:
    UnitRecord() {
        std::string lines = "фыва олдж\n";
        for (int i = 1; i < 13; ++i) {
            lines += "олдж фыва\n";
        }
        files.write("upr1.ud", cp(lines));
        while (text.size() < 364) {
            text += cp("мама мыла окно ");
        }
        text.resize(364);
        for (int d = 0; d <= 5; ++d) {
            files.write("upr2" + std::to_string(d) + ".ud", text);
        }
    }

    void script() {
        keys.press(ENTER).press(ENTER);  // exercises, exercise 1: thirteen frames
        keys.type("фыва олдд");          // one error
        keys.press(TAB);                 // one frame skipped
        keys.advance_clock(40);
        for (int i = 2; i < 13; ++i) {
            keys.type("олдж фыва");
        }
        keys.press(SPACE);  // the closing request; the speed test follows
        // Two letters wrong, far apart: two errors.
        std::string wrong = text;
        wrong[1] = cp("о")[0];    // "моме"
        wrong[200] = cp("п")[0];  // "пыла"
        const std::string typed = console::to_utf8(wrong);
        keys.press(SPACE).type(test_support::first_glyphs(typed, 363)).advance_clock(121);
        keys.type(typed.substr(test_support::first_glyphs(typed, 363).size()));
        keys.press(SPACE);
        keys.press(DOWN).press(ENTER);  // the speed test from the main menu
        keys.press(SPACE).type("мама мыла окно мама мыла ").press(ESC);
        keys.press(UP).press(ENTER).press(ENTER);  // exercise 1 again, left on its third frame
        keys.type("фыва олдж").type("олдж фыва").press(ESC);
    }

    testing::DataDirectory files;
    std::string text;
    const std::string path = (std::filesystem::current_path() / "state/journal").string();
};

TEST_F(UnitRecord, EachExerciseAndSpeedTestThatEndsIsRecorded) {
    setenv(journal::JOURNAL_VARIABLE, path.c_str(), 1);
    script();
    testing::run_until_script_ends([this] { run_velta8(course); });
    unsetenv(journal::JOURNAL_VARIABLE);

    const journal::JournalContents contents = journal::read_journal(path);
    EXPECT_EQ(contents.garbled, 0U);
    ASSERT_EQ(contents.records.size(), 4U);
    EXPECT_EQ(std::get<journal::TechniqueExercise>(contents.records[0].entry),
              (journal::TechniqueExercise{1, /*lines=*/13, /*errors=*/1,
                                          /*errors_per_line_tenths=*/1, /*seconds=*/40,
                                          /*skipped=*/1}));
    journal::SpeedTest test = std::get<journal::SpeedTest>(contents.records[1].entry);
    EXPECT_GE(test.text, 20);
    EXPECT_LE(test.text, 25);
    test.text = 0;
    EXPECT_EQ(test, (journal::SpeedTest{0, /*characters=*/363, /*seconds=*/121, /*errors=*/2,
                                        /*speed=*/180, /*accuracy_tenths=*/994}));
    EXPECT_EQ(
        std::get<journal::LeftExercise>(contents.records[2].entry),
        (journal::LeftExercise{journal::Unit::speed_test, journal::Alphabet::russian, 0, 25}));
    EXPECT_EQ(std::get<journal::LeftExercise>(contents.records[3].entry),
              (journal::LeftExercise{journal::Unit::technique, journal::Alphabet::russian, 1, 2}));

    // The keys of every line compared go in the same records; a line skipped or
    // left untyped adds none. The script's keys come at no interval: 0 ms each.
    const auto key = [](const journal::Record& record, std::string_view text) {
        for (const journal::KeyStat& k : record.keys.keys) {
            if (k.key == text) {
                return k;
            }
        }
        return journal::KeyStat{};
    };
    EXPECT_EQ(key(contents.records[0], "ж"), (journal::KeyStat{"ж", 12, 1, {{"д", 1}}, 11, 0}));
    EXPECT_EQ(key(contents.records[0], "ф").typed, 12);
    ASSERT_FALSE(contents.records[0].keys.pairs.empty());
    EXPECT_EQ(contents.records[0].keys.pairs.front().key, "ва");
    int errors = 0;
    for (const journal::KeyStat& k : contents.records[1].keys.keys) {
        errors += k.errors;
    }
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(key(contents.records[1], "а").confusions,
              (std::vector<journal::Confusion>{{"о", 1}}));
    EXPECT_TRUE(contents.records[2].keys.empty());
    EXPECT_EQ(key(contents.records[3], "ж"), (journal::KeyStat{"ж", 2, 0, {}, 2, 0}));
}

// ESC at the speed test's prompt, or at once after the space bar, is no test
// taken; ESC after one character is a test left.
TEST_F(UnitRecord, ASpeedTestLeftBeforeAnyKeyIsNotRecorded) {
    setenv(journal::JOURNAL_VARIABLE, path.c_str(), 1);
    keys.press(DOWN).press(ENTER).press(ESC);  // the speed test from the main menu
    keys.press(ENTER).press(SPACE).press(ESC);
    keys.press(ENTER).press(SPACE).type("м").press(ESC);
    testing::run_until_script_ends([this] { run_velta8(course); });
    unsetenv(journal::JOURNAL_VARIABLE);

    const journal::JournalContents contents = journal::read_journal(path);
    ASSERT_EQ(contents.records.size(), 1U);
    EXPECT_EQ(std::get<journal::LeftExercise>(contents.records[0].entry),
              (journal::LeftExercise{journal::Unit::speed_test, journal::Alphabet::russian, 0, 1}));
}

TEST_F(UnitRecord, WithoutAJournalNamedNothingIsWritten) {
    unsetenv(journal::JOURNAL_VARIABLE);
    script();
    testing::run_until_script_ends([this] { run_velta8(course); });
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "state"));
    EXPECT_EQ(course.typing_speed, 180) << "the run went as scripted";
}

}  // namespace
}  // namespace velta8
