// Reading a data file in binary with the rules of a text file applied here: a
// carriage return before a line feed is dropped, byte 26 ends the file.
#include "technique_course/course_file.h"

namespace velta8 {

namespace {

constexpr int LINE_FEED = 10;
constexpr int CARRIAGE_RETURN = 13;
constexpr int END_OF_TEXT = 26;

// The name without its trailing blanks: "upr7.ud " opens upr7.ud.
constexpr std::size_t NAME_SIZE = 16;

}  // namespace

FileProblem CourseFile::open(const char* padded_name) {
    close();
    char name[NAME_SIZE] = {};
    std::size_t length = 0;
    while (length + 1 < NAME_SIZE && padded_name[length] != '\0') {
        name[length] = padded_name[length];
        ++length;
    }
    while (length > 0 && name[length - 1] == ' ') {
        name[--length] = '\0';
    }

    console::DataFileProblem problem = console::DataFileProblem::none;
    file_ = console::open_data_file(name, problem);
    if (!file_) {
        return problem == console::DataFileProblem::missing ? FileProblem::missing
                                                            : FileProblem::unreadable;
    }
    // A directory opens but cannot be read; an empty file has no first character.
    const int first = get();
    if (first == END) {
        const bool failed = std::ferror(file_.get()) != 0;
        close();
        return failed ? FileProblem::unreadable : FileProblem::empty;
    }
    pending_ = first;
    has_pending_ = true;
    return FileProblem::none;
}

void CourseFile::close() {
    file_.reset();
    bytes_read_ = 0;
    ended_ = false;
    pending_ = END;
    has_pending_ = false;
}

int CourseFile::next_byte() {
    if (bytes_read_ >= console::MAX_DATA_FILE_BYTES) {
        return END;
    }
    const int byte = std::getc(file_.get());
    if (byte == EOF) {
        return END;
    }
    ++bytes_read_;
    return byte;
}

int CourseFile::get() {
    if (has_pending_) {
        has_pending_ = false;
        return pending_;
    }
    if (!file_ || ended_) {
        return END;
    }
    int c = next_byte();
    if (c == CARRIAGE_RETURN) {
        const int next = next_byte();
        if (next == LINE_FEED) {
            c = LINE_FEED;
        } else if (next != END) {
            std::ungetc(next, file_.get());
            --bytes_read_;  // read again, and counted, as the next character
        }
    }
    if (c == END || c == END_OF_TEXT) {
        ended_ = true;
        return END;
    }
    return c;
}

}  // namespace velta8
