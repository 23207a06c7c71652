// A folder in which the programs find each other and their data files in the
// current directory, as they expect: a private folder of symbolic links to an
// installation's programs and data files, removed again when it goes.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "command/installation.h"

namespace tutor_command {

class RunDirectory {
  public:
    // When the programs and data files already share one folder (the build's run
    // directory) that folder is used as it is and nothing is made. Otherwise a
    // new folder of mode 0700, typing-tutor-PID-XXXXXX, is made under
    // $XDG_RUNTIME_DIR (when it is the user's own private folder) or /tmp, after
    // the run directories there of commands that were killed have been removed,
    // holding a link to each of the three
    // programs and to every regular file of the data folder (not to hidden
    // files or subfolders). Throws std::runtime_error (a std::system_error when
    // the data folder cannot be listed) with a message for the user when that
    // cannot be done, and leaves nothing behind then.
    explicit RunDirectory(const Installation& installation);
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    void link_into(const std::filesystem::path& target) const;

    std::filesystem::path path_;
    bool made_ = false;  // only a folder made here is removed
    int lock_ = -1;      // the folder, locked while in use
};

// The folder the run directories go in: $XDG_RUNTIME_DIR when it is an absolute
// path to a folder of the user's own that no one else may enter, else /tmp.
std::filesystem::path run_directory_parent();

// How a program run by run_and_wait ended.
struct Ended {
    int status = 0;  // the exit status when it exited
    int signal = 0;  // the signal that ended it, or 0
};

// Environment changes for the child: NAME and value; an empty value unsets NAME.
using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// Starts `program` (a file name in `directory`, or a path with a slash) with
// `arguments` as a child in `directory` with the inherited environment changed
// by `changes`, and waits for it. While it runs,
// Ctrl+C and Ctrl+\ are left to the child (it shares the terminal), and SIGTERM
// and SIGHUP sent to this process are passed on to it. Throws std::runtime_error
// when the child cannot be started; one that cannot be run ends with status 127.
Ended run_and_wait(const std::filesystem::path& directory, const std::string& program,
                   const EnvironmentChanges& changes,
                   const std::vector<std::string>& arguments = {});

}  // namespace tutor_command
