// A simulated learner, slower on ы and ж and typing ш for щ, goes through practice
// sessions of the real program on the scripted backend; the test reads the focus
// and the lines off the screen as the learner sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/scripted.h"
#include "journal/key_recorder.h"
#include "practice/driver.h"
#include "practice/learner.h"
#include "practice/letters.h"
#include "practice/line_generator.h"
#include "practice/word_list.h"
#include "tests/support/simulated_learner.h"

namespace practice {
namespace {

// Expects a one-letter string, which is two bytes in UTF-8 for Cyrillic but one in code page 866.
char cp(const char* utf8) {
    return to_cp866(utf8)[0];
}

// With keep_per_press at 1.0 the learner stays as weak as it began, which course_record relies on;
// the test's 0.95 lets the weakness fade with practice.
simulated::Profile planted(double keep_per_press) {
    simulated::Profile profile;
    profile.weak = {
        {cp("ы"), 700, 0.002, 0}, {cp("ж"), 650, 0.002, 0}, {cp("щ"), 240, 0.35, cp("ш")}};
    profile.keep_per_press = keep_per_press;
    return profile;
}

const std::vector<std::string>& russian_words() {
    static const auto words =
        read_word_list(TUTOR_DATA_DIR "/words1.ud", Alphabet::russian).value();
    return words;
}

// What the learner did before practice: the technique course, typed without
// learning anything, gives every letter its first figures.
journal::Record course_record() {
    // A learner of its own, so the typing done for the course teaches nothing to the one under
    // test.
    simulated::Learner learner(planted(1.0), 99);
    journal::KeyRecorder recorder(journal::Alphabet::russian);
    std::int64_t clock_ms = 0;
    std::string text;
    for (std::size_t i = 0; i < 900; ++i) {
        // Takes every seventh word (0, 7, 14 and so on), wrapping round at the end of the list, so
        // the text is spread over the list and the same on each run.
        text += russian_words()[i % 3000 * 7 % russian_words().size()] + ' ';
    }
    simulated::type_checked(learner, recorder, text, clock_ms);
    journal::Record record;
    // A technique record also marks the whole Russian alphabet as met, so ы, ж and щ can all come
    // into focus in the first session.
    record.entry = journal::TechniqueExercise{5, 40, 3, 1, 300};
    record.keys = recorder.statistics();
    return record;
}

std::string trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string{} : text.substr(first, last - first + 1);
}

// One entry per focus screen, filled in two steps: the keys and pairs when that screen appears,
// the words while its lines are typed.
struct SessionSeen {
    std::string focus_keys;  // code page 866
    std::vector<std::string> pairs;
    std::vector<std::string> words;  // of every line shown
};

// Plays the learner at the program's key waits: Space at the focus screen,
// the line's keys at the typing place, Space or ESC at the summary.
class PracticeRun {
  public:
    // The learner is held by reference and must outlive the run; the test asks it afterwards what
    // it has learned.
    PracticeRun(simulated::Learner& learner, int sessions)
        : learner_(learner), sessions_(sessions) {
        // The callback keeps this, so a PracticeRun has to stay where it was built while the
        // program runs.
        backend_.on_wait([this](const console::Screen& screen) { react(screen); });
    }

    void run(PracticeState& state) {
        const console::BackendScope scope(backend_);
        EXPECT_EQ(run_practice(state), 0);
    }
    const std::vector<SessionSeen>& seen() const { return seen_; }

  private:
    // The summary is told by its title, the typing place by the cursor on row 14, and what remains
    // is taken for a focus screen. Sessions are counted by focus screens seen, so with 8 sessions
    // the eighth summary finds 8 entries and gets ESC.
    void react(const console::Screen& screen) {
        if (screen.text(3, 4, 12) == "ИТОГ ЗАНЯТИЯ") {
            backend_.press(static_cast<int>(seen_.size()) >= sessions_ ? console::key::ESC
                                                                       : console::key::SPACE);
        } else if (screen.cursor_row() == 14) {
            typing(screen);
        } else {
            seen_.push_back(focus_of(screen));
            backend_.press(console::key::SPACE);
        }
    }

    void typing(const console::Screen& screen) {
        const std::string line = trimmed(screen.text(13, 5, 72));
        // This runs for each key awaited, so the words are noted only when the line changes;
        // otherwise a line of 60 keys would count its words 60 times or more.
        if (line != last_line_) {
            last_line_ = line;
            std::size_t at = 0;
            const std::string cp_line = to_cp866(line);
            while (at < cp_line.size()) {
                const std::size_t end = std::min(cp_line.find(' ', at), cp_line.size());
                // The entry exists already, because react() adds it at the focus screen before
                // pressing Space to start the lines.
                seen_.back().words.push_back(cp_line.substr(at, end - at));
                at = end + 1;
            }
        }
        // The wanted character stands on row 13, right above the cursor. After a wrong key the
        // cursor stays put, so the learner is asked for the same character again.
        const auto wanted = static_cast<char>(screen.cell(13, screen.cursor_column()).ch);
        const simulated::Learner::Stroke stroke = learner_.press(wanted);
        // The clock moves before the key goes in, so the program sees the stroke at the end of its
        // interval.
        backend_.set_milliseconds(backend_.monotonic_milliseconds() + stroke.interval_ms);
        // Without the unsigned cast a Cyrillic letter would reach the backend as a negative key
        // code.
        backend_.press(static_cast<std::uint8_t>(stroke.typed));
    }

