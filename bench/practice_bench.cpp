// The practice program's measures: how long a practice line takes to make, and
// the learning benchmark: simulated learners whose weak keys improve a little with
// every press type until every letter is at the target (150 characters a minute
// and 97% right over its latest presses), once through practice sessions and once
// through the courses' own lines in order. Prints tables; no test asserts them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "journal/key_recorder.h"
#include "journal/record.h"
#include "practice/learner.h"
#include "practice/line_generator.h"
#include "practice/word_list.h"
#include "tests/support/simulated_learner.h"

namespace {

using Clock = std::chrono::steady_clock;
using practice::Alphabet;

// The limit is tested before each session or course line, not at each key, so a run may pass it by
// the length of the last one.
constexpr std::int64_t MOST_KEYSTROKES = 3'000'000;
constexpr std::int64_t SESSION_MS = 150'000;
constexpr std::size_t COURSE_RECORD_CHARACTERS = 600;

std::string data_file(const std::string& name) {
    // The slash is joined to the macro at compile time, so BENCH_DATA_DIR has to be defined as a
    // string literal.
    return std::string(BENCH_DATA_DIR "/") + name;
}

char cp(const char* utf8) {
    // Gives the first byte only, so it is meant for one letter. In UTF-8 a Cyrillic letter takes
    // two bytes, in CP866 one, which is why the conversion comes first.
    return practice::to_cp866(utf8)[0];
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// --- a practice line's time -------------------------------------------------

void line_times(const std::vector<std::string>& words) {
    // The two cases differ in how many letters a line may use: the whole alphabet, or the home row
    // alone.
    struct Case {
        const char* name;
        practice::LetterSet met;
        const char* keys;
        std::vector<const char*> pairs;
    };
    const Case cases[] = {
        {"every letter, 3 keys 2 pairs",
         practice::alphabet_letters(Alphabet::russian),
         "ыжщ",
         {"ст", "щи"}},
        {"home row, pseudo-words", practice::home_row(Alphabet::russian), "жф", {"ав"}},
    };
    std::printf("| practice line (70 columns) | setup ms | line us median | line us max |\n");
    std::printf("|---|---:|---:|---:|\n");
    for (const Case& c : cases) {
        practice::Focus focus{practice::to_cp866(c.keys), {}};
        for (const char* pair : c.pairs) {
            focus.pairs.push_back(practice::to_cp866(pair));
        }
        const auto setup_start = Clock::now();
        // Making the generator is timed apart from making lines, because one generator serves many
        // lines: a session in learn_by_practice builds it once.
        practice::LineGenerator generator(words, c.met, focus);
        const double setup_ms =
            std::chrono::duration<double, std::milli>(Clock::now() - setup_start).count();
        // Each case starts from the same seed, so the figures of two runs are for the same lines.
        practice::Random random(1);
        std::vector<double> times;
        std::size_t total = 0;
        for (int i = 0; i < 2000; ++i) {
            const auto start = Clock::now();
            // The lengths are added up so that the lines are really used, and so that a generator
            // which gave nothing but empty lines is reported below.
            total += generator.line(practice::LINE_WIDTH, random).size();
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::printf("| %s | %.2f | %.1f | %.1f |\n", c.name, setup_ms, median(times),
                    *std::max_element(times.begin(), times.end()));
        if (total == 0) {
            std::printf("(no lines)\n");
        }
    }
    std::printf("\n");
}

// --- the learning benchmark -------------------------------------------------

bool every_letter_at_target(const std::vector<journal::Record>& records) {
    // Scores are worked out from all the records so far. A letter with no score counts as not at
    // the target, so one letter never typed is enough to make the answer false.
    const std::vector<practice::KeyScore> scores = practice::key_scores(records, Alphabet::russian);
    for (const char letter : practice::letters_of(practice::alphabet_letters(Alphabet::russian))) {
        const practice::KeyScore* found = nullptr;
        for (const practice::KeyScore& score : scores) {
            // Keys are strings, so the letter is made into a string of one character; a longer key
            // cannot match it.
            if (score.key == std::string(1, letter)) {
                found = &score;
            }
        }
        if (found == nullptr || practice::confidence(*found, practice::DEFAULT_TARGET_CPM) < 1) {
            return false;
        }
    }
    return true;
}

journal::Record record_of(const journal::KeyRecorder& recorder) {
    journal::Record record;
    // The entry is the same in every record made here. What sets the records apart is the key
    // statistics.
    record.entry = journal::TechniqueExercise{1, 1, 0, 0, 1};
    record.keys = recorder.statistics();
    return record;
}

// How a run ended. If reached is false, keystrokes is the count at which the run was given up, at
// or above the limit, and so only a lower bound.
struct Outcome {
    std::int64_t keystrokes = 0;
    bool reached = false;
};

// Repeats a session until the target or the limit: find the letters met, choose the focus from the
// scores, type generated lines, add a record. Each focus thus rests on all earlier sessions. The
// learner is a copy, so what it learns here does not reach the caller.
Outcome learn_by_practice(simulated::Learner learner, const std::vector<std::string>& words) {
    // The learner has used the technique course: every letter is met, none yet measured.
    std::vector<journal::Record> records = {journal::Record{{}, journal::TechniqueExercise{}, {}}};
    Outcome outcome;
    std::uint64_t seed = 7;
    while (outcome.keystrokes < MOST_KEYSTROKES) {
        const practice::LetterSet met = practice::letters_met(records, Alphabet::russian);
        const practice::Focus focus = practice::choose_focus(
            practice::key_scores(records, Alphabet::russian), met, practice::DEFAULT_TARGET_CPM);
        practice::LineGenerator generator(words, met, focus);
        // A new seed for each session gives new lines, while the fixed first seed makes the whole
        // run repeatable.
        practice::Random random(seed++);
        journal::KeyRecorder recorder(journal::Alphabet::russian);
        std::int64_t clock_ms = 0;
        // The time is simulated typing time, moved on by type_checked, not time on the wall. A
        // line begun before 150,000 ms is finished, so a session runs a little over.
        while (clock_ms < SESSION_MS) {
            outcome.keystrokes += simulated::type_checked(
                learner, recorder, generator.line(practice::LINE_WIDTH, random), clock_ms);
        }
        records.push_back(record_of(recorder));
        if (every_letter_at_target(records)) {
            outcome.reached = true;
            break;
        }
    }
    return outcome;
}

// The courses' own lines in order: the initial course's frames, the technique
// course's exercises and its speed-test texts, over and over.
std::vector<std::string> course_lines() {
    std::vector<std::string> lines;
    std::ifstream lessons(data_file("lessons/text1.txt"));
    for (std::string line; std::getline(lessons, line);) {
        // Blank lines and those starting with # or [ are not text to type.
        if (line.empty() || line[0] == '#' || line[0] == '[') {
            continue;
        }
        // Every line ends in its frame mark, one character of ASCII.
        lines.push_back(practice::to_cp866(line.substr(0, line.size() - 1)));
    }
    std::vector<int> files;
    // Exercises 1 to 16 and texts 20 to 25 are used; 17 to 19 are left out. A file that cannot be
    // opened simply adds no lines.
    for (int n = 1; n <= 16; ++n) {
        files.push_back(n);
    }
    for (int n = 20; n <= 25; ++n) {
        files.push_back(n);
    }
    for (const int n : files) {
        std::ifstream exercise(data_file("exercises/upr" + std::to_string(n) + ".txt"));
        for (std::string line; std::getline(exercise, line);) {
            if (!line.empty()) {
                lines.push_back(practice::to_cp866(line));
            }
        }
    }
    return lines;
}

// Types the lines in turn, starting over after the last, so the list must not be empty. The target
// is tested only when a record is complete, which keeps the costly scoring out of most rounds.
Outcome learn_by_courses(simulated::Learner learner, const std::vector<std::string>& lines) {
    std::vector<journal::Record> records;
    Outcome outcome;
    journal::KeyRecorder recorder(journal::Alphabet::russian);
    std::size_t in_record = 0;
    std::int64_t clock_ms = 0;
    for (std::size_t i = 0; outcome.keystrokes < MOST_KEYSTROKES; i = (i + 1) % lines.size()) {
        outcome.keystrokes += simulated::type_checked(learner, recorder, lines[i], clock_ms);
        in_record += lines[i].size();
        // A record closes at the end of the line that brings it to 600 characters: with lines of
        // 70 that is the ninth, at 630. The recorder is then cleared, or the next record would
        // count the same presses again.
        if (in_record >= COURSE_RECORD_CHARACTERS) {
            records.push_back(record_of(recorder));
            recorder.clear();
            in_record = 0;
            if (every_letter_at_target(records)) {
                outcome.reached = true;
                break;
            }
        }
    }
    return outcome;
}

struct LearnerCase {
    const char* name;
    std::vector<simulated::WeakKey> weak;
};

void learning_table(const std::vector<std::string>& words) {
    // The names sum up the numbers. For the first learner, ы and ж have 700 and 650 against 240
    // for щ, while щ has 0.35 against their 0.002 and names ш as the key it is confused with.
    const std::vector<LearnerCase> learners = {
        {"slow ы ж, ш for щ",
         {{cp("ы"), 700, 0.002, 0}, {cp("ж"), 650, 0.002, 0}, {cp("щ"), 240, 0.35, cp("ш")}}},
        {"slow ф э, errs on ъ",
         {{cp("ф"), 650, 0.002, 0}, {cp("э"), 700, 0.002, 0}, {cp("ъ"), 300, 0.3, cp("ь")}}},
        {"errs on п р, slow ц",
         {{cp("п"), 260, 0.12, cp("р")}, {cp("р"), 260, 0.12, cp("п")}, {cp("ц"), 800, 0.002, 0}}},
        {"slow е н г ш, errs on з",
         {{cp("е"), 600, 0.002, 0},
          {cp("н"), 550, 0.002, 0},
          {cp("г"), 650, 0.002, 0},
          {cp("ш"), 600, 0.002, 0},
          {cp("з"), 240, 0.2, cp("х")}}},
    };
    const std::vector<std::string> lines = course_lines();
    std::printf(
        "| learner | gap kept per press | practice keystrokes | course-lines keystrokes | practice "
        "/ courses |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    // The share of the gap left after each press. Over 100 presses 0.97 leaves about 5% of it and
    // 0.99 about 37%, so the second learner improves far more slowly.
    for (const double keep : {0.97, 0.99})
        for (const LearnerCase& c : learners) {
            simulated::Profile profile;
            profile.weak = c.weak;
            profile.keep_per_press = keep;
            // Both ways start from the same profile and the same seed, so the difference between
            // the counts comes from the lines typed.
            const Outcome practised = learn_by_practice(simulated::Learner(profile, 3), words);
            const Outcome coursed = learn_by_courses(simulated::Learner(profile, 3), lines);
            const auto shown = [](const Outcome& o) {
                char text[32];
                // A count that stopped at the limit is shown with > before it, since the true
                // number is not known.
                std::snprintf(text, sizeof text, o.reached ? "%lld" : ">%lld",
                              static_cast<long long>(o.keystrokes));
                return std::string(text);
            };
            std::printf(
                "| %s | %.2f | %s | %s | %.2f%s |\n", c.name, keep, shown(practised).c_str(),
                shown(coursed).c_str(),
                static_cast<double>(practised.keystrokes) / static_cast<double>(coursed.keystrokes),
                coursed.reached ? "" : " (courses never reached it)");
        }
}

}  // namespace

int main() {
    // Without the word list neither table can be made, so the program ends before it prints
    // anything.
    const auto words = practice::read_word_list(data_file("words1.ud"), Alphabet::russian);
    if (!words) {
        std::fprintf(stderr, "practice_bench: cannot read %s\n", data_file("words1.ud").c_str());
        return 1;
    }
    line_times(*words);
    learning_table(*words);
    return 0;
}
