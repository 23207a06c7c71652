// Starting the courses from the menu and leaving the launcher.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "launcher_test_support.h"
#include "tests/support/scratch_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using testing::highlighted_item;
using testing::LauncherTest;
using testing::LauncherTestWith;
using testing::same_screen;
using testing::shows_menu;

// Runs the test in a fresh empty directory of its own and goes back afterwards.
class InScratchDirectory : public test_support::InScratchFolder {
  public:
    InScratchDirectory() : InScratchFolder("launcher-test") {}

    // A course stand-in: a shell script that notes its name in this directory's
    // "started", wherever it runs.
    void add_course(const std::string& name) const {
        const fs::path file = path() / name;
        std::ofstream(file) << "#!/bin/sh\necho " << name << " >> '"
                            << (path() / "started").string() << "'\n";
        fs::permissions(file, fs::perms::owner_all);
    }

    std::string started() const {
        std::ifstream in(path() / "started");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// While a course runs it has the terminal to itself and draws what it likes;
// here it leaves a green screen behind, which the launcher must draw over.
class CourseScribblesOnScreen : public console::ScriptedBackend {
  public:
    void resume() override {
        console::set_background(console::GREEN);
        console::clear_screen();
        console::write_text("a course was here");
    }
};

using MissingCourseTest = LauncherTest;
using CourseRunTest = LauncherTestWith<CourseScribblesOnScreen>;

TEST_F(MissingCourseTest, ReturnsToTheMenuWithTheSameItemHighlighted) {
    const InScratchDirectory scratch;
    keys.type(" ").press(13).type("P").press(13).type("P");
    run_until_script_ends();
    // waits: title, menu, after item 1, after P, after item 2, after P.
    ASSERT_EQ(waits.size(), 6U);
    EXPECT_TRUE(same_screen(waits[2], waits[1]));
    EXPECT_EQ(highlighted_item(waits[3]), 2);
    EXPECT_TRUE(same_screen(waits[4], waits[3]));
    EXPECT_EQ(highlighted_item(waits[5]), 3);
    EXPECT_EQ(keys.suspensions(), 0);
}

TEST_F(MissingCourseTest, ACourseOnTheSearchPathIsNotStarted) {
    const InScratchDirectory elsewhere;
    elsewhere.add_course("ud6");
    const fs::path course_directory = fs::current_path();
    const std::string old_path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (course_directory.string() + ":" + old_path).c_str(), 1);
    {
        const InScratchDirectory scratch;
        keys.type(" ").press(13);
        run_until_script_ends();
    }
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(elsewhere.started(), "");
    EXPECT_EQ(keys.suspensions(), 0);
    ASSERT_EQ(waits.size(), 3U);
    EXPECT_TRUE(same_screen(waits[2], waits[1]));
}

TEST_F(CourseRunTest, EachItemStartsItsCourseAndTheMenuIsDrawnAgain) {
    const InScratchDirectory scratch;
    scratch.add_course("ud6");
    scratch.add_course("velta8");
    keys.type(" ").press(13).press_extended(testing::DOWN_SCAN).press(32);
    run_until_script_ends();
    EXPECT_EQ(scratch.started(), "ud6\nvelta8\n");
    EXPECT_EQ(keys.suspensions(), 2);
    // waits: title, menu, after ud6, after down, after velta8.
    ASSERT_EQ(waits.size(), 5U);
    EXPECT_TRUE(same_screen(waits[2], waits[1]));
    EXPECT_TRUE(shows_menu(waits[2]));
    EXPECT_EQ(highlighted_item(waits[2]), 1);
    EXPECT_TRUE(same_screen(waits[4], waits[3]));
    EXPECT_EQ(highlighted_item(waits[4]), 2);
}

TEST_F(CourseRunTest, ExitAfterACourseEndsWithStatusZero) {
    const InScratchDirectory scratch;
    scratch.add_course("velta8");
    keys.type(" P").press(13).type("P").press(13);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(scratch.started(), "velta8\n");
    EXPECT_TRUE(same_screen(console::screen(), console::Screen{}));
}

TEST_F(LauncherTest, ExitLeavesAClearedScreenInTheStartModeAndStatusZero) {
    for (const std::uint8_t key : {13, 32}) {
        console::set_text_colour(console::YELLOW);
        console::set_background(console::BLUE);
        keys.type(" ").press_extended(testing::DOWN_SCAN).type("P").press(key);
        state = LauncherState{};
        EXPECT_EQ(run_launcher(state), 0) << int{key};
        EXPECT_EQ(state.saved_text_colour, console::YELLOW);
        EXPECT_EQ(state.saved_background, console::BLUE);
        // The display mode of the start shows colour 7 on black, whatever the
        // colours were before.
        EXPECT_TRUE(same_screen(console::screen(), console::Screen{})) << int{key};
        EXPECT_EQ(keys.keys_left(), 0U);
    }
}

}  // namespace
}  // namespace launcher
