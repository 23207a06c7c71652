// Appends records to a journal file: each record is one write(2) on a descriptor
// opened with O_APPEND, so that two tutors writing at once never mix their lines.
// A failure never stops the caller: it is remembered, and said once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "journal/record.h"

namespace journal {

class Writer {
  public:
    // `failure_fd` receives one line at the first failure, "typing-tutor: журнал
    // занятий не записан / cannot write the journal: PATH: REASON"; -1 says
    // nothing. Nothing is opened or created before the first record.
    explicit Writer(std::string path, int failure_fd = -1);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Stamps the entry with the local time and appends it. False when it could not
    // be written; the course goes on either way.
    bool append(const Entry& entry);
    bool append(const Record& record);

    const std::string& path() const { return path_; }
    // Why the first failure happened; empty while every record was written.
    const std::string& first_failure() const { return first_failure_; }

  private:
    bool append_line(std::string_view line);
    bool open_journal();
    void fail(std::string reason);

    std::string path_;
    int failure_fd_ = -1;
    int fd_ = -1;
    std::string first_failure_;
};

// The environment variable that names the journal the courses append to.
inline constexpr const char* JOURNAL_VARIABLE = "TYPING_TUTOR_JOURNAL";

// The writer a course appends with: for the journal named in JOURNAL_VARIABLE,
// saying a failure on standard error only where that is no terminal (so that it
// never lands on the course's screen); none when the variable is unset or empty.
std::unique_ptr<Writer> journal_from_environment();

// The journal of the learner: $XDG_STATE_HOME/typing-tutor/journal, or
// ~/.local/state/typing-tutor/journal when XDG_STATE_HOME is unset, empty or not an
// absolute path. Empty when there is no home either.
std::string default_journal_path();

}  // namespace journal
