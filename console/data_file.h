// Opening a program's data file for reading: without blocking, since a FIFO or
// a device named like a data file would hold open() or every read for ever,
// and only when it is a regular file. No data file is larger than a mebibyte.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

// The most bytes a program reads of one data file; the rest is not looked at.
inline constexpr std::size_t MAX_DATA_FILE_BYTES = std::size_t{1} << 20;

enum class DataFileProblem : std::uint8_t {
    none,
    missing,     // no file of that name
    unreadable,  // there, but it cannot be opened or is not a regular file
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using DataFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens the named file read-only as a binary stream; null with the problem
// otherwise. A directory, a FIFO, a device or a socket is unreadable.
inline DataFile open_data_file(const char* name, DataFileProblem& problem) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ENOENT ? DataFileProblem::missing : DataFileProblem::unreadable;
        return nullptr;
    }
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        problem = DataFileProblem::unreadable;
        return nullptr;
    }
    DataFile file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        problem = DataFileProblem::unreadable;
        return nullptr;
    }
    problem = DataFileProblem::none;
    return file;
}

}  // namespace console