    // Reads rows 4 to 6, room for three keys at column 6 and three pairs at column 36. Blank
    // places are skipped, so a shorter focus gives shorter lists.
    static SessionSeen focus_of(const console::Screen& screen) {
        SessionSeen session;
        for (int row = 4; row <= 6; ++row) {
            if (const std::string key = to_cp866(trimmed(screen.text(row, 6, 1))); !key.empty()) {
                session.focus_keys += key;
            }
            if (const std::string pair = to_cp866(trimmed(screen.text(row, 36, 2)));
                pair.size() == 2) {
                session.pairs.push_back(pair);
            }
        }
        return session;
    }

    console::ScriptedBackend backend_;
    simulated::Learner& learner_;
    int sessions_ = 0;
    std::vector<SessionSeen> seen_;
    std::string last_line_;
};

// Matches against the focus read off the screen, so it tests what the learner was told and not
// what the program holds inside.
bool holds_focus(const std::string& word, const SessionSeen& session) {
    for (const char key : session.focus_keys) {
        if (word.find(key) != std::string::npos) {
            return true;
        }
    }
    for (const std::string& pair : session.pairs) {
        if (word.find(pair) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The course record supplies the first weak figures, eight sessions follow on one learner, and the
// checks then go over the first session, the later focus and the records left.
TEST(SimulatedLearner, PracticeFocusesOnThePlantedKeysAndMovesOnOnceLearned) {
    simulated::Learner learner(planted(0.95), 5);
    PracticeState state;
    state.records.push_back(course_record());
    state.seed = 17;
    state.data_folder = TUTOR_DATA_DIR "/";
    constexpr int SESSIONS = 8;
    PracticeRun run(learner, SESSIONS);
    run.run(state);
    const std::vector<SessionSeen>& seen = run.seen();
    ASSERT_GE(seen.size(), static_cast<std::size_t>(SESSIONS));

    // The first session works on exactly the planted keys.
    const SessionSeen& first = seen.front();
    // Compared as sets, since the order of the three keys on the screen does not matter here.
    EXPECT_EQ(std::set<char>(first.focus_keys.begin(), first.focus_keys.end()),
              (std::set<char>{cp("ы"), cp("ж"), cp("щ")}));
    EXPECT_FALSE(first.pairs.empty());
    ASSERT_FALSE(first.words.empty());
    std::size_t holding = 0;
    for (const std::string& word : first.words) {
        holding += holds_focus(word, first) ? 1 : 0;
    }
    EXPECT_GE(holding * 2, first.words.size()) << holding << " of " << first.words.size();
    const std::vector<double> in_list = letter_shares(russian_words());
    const std::vector<double> in_lines = letter_shares(first.words);
    // The same threefold rule as for the line generator, here measured on lines the learner was
    // really shown in the first session.
    for (const char key : first.focus_keys) {
        const auto byte = static_cast<unsigned char>(key);
        EXPECT_GE(in_lines[byte], 3 * in_list[byte]) << to_utf8(std::string(1, key));
    }

    // Learned: the focus moves on to other keys.
    EXPECT_TRUE(learner.weak_key_learned(cp("ы")) && learner.weak_key_learned(cp("ж")) &&
                learner.weak_key_learned(cp("щ")));
    // The first session is skipped, as it must hold the planted keys. One later session free of ы,
    // ж and щ is enough; the size check above keeps begin() + 1 valid.
    const auto moved_on =
        std::find_if(seen.begin() + 1, seen.end(), [](const SessionSeen& session) {
            return session.focus_keys.find_first_of(to_cp866("ыжщ")) == std::string::npos;
        });
    EXPECT_NE(moved_on, seen.end());
    // Every session left its record with its statistics.
    std::size_t practice_records = 0;
    // The course record put in at the start is of another type and is passed over, so exactly one
    // practice record per session must remain.
    for (const journal::Record& record : state.records) {
        if (std::holds_alternative<journal::PracticeSession>(record.entry)) {
            ++practice_records;
            EXPECT_FALSE(record.keys.empty());
        }
    }
    EXPECT_EQ(practice_records, static_cast<std::size_t>(SESSIONS));
}

}  // namespace
}  // namespace practice
