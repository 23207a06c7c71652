// Runs in a directory while it lives: the programs read their data files from
// the current directory, so their logic runs where the data files are.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace e2e {

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& directory) {
        char here[4096] = {};
        if (getcwd(here, sizeof here) != nullptr) {
            previous_ = here;
        }
        EXPECT_EQ(chdir(directory.c_str()), 0) << directory;
    }
    ~WorkingDirectory() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << previous_;
        }
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::string previous_;
};

}  // namespace e2e
