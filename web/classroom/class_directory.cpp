// Reading the roster when it changed, and writing the class's files whole.

#include "web/classroom/class_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "web/classroom/secrets.h"

namespace classroom {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool replace_file(const fs::path& file, std::string_view text, std::string& error) {
    // A new file of a name of its own, never one that is there already: a
    // link left in the folder would lead the write (and, run as root, the
    // owner given below) to whatever file it names, and two writers at once
    // would write into one file.
    const fs::path temporary = file.string() + "." + random_token().substr(0, 16) + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // Run as root on a directory of the service's user (its state directory),
    // the file stays that user's, or the server could no longer read it.
    struct stat folder {};
    if (geteuid() == 0 && stat(file.parent_path().c_str(), &folder) == 0 &&
        fchown(fd, folder.st_uid, folder.st_gid) != 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

RosterLock::RosterLock(const fs::path& directory, bool wait)
    : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) {
        return;  // the change itself then says what keeps it from the folder
    }
    int done = 0;
    do {
        done = flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (done != 0 && errno == EINTR);
    // Only another change under way holds this one back: on a file system
    // that locks no folders (some network ones) changes go on as without.
    held_ = done == 0 || errno != EWOULDBLOCK;
}

RosterLock::~RosterLock() {
    if (fd_ >= 0) {
        close(fd_);  // lets the lock go
    }
}

ClassDirectory::ClassDirectory(fs::path path) : path_(std::move(path)) {}

const Roster& ClassDirectory::roster() {
    const fs::path file = path_ / "roster.csv";
    struct stat now {};
    if (stat(file.c_str(), &now) != 0) {
        roster_ = Roster{};
        read_once_ = false;
        return roster_;
    }
    const bool same = read_once_ && now.st_mtim.tv_sec == mtime_.tv_sec &&
                      now.st_mtim.tv_nsec == mtime_.tv_nsec && now.st_size == size_ &&
                      now.st_ino == inode_;
    if (!same) {
        const std::optional<std::string> text = read_file(file);
        roster_ = text ? parse_roster(*text) : Roster{};
        mtime_ = now.st_mtim;
        size_ = now.st_size;
        inode_ = now.st_ino;
        read_once_ = true;
        ++readings_;
    }
    return roster_;
}

bool ClassDirectory::save_roster(const std::vector<Learner>& learners, std::string& error) {
    return replace_file(path_ / "roster.csv", format_roster(learners), error);
}

fs::path ClassDirectory::journal_path(std::string_view name) const {
    return path_ / "journals" / learner_id(name);
}

std::optional<std::string> ClassDirectory::password_hash() const {
    std::optional<std::string> text = read_file(path_ / "teacher.pass");
    if (text) {
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
            text->pop_back();
        }
        if (text->empty()) {
            return std::nullopt;
        }
    }
    return text;
}

bool ClassDirectory::save_password_hash(const std::string& hash, std::string& error) const {
    return replace_file(path_ / "teacher.pass", hash + "\n", error);
}

}  // namespace classroom
