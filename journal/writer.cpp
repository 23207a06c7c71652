// The appending writer. A new journal is made complete with its header under a
// private name and linked into place, so that a reader or a second writer never
// sees a journal without its header line. Before each record the writer makes sure
// the file ends with a line feed: a line torn by a crash stays alone on its line.
// The way to the journal is walked a folder at a time and never through a folder
// that another user owns or may write in, so that no one can plant a link that
// makes the learner's tutor write into a file of theirs choosing.
#include "journal/writer.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "system/write_all.h"

namespace journal {

namespace {

constexpr mode_t FILE_MODE = 0600;
constexpr mode_t DIRECTORY_MODE = 0700;

std::string errno_text(int error) {
    return std::strerror(error);
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

bool owned_by_user_or_root(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

// Why the folder open at `fd` is no safe place for the journal: another user's,
// or one that others may write in (a sticky folder such as /tmp excepted: there
// no one takes away or replaces what another has made). Empty when it is safe.
std::string unsafe_folder(int fd, const std::string& shown) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return errno_text(errno);
    }
    if (!owned_by_user_or_root(status.st_uid)) {
        return "the folder " + shown + " belongs to another user";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
        return "others may write in the folder " + shown;
    }
    return {};
}

// Opens the folder `name` inside `parent`, making it (0700) when it is missing.
// A symbolic link is taken only when its own folder is safe and its owner is the
// user or root, and the folder it leads to must be safe itself. -1 and `reason`
// when the way is refused.
int step_into(int parent, const std::string& name, const std::string& shown, std::string& reason) {
    for (int look = 0; look < 2; ++look) {
        struct stat status {};
        if (fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT ||
                (mkdirat(parent, name.c_str(), DIRECTORY_MODE) != 0 && errno != EEXIST)) {
                reason = errno_text(errno);
                return -1;
            }
            continue;  // made (or made meanwhile by another writer): look again
        }
        int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        if (S_ISLNK(status.st_mode)) {
            if (!owned_by_user_or_root(status.st_uid)) {
                reason = shown + " is a symbolic link of another user";
                return -1;
            }
        } else if (S_ISDIR(status.st_mode)) {
            flags |= O_NOFOLLOW;
        } else {
            reason = errno_text(ENOTDIR);
            return -1;
        }
        Descriptor folder(openat(parent, name.c_str(), flags));
        if (folder.get() < 0) {
            reason = errno_text(errno);
            return -1;
        }
        reason = unsafe_folder(folder.get(), shown);
        return reason.empty() ? folder.release() : -1;
    }
    reason = errno_text(ENOENT);
    return -1;
}

// The folder `path` (absolute), opened from the root one step at a time, every
// folder on the way looked at before it is entered; -1 and `reason` if refused.
int open_folder(const std::string& path, std::string& reason) {
    Descriptor folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        reason = errno_text(errno);
        return -1;
    }
    if (reason = unsafe_folder(folder.get(), "/"); !reason.empty()) {
        return -1;
    }
    std::string shown;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        shown += "/" + name;
        folder.reset(step_into(folder.get(), name, shown, reason));
        if (folder.get() < 0) {
            return -1;
        }
    }
    return folder.release();
}

// False with errno set when not all of `bytes` went.
bool write_all(int fd, std::string_view bytes) {
    const int error = sys::write_all(fd, bytes);
    errno = error;
    return error == 0;
}

// Appends `bytes` in one write. A write cut short (a full disk, a file size limit)
// is taken back, so that no half record is left in the journal; only where nothing
// was appended after it meanwhile.
bool append_whole(int fd, std::string_view bytes) {
    while (true) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (static_cast<std::size_t>(written) == bytes.size()) {
            return true;
        }
        const off_t end = lseek(fd, 0, SEEK_CUR);  // O_APPEND: just after these bytes
        struct stat status {};
        if (written > 0 && end >= written && fstat(fd, &status) == 0 && status.st_size == end) {
            [[maybe_unused]] const int undone = ftruncate(fd, end - written);
        }
        errno = ENOSPC;
        return false;
    }
}

