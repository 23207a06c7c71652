// The command without options, with a stand-in launcher that reports where it
// runs: the run directory it gets, the status and signals passed through, and
// nothing left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "installation/installation.h"
#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

// Runs the installed command with shell scripts standing in for the launcher and judges it from
// outside: by its wait status, by what the script wrote to the file named in REPORT, and by what
// remains in the runtime folder. A test first writes the script with stand_in_programs, then runs
// the command with environment(), which the script inherits through it. Tests that send signals
// use start instead of run and wait for a READY file before they send. In each test the runtime
// folder or the fallback folder must end up without the run directory.
class CommandStartsLauncher : public testing::Test {
  protected:
    CommandStartsLauncher() {
        // Known contents, so that a script reading upr7.ud in its run directory shows that the
        // name there leads to this installation's data.
        write_file(installation.data() / "text1.ud", "lesson");
        write_file(installation.data() / "upr7.ud", "exercise");
    }
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {runtime.variable(), {"REPORT", report.string()}};
    }
    ScratchInstallation installation;
    RuntimeFolder runtime;
    // Built from installation, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    fs::path report = installation.prefix() / "report";
};

TEST_F(CommandStartsLauncher, InARunDirectoryOfItsDataAndPassesItsStatusOn) {
    // The braces gather all output in one report. The bare echo ends the line after upr7.ud, whose
    // text has no newline, and exit 5 follows whether or not ud6 can be run.
    installation.stand_in_programs(
        "{ pwd; ls; cat upr7.ud; echo; [ -x ./ud6 ] && echo ud6 runs; } > \"$REPORT\"\n"
        "exit 5\n");
    const Outcome outcome = run(installation.command(), {}, environment());
    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 5);

    const std::string text = read_file(report);
    // The first line is the script's pwd. What follows it starts with that line's newline, which
    // is why expected starts with one too.
    const std::string folder = text.substr(0, text.find('\n'));
    EXPECT_EQ(fs::path(folder).parent_path(), runtime.path()) << text;
    std::vector<std::string> listed = tutor_install::data_file_names();
    listed.insert(listed.end(), {"launcher", "practice", "ud6", "velta8"});
    // ls lists the names in order, so the programs have to be sorted in among the data files:
    // text2.ud, for one, belongs between practice and ud6.
    std::sort(listed.begin(), listed.end());
    std::string expected = "\n";
    for (const std::string& name : listed) {
        expected += name + "\n";
    }
    EXPECT_EQ(text.substr(folder.size()), expected + "exercise\nud6 runs\n");
    EXPECT_TRUE(entries(runtime.path()).empty()) << "the run directory is left behind";
}

TEST_F(CommandStartsLauncher, TerminateAndHangupAreSentOnToTheLauncher) {
    for (const int sent : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sent);
        fs::remove(report);
        const fs::path ready = installation.prefix() / "ready";
        // Both rounds share one installation. A ready file left from the SIGTERM round would end
        // the wait at once, and SIGHUP could arrive before the new script has set its traps.
        fs::remove(ready);
        // READY is touched only after both traps are set. The shell runs a trap once its
        // foreground command ends, so sleeping one second at a time keeps the answer quick.
        installation.stand_in_programs(
            "trap 'echo TERM > \"$REPORT\"; exit 3' TERM\n"
            "trap 'echo HUP > \"$REPORT\"; exit 4' HUP\n"
            "touch \"$READY\"\n"
            "while :; do sleep 1; done\n");
        auto env = environment();
        env.emplace_back("READY", ready.string());
        const pid_t command = start(installation.command(), {}, env);
        ASSERT_TRUE(wait_for_file(ready));
        // The signal goes to the command's process alone, not to a group, so a report can only
        // come from the launcher if the signal was sent on.
        kill(command, sent);
        const int status = wait_status(command);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), sent == SIGTERM ? 3 : 4);
        EXPECT_EQ(read_file(report), sent == SIGTERM ? "TERM\n" : "HUP\n");
        EXPECT_TRUE(entries(runtime.path()).empty());
    }
}

