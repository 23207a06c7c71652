// The journal reader: lines are split as the bytes arrive, so that a journal of any
// size, or a file that is no journal at all, costs memory only for its records.
#include "journal/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace journal {

// Bytes enter through feed, which cuts them at line feeds and hands whole lines to take_line;
// there parse_line judges the line, and a record is passed on or a counter raised. A line split
// between two calls waits in partial_, so bytes may arrive in pieces of any length. finish comes
// last, since it settles an unfinished line and moves the contents out. read_journal drives the
// parser from a file, parse_journal from memory.
void JournalParser::take_line(std::string_view line) {
    ParsedLine parsed = parse_line(line);
    switch (parsed.kind) {
        case LineKind::record:
            if (sink_) {
                sink_(std::move(parsed.record));
            } else {
                contents_.records.push_back(std::move(parsed.record));
            }
            break;
        case LineKind::newer_version:
            ++contents_.newer;
            break;
        case LineKind::garbled:
            ++contents_.garbled;
            break;
        case LineKind::header:
        case LineKind::blank:
            break;
    }
}

void JournalParser::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // Tested before anything is appended, so partial_ stays within the limit: 4000 bytes held
        // and a piece of 96 still pass, a piece of 97 does not. After that only the flag remembers
        // the line, until its line feed comes.
        if (!overlong_ && partial_.size() + piece.size() > MAX_LINE_BYTES) {
            overlong_ = true;
            partial_.clear();
        }
        if (end == std::string_view::npos) {
            if (!overlong_) {
                partial_ += piece;
            }
            return;
        }
        if (overlong_) {
            ++contents_.garbled;
        } else if (partial_.empty()) {
            take_line(piece);
        } else {
            partial_ += piece;
            take_line(partial_);
        }
        partial_.clear();
        overlong_ = false;
        bytes.remove_prefix(end + 1);
    }
}

JournalContents JournalParser::finish() {
    // The unfinished line is not parsed even if it looks whole, because its last number may be cut
    // short: seconds=12 could be the start of seconds=120.
    if (overlong_ || !partial_.empty()) {
        contents_.torn_end = true;
    }
    partial_.clear();
    overlong_ = false;
    return std::move(contents_);
}

JournalContents parse_journal(std::string_view bytes) {
    JournalParser parser;
    parser.feed(bytes);
    return parser.finish();
}

JournalContents read_journal(const std::string& path) {
    // An empty sink tests false in take_line, so the records are kept in the contents.
    return read_journal(path, RecordSink{});
}

JournalContents read_journal(const std::string& path, RecordSink sink) {
    // Opened without waiting, and read only if it is a regular file: a FIFO would
    // wait for a writer, and a device may never end.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        JournalContents contents;
        if (errno == ENOENT) {
            contents.missing = true;
        } else {
            contents.error = std::strerror(errno);
        }
        return contents;
    }
    struct stat status {};
    std::string refused;
    if (fstat(fd, &status) != 0) {
        refused = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        refused = std::strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        refused = "not a regular file";
    }
    if (!refused.empty()) {
        close(fd);
        JournalContents contents;
        contents.error = refused;
        return contents;
    }
    JournalParser parser(std::move(sink));
    std::array<char, 65536> buffer{};
    std::string error;
    while (true) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            break;
        }
        parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    close(fd);
    JournalContents contents = parser.finish();
    // Records parsed before a failed read stay in the result beside the message, so a caller may
    // find both.
    contents.error = error;
    return contents;
}

}  // namespace journal
