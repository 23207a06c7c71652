// Starting a child: what it gets (file, arguments, folder, environment,
// descriptors, terminal, signals) and what it says when it cannot run.
#include "system/child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/process_info.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Starts real children with sys::start_child and checks from outside what they were given, through
// the files their scripts write, their wait statuses, /proc and a pseudo-terminal. Tests that run
// a script take a spec from shell and adjust it before the start. A script may still be running
// when start_child returns, so wait_status has to come before its output file is read. Signals and
// variables belong to the whole test process, so the tests that change them put them back for
// those that follow.
std::string read_file(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Retries when a signal interrupts the wait. It also reaps the child, so it can be used once for
// each pid.
int wait_status(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The argument list starts with the program's own name, apart from the path. Anything a test
// appends after the script becomes $0, $1 and so on.
sys::ChildSpec shell(const std::string& script) {
    sys::ChildSpec child_start;
    child_start.path = "/bin/sh";
    child_start.arguments = {"sh", "-c", script};
    return child_start;
}

TEST(StartChild, RunsTheProgramInItsFolderWithExactlyTheArgumentsAndEnvironmentGiven) {
    const test_support::ScratchFolder folder;
    // The relative file name puts the output in the folder under test. ${HOME-unset} gives the
    // word "unset" only when HOME is missing, which shows that the given environment replaces the
    // test's own and is not added to it.
    sys::ChildSpec child_start = shell("pwd > out; echo \"$0 $1 $GIVEN ${HOME-unset}\" >> out");
    child_start.arguments.insert(child_start.arguments.end(), {"zero", "one"});
    child_start.directory = folder.path().string();
    child_start.environment = std::vector<std::string>{"GIVEN=yes"};
    const sys::StartedChild child = sys::start_child(child_start);
    ASSERT_GT(child.pid, 0);
    EXPECT_TRUE(child.ran);
    EXPECT_EQ(child.error, 0);
    const int status = wait_status(child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(folder / "out"), folder.path().string() + "\nzero one yes unset\n");
}

TEST(StartChild, SaysWhyAProgramDidNotRunAndEndsItWithTheStatusAsked) {
    const test_support::ScratchFolder folder;
    // A file made this way has no execute permission, so starting it fails with EACCES, even for
    // root.
    std::ofstream(folder / "not-a-program") << "#!/bin/sh\n";
    struct Case {
        const char* what;
        std::string path;
        std::string directory;
        int error;
        int status;
    };
    // The first and last cases give the same error, ENOENT; only the exit status, 127 or 126,
    // tells a missing program from a missing folder.
    const Case cases[] = {
        {"no such program", (folder / "missing").string(), "", ENOENT, 127},
        {"not executable", (folder / "not-a-program").string(), "", EACCES, 127},
        {"no such folder", "/bin/true", (folder / "missing").string(), ENOENT, 126},
    };
    for (const Case& c : cases) {
        sys::ChildSpec child_start;
        child_start.path = c.path;
        child_start.directory = c.directory;
        child_start.directory_failure_status = 126;
        const sys::StartedChild child = sys::start_child(child_start);
        // A failed start still leaves a child with a pid, which ends with the status asked and has
        // to be reaped.
        ASSERT_GT(child.pid, 0) << c.what;
        EXPECT_FALSE(child.ran) << c.what;
        EXPECT_EQ(child.error, c.error) << c.what;
        const int status = wait_status(child.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.what;
    }
}

TEST(StartChild, ClosesEveryDescriptorButTheOnesKeptWhenAsked) {
    const test_support::ScratchFolder folder;
    int kept[2] = {-1, -1};
    int other[2] = {-1, -1};
    // pipe sets no close-on-exec flag, so both descriptors reach the child unless start_child
    // closes them. The round without closing proves this; otherwise "closed" could come from the
    // exec alone.
    ASSERT_EQ(pipe(kept), 0);
    ASSERT_EQ(pipe(other), 0);
    for (const bool close_descriptors : {true, false}) {
        sys::ChildSpec child_start =
            shell("for fd in " + std::to_string(kept[1]) + " " + std::to_string(other[1]) +
                  "; do if [ -e /proc/$$/fd/$fd ]; then echo -n open; else echo -n closed; fi; "
                  "echo -n ' '; done > out");
        child_start.directory = folder.path().string();
        child_start.close_descriptors = close_descriptors;
        child_start.keep_descriptors = {kept[1]};
        const sys::StartedChild child = sys::start_child(child_start);
        ASSERT_GT(child.pid, 0);
        wait_status(child.pid);
        EXPECT_EQ(read_file(folder / "out"), close_descriptors ? "open closed " : "open open ")
            << "closing: " << close_descriptors;
    }
    for (const int fd : {kept[0], kept[1], other[0], other[1]}) {
        close(fd);
    }
}

TEST(StartChild, OnAPseudoTerminalLeadsASessionWithItAsControllingTerminal) {
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    // The script waits in read until the test writes a line, so the child is sure to be alive
    // while its session and group are looked up.
    sys::ChildSpec child_start = shell("read line; [ -t 0 ] && [ -t 1 ] && echo \"got $line\"");
    child_start.terminal = terminal;
    child_start.close_descriptors = true;
    const sys::StartedChild child = sys::start_child(child_start);
    ASSERT_GT(child.pid, 0);
    // With the test's copy closed, only the child holds the terminal, so reading from the master
    // fails once the child ends and does not block for ever.
    close(terminal);
    const std::optional<test_support::ProcessState> state = test_support::process_state(child.pid);
    ASSERT_TRUE(state.has_value());
    // The leader of a session has its own pid as both session and group number.
    EXPECT_EQ(state->session, child.pid);
    EXPECT_EQ(state->group, child.pid);
    ASSERT_EQ(write(master, "hello\n", 6), 6);
    std::string output;
    char buffer[256];
    // The terminal echoes the typed "hello" as well, so only "got hello" proves that the script
    // answered. The output may come in pieces, so it is gathered until the words are there.
    while (output.find("got hello") == std::string::npos) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(output.find("got hello"), std::string::npos) << output;
    const int status = wait_status(child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(master);
}

// Ignored signals and the signal mask both survive an exec, so a child would inherit them from
// this process. SIGTERM stands for the ignored ones and SIGUSR1 for the blocked.
TEST(StartChild, DefaultSignalsUndoWhatThisProcessIgnoredAndBlocked) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_term {};
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &old_term), 0);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t old_mask;
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &usr1, &old_mask), 0);
    for (const bool default_signals : {true, false}) {
        // With default signals the first kill ends the shell, so the status names SIGUSR1. With
        // inherited ones SIGUSR1 stays pending, SIGTERM is ignored and the script reaches exit 4.
        sys::ChildSpec child_start = shell("kill -USR1 $$; kill -TERM $$; exit 4");
        child_start.default_signals = default_signals;
        const sys::StartedChild child = sys::start_child(child_start);
        ASSERT_GT(child.pid, 0);
        const int status = wait_status(child.pid);
        if (default_signals) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
        }
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
}

