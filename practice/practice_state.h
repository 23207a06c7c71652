// The state of one run of the practice program: where it writes and reads the
// learner's records, the target speed, and the records so far (the journal's and
// this run's sessions), from which every session's focus is taken afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/record.h"
#include "practice/focus.h"
#include "practice/letters.h"

namespace journal {
class Writer;
}

namespace practice {

struct PracticeState {
    journal::Writer* journal = nullptr;  // none: the run writes nothing
    std::vector<journal::Record> records;
    std::string data_folder;  // where the word lists lie, ending in '/'; empty: here
    int target_cpm = DEFAULT_TARGET_CPM;
    std::uint64_t seed = 1;  // of the first session's lines; each session moves it on
    int saved_text_colour = 7;
    int saved_background = 0;
};

// A session's figures, for its record and its summary.
struct SessionFigures {
    int characters = 0;              // right keystrokes
    int errors = 0;                  // wrong keystrokes
    std::int64_t first_key_ms = -1;  // on the millisecond clock
    std::int64_t milliseconds = 0;   // from the first keystroke to the latest
    bool left = false;               // ended with ESC before its time
};

int session_speed(const SessionFigures& figures);
int session_accuracy_tenths(const SessionFigures& figures);

}  // namespace practice
