#include "console/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/scripted.h"
#include "tests/support/scratch_folder.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory of its own, as the launcher runs in the
// directory of the programs; the scripted backend stands in for the terminal.
class RunProgram : public ::testing::Test {
  protected:
    // The test child under `name` in the test directory.
    void install(const fs::path& name) {
        const fs::path target = directory_ / name;
        // Needed for names such as "bin/velta8", whose subdirectory does not exist yet.
        fs::create_directories(target.parent_path());
        fs::copy_file(CONSOLE_TEST_CHILD, target);
        fs::permissions(target, fs::perms::owner_all);
    }

    // What the child recorded as its argument zero, "" when it did not run here.
    std::string recorded_argv0() const { return recorded("argv0.txt"); }

    // A file that cannot be opened puts nothing into the stream, so a missing record and an empty
    // one both read as "".
    std::string recorded(const char* file) const {
        std::ifstream record(directory_ / file);
        std::stringstream text;
        text << record.rdbuf();
        return text.str();
    }

    ScriptedBackend keys_;
    BackendScope scope_{keys_};
    const test_support::InScratchFolder directory_{"run_program"};
};

TEST_F(RunProgram, RunsTheFileWithoutExeFromTheCurrentDirectory) {
    install("ud6");
    EXPECT_EQ(run_program("ud6.exe", "ud4"), 0);
    EXPECT_EQ(recorded_argv0(), "ud4");
    EXPECT_EQ(keys_.suspensions(), 1);
    EXPECT_EQ(run_program("ud6.EXE", "exit3"), 3) << "as DOS names go, in either case";
}

TEST_F(RunProgram, ReturnsTheChildsExitStatus) {
    install("velta8");
    EXPECT_EQ(run_program("velta8.exe", "exit7"), 7);
    // Shells use 127 for a command not found; here it must come through as the child's own status,
    // distinct from the -1 for a failed start.
    EXPECT_EQ(run_program("velta8", "exit127"), 127);
}

TEST_F(RunProgram, NeverLooksAlongTheSearchPath) {
    install("bin/velta8");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", ((directory_ / "bin").string() + ":" + old_path).c_str(), 1);
    const int status = run_program("velta8.exe", "velta5");
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(recorded_argv0(), "");
}

TEST_F(RunProgram, MissingOrUnrunnableFileChangesNothing) {
    std::ofstream("notes") << "not a program\n";
    fs::permissions("notes", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory("folder");
    // The three cases differ: no such file, a file without execute permission, and a directory,
    // whose execute bits do not make it a program.
    for (const char* name : {"absent.exe", "notes", "folder"}) {
        EXPECT_EQ(run_program(name, "ud4"), -1) << name;
    }
    EXPECT_EQ(keys_.suspensions(), 0);
}

TEST_F(RunProgram, ExecutableThatCannotStartGivesMinusOne) {
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF would be read as part of it. The ELF magic and the execute permission get this file past
    // simple checks, leaving the start itself to fail.
    std::ofstream("ud6") << "\x7F"
                            "ELF but not really\n";
    fs::permissions("ud6", fs::perms::owner_all);
    EXPECT_EQ(run_program("ud6.exe", "ud4"), -1);
}

TEST_F(RunProgram, RefusesNamesWithADirectoryInThem) {
    install("ud6");
    install("bin/velta8");
    // Both installed programs exist and can run, so "./ud6" and "bin/velta8" must be refused for
    // their names alone. ".exe" has nothing left once the extension is removed.
    for (const char* name :
         {"./ud6", "bin/velta8", "bin/velta8.exe", "../ud6", "/bin/true", "", ".exe", ".", ".."}) {
        EXPECT_EQ(run_program(name, "ud4"), -1) << name;
    }
    EXPECT_EQ(recorded_argv0(), "");
    EXPECT_EQ(keys_.suspensions(), 0);
}

int interrupts_seen = 0;

void count_interrupt(int /*signal_number*/) {
    ++interrupts_seen;
}

TEST_F(RunProgram, CtrlCEndsOnlyTheChild) {
    install("ud6");
    struct sigaction counting {};
    counting.sa_handler = count_interrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGINT, &counting, &before), 0);
    interrupts_seen = 0;

    // The child sends SIGINT to both, as Ctrl+C reaches the whole foreground group.
    const int status = run_program("ud6.exe", "interrupted");

    struct sigaction after {};
    // One call restores the earlier handling and reads what run_program left in force.
    sigaction(SIGINT, &before, &after);
    // A child ended by a signal gives -1, the same as one that never started; the recorded
    // argument zero below shows that it did run.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(interrupts_seen, 0) << "the parent ignores SIGINT while it waits";
    EXPECT_EQ(after.sa_handler, count_interrupt) << "and takes its own handling back afterwards";
    EXPECT_EQ(recorded_argv0(), "interrupted");
}

