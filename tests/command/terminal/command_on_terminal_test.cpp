// The installed command at a real terminal: typing-tutor from a scratch
// installation tree starts the real launcher, whose title screen and menu come
// up, and the command ends as the launcher does, leaving no run directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/command/command_test_support.h"
#include "tests/e2e/pty_terminal.h"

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

}  // namespace
}  // namespace command_test
