// The programs at a real terminal and the learner's journal: started bare, with no
// journal named, a program writes no file anywhere, whatever the user does in it;
// started through typing-tutor, each unit of work leaves its record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "journal/reader.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/utf8.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A fresh home, state, configuration, cache and temporary folder for one run.
class FreshHome {
  public:
    FreshHome() {
        for (const char* folder : {"home", "state", "config", "cache", "data", "tmp"}) {
            fs::create_directory(root_ / folder);
        }
    }

    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"HOME", root_ / "home"},
                {"XDG_STATE_HOME", root_ / "state"},
                {"XDG_CONFIG_HOME", root_ / "config"},
                {"XDG_CACHE_HOME", root_ / "cache"},
                {"XDG_DATA_HOME", root_ / "data"},
                {"TMPDIR", root_ / "tmp"},
                {"TYPING_TUTOR_JOURNAL", ""}};
    }
    const fs::path& root() const { return root_.path(); }

  private:
    test_support::ScratchFolder root_{"tutor-journal-e2e"};
};

// Every file and folder under `folder`, with its size and the time it last changed.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> listing(const fs::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        files[fs::relative(entry.path(), folder)] = {
            static_cast<std::uintmax_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                status.st_mtim.tv_nsec};
    }
    return files;
}

// Sends `key` until `done` holds, waiting for the program to take each one; the
// space bar instead where a notice waits for it.
bool press_until(PtyTerminal& terminal, std::string_view key, const std::function<bool()>& done,
                 int at_most) {
    constexpr std::string_view REMEDIAL_NOTICE = "Ceйчас вы пеpеходите в такой pежим pаботы,";
    for (int i = 0; i < at_most; ++i) {
        if (!terminal.wait_key_wait()) {
            return false;
        }
        if (done()) {
            return true;
        }
        terminal.send(terminal.has_text(REMEDIAL_NOTICE) ? keys::SPACE : key);
    }
    return terminal.wait_key_wait() && done();
}

// In the initial course: exercise 1 skipped through to its end with TAB, then
// exercise 2 left with ESC on its second frame, then the exit item chosen.
void initial_course_units(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("-Русский шpифт"); }))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::UD6_RUSSIAN_NOTICE); }));
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::UD6_MENU_TITLE); }));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);  // exercise 1: two screens before its frames
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(press_until(
        terminal, keys::TAB, [&] { return terminal.has_text(texts::UD6_MENU_TITLE); }, 400))
        << terminal.dump();
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_TRUE(
        terminal.wait_for([&] { return terminal.has_text(texts::UD6_EXERCISE_2_FIRST_LINE); }));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::TAB);
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ESC);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::UD6_MENU_TITLE); }));
    for (int i = 0; i < 8; ++i) {
        terminal.send(keys::DOWN);  // from exercise 2 to the exit item
    }
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);
}

// In the technique course: exercise 15 skipped through with TAB and closed with
// the space bar, the speed test after it typed to its end, a second speed test
// left with ESC, then the exit item.
void technique_course_units(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.wait_text(10, 28, texts::VELTA8_EXERCISES)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(terminal.wait_key_wait());
        terminal.send(keys::UP);  // 1 to 17, 16, 15
    }
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);
    ASSERT_TRUE(press_until(
        terminal, keys::TAB, [&] { return terminal.has_text(texts::PRESS_SPACE); }, 100))
        << terminal.dump();
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(21, 20, texts::VELTA8_SPEED_PROMPT)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(std::string(keys::SPACE) +
                  test_support::first_glyphs(shown_speed_text(terminal), 364));
    ASSERT_TRUE(terminal.wait_text(21, 33, texts::PRESS_SPACE)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::DOWN);  // the speed test from the main menu, left while typing
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_text(21, 20, texts::VELTA8_SPEED_PROMPT)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(std::string(keys::SPACE) +
                  test_support::first_glyphs(shown_speed_text(terminal), 20));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ESC);
    ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
    terminal.send(keys::DOWN);
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);
}

// The launcher: the title, the technique course started and left at once, the
// exit item.
void launcher_units(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::LAUNCHER_EXIT); }));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_text(10, 28, texts::VELTA8_EXERCISES)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::UP);  // from the first item round to the exit item
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::LAUNCHER_EXIT); }));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
}

struct Course {
    const char* program;
    void (*units)(PtyTerminal&);
};

constexpr Course COURSES[] = {{"launcher", launcher_units},
                              {"ud6", initial_course_units},
                              {"velta8", technique_course_units}};