TEST_F(RunProgram, ChildGetsInterruptsAsTheCallerHadThem) {
    install("ud6");
    struct sigaction before {};
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, while a handled one returns to the default. The
    // child can therefore report "ignored" here and "default" in the second run, provided the
    // parent's own ignoring during the wait does not leak into it.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &ignore, &before), 0);
    run_program("ud6.exe", "interrupts");
    const std::string started_ignoring = recorded("interrupts.txt");

    struct sigaction counting {};
    counting.sa_handler = count_interrupt;
    sigemptyset(&counting.sa_mask);
    sigaction(SIGINT, &counting, nullptr);
    run_program("ud6.exe", "interrupts");
    const std::string started_handling = recorded("interrupts.txt");
    sigaction(SIGINT, &before, nullptr);

    EXPECT_EQ(started_ignoring, "ignored") << "as when the caller was started in the background";
    EXPECT_EQ(started_handling, "default");
}

int endings_seen = 0;

void count_ending(int /*signal_number*/) {
    ++endings_seen;
}

// A terminating signal sent to the caller while a course runs (a window closed,
// a kill) reaches the course, and then the caller ends by it through its own
// handler, which for the terminal backend puts the terminal back.
TEST_F(RunProgram, PassesTermAndHupOnToTheChildAndThenRaisesThem) {
    install("ud6");
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        struct sigaction counting {};
        counting.sa_handler = count_ending;
        sigemptyset(&counting.sa_mask);
        struct sigaction before {};
        ASSERT_EQ(sigaction(signal_number, &counting, &before), 0);
        endings_seen = 0;
        // Without this, the SIGHUP round could pass on the record left by the SIGTERM round.
        std::remove("signal.txt");

        const std::string argv0 = "signals_parent" + std::to_string(signal_number);
        const int status = run_program("ud6.exe", argv0.c_str());

        struct sigaction after {};
        sigaction(signal_number, &before, &after);
        EXPECT_EQ(recorded("signal.txt"), std::to_string(signal_number)) << "the child got it";
        // Zero rather than -1: the child caught the signal and exited normally.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(endings_seen, 1) << "raised in the caller once the child had gone";
        EXPECT_EQ(after.sa_handler, count_ending) << "the caller's own handling is back";
    }
}

// Polls every 10,000 microseconds up to 1000 times, so it gives up after roughly ten seconds
// instead of hanging the test run.
bool wait_for_file(const fs::path& file) {
    for (int tries = 0; tries < 1000; ++tries) {
        if (fs::exists(file)) {
            return true;
        }
        usleep(10'000);
    }
    return false;
}

// Killed outright, the caller cannot pass anything on: the child still learns of
// it and ends as on a hangup.
TEST_F(RunProgram, ChildIsHungUpWhenTheCallerIsKilled) {
    install("ud6");
    // The fork gives a caller that can be killed while the test itself survives to look at the
    // files.
    const pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        run_program("ud6.exe", "waits_for_a_signal");
        // _exit keeps the forked copy from returning into the test framework and running TearDown,
        // which would delete the shared directory.
        _exit(0);
    }
    // The kill has to wait until the child has reported ready, or the caller could die before
    // there is a child to notice it.
    ASSERT_TRUE(wait_for_file(directory_ / "ready.txt"));
    kill(caller, SIGKILL);
    // This reaps only the caller. Its child is no child of the test process, so that one's end is
    // observed through signal.txt.
    waitpid(caller, nullptr, 0);
    ASSERT_TRUE(wait_for_file(directory_ / "signal.txt"));
    EXPECT_EQ(recorded("signal.txt"), std::to_string(SIGHUP));
}

}  // namespace
}  // namespace console
