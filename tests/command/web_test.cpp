// `typing-tutor web`: the server beside the programs is started with a run
// directory of the installation (programs and data files side by side) and the
// user's options after it, and its exit is the command's.
#include <gtest/gtest.h>

#include "tests/command/command_test_support.h"

namespace command_test {
namespace {

TEST(CommandWeb, StartsTheServerWithARunDirectoryAndPassesTheOptionsOn) {
    ScratchInstallation installation;
    installation.stand_in_programs("");
    write_file(installation.data() / "text1.ud", "lesson");
    // The stand-in server records how it was started, and what its directory holds.
    write_file(installation.programs() / "typing-tutor-web",
               "#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > \"$MARK\"\n"
               "ls \"$2\" >> \"$MARK\"\n"
               "exit 3\n",
               fs::perms(0755));
    const RuntimeFolder runtime;
    const fs::path mark = installation.prefix() / "started";
    const Outcome outcome = run(installation.command(), {"web", "--listen", "0.0.0.0:8866"},
                                {{"MARK", mark.string()}, runtime.variable()});

    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 3);
    const std::string started = read_file(mark);
    const std::string directory = started.substr(0, started.find("\n--listen"));
    EXPECT_EQ(directory.rfind("--directory\n" + runtime.path().string() + "/", 0), 0u) << started;
    EXPECT_NE(started.find("\n--listen\n0.0.0.0:8866\n"), std::string::npos) << started;
    for (const char* file : {"launcher", "ud6", "velta8", "text1.ud"}) {
        EXPECT_NE(started.find(std::string("\n") + file + "\n"), std::string::npos) << file << "\n"
                                                                                    << started;
    }
    EXPECT_TRUE(entries(runtime.path()).empty()) << "the run directory is left behind";
}

// The paths a user gives the server (--class DIR, a class command's FILE, the
// TLS files) are taken from the user's folder: the server runs there, not in
// the run directory, which is gone with the server and whatever was put in it.
TEST(CommandWeb, RunsTheServerInTheCallersFolder) {
    ScratchInstallation installation;
    installation.stand_in_programs("");
    write_file(installation.programs() / "typing-tutor-web", "#!/bin/sh\npwd -P > \"$MARK\"\n",
               fs::perms(0755));
    const RuntimeFolder runtime;
    const fs::path mark = installation.prefix() / "folder";
    const Outcome outcome =
        run(installation.command(), {"web", "--class", "class", "import", "pupils.csv"},
            {{"MARK", mark.string()}, runtime.variable()});

    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 0) << outcome.err;
    EXPECT_EQ(read_file(mark), fs::canonical(fs::current_path()).string() + "\n");
}

TEST(CommandWeb, SaysSoWhenTheProgramsAreMissing) {
    ScratchFolder empty;
    fs::create_directories(empty.path() / "bin");
    fs::copy_file(TUTOR_COMMAND, empty.path() / "bin/typing-tutor");
    const Outcome outcome = run(empty.path() / "bin/typing-tutor", {"web"});
    ASSERT_TRUE(WIFEXITED(outcome.wait_status));
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 1);
    EXPECT_NE(outcome.err.find("the programs are not found"), std::string::npos) << outcome.err;
}

// An installation without the server (make run on a machine without its
// packages), or with one that cannot be run: the command says what to install
// and to build again instead of failing to start it.
TEST(CommandWeb, SaysHowToGetTheServerWhenItIsNotThere) {
    for (const bool present : {false, true}) {
        ScratchInstallation installation;
        installation.stand_in_programs("");
        const fs::path server = installation.programs() / "typing-tutor-web";
        if (present) {
            write_file(server, "#!/bin/sh\nexit 0\n", fs::perms(0644));
        }
        const Outcome outcome = run(installation.command(), {"web"});
        ASSERT_TRUE(WIFEXITED(outcome.wait_status));
        EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 1) << outcome.err;
        for (const std::string& said :
             {std::string("the web server is not built (no ") + server.string() + ")",
              std::string("sudo apt-get install "), std::string("make run")}) {
            EXPECT_NE(outcome.err.find(said), std::string::npos)
                << (present ? "not executable: " : "absent: ") << outcome.err;
        }
        // Built where every package was there, it names them all.
        if (outcome.err.find("make run builds it") != std::string::npos) {
            for (const char* package : {"libboost1.81-dev", "libssl-dev", "zlib1g-dev",
                                        "libvterm-dev", "pkg-config", "console-setup-linux"}) {
                EXPECT_NE(outcome.err.find(std::string(" ") + package), std::string::npos)
                    << package << ": " << outcome.err;
            }
        }
    }
}

// A data file gone: the server is not started for sessions that could not
// run, and the file and the folder looked in are named; its help and a class
// command need no data and still go through.
TEST(CommandWeb, NamesAMissingDataFileBeforeStartingTheServer) {
    ScratchInstallation installation;
    installation.stand_in_programs("");
    write_file(installation.programs() / "typing-tutor-web", "#!/bin/sh\nexit 3\n",
               fs::perms(0755));
    fs::remove(installation.data() / "upr7.ud");
    const RuntimeFolder runtime;
    const Outcome serving = run(installation.command(), {"web"}, {runtime.variable()});
    ASSERT_TRUE(WIFEXITED(serving.wait_status));
    EXPECT_EQ(WEXITSTATUS(serving.wait_status), 1) << serving.err;
    EXPECT_EQ(serving.err, "typing-tutor: data files are missing: upr7.ud (looked for in " +
                               installation.data().string() + ")\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"web", "--help"},
          std::vector<std::string>{"web", "--class", "class", "list"}}) {
        const Outcome passed = run(installation.command(), arguments, {runtime.variable()});
        ASSERT_TRUE(WIFEXITED(passed.wait_status));
        EXPECT_EQ(WEXITSTATUS(passed.wait_status), 3) << arguments.back() << ": " << passed.err;
    }
    EXPECT_TRUE(entries(runtime.path()).empty()) << "the run directory is left behind";
}

}  // namespace
}  // namespace command_test
