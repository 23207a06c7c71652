// A folder in which the programs find each other and their data files in the
// current directory, as they expect: a private folder of symbolic links to an
// installation's programs and data files, removed again when it goes.
#pragma once

#include <filesystem>
#include <string>

#include "installation/installation.h"

namespace tutor_install {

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

}  // namespace tutor_install