TEST_F(CommandStartsLauncher, AKilledCommandHangsTheLauncherUpAndItsFolderGoesNextTime) {
    const fs::path ready = installation.prefix() / "ready";
    // The loop is bounded, so a launcher that is never hung up still ends by itself after about
    // thirty seconds.
    installation.stand_in_programs(
        "trap 'echo HUP > \"$REPORT\"; exit 4' HUP\n"
        "touch \"$READY\"\n"
        "i=0; while [ $i -lt 30 ]; do sleep 1; i=$((i + 1)); done\n");
    auto env = environment();
    env.emplace_back("READY", ready.string());
    const pid_t command = start(installation.command(), {}, env);
    ASSERT_TRUE(wait_for_file(ready));
    kill(command, SIGKILL);
    // For a process ended by a signal without a core dump, the raw wait status is the signal's
    // number.
    EXPECT_EQ(wait_status(command), SIGKILL);
    // SIGKILL cannot be caught, so the command has no chance to pass anything on or tidy up; the
    // launcher has to get its hangup without the command's help.
    ASSERT_TRUE(wait_for_file(report)) << "the launcher lives on";
    EXPECT_EQ(read_file(report), "HUP\n");
    EXPECT_EQ(entries(runtime.path()).size(), 1U) << "nothing could remove it yet";

    installation.stand_in_programs("exit 0\n");
    const Outcome next = run(installation.command(), {}, environment());
    EXPECT_EQ(next.wait_status, 0);
    // Empty means two removals: the folder of the killed run and the one this run made for itself.
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(CommandStartsLauncher, ALauncherEndedByInterruptEndsTheCommandTheSameWay) {
    installation.stand_in_programs("kill -INT $$\nsleep 5\n");
    const Outcome outcome = run(installation.command(), {}, environment());
    // An ordinary exit with a status such as 130 would fail here: the command itself has to die of
    // the signal, as a calling shell expects.
    ASSERT_TRUE(WIFSIGNALED(outcome.wait_status)) << outcome.wait_status;
    EXPECT_EQ(WTERMSIG(outcome.wait_status), SIGINT);
    EXPECT_TRUE(entries(runtime.path()).empty());
}

TEST_F(CommandStartsLauncher, AMissingDataFileOrFolderIsNamedBeforeTheLauncherStarts) {
    installation.stand_in_programs("touch \"$REPORT\"\n");
    const std::string data = installation.data().string();
    struct Case {
        const char* what;
        // A plain function pointer, which lambdas without captures convert to; hence the folder
        // comes as a parameter.
        void (*spoil)(const fs::path& data);
        std::string message;
    };
    const Case cases[] = {
        {"one file gone", [](const fs::path& d) { fs::remove(d / "upr7.ud"); },
         "typing-tutor: data files are missing: upr7.ud (looked for in " + data + ")\n"},
        {"two gone, one a folder",
         [](const fs::path& d) {
             fs::remove(d / "text2.ud");
             fs::remove(d / "upr7.ud");
             // A folder under the right name still counts as missing, so a check that the name
             // merely exists would not do.
             fs::create_directory(d / "upr7.ud");
         },
         "typing-tutor: data files are missing: text2.ud, upr7.ud (looked for in " + data + ")\n"},
        {"the folder gone", [](const fs::path& d) { fs::remove_all(d); },
         "typing-tutor: the data folder is missing: " + data + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases spoil the same folder, so each starts by rebuilding it. Otherwise the files
        // removed by one case would show up in the next one's message.
        fs::remove_all(installation.data());
        installation.stand_in_programs("touch \"$REPORT\"\n");
        c.spoil(installation.data());
        const Outcome outcome = run(installation.command(), {}, environment());
        ASSERT_TRUE(WIFEXITED(outcome.wait_status));
        EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 1);
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_FALSE(fs::exists(report)) << "the launcher was started";
        EXPECT_TRUE(entries(runtime.path()).empty());
    }
}

TEST_F(CommandStartsLauncher, AnUnusableRuntimeFolderFallsBackToTmp) {
    installation.stand_in_programs("pwd > \"$REPORT\"\n");
    fs::permissions(runtime.path(), fs::perms(0777));  // anyone may enter: not taken
    const Outcome outcome = run(installation.command(), {}, environment());
    fs::permissions(runtime.path(), fs::perms(0700));
    EXPECT_EQ(outcome.wait_status, 0);
    const std::string folder = read_file(report);
    EXPECT_TRUE(folder.starts_with("/tmp/typing-tutor-")) << folder;
    // Cuts the newline that pwd wrote. With it the path would name something that never existed,
    // and the check would pass whatever was left behind.
    EXPECT_FALSE(fs::exists(folder.substr(0, folder.size() - 1)));
}

}  // namespace
}  // namespace command_test
