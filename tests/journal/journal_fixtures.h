// Small records, key statistics and journals the journal tests share, and a
// scratch directory that is removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "journal/record.h"
#include "tests/support/scratch_folder.h"

namespace journal_test {

using namespace journal;

// All fixtures fall in December 2026 at UTC+3 (180 minutes), so only the day and time given here
// set them apart.
inline Timestamp at(int day, int hour = 10, int minute = 0) {
    return Timestamp{2026, 12, day, hour, minute, 0, 180};
}

inline Record initial(int day, int exercise, int errors, int seconds,
                      Alphabet alphabet = Alphabet::russian) {
    return Record{at(day), InitialExercise{alphabet, exercise, 20, 1, errors, 0, 2, seconds}};
}

inline Record technique(int day, int exercise, int errors, int per_line_tenths, int seconds) {
    return Record{at(day), TechniqueExercise{exercise, 10, errors, per_line_tenths, seconds}};
}

// The duration follows from the speed by whole-number division: 363 characters at 180 a minute
// take 363 * 60 / 180 = 121 seconds. The speed must not be zero. The fixed accuracy, 989 tenths of
// a percent, matches 4 errors in 363 characters.
inline Record speed(int day, int chars_per_minute, int hour = 10) {
    return Record{at(day, hour),
                  SpeedTest{21, 363, 363 * 60 / chars_per_minute, 4, chars_per_minute, 989}};
}

inline Record left(int day, Unit unit, int exercise, int reached, int hour = 10) {
    return Record{at(day, hour), LeftExercise{unit, Alphabet::russian, exercise, reached}};
}

inline Record practice(int day, int chars_per_minute, int accuracy_tenths, int hour = 10) {
    return Record{at(day, hour), PracticeSession{Alphabet::russian, 400, 9, 150, chars_per_minute,
                                                 accuracy_tenths}};
}

// A key's statistics: `timed` of its `typed` presses took `time_ms` in all.
inline KeyStat key(std::string text, int typed, int errors, int timed, std::int64_t time_ms,
                   std::vector<Confusion> confusions = {}) {
    return KeyStat{std::move(text), typed, errors, std::move(confusions), timed, time_ms};
}

// A scratch folder whose files the journal's tests name by strings.
class ScratchDirectory {
  public:
    std::string operator/(const std::string& name) const { return (folder_ / name).string(); }
    std::string path() const { return folder_.path().string(); }

  private:
    test_support::ScratchFolder folder_{"journal-test"};
};

}  // namespace journal_test
