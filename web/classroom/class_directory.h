// The class directory: roster.csv, teacher.pass (the password's hash) and
// journals/ (one journal per learner, named by learner_id). The roster is read
// again whenever the file's time or size changes, so that the server takes
// changes made by the class commands or by hand without a restart; it is
// written whole to a new file that then takes the old one's place.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "web/classroom/roster.h"

namespace classroom {

class ClassDirectory {
  public:
    explicit ClassDirectory(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    // The roster as the file holds it now (read again if it changed).
    const Roster& roster();
    // Counts the readings of the roster: a new one after each change.
    int readings() const { return readings_; }
    // Writes the roster (mode 0600); false and `error` set when it cannot.
    bool save_roster(const std::vector<Learner>& learners, std::string& error);

    std::filesystem::path journal_path(std::string_view name) const;
    std::optional<std::string> password_hash() const;
    bool save_password_hash(const std::string& hash, std::string& error) const;

  private:
    std::filesystem::path path_;
    Roster roster_;
    bool read_once_ = false;
    int readings_ = 0;
    timespec mtime_{};
    off_t size_ = -1;
    ino_t inode_ = 0;
};

// The roster held for one change, from reading it to writing it: a lock on
// the class directory itself, so that two commands, or a command and the
// server, never write the roster over each other's change.
class RosterLock {
  public:
    // `wait`: until the other change is done; otherwise held() is false
    // while another change holds the roster.
    RosterLock(const std::filesystem::path& directory, bool wait);
    ~RosterLock();
    RosterLock(const RosterLock&) = delete;
    RosterLock& operator=(const RosterLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = true;
};

// Writes `text` to `file` through a new file renamed over it, mode 0600.
bool replace_file(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace classroom
