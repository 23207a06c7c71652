// Where the command looks for the programs and data files: the prefix above its
// bin/ folder, or its own folder; trees missing a part are not taken.
#include <gtest/gtest.h>

#include <algorithm>

#include "installation/installation.h"
#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

using tutor_install::find_installation;

void make_programs(const fs::path& folder, fs::perms mode = fs::perms(0755)) {
    for (const char* name : {"launcher", "ud6", "velta8", "practice"}) {
        write_file(folder / name, "#!/bin/sh\n", mode);
    }
}

TEST(FindInstallation, PrefixAboveTheCommandHoldsProgramsInLibAndDataInShare) {
    ScratchFolder prefix;
    make_programs(prefix.path() / "lib/typing-tutor");
    fs::create_directories(prefix.path() / "share/typing-tutor");
    // The folder's name does not matter, only its depth: from <prefix>/games/typing-tutor the
    // prefix is two steps up. The command itself is never created, so the search works on the path
    // alone.
    for (const char* command : {"bin/typing-tutor", "games/typing-tutor"}) {
        const auto found = find_installation(prefix.path() / command);
        ASSERT_TRUE(found.has_value()) << command;
        EXPECT_EQ(found->programs, prefix.path() / "lib/typing-tutor");
        EXPECT_EQ(found->data, prefix.path() / "share/typing-tutor");
    }
}

// Here one folder serves as both programs and data, with no lib/ or share/ around it.
TEST(FindInstallation, ProgramsBesideTheCommandAreTheBuildRunDirectory) {
    ScratchFolder run;
    make_programs(run.path());
    const auto found = find_installation(run.path() / "typing-tutor");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->programs, run.path());
    EXPECT_EQ(found->data, run.path());
}

TEST(FindInstallation, ProgramsWithoutTheirDataFolderAreTakenForTheCheckToName) {
    ScratchFolder prefix;
    make_programs(prefix.path() / "lib/typing-tutor");
    const auto found = find_installation(prefix.path() / "bin/typing-tutor");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->data, prefix.path() / "share/typing-tutor");
    // The missing folder does not stop the search; it shows up as a non-empty message from
    // check_data_files().
    EXPECT_NE(tutor_install::check_data_files(*found), "");
}

TEST(DataFileNames, AreTheShippedDataFiles) {
    std::vector<std::string> shipped;
    for (const fs::directory_entry& entry : fs::directory_iterator(TUTOR_RUN_DIR)) {
        if (entry.path().extension() == ".ud") {
            shipped.push_back(entry.path().filename().string());
        }
    }
    std::vector<std::string> names = tutor_install::data_file_names();
    // Both lists are sorted because only their content counts. A .ud file added without its name,
    // or a name without its file, fails the comparison.
    std::sort(shipped.begin(), shipped.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, shipped);
    EXPECT_EQ(tutor_install::check_data_files({TUTOR_RUN_DIR, TUTOR_RUN_DIR}), "");
}

// Each case fills a fresh folder. The lambdas capture nothing, so they convert to the plain
// function pointer in Case.
TEST(FindInstallation, IncompleteTreesAreNotTaken) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& prefix);
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}},
        {"programs not executable",
         [](const fs::path& p) {
             make_programs(p / "lib/typing-tutor", fs::perms(0644));
             // The data folder is made here and in the cases below, so that its absence cannot be
             // the reason for the refusal.
             fs::create_directories(p / "share/typing-tutor");
         }},
        {"velta8 missing",
         [](const fs::path& p) {
             make_programs(p / "lib/typing-tutor");
             fs::remove(p / "lib/typing-tutor/velta8");
             fs::create_directories(p / "share/typing-tutor");
         }},
        {"launcher is a folder",
         [](const fs::path& p) {
             make_programs(p / "lib/typing-tutor");
             fs::remove(p / "lib/typing-tutor/launcher");
             // A folder normally has its execute bits set, so a check of permissions alone would
             // accept it as a program.
             fs::create_directories(p / "lib/typing-tutor/launcher");
             fs::create_directories(p / "share/typing-tutor");
         }},
        {"a command two folders below the prefix",
         [](const fs::path& p) {
             // The tree is complete; only the command's place is wrong. From bin/x/typing-tutor
             // two steps up is bin/, which has no lib/ below it.
             make_programs(p / "lib/typing-tutor");
             fs::create_directories(p / "share/typing-tutor");
         }},
    };
    for (const Case& c : cases) {
        ScratchFolder prefix;
        c.make(prefix.path());
        // The label selects the command's path: a case whose text begins "a command two" gets
        // bin/x/, the others bin/. Rewording that label changes what is tested.
        const fs::path command =
            prefix.path() / (std::string(c.what).starts_with("a command two") ? "bin/x" : "bin") /
            "typing-tutor";
        EXPECT_FALSE(find_installation(command).has_value()) << c.what;
    }
}

TEST(FindInstallation, OwnExecutableIsThisTestProgram) {
    const fs::path self = tutor_install::own_executable();
    EXPECT_TRUE(self.is_absolute()) << self;
    // This must be the file name the build gives to the test program.
    EXPECT_EQ(self.filename(), "command_tests");
}

}  // namespace
}  // namespace command_test
