// Reads a journal back: every record it holds, and a count of the lines it had to
// pass over. Nothing in a journal, however damaged, stops the reader.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/record.h"

namespace journal {

struct JournalContents {
    std::vector<Record> records;  // in the order they were written
    std::size_t garbled = 0;      // lines that are no record (overlong ones included)
    std::size_t newer = 0;        // records of a newer format version
    bool torn_end = false;        // the last line had no line feed and was passed over
    bool missing = false;         // there is no journal at that path
    std::string error;            // why the journal could not be read, if it could not
};

// Takes each record as it is read, so that a large journal need not be held.
using RecordSink = std::function<void(Record&&)>;

// Feeds a journal's bytes in pieces of any size and sorts its lines. With a sink,
// the records go to it in their order and are not kept.
class JournalParser {
  public:
    JournalParser() = default;
    explicit JournalParser(RecordSink sink) : sink_(std::move(sink)) {}

    void feed(std::string_view bytes);
    // The end of the bytes: a last line without its line feed is torn.
    JournalContents finish();

  private:
    void take_line(std::string_view line);

    RecordSink sink_;
    JournalContents contents_;
    std::string partial_;
    bool overlong_ = false;
};

// Lines longer than this are garbage and are not kept in memory while skipped.
inline constexpr std::size_t MAX_LINE_BYTES = 4096;

JournalContents parse_journal(std::string_view bytes);
JournalContents read_journal(const std::string& path);
// The same, each record handed to `sink` instead of kept in the contents.
JournalContents read_journal(const std::string& path, RecordSink sink);

}  // namespace journal
