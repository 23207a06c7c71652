// The one open data file of the course, read as a text file: bytes as they are,
// except that a carriage return before a line feed is dropped and byte 26 ends
// the file. The name field is blank-padded; trailing blanks are not part of the name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace velta8 {

// How opening a data file went.
enum class FileProblem : std::uint8_t {
    none,
    missing,     // no file of that name
    unreadable,  // there, but it cannot be opened or read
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

    // The next character, 0 to 255, or END. A read error ends the file too.
    int get();

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    int next_byte();

    std::unique_ptr<std::FILE, Closer> file_;
    bool ended_ = false;
    int pending_ = END;  // a character read ahead, already under the text rules
    bool has_pending_ = false;
};

}  // namespace velta8
