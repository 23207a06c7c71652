// The appending writer. A new journal is made complete with its header under a
// private name and linked into place, so that a reader or a second writer never
// sees a journal without its header line. Before each record the writer makes sure
// the file ends with a line feed: a line torn by a crash stays alone on its line.
#include "journal/writer.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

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

// Makes the directories along `directory` that are missing, each 0700. Directories
// that exist are left as they are.
int make_directories(const std::string& directory) {
    struct stat status {};
    if (stat(directory.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    const std::string parent = parent_of(directory);
    if (parent != directory) {
        if (const int error = make_directories(parent); error != 0) {
            return error;
        }
    }
    if (mkdir(directory.c_str(), DIRECTORY_MODE) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

bool write_all(int fd, std::string_view bytes) {
    while (true) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            if (static_cast<std::size_t>(written) == bytes.size()) {
                return true;
            }
            errno = ENOSPC;  // a short write to a regular file: the disk is full
            return false;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// Creates the journal with its header line unless it exists; 0 or an errno value.
int create_journal(const std::string& path) {
    static unsigned attempt = 0;
    const std::string private_name =
        path + ".new." + std::to_string(getpid()) + "." + std::to_string(++attempt);
    const int fd =
        open(private_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, FILE_MODE);
    if (fd < 0) {
        return errno;
    }
    // The umask may take bits away; the journal is 0600 whatever it is.
    const bool written = fchmod(fd, FILE_MODE) == 0 && write_all(fd, header_line());
    const int write_error = written ? 0 : errno;
    close(fd);
    int error = write_error;
    if (error == 0 && link(private_name.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        error = errno;
    }
    unlink(private_name.c_str());
    if (error == EPERM || error == ENOTSUP) {
        // A file system without hard links: create in place. A second writer that
        // opens the file in the moment before the header is written puts its record
        // first; the reader then takes the header for a line of its own.
        const int direct = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FILE_MODE);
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
    // Read as well as write: the last byte tells whether a line was left torn.
    constexpr int FLAGS = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path_.c_str(), FLAGS);
    if (fd < 0 && errno == ENOENT) {
        if (const int error = make_directories(parent_of(path_)); error != 0) {
            fail(errno_text(error));
            return false;
        }
        if (const int error = create_journal(path_); error != 0) {
            fail(errno_text(error));
            return false;
        }
        fd = open(path_.c_str(), FLAGS);
    }
    if (fd < 0) {
        fail(errno_text(errno));
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        fail("not a regular file");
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
    if (!write_all(fd_, bytes)) {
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
