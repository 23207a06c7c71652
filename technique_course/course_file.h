// The one open data file of the course, read as a text file: bytes as they are,
// except that a carriage return before a line feed is dropped and byte 26 ends
// the file. The name field is blank-padded; trailing blanks are not part of the
// name. Only regular files open, and only their first mebibyte is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/data_file.h"

namespace velta8 {

// How opening a data file went.
enum class FileProblem : std::uint8_t {
    none,
    missing,     // no file of that name
    unreadable,  // there, but it cannot be opened or read, or is not a regular file
    empty,       // opened, but nothing before its end
};

class CourseFile {
  public:
    // What get() returns at the end of the file.
    static constexpr int END = -1;

    // Opens the file of the blank-padded name read-only; any file opened before
    // is closed first. Reads ahead one character to tell an empty file.
    FileProblem open(const char* padded_name);
    void close();
    bool is_open() const { return file_ != nullptr; }

    // The next character, 0 to 255, or END. A read error ends the file too, and
    // so does its first mebibyte.
    int get();

  private:
    int next_byte();

    console::DataFile file_;
    std::size_t bytes_read_ = 0;
    bool ended_ = false;
    int pending_ = END;  // a character read ahead, already under the text rules
    bool has_pending_ = false;
};

}  // namespace velta8
