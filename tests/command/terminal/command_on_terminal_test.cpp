// The installed command at a real terminal: typing-tutor from a scratch
// installation tree starts the real launcher, whose title screen and menu come
// up, and the command ends as the launcher does, leaving no run directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "tests/command/command_test_support.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/support/process_info.h"

namespace command_test {
namespace {

constexpr std::string_view FIRST_COURSE = "  НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ   ";
constexpr std::string_view PRACTICE_ITEM = "   ПРАКТИКА ПО СЛАБЫМ КЛАВИШАМ    ";

class CommandOnTerminal : public testing::Test {
  protected:
    CommandOnTerminal() { installation.real_programs(); }
    e2e::Launch launch() const {
        e2e::Launch launch;
        launch.program = "typing-tutor";
        launch.directory = (installation.prefix() / "bin").string();
        launch.environment = {runtime.variable()};
        return launch;
    }
    // The launcher's folder while it runs, seen from outside.
    fs::path launcher_folder(e2e::PtyTerminal& terminal) const {
        const std::vector<pid_t> children = terminal.children();
        if (children.empty()) {
            return {};
        }
        return fs::read_symlink("/proc/" + std::to_string(children.front()) + "/cwd");
    }
    ScratchInstallation installation;
    RuntimeFolder runtime;
};

TEST_F(CommandOnTerminal, StartsTheLauncherWhoseExitItemEndsTheCommand) {
    e2e::PtyTerminal terminal(launch());
    // The command itself waits too: the title screen says the launcher is up.
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("╔═╗"); })) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    EXPECT_EQ(launcher_folder(terminal).parent_path(), runtime.path());

    // The command keeps a journal, so the menu offers practice too: four items.
    terminal.send(e2e::keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(12, 25, FIRST_COURSE)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_text(16, 25, PRACTICE_ITEM)) << terminal.dump();
    terminal.send(e2e::keys::DOWN);
    terminal.send(e2e::keys::DOWN);
    terminal.send(e2e::keys::DOWN);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.cell(18, 25).background == 4; }))
        << terminal.dump();
    terminal.send(e2e::keys::ENTER);
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << terminal.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(e2e::modes_difference(terminal.modes_at_start(), terminal.modes()), "");
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(CommandOnTerminal, CtrlCEndsLauncherAndCommandAsAnInterrupt) {
    e2e::PtyTerminal terminal(launch());
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("╔═╗"); })) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    terminal.send(e2e::keys::CTRL_C);
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << terminal.dump();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << *status;
    EXPECT_EQ(e2e::modes_difference(terminal.modes_at_start(), terminal.modes()), "");
    EXPECT_TRUE(entries(runtime.path()).empty());
}

// True once the process has gone (or is a zombie nobody has reaped yet).
bool process_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t end_of_name = text.rfind(')');
    return text.empty() || (end_of_name != std::string::npos && text.size() > end_of_name + 2 &&
                            text[end_of_name + 2] == 'Z');
}

TEST_F(CommandOnTerminal, ACommandKilledDuringACourseLeavesTheTerminalToTheShell) {
    // A shell leads the terminal's session and lives on, as at a real terminal
    // (the death of a session's leader would hang up everything by itself).
    write_file(installation.prefix() / "bin/shell", "#!/bin/sh\n./typing-tutor\nexec sleep 60\n",
               fs::perms(0755));
    e2e::Launch from_shell = launch();
    from_shell.program = "shell";
    e2e::PtyTerminal terminal(from_shell);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("╔═╗"); })) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    const std::vector<pid_t> command = terminal.children();
    ASSERT_EQ(command.size(), 1U);
    const std::vector<pid_t> launcher = test_support::children_of(command.front());
    ASSERT_EQ(launcher.size(), 1U);
    terminal.send(e2e::keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(12, 25, FIRST_COURSE)) << terminal.dump();
    terminal.send(e2e::keys::ENTER);
    ASSERT_TRUE(terminal.wait_for([&] { return !terminal.has_text(FIRST_COURSE); }))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    const std::vector<pid_t> course = test_support::children_of(launcher.front());
    ASSERT_EQ(course.size(), 1U);

    kill(command.front(), SIGKILL);
    for (const pid_t gone : {launcher.front(), course.front()}) {
        EXPECT_TRUE(terminal.wait_for([&] { return process_ended(gone); })) << gone << " lives on\n"
                                                                            << terminal.dump();
    }
    EXPECT_EQ(e2e::modes_difference(terminal.modes_at_start(), terminal.modes()), "");
}

}  // namespace
}  // namespace command_test