TEST(JournalOnTerminal, ABareProgramWritesNoFileAnywhere) {
    for (const Course& course : COURSES) {
        SCOPED_TRACE(course.program);
        const FreshHome home;
        const RunDirectoryCopy run;
        const auto home_before = listing(home.root());
        const auto run_before = listing(run.path());
        Launch launch;
        launch.program = course.program;
        launch.directory = run.path();
        launch.environment = home.environment();
        {
            PtyTerminal terminal(launch);
            ASSERT_NO_FATAL_FAILURE(course.units(terminal));
            ASSERT_TRUE(terminal.wait_exit().has_value()) << terminal.dump();
        }
        EXPECT_EQ(listing(home.root()), home_before);
        EXPECT_EQ(listing(run.path()), run_before);
    }
}

// typing-tutor from the run directory, with a fresh home.
Launch tutor_launch(const FreshHome& home) {
    Launch launch;
    launch.program = "typing-tutor";
    launch.environment = home.environment();
    launch.environment.pop_back();  // the command names the journal itself
    return launch;
}

// Through the launcher: the initial course's units, then the technique course's.
void both_courses(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::LAUNCHER_EXIT); }));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::ENTER);
    ASSERT_NO_FATAL_FAILURE(initial_course_units(terminal));
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::LAUNCHER_EXIT); }));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_NO_FATAL_FAILURE(technique_course_units(terminal));
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::LAUNCHER_EXIT); }));
    ASSERT_TRUE(terminal.wait_key_wait());
}

// With a journal the menu has four items: past the practice program to the exit.
void leave_launcher(PtyTerminal& terminal) {
    terminal.send(keys::DOWN);
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_exit().has_value()) << terminal.dump();
}

TEST(JournalOnTerminal, TheTutorRecordsEachUnitInAPrivateJournal) {
    const FreshHome home;
    {
        PtyTerminal terminal(tutor_launch(home));
        ASSERT_NO_FATAL_FAILURE(both_courses(terminal));
        ASSERT_NO_FATAL_FAILURE(leave_launcher(terminal));
    }
    const fs::path path = home.root() / "state/typing-tutor/journal";
    const journal::JournalContents contents = journal::read_journal(path.string());
    EXPECT_EQ(contents.garbled, 0U);
    ASSERT_EQ(contents.records.size(), 5U);
    const auto& first = std::get<journal::InitialExercise>(contents.records[0].entry);
    EXPECT_EQ(first.alphabet, journal::Alphabet::russian);
    EXPECT_EQ(first.exercise, 1);
    EXPECT_EQ(first.frames, 0);
    EXPECT_GT(first.skipped, 0);
    EXPECT_EQ(std::get<journal::LeftExercise>(contents.records[1].entry),
              (journal::LeftExercise{journal::Unit::initial, journal::Alphabet::russian, 2, 1}));
    const auto& exercise = std::get<journal::TechniqueExercise>(contents.records[2].entry);
    EXPECT_EQ(exercise.exercise, 15);
    EXPECT_EQ(exercise.errors, 0);
    EXPECT_EQ(std::get<journal::SpeedTest>(contents.records[3].entry).characters, 363);
    // The keys typed in the test, timed on the real clock; none in the exercise,
    // whose every frame was skipped.
    EXPECT_TRUE(contents.records[2].keys.empty());
    int typed = 0;
    int errors = 0;
    int timed = 0;
    for (const journal::KeyStat& k : contents.records[3].keys.keys) {
        typed += k.typed;
        errors += k.errors;
        timed += k.timed;
    }
    EXPECT_EQ(typed, 364);
    EXPECT_EQ(errors, 0);
    EXPECT_GT(timed, 0);
    EXPECT_EQ(
        std::get<journal::LeftExercise>(contents.records[4].entry),
        (journal::LeftExercise{journal::Unit::speed_test, journal::Alphabet::russian, 0, 20}));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    ASSERT_EQ(stat(path.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST(JournalOnTerminal, AJournalThatCannotBeWrittenIsSaidOnceAfterTheTutorEnds) {
    const FreshHome home;
    fs::create_directories(home.root() / "state/typing-tutor/journal");  // in the way
    PtyTerminal terminal(tutor_launch(home));
    ASSERT_NO_FATAL_FAILURE(both_courses(terminal));
    EXPECT_EQ(terminal.output().find("cannot write the journal"), std::string::npos)
        << "nothing on the courses' screens";
    ASSERT_NO_FATAL_FAILURE(leave_launcher(terminal));
    const std::string line =
        "typing-tutor: журнал занятий не записан / cannot write the journal: " +
        (home.root() / "state/typing-tutor/journal").string() + ": Is a directory";
    const std::string& output = terminal.output();
    const std::size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos)
        << output.substr(output.size() > 400 ? output.size() - 400 : 0);
    EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "said once";
}

}  // namespace
}  // namespace e2e
