// Starting a program in a pseudo-terminal: one that cannot be started is a
// failure naming it and why, with no child left behind; one that starts and
// ends at once, whatever its status, is a program that ran.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scratch_folder.h"
#include "vtscreen/pty_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// No child of this process is left, reaped or not.
bool no_child_left() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

struct UnstartableCase {
    const char* name;
    const char* program;    // in the scratch folder
    const char* directory;  // in the scratch folder; "": the folder itself
    int error;
};

TEST(PtyProcess, AProgramThatCannotBeStartedIsAFailureNamingItAndWhy) {
    const ScratchFolder folder("pty-process");
    {
        std::ofstream(folder / "not-executable") << "#!/bin/sh\nexit 0\n";
        std::ofstream(folder / "no-interpreter") << "#!/nonexistent/sh\nexit 0\n";
    }
    chmod((folder / "not-executable").c_str(), 0644);
    chmod((folder / "no-interpreter").c_str(), 0755);
    const UnstartableCase cases[] = {
        {"a file that is not there", "missing", "", ENOENT},
        {"a file without the right to run it", "not-executable", "", EACCES},
        {"a script whose interpreter is not there", "no-interpreter", "", ENOENT},
        {"a directory that is not there", "no-interpreter", "gone", ENOENT},
    };
    for (const UnstartableCase& unstartable : cases) {
        SCOPED_TRACE(unstartable.name);
        vtscreen::PtyLaunch launch;
        launch.path = (folder / unstartable.program).string();
        launch.directory = (folder / unstartable.directory).string();
        launch.environment = {"PATH=/usr/bin:/bin"};
        try {
            vtscreen::PtyProcess process(launch);
            ADD_FAILURE() << "started as a process, pid " << process.pid();
        } catch (const vtscreen::StartFailure& failure) {
            EXPECT_EQ(failure.error(), unstartable.error) << failure.what();
            const std::string what = failure.what();
            EXPECT_NE(what.find(launch.path), std::string::npos) << what;
            EXPECT_NE(what.find(std::strerror(unstartable.error)), std::string::npos) << what;
            std::string errno_text = "errno ";
            errno_text += std::to_string(unstartable.error);
            EXPECT_NE(what.find(errno_text), std::string::npos) << what;
        }
        EXPECT_TRUE(no_child_left());
    }
}

TEST(PtyProcess, AProgramThatRunsAndEndsAtOnceIsNoFailure) {
    for (const int status : {0, 126, 127}) {
        std::string exit_command = "exit ";
        exit_command += std::to_string(status);
        vtscreen::PtyLaunch launch;
        launch.path = fs::path("/bin/sh").string();
        launch.argv = {"sh", "-c", exit_command};
        launch.directory = fs::path("/").string();
        vtscreen::PtyProcess process(launch);
        const std::optional<int> ended = process.wait_exit(std::chrono::seconds(10));
        ASSERT_TRUE(ended.has_value()) << status;
        EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == status) << *ended;
    }
}

}  // namespace
