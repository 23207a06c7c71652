// For the command's tests: a scratch installation tree under a prefix (made of
// the built command and stand-in or real programs), and running the command
// with its output and exit collected.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace command_test {

namespace fs = std::filesystem;

using test_support::ScratchFolder;

void write_file(const fs::path& file, const std::string& text, fs::perms mode = fs::perms(0644));
std::string read_file(const fs::path& file);

// <prefix>/bin/typing-tutor (a copy of the built command, so that it finds this
// tree from its own place), lib/typing-tutor/ and share/typing-tutor/.
class ScratchInstallation {
  public:
    ScratchInstallation();
    fs::path prefix() const { return scratch_.path(); }
    fs::path command() const { return prefix() / "bin/typing-tutor"; }
    fs::path programs() const { return prefix() / "lib/typing-tutor"; }
    fs::path data() const { return prefix() / "share/typing-tutor"; }
    // The three programs as shell scripts; `launcher_script` is the launcher's
    // body, the courses do nothing. Every data file not there yet is made too.
    void stand_in_programs(const std::string& launcher_script) const;
    // Links to the built programs and copies of the data files.
    void real_programs() const;

  private:
    ScratchFolder scratch_;
};

struct Outcome {
    int wait_status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments`, standard input from /dev/null, and the
// environment changed by `environment` (an empty value unsets), until it ends.
Outcome run(const fs::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment = {});

// Starts `program` with `arguments` without waiting (output to /dev/null).
pid_t start(const fs::path& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment = {});
// Its wait status once it has ended, or -1 (and a failure) after 10 s.
int wait_status(pid_t child);
// Waits up to 10 s for a file to appear.
bool wait_for_file(const fs::path& file);

// What a folder holds, by name.
std::vector<std::string> entries(const fs::path& folder);

// A private folder (mode 0700) for $XDG_RUNTIME_DIR, where the command makes its
// run directories: a test sees them there, apart from every other run.
class RuntimeFolder {
  public:
    RuntimeFolder() { fs::permissions(scratch_.path(), fs::perms::owner_all); }
    const fs::path& path() const { return scratch_.path(); }
    std::pair<std::string, std::string> variable() const {
        return {"XDG_RUNTIME_DIR", scratch_.path().string()};
    }

  private:
    ScratchFolder scratch_;
};

}  // namespace command_test