TEST(ChangedEnvironment, ChangesAddsAndRemovesOnlyTheVariablesNamed) {
    setenv("TUTOR_KEPT", "kept", 1);
    setenv("TUTOR_CHANGED", "old", 1);
    setenv("TUTOR_CHANGED_TOO", "untouched", 1);  // its name starts like a changed one
    setenv("TUTOR_REMOVED", "gone", 1);
    // An empty value asks for the variable to be removed, not to be set to nothing.
    const std::vector<std::string> environment = sys::changed_environment(
        {{"TUTOR_CHANGED", "new"}, {"TUTOR_REMOVED", ""}, {"TUTOR_ADDED", "added"}});
    std::vector<std::string> ours;
    // The rest of the environment differs from machine to machine, so only the test's own names
    // are compared, sorted so that their order does not matter.
    std::copy_if(environment.begin(), environment.end(), std::back_inserter(ours),
                 [](const std::string& entry) { return entry.starts_with("TUTOR_"); });
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, (std::vector<std::string>{"TUTOR_ADDED=added", "TUTOR_CHANGED=new",
                                              "TUTOR_CHANGED_TOO=untouched", "TUTOR_KEPT=kept"}));
    if (const char* path = getenv("PATH")) {
        EXPECT_NE(std::find(environment.begin(), environment.end(), std::string("PATH=") + path),
                  environment.end())
            << "the rest is inherited";
    }
    // TUTOR_ADDED is not in this list because it was only asked for in the returned environment
    // and never set here.
    for (const char* name : {"TUTOR_KEPT", "TUTOR_CHANGED", "TUTOR_CHANGED_TOO", "TUTOR_REMOVED"}) {
        unsetenv(name);
    }
}

}  // namespace
