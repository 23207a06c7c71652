// The command without options, with a stand-in launcher that reports where it
// runs: the run directory it gets, the status and signals passed through, and
// nothing left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

class CommandStartsLauncher : public testing::Test {
  protected:
    CommandStartsLauncher() {
        write_file(installation.data() / "text1.ud", "lesson");
        write_file(installation.data() / "upr7.ud", "exercise");
    }
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {runtime.variable(), {"REPORT", report.string()}};
    }
    ScratchInstallation installation;
    RuntimeFolder runtime;
    fs::path report = installation.prefix() / "report";
};

TEST_F(CommandStartsLauncher, InARunDirectoryOfItsDataAndPassesItsStatusOn) {
    installation.stand_in_programs(
        "{ pwd; ls; cat upr7.ud; echo; [ -x ./ud6 ] && echo ud6 runs; } > \"$REPORT\"\n"
        "exit 5\n");
    const Outcome outcome = run(installation.command(), {}, environment());
    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 5);

    const std::string text = read_file(report);
    const std::string folder = text.substr(0, text.find('\n'));
    EXPECT_EQ(fs::path(folder).parent_path(), runtime.path()) << text;
    EXPECT_EQ(text.substr(folder.size()),
              "\nlauncher\npractice\ntext1.ud\nud6\nupr7.ud\nvelta8\nexercise\nud6 runs\n");
    EXPECT_TRUE(entries(runtime.path()).empty()) << "the run directory is left behind";
}

TEST_F(CommandStartsLauncher, TerminateAndHangupAreSentOnToTheLauncher) {
    for (const int sent : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sent);
        fs::remove(report);
        const fs::path ready = installation.prefix() / "ready";
        fs::remove(ready);
        installation.stand_in_programs(
            "trap 'echo TERM > \"$REPORT\"; exit 3' TERM\n"
            "trap 'echo HUP > \"$REPORT\"; exit 4' HUP\n"
            "touch \"$READY\"\n"
            "while :; do sleep 1; done\n");
        auto env = environment();
        env.emplace_back("READY", ready.string());
        const pid_t command = start(installation.command(), {}, env);
        ASSERT_TRUE(wait_for_file(ready));
        kill(command, sent);
        const int status = wait_status(command);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), sent == SIGTERM ? 3 : 4);
        EXPECT_EQ(read_file(report), sent == SIGTERM ? "TERM\n" : "HUP\n");
        EXPECT_TRUE(entries(runtime.path()).empty());
    }
}

TEST_F(CommandStartsLauncher, ALauncherEndedByInterruptEndsTheCommandTheSameWay) {
    installation.stand_in_programs("kill -INT $$\nsleep 5\n");
    const Outcome outcome = run(installation.command(), {}, environment());
    ASSERT_TRUE(WIFSIGNALED(outcome.wait_status)) << outcome.wait_status;
    EXPECT_EQ(WTERMSIG(outcome.wait_status), SIGINT);
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(CommandStartsLauncher, AnUnusableRuntimeFolderFallsBackToTmp) {
    installation.stand_in_programs("pwd > \"$REPORT\"\n");
    fs::permissions(runtime.path(), fs::perms(0777));  // anyone may enter: not taken
    const Outcome outcome = run(installation.command(), {}, environment());
    fs::permissions(runtime.path(), fs::perms(0700));
    EXPECT_EQ(outcome.wait_status, 0);
    const std::string folder = read_file(report);
    EXPECT_TRUE(folder.starts_with("/tmp/typing-tutor-")) << folder;
    EXPECT_FALSE(fs::exists(folder.substr(0, folder.size() - 1)));
}

}  // namespace
}  // namespace command_test
