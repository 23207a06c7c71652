// The private run directory: what it links, who may enter it, where it goes, and
// that it goes; and a program run in it with the environment changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "command/run_and_wait.h"
#include "installation/run_directory.h"
#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

using tutor_install::Installation;
using tutor_install::RunDirectory;

// Sets an environment variable for the test's length.
class ScopedVariable {
  public:
    // Copies the old value into a string before setting the new one, because setenv may invalidate
    // the pointer getenv returned.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    // A variable that was unset before is unset again rather than left empty, as the two can mean
    // different things to the code that reads it.
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// An installation with four programs and two data files, and a private runtime folder that
// XDG_RUNTIME_DIR names while the test runs. The order of the members matters: variable needs
// runtime's path, and it is destroyed first, so the environment is restored before the folder's
// own object goes.
class RunDirectoryTest : public testing::Test {
  protected:
    RunDirectoryTest() {
        for (const char* name : {"launcher", "ud6", "velta8", "practice"}) {
            write_file(installation.programs() / name, "#!/bin/sh\n", fs::perms(0755));
        }
        write_file(installation.data() / "text1.ud", "lesson");
        write_file(installation.data() / "upr1.ud", "exercise");
        // This file, the subfolder and the dangling link below are things in the data folder that
        // must not be linked.
        write_file(installation.data() / ".hidden", "not a data file");
        fs::create_directories(installation.data() / "web");
        fs::create_symlink(installation.data() / "gone.ud", installation.data() / "broken.ud");
    }
    ScratchInstallation installation;
    RuntimeFolder runtime;
    ScopedVariable variable{"XDG_RUNTIME_DIR", runtime.path().string()};
    Installation tree{installation.programs(), installation.data()};
};

TEST_F(RunDirectoryTest, LinksTheProgramsAndDataFilesInAPrivateFolderRemovedAfterwards) {
    fs::path made;
    {
        const RunDirectory run(tree);
        // Copied, because the path is still needed after run and its folder are gone.
        made = run.path();
        EXPECT_EQ(made.parent_path(), runtime.path());
        EXPECT_TRUE(
            made.filename().string().starts_with("typing-tutor-" + std::to_string(getpid()) + "-"))
            << made;
        struct stat info {};
        // lstat looks at the name itself, so a symbolic link to a private folder would not pass
        // for one.
        ASSERT_EQ(lstat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // Four programs and two data files: .hidden, web and broken.ud have been left out.
        EXPECT_EQ(entries(made), (std::vector<std::string>{"launcher", "practice", "text1.ud",
                                                           "ud6", "upr1.ud", "velta8"}));
        EXPECT_EQ(fs::read_symlink(made / "ud6"), installation.programs() / "ud6");
        EXPECT_EQ(read_file(made / "upr1.ud"), "exercise");
    }
    EXPECT_FALSE(fs::exists(made));
    // Removing the links never touches what they point to.
    EXPECT_EQ(read_file(installation.data() / "upr1.ud"), "exercise");
    EXPECT_TRUE(fs::exists(installation.programs() / "launcher"));
}

TEST_F(RunDirectoryTest, ProgramsAndDataInOneFolderAreUsedAsTheyAre) {
    const Installation one{installation.programs(), installation.programs()};
    {
        const RunDirectory run(one);
        // No folder is made here, so the destructor has nothing of its own to remove and must
        // leave the programs alone.
        EXPECT_EQ(run.path(), installation.programs());
    }
    EXPECT_TRUE(fs::exists(installation.programs() / "launcher"));
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(RunDirectoryTest, ADataFileNamedLikeAProgramFailsAndLeavesNothing) {
    write_file(installation.data() / "launcher", "a data file by a program's name");
    // When a constructor throws, the object's destructor does not run, so the half-filled folder
    // has to be removed on the way out of the constructor.
    EXPECT_THROW(RunDirectory{tree}, std::runtime_error);
    EXPECT_TRUE(entries(runtime.path()).empty());
}

// A process id that was in use a moment ago and is free now.
pid_t gone_process() {
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and write out a second time.
        _exit(0);
    }
    // Until it is waited for, an ended child stays as a zombie and its id still counts as in use.
    waitpid(child, nullptr, 0);
    return child;
}

// A leftover folder goes only if everything fits: its name has the prefix and the id of an ended
// process, it is a real folder of the same user, it holds only links, and nobody has it locked.
// Each folder made below but the first breaks one of these conditions and must stay.
TEST_F(RunDirectoryTest, RunDirectoriesOfKilledCommandsGoAtTheNextStart) {
    const std::string gone = "typing-tutor-" + std::to_string(gone_process()) + "-";
    const std::string alive = "typing-tutor-" + std::to_string(getpid()) + "-";
    const fs::path target = installation.data() / "text1.ud";
    const auto folder_of_links = [&](const std::string& name) {
        fs::create_directory(runtime.path() / name);
        fs::create_symlink(target, runtime.path() / name / "text1.ud");
    };
    folder_of_links(gone + "abcdef");  // the one to go
    folder_of_links(alive + "abcdef");
    folder_of_links(gone + "locked");
    folder_of_links("typing-tutor-abcdef");
    folder_of_links("other-" + std::to_string(gone_process()) + "-abcdef");
    fs::create_directory(runtime.path() / (gone + "ghijkl"));
    write_file(runtime.path() / (gone + "ghijkl") / "kept", "not a link");
    // The name fits, but it is a link to the folder of a live process; following it would empty
    // that folder.
    fs::create_directory_symlink(runtime.path() / (alive + "abcdef"),
                                 runtime.path() / (gone + "linked"));
    std::vector<std::string> kept = {alive + "abcdef", gone + "ghijkl", gone + "linked",
                                     gone + "locked",  "other-",        "typing-tutor-abcdef"};
    // Only root can give files away, so this case is left out for other users. lchown changes the
    // link itself, not the lesson file it points to.
    if (geteuid() == 0) {
        folder_of_links(gone + "theirs");
        fs::path theirs = runtime.path() / (gone + "theirs");
        ASSERT_EQ(lchown((theirs / "text1.ud").c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        kept.push_back(gone + "theirs");
    }
    const int locked = open((runtime.path() / (gone + "locked")).c_str(), O_RDONLY | O_DIRECTORY);
    // flock belongs to the opened file, not to the process, so this lock also stands against
    // another open of the same folder in this very process.
    ASSERT_EQ(flock(locked, LOCK_EX), 0);  // in use, seen from another process namespace
    {
        const RunDirectory run(tree);
        std::vector<std::string> now = entries(runtime.path());
        // The new run directory lies in the same folder under a name not known beforehand, so it
        // is taken out before comparing.
        std::erase(now, run.path().filename().string());
        for (std::string& name : now) {
            // The id in this name came from a second ended process and was not kept, so the entry
            // is cut to its fixed part.
            if (name.starts_with("other-")) {
                name = "other-";
            }
        }
        // Sorted at run time because the order depends on the ids: "typing-tutor-100-" comes
        // before "typing-tutor-99-".
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(now, kept);
    }
    close(locked);
    EXPECT_EQ(read_file(target), "lesson");
    EXPECT_EQ(read_file(runtime.path() / (gone + "ghijkl") / "kept"), "not a link");
}

TEST(RunDirectoryParent, RuntimeFolderIsTakenOnlyWhenItIsPrivateAndAbsolute) {
    RuntimeFolder private_folder;
    ScratchFolder open_folder;  // mkdtemp's 0700, widened below
    fs::permissions(open_folder.path(), fs::perms(0755));
    struct Case {
        std::string value;
        fs::path expected;
    };
    // Only the first value is taken. A folder others may enter, a relative path, a missing folder
    // and an empty value all lead to /tmp.
    const Case cases[] = {
        {private_folder.path().string(), private_folder.path()},
        {open_folder.path().string(), "/tmp"},
        {"relative/folder", "/tmp"},
        {(private_folder.path() / "missing").string(), "/tmp"},
        {"", "/tmp"},
    };
    for (const Case& c : cases) {
        const ScopedVariable variable("XDG_RUNTIME_DIR", c.value);
        EXPECT_EQ(tutor_install::run_directory_parent(), c.expected) << c.value;
    }
}

TEST(RunAndWait, RunsInTheFolderWithTheEnvironmentChangedAndReturnsTheStatus) {
    ScratchFolder folder;
    write_file(folder.path() / "program",
               "#!/bin/sh\n"
               "{ pwd; echo \"added=$ADDED\"; echo \"removed=${REMOVED-unset}\"; } > report\n"
               "exit 7\n",
               fs::perms(0755));
    // Set in the test's own environment first; otherwise the program would find it unset even if
    // nothing had removed it.
    const ScopedVariable removed("REMOVED", "present");
    // An empty value in the list means remove. The script's ${REMOVED-unset} tells the two apart:
    // it prints "unset" only for an absent variable, and nothing for an empty one.
    const tutor_command::Ended ended =
        tutor_command::run_and_wait(folder.path(), "program", {{"ADDED", "yes"}, {"REMOVED", ""}});
    EXPECT_EQ(ended.status, 7);
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(read_file(folder.path() / "report"),
              folder.path().string() + "\nadded=yes\nremoved=unset\n");
}

TEST(RunAndWait, ASignalThatEndsTheProgramIsReported) {
    ScratchFolder folder;
    write_file(folder.path() / "program", "#!/bin/sh\nkill -TERM $$\n", fs::perms(0755));
    const tutor_command::Ended ended = tutor_command::run_and_wait(folder.path(), "program", {});
    EXPECT_EQ(ended.signal, SIGTERM);
}

}  // namespace
}  // namespace command_test