// Creates the journal `name` in `folder` with its header line unless it exists;
// 0 or an errno value.
int create_journal(int folder, const std::string& name) {
    static unsigned attempt = 0;
    const std::string private_name =
        name + ".new." + std::to_string(getpid()) + "." + std::to_string(++attempt);
    const int fd = openat(folder, private_name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, FILE_MODE);
    if (fd < 0) {
        return errno;
    }
    // The umask may take bits away; the journal is 0600 whatever it is.
    const bool written = fchmod(fd, FILE_MODE) == 0 && write_all(fd, header_line());
    const int write_error = written ? 0 : errno;
    close(fd);
    int error = write_error;
    if (error == 0 && linkat(folder, private_name.c_str(), folder, name.c_str(), 0) != 0 &&
        errno != EEXIST) {
        error = errno;
    }
    unlinkat(folder, private_name.c_str(), 0);
    if (error == EPERM || error == ENOTSUP) {
        // A file system without hard links: create in place. A second writer that
        // opens the file in the moment before the header is written puts its record
        // first; the reader then takes the header for a line of its own.
        const int direct = openat(folder, name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, FILE_MODE);
        if (direct < 0) {
            return errno == EEXIST ? 0 : errno;
        }
        error = fchmod(direct, FILE_MODE) == 0 && write_all(direct, header_line()) ? 0 : errno;
        close(direct);
    }
    return error;
}

}  // namespace

Writer::Writer(std::string path, int failure_fd)
    : path_(std::move(path)), failure_fd_(failure_fd) {}

Writer::~Writer() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool Writer::append(const Entry& entry) {
    return append(Record{local_now(), entry});
}

bool Writer::append(const Record& record) {
    return append_line(format_record(record));
}

void Writer::fail(std::string reason) {
    if (!first_failure_.empty()) {
        return;
    }
    first_failure_ = std::move(reason);
    if (failure_fd_ >= 0) {
        const std::string message =
            "typing-tutor: журнал занятий не записан / cannot write the journal: " + path_ + ": " +
            first_failure_ + "\n";
        (void)write_all(failure_fd_, message);
    }
}

bool Writer::open_journal() {
    if (path_.empty() || path_[0] != '/') {
        fail("not an absolute path");
        return false;
    }
    std::string reason;
    const Descriptor folder(open_folder(parent_of(path_), reason));
    if (folder.get() < 0) {
        fail(reason);
        return false;
    }
    const std::string name = name_of(path_);
    // Read as well as write: the last byte tells whether a line was left torn. A
    // symbolic link is never followed to the journal.
    constexpr int FLAGS = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    int fd = openat(folder.get(), name.c_str(), FLAGS);
    if (fd < 0 && errno == ENOENT) {
        if (const int error = create_journal(folder.get(), name); error != 0) {
            fail(errno_text(error));
            return false;
        }
        fd = openat(folder.get(), name.c_str(), FLAGS);
    }
    if (fd < 0) {
        struct stat status {};
        const bool link = errno == ELOOP &&
                          fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(status.st_mode);
        fail(link ? "a symbolic link" : errno_text(errno));
        return false;
    }
    struct stat status {};
    std::string refused;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refused = "not a regular file";
    } else if (status.st_uid != geteuid()) {
        refused = "a file of another user";
    }
    if (!refused.empty()) {
        close(fd);
        fail(refused);
        return false;
    }
    fd_ = fd;
    return true;
}

bool Writer::append_line(std::string_view line) {
    if (fd_ < 0 && !open_journal()) {
        return false;
    }
    // The whole record goes out in one write; a line feed goes first where the file
    // does not end with one, and a header where something emptied the file.
    const std::string header = header_line();
    std::string_view prefix;
    struct stat status {};
    if (fstat(fd_, &status) == 0) {
        char last = '\n';
        if (status.st_size == 0) {
            prefix = header;
        } else if (pread(fd_, &last, 1, status.st_size - 1) == 1 && last != '\n') {
            prefix = "\n";
        }
    }
    std::string bytes;
    bytes.reserve(prefix.size() + line.size());
    bytes.append(prefix.data(), prefix.size());
    bytes.append(line.data(), line.size());
    if (!append_whole(fd_, bytes)) {
        fail(errno_text(errno));
        return false;
    }
    return true;
}

std::unique_ptr<Writer> journal_from_environment() {
    const char* path = std::getenv(JOURNAL_VARIABLE);
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    return std::make_unique<Writer>(path, isatty(STDERR_FILENO) != 0 ? -1 : STDERR_FILENO);
}

std::string default_journal_path() {
    const char* state_home = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state_home != nullptr && state_home[0] == '/') {
        base = state_home;
    } else {
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] == '/') {
            base = std::string(home) + "/.local/state";
        } else if (const passwd* entry = getpwuid(getuid());
                   entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
            base = std::string(entry->pw_dir) + "/.local/state";
        } else {
            return {};
        }
    }
    return base + "/typing-tutor/journal";
}

}  // namespace journal
