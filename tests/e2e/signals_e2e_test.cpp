// Signals that reach the programs from outside while a person would not expect
// them to matter: the launcher killed under a running course, an ending signal
// while the terminal takes no output, and a stop and continue. The terminal must always come back
// as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/launcher_screens.h"
#include "tests/support/process_info.h"

namespace e2e {
namespace {

bool alive(pid_t pid) {
    const std::optional<test_support::ProcessState> process = test_support::process_state(pid);
    return process && process->state != 'Z' && process->state != 'X';
}

bool stopped(pid_t pid) {
    const std::optional<test_support::ProcessState> process = test_support::process_state(pid);
    return process && process->state == 'T';
}

// Waits without reading the terminal: the program's output stays unread.
bool ends_without_being_read(PtyTerminal& terminal, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (terminal.running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The program's terminal opened from outside, as another process of the user's
// session (the shell) has it.
int open_program_terminal(const PtyTerminal& terminal) {
    return open(("/proc/" + std::to_string(terminal.pid()) + "/fd/1").c_str(),
                O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

void expect_terminal_restored(const PtyTerminal& terminal) {
    EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
    EXPECT_TRUE(terminal.cursor_visible());
}

// A shell with job control, as a person starts the launcher: the launcher in a
// process group of its own in the foreground, the shell taking the terminal
// back when it ends.
constexpr std::string_view JOB_SHELL =
    "#!/bin/bash\n"
    "set -m\n"
    "./launcher\n"
    "echo \"shell is back\"\n"
    "read -r line\n";

class KillingTheLauncher : public testing::TestWithParam<int> {};

TEST_P(KillingTheLauncher, EndsTheRunningCourseAndPutsTheTerminalBack) {
    const int signal_number = GetParam();
    const RunDirectoryCopy copy;
    copy.write("shell", JOB_SHELL);
    std::filesystem::permissions(copy.file("shell"), std::filesystem::perms::owner_all);
    Launch launch;
    launch.program = "shell";
    launch.directory = copy.path();
    PtyTerminal terminal(launch);
    ASSERT_TRUE(start_initial_course(terminal));
    const std::vector<pid_t> launchers = test_support::children_of(terminal.pid());
    ASSERT_EQ(launchers.size(), 1U);
    const std::vector<pid_t> courses = test_support::children_of(launchers[0]);
    ASSERT_EQ(courses.size(), 1U);
    const pid_t course = courses[0];
    const std::size_t output_before = terminal.output().size();

    kill(launchers[0], signal_number);
    const bool all_gone =
        terminal.wait_for([&] { return !alive(launchers[0]) && !alive(course); }, 5s);
    if (alive(course)) {
        kill(course, SIGKILL);  // its own process group: the harness would not reach it
    }
    ASSERT_TRUE(all_gone) << "the course still runs\n" << terminal.dump();
    if (signal_number != SIGKILL) {
        // The course went first, the launcher after it: the shell's line comes last.
        EXPECT_TRUE(terminal.wait_for([&] { return terminal.has_text("shell is back"); }))
            << terminal.dump();
    }
    terminal.drain(100ms);
    EXPECT_NE(terminal.output().find("\x1b[?1049l", output_before), std::string::npos)
        << "the alternate screen is left";
    expect_terminal_restored(terminal);
}

INSTANTIATE_TEST_SUITE_P(Signals, KillingTheLauncher, testing::Values(SIGTERM, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The terminal stops reading: repaints fill what it holds until the program's
// write waits. An ending signal must still end the program, with the modes back.
TEST(SignalOnATerminal, EndsTheProgramWhenTheTerminalReadsNothing) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())));
    for (int resize = 0; resize < 300; ++resize) {
        terminal.resize(resize % 2 == 0 ? 26 : 25, 80);
        std::this_thread::sleep_for(2ms);
    }
    terminal.signal(SIGTERM);
    ASSERT_TRUE(ends_without_being_read(terminal, 5s)) << "hangs in its signal handler";
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
}

// Output held (as Ctrl+S holds it where flow control is on): the signal ends the
// program, and the terminal is put back all the same.
TEST(SignalOnATerminal, EndsTheProgramWhoseOutputIsHeld) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())));
    const int held = open_program_terminal(terminal);
    ASSERT_GE(held, 0);
    ASSERT_EQ(tcflow(held, TCOOFF), 0);
    terminal.send(keys::SPACE);  // the menu is painted into the held output
    std::this_thread::sleep_for(100ms);
    const std::size_t output_before = terminal.output().size();
    terminal.signal(SIGTERM);
    const bool ended = ends_without_being_read(terminal, 5s);
    tcflow(held, TCOON);
    close(held);
    ASSERT_TRUE(ended) << "hangs in its signal handler";
    terminal.drain(100ms);
    EXPECT_NE(terminal.output().find("\x1b[?1049l", output_before), std::string::npos)
        << "the alternate screen is left";
    expect_terminal_restored(terminal);
}

// Stopped by `kill -STOP` the program cannot give the terminal up: the shell
// writes over its screen, and when it goes on it must paint all of it again.
TEST(SignalOnATerminal, ContinuedAfterAStopPaintsTheWholeScreenAgain) {
    PtyTerminal terminal(launcher_launch());
    const console::Screen title = launcher_title();
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, title)));
    ASSERT_TRUE(terminal.wait_key_wait());
    terminal.signal(SIGSTOP);
    ASSERT_TRUE(terminal.wait_for([&] { return stopped(terminal.pid()); }));
    const int shell = open_program_terminal(terminal);
    ASSERT_GE(shell, 0);
    const std::string_view shell_lines = "\r\n[1]+  Stopped                 ./launcher\r\n$ fg\r\n";
    ASSERT_EQ(write(shell, shell_lines.data(), shell_lines.size()),
              static_cast<ssize_t>(shell_lines.size()));
    close(shell);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("Stopped"); }));

    terminal.signal(SIGCONT);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, title)));
    terminal.send(keys::SPACE);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu())));
}

}  // namespace
}  // namespace e2e
