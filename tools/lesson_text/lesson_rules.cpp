// The layout and teaching-order rules of the lesson text files, and the check
// that reports every place where a file breaks them.
#include "tools/lesson_text/lesson_rules.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "initial_course/alphabet_tables.h"
#include "tools/lesson_text/writing_rules.h"

namespace lesson_text {

namespace {

using ud6::DRILL_GROUP_END;
using ud6::drill_starts;

constexpr char GROUP_END = DRILL_GROUP_END;

std::string_view drills_of(int alphabet) {
    return ud6::drill_string(static_cast<std::int16_t>(alphabet)).data();
}

// The index is kept per alphabet because the same exercise may begin at a different place in each
// alphabet's drill string.
std::size_t drill_start(std::size_t i, int alphabet) {
    return static_cast<std::size_t>(
        drill_starts[i].index[ud6::alphabet_row(static_cast<std::int16_t>(alphabet))]);
}

// The drill items of exercise e, as the course runs them: two keys each, three
// characters apart, groups ended by the group mark.
int drill_item_count(int alphabet, int exercise) {
    const std::string_view drills = drills_of(alphabet);
    for (std::size_t i = 0; i < drill_starts.size(); ++i) {
        if (drill_starts[i].exercise != exercise) {
            continue;
        }
        // An entry stores no length: its drills run up to the start of the next entry, and those
        // of the last entry to the end of the string. With starts at 0 and 40, the first entry
        // covers 0 to 39.
        const std::size_t to =
            i + 1 < drill_starts.size() ? drill_start(i + 1, alphabet) : drills.size();
        int items = 0;
        std::size_t k = drill_start(i, alphabet);
        // A step of three passes an item's two keys and the character behind them, so a group mark
        // in that third place goes with the item. A mark found where an item would begin is passed
        // alone and not counted. Six characters with items at 0 and 3 give 2 items.
        while (k + 1 < to) {
            if (drills[k] == GROUP_END) {
                ++k;
            } else {
                ++items;
                k += 3;
            }
        }
        return items;
    }
    return 0;
}

// How often the lesson frames after a drill group type each key it has shown.
constexpr int MIN_NEW_KEY_USES = 3;

bool contains(std::string_view keys, char c) {
    return keys.find(c) != std::string_view::npos;
}

// Appends only the keys not there yet, in the order they come: "ab" with "bcb" becomes "abc". The
// key sets stay free of duplicates, so a check that walks one names a missing key once.
void add_keys(std::string& keys, std::string_view more) {
    for (const char c : more) {
        if (!contains(keys, c)) {
            keys += c;
        }
    }
}

// Code page 866 capitals: а to п are 160 to 175 and А to П 128 to 143; с to я are
// 225 to 239 and С to Я 145 to 159; the course's er, the Latin p, has Р (144).
char capital_of(int alphabet, char small) {
    // Where char is signed, the Cyrillic bytes are negative, and the comparison with 225 below
    // would fail for them.
    const auto byte = static_cast<unsigned char>(small);
    if (alphabet == LATIN) {
        return static_cast<char>(byte - 'a' + 'A');
    }
    // This must come before the arithmetic: the Latin p is 112, and taking 32 from it would give
    // the Latin P, 80.
    if (small == 'p') {
        return static_cast<char>(144);
    }
    // The small letters lie in two blocks with different distances to their capitals: 160 - 32 is
    // 128, while 225 - 80 is 145.
    return static_cast<char>(byte >= 225 ? byte - 80 : byte - 32);
}

// Cuts the drill string into groups by exercise, then derives the key sets from it; the letters
// must be complete before the capitals are made from them. It must not call key_plan, whose static
// plans are still being built while this runs.
KeyPlan make_key_plan(int alphabet) {
    const std::string_view drills = drills_of(alphabet);
    KeyPlan plan;
    for (std::size_t i = 0; i < drill_starts.size(); ++i) {
        const std::size_t from = drill_start(i, alphabet);
        const std::size_t to =
            i + 1 < drill_starts.size() ? drill_start(i + 1, alphabet) : drills.size();
        auto& groups = plan.groups[static_cast<std::size_t>(drill_starts[i].exercise)];
        std::string group;
        for (std::size_t k = from; k < to; ++k) {
            // Only a mark closes a group. Characters after an entry's last mark join no group,
            // though the pass below still puts them among the drill characters.
            if (drills[k] == GROUP_END) {
                groups.push_back(group);
                group.clear();
            } else {
                add_keys(group, std::string_view(&drills[k], 1));
            }
        }
    }
    for (const char c : drills) {
        if (c != GROUP_END) {
            add_keys(plan.drill_characters, std::string_view(&c, 1));
        }
    }
    // Only the groups of exercises 1 to 4 count as letters. Later groups must stay out, because
    // each of these keys goes through capital_of, whose arithmetic holds for letters alone.
    for (int exercise = 1; exercise <= 4; ++exercise) {
        for (const auto& group : plan.groups[static_cast<std::size_t>(exercise)]) {
            add_keys(plan.letters, group);
        }
    }
    for (const char c : plan.letters) {
        plan.capitals += capital_of(alphabet, c);
    }
    return plan;
}

std::string shown(std::string_view cp866_text) {
    return console::to_utf8(cp866_text);
}

// Control bytes are named by number, as a line feed or an escape would garble the report: a line
// feed becomes byte 10.
std::string shown(char c) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
        return "byte " + std::to_string(static_cast<unsigned char>(c));
    }
    return std::string("\"").append(shown(std::string_view(&c, 1))).append("\"");
}

// The keys the frames of an exercise know before its first drill group: all
// groups of earlier exercises, and the capitals from exercise 7 on.
std::string keys_before(int alphabet, int exercise) {
    const KeyPlan& plan = key_plan(alphabet);
    // The blank counts as known from the start, so no frame is faulted for using it and it is not
    // taken for a newly shown key.
    std::string keys = " ";
    for (int e = 1; e < exercise; ++e) {
        for (const auto& group : plan.groups[static_cast<std::size_t>(e)]) {
            add_keys(keys, group);
        }
    }
    if (exercise >= CAPITALS_EXERCISE) {
        add_keys(keys, plan.capitals);
    }
    return keys;
}

bool has_any(std::string_view text, std::string_view keys) {
    return std::any_of(text.begin(), text.end(), [&](char c) { return contains(keys, c); });
}

// Checks one section and appends what it finds to the caller's list. It holds references to the
// section and the list, so both must outlive it. No check stops the next: a section with a wrong
// frame count still has its frames examined.
class SectionCheck {
  public:
    SectionCheck(int alphabet, const Section& section, std::vector<std::string>& problems)
        : alphabet_(alphabet),
          exercise_(section.exercise),
          section_(section),
          plan_(key_plan(alphabet)),
          problems_(problems) {}

    void run() {
        check_extent();
        check_counts();
        if (exercise_ == WORD_EXERCISE) {
            check_words();
        }
        check_frames();
    }

  private:
    std::string where() const { return "exercise " + std::to_string(exercise_); }

    std::string where(std::size_t frame) const {
        return where() + ", frame " + std::to_string(frame + 1) + " \"" +
               shown(section_.frames[frame].text) + "\"";
    }

    void report(std::string problem) { problems_.push_back(std::move(problem)); }

    void check_extent() {
        if (!section_.closed) {
            report(where() + ": no end mark \"~\" before the end of the file");
            return;
        }
        const std::size_t limit = section_limit(alphabet_, exercise_);
        // The end is the offset of the end mark itself, and that mark may stand on the last byte
        // of the place, so equality is allowed.
        if (section_.end > limit) {
            report(where() + ": the section runs to offset " + std::to_string(section_.end) +
                   ", past the last byte of its place, " + std::to_string(limit));
        }
    }

    void check_counts() {
        const int wanted = lesson_frame_count(alphabet_, exercise_);
        if (static_cast<int>(section_.frames.size()) != wanted) {
            report(where() + ": " + std::to_string(section_.frames.size()) + " frames, not " +
                   std::to_string(wanted));
        }
        const auto marks = std::count_if(section_.frames.begin(), section_.frames.end(),
                                         [](const Frame& f) { return f.mark == SECTION_MARK; });
        const int wanted_marks = section_mark_count(alphabet_, exercise_);
        if (marks != wanted_marks) {
            report(where() + ": " + std::to_string(marks) + " section marks \"}\", not " +
                   std::to_string(wanted_marks));
        }
    }

    void check_words() {
        // Each word takes its letters and one closing byte, the end mark closing the last: two
        // words of three letters would make 8 bytes. The size means something only for a closed
        // section, hence the test beside it.
        const std::size_t size = section_.end + 1 - section_.start;
        if (section_.closed && size != WORD_COUNT * (WORD_LENGTH + 1)) {
            report(where() + ": the section holds " + std::to_string(size) + " bytes, not " +
                   std::to_string(WORD_COUNT * (WORD_LENGTH + 1)));
        }
        for (std::size_t i = 0; i < section_.frames.size(); ++i) {
            const Frame& frame = section_.frames[i];
            if (frame.text.size() != WORD_LENGTH) {
                report(where(i) + ": a word of " + std::to_string(frame.text.size()) +
                       " letters, not " + std::to_string(WORD_LENGTH));
            }
            const bool last = i + 1 == section_.frames.size();
            if (!last && frame.mark != WORD_MARK) {
                report(where(i) + ": ended by " + shown(frame.mark) + ", not by a blank");
            }
        }
    }

    // The keys a frame may use: those learned before the exercise, plus the groups
    // shown so far in it.
    std::string keys_of_run(std::size_t run) const {
        std::string keys = keys_before(alphabet_, exercise_);
        if (exercise_ == WORD_EXERCISE || exercise_ == 6) {
            return keys;
        }
        const auto& groups = plan_.groups[static_cast<std::size_t>(exercise_)];
        // Runs count from 0, so the first run already has the first group. A run beyond the last
        // group gets all groups instead of reading past the list.
        for (std::size_t g = 0; g < groups.size() && g <= run; ++g) {
            add_keys(keys, groups[g]);
        }
        return keys;
    }

    void check_text(std::size_t i) {
        const std::string& text = section_.frames[i].text;
        if (text.size() > MAX_FRAME_LENGTH) {
            report(where(i) + ": " + std::to_string(text.size()) + " characters, more than " +
                   std::to_string(MAX_FRAME_LENGTH));
        }
        // In the word exercise the blank is a mark between frames, so the rules on blanks below do
        // not apply.
        if (exercise_ == WORD_EXERCISE) {
            return;
        }
        // Taking the first and last character needs a text that is not empty; read_section ensures
        // it by storing one character before it looks for a mark.
        if (text.front() == ' ' || text.back() == ' ') {
            report(where(i) + ": starts or ends with a blank");
        }
        if (text.find("  ") != std::string::npos) {
            report(where(i) + ": two blanks in a row");
        }
    }

    void check_keys(std::size_t i, std::string_view allowed, bool remedial) {
        const std::string& text = section_.frames[i].text;
        // Characters already reported for this frame, so that a key typed five times gives one
        // message.
        std::string reported;
        for (const char c : text) {
            if (contains(reported, c)) {
                continue;
            }
            if (!contains(allowed, c)) {
                reported += c;
                report(where(i) + ": " + shown(c) + " is not a key learned by this point");
            } else if (remedial && c != ' ' && !contains(plan_.drill_characters, c)) {
                reported += c;
                report(where(i) + ": " + shown(c) +
                       " cannot be drilled by cryptograms, yet remediation is on");
            }
        }
    }

    void check_frames() {
        // Remediation carries over into exercises 5 and 6 from an earlier exercise.
        bool remedial = exercise_ == WORD_EXERCISE || exercise_ == 6;
        std::size_t run = 0;
        std::string run_text;
        for (std::size_t i = 0; i < section_.frames.size(); ++i) {
            const Frame& frame = section_.frames[i];
            // Once on, remediation stays on to the end of the section, and the frame that carries
            // the mark is itself checked under it.
            remedial = remedial || frame.mark == REMEDIAL_MARK;
            check_text(i);
            check_keys(i, keys_of_run(run), remedial);
            check_purpose(i);
            run_text += frame.text;
            // The frame with the section mark still belongs to the run it ends, so the run
            // advances only after its checks. The last frame closes its run whatever its mark, or
            // the final group would go unchecked.
            if (frame.mark == SECTION_MARK || i + 1 == section_.frames.size()) {
                check_new_keys(run, run_text);
                ++run;
                run_text.clear();
            }
        }
        std::string all;
        for (const Frame& frame : section_.frames) {
            all += frame.text;
        }
        // These two exercises show no group of their own to the key check; instead, their frames
        // together must type every letter of exercises 1 to 4.
        if (exercise_ == WORD_EXERCISE || exercise_ == 6) {
            check_all_present(all, plan_.letters, where());
        }
        // The capitals exercise gives every capital its place at least once.
        if (exercise_ == CAPITALS_EXERCISE) {
            check_all_present(all, plan_.capitals, where());
        }
    }

    // Exercises 7, 8 and 9 drill capitals, punctuation and digits in every frame.
    void check_purpose(std::size_t i) {
        const std::string& text = section_.frames[i].text;
        if (exercise_ == CAPITALS_EXERCISE && !has_any(text, plan_.capitals)) {
            report(where(i) + ": no capital letter");
        }
        if (exercise_ == PUNCTUATION_EXERCISE || exercise_ == DIGITS_EXERCISE) {
            std::string keys;
            for (const auto& group : plan_.groups[static_cast<std::size_t>(exercise_)]) {
                add_keys(keys, group);
            }
            if (!has_any(text, keys)) {
                report(where(i) +
                       (exercise_ == DIGITS_EXERCISE ? ": no digit" : ": no punctuation mark"));
            }
        }
    }

    // Every run of lesson frames types the keys its drill group has just shown,
    // each often enough to be practised, not met once.
    void check_new_keys(std::size_t run, std::string_view run_text) {
        const auto& groups = plan_.groups[static_cast<std::size_t>(exercise_)];
        // A run without a drill group has no new keys to practise. A surplus of runs shows up in
        // check_counts as too many section marks.
        if (run >= groups.size()) {
            return;
        }
        std::string known = keys_before(alphabet_, exercise_);
        for (std::size_t g = 0; g < run; ++g) {
            add_keys(known, groups[g]);
        }
        // Only keys new in this group must be practised: after "ab", a group "bc" leaves just "c".
        // A group that repeats known keys asks for nothing.
        std::string fresh;
        for (const char c : groups[run]) {
            if (!contains(known, c)) {
                fresh += c;
            }
        }
        const std::string place = where() + ", run " + std::to_string(run + 1);
        check_all_present(run_text, fresh, place);
        for (const char c : fresh) {
            const auto times = std::count(run_text.begin(), run_text.end(), c);
            // A count of 0 is left out because check_all_present has just reported that key as
            // never typed; 1 and 2 are reported here.
            if (times > 0 && times < MIN_NEW_KEY_USES) {
                report(place + ": types " + shown(c) + " fewer than " +
                       std::to_string(MIN_NEW_KEY_USES) + " times (" + std::to_string(times) + ")");
            }
        }
    }

    void check_all_present(std::string_view text, std::string_view keys, const std::string& place) {
        for (const char c : keys) {
            if (!contains(text, c)) {
                report(place + ": never types " + shown(c));
            }
        }
    }

    int alphabet_ = LATIN;
    int exercise_ = 0;
    const Section& section_;
    const KeyPlan& plan_;
    std::vector<std::string>& problems_;
};

bool is_filler(char c) {
    return c == ' ' || c == '\n';
}

}  // namespace

// The table gives the offset of the byte before the section's first one. read_section therefore
// starts one past it, and section_limit lets the preceding section's end mark stand on it.
std::int16_t lesson_offset(int alphabet, int exercise) {
    return ud6::lesson_offsets_table[ud6::alphabet_row(static_cast<std::int16_t>(alphabet))]
                                    [static_cast<std::size_t>(exercise)];
}

std::size_t section_limit(int alphabet, int exercise) {
    // The last exercise has no successor to bound it, so it gets the largest value of the type,
    // which no end offset exceeds.
    if (exercise == EXERCISES) {
        return static_cast<std::size_t>(-1);
    }
    return static_cast<std::size_t>(lesson_offset(alphabet, exercise + 1));
}

int lesson_frame_count(int alphabet, int exercise) {
    const int count = ud6::frame_count_table[ud6::alphabet_row(static_cast<std::int16_t>(alphabet))]
                                            [static_cast<std::size_t>(exercise)];
    // Exercises 5 to 7 set the bar one above their count before the first frame;
    // the others count down one cell for each of the two frames of a drill item.
    if (exercise >= WORD_EXERCISE && exercise <= CAPITALS_EXERCISE) {
        return count + 1;
    }
    // A table count of 30 with 5 drill items leaves 20 lesson frames.
    return count - 2 * drill_item_count(alphabet, exercise);
}

// Both plans are built on the first call and live until the program ends, so callers may keep the
// reference.
const KeyPlan& key_plan(int alphabet) {
    // The alphabet number is the index into this array, so the order here must match the values of
    // LATIN and RUSSIAN.
    static const std::array<KeyPlan, 2> plans = {make_key_plan(LATIN), make_key_plan(RUSSIAN)};
    return plans[static_cast<std::size_t>(alphabet)];
}

int section_mark_count(int alphabet, int exercise) {
    const auto& groups = key_plan(alphabet).groups[static_cast<std::size_t>(exercise)];
    // Marks stand between runs, one run to a group: three groups need two marks. Without the test
    // for no groups the answer would be -1.
    return groups.empty() ? 0 : static_cast<int>(groups.size()) - 1;
}

// Splits a section into frames, each with the mark that ended it. Reading starts at the table's
// offset and stops at the first end mark, not at the section's limit. A section that lacks its own
// end mark thus runs into the next one, and check_extent reports it as too long.
Section read_section(std::string_view file, int alphabet, int exercise) {
    Section section;
    section.exercise = exercise;
    // The sum is made in int before the cast, so a table value of -1 would give offset 0.
    section.start = static_cast<std::size_t>(lesson_offset(alphabet, exercise) + 1);
    section.end = file.size();
    const char frame_end = exercise == WORD_EXERCISE ? WORD_MARK : FRAME_MARK;
    const auto is_mark = [&](char c) {
        return c == frame_end || c == REMEDIAL_MARK || c == SECTION_MARK || c == END_MARK;
    };
    std::size_t pos = section.start;
    while (pos < file.size()) {
        Frame frame;
        frame.offset = pos;
        // The first character is taken without asking whether it is a mark, so of two marks in a
        // row the second begins the next frame's text.
        frame.text += file[pos];
        while (pos + 1 < file.size() && !is_mark(file[pos + 1])) {
            frame.text += file[++pos];
        }
        // The file ended inside the text: the frame is kept with a zero byte as its mark, and the
        // section stays unclosed with its end at the file size.
        if (pos + 1 >= file.size()) {
            frame.mark = '\0';
            section.frames.push_back(std::move(frame));
            return section;
        }
        frame.mark = file[pos + 1];
        section.frames.push_back(std::move(frame));
        // The position is on the last character of the text; two steps pass the mark and reach the
        // next frame. For "ab~" from offset 0 it goes from 1 to 3, and the end is set to 2, where
        // the mark stands.
        pos += 2;
        if (section.frames.back().mark == END_MARK) {
            section.end = pos - 1;
            section.closed = true;
            return section;
        }
    }
    return section;
}

// Scans the whole file for forbidden bytes, then checks each exercise from its own table offset,
// so one section of the wrong length does not shift the reading of those after it. An empty result
// means no rule was found broken.
std::vector<std::string> check_lesson_file(std::string_view file, int alphabet) {
    std::vector<std::string> problems;
    for (std::size_t offset = 0; offset < file.size(); ++offset) {
        const auto byte = static_cast<unsigned char>(file[offset]);
        if (byte == ']') {
            problems.push_back("byte 93 \"]\" at offset " + std::to_string(offset) +
                               ": that key is typed as the hard sign");
        } else if (byte == console::key::CYRILLIC_ER) {
            problems.push_back("byte 224 at offset " + std::to_string(offset) +
                               ": the course stores the er as the Latin \"p\"");
        }
    }
    // The first byte not yet claimed by a section; what lies from here to the next section's start
    // must be filler.
    std::size_t filler_from = 0;
    for (int exercise = 1; exercise <= EXERCISES; ++exercise) {
        const Section section = read_section(file, alphabet, exercise);
        for (std::size_t offset = filler_from; offset < section.start && offset < file.size();
             ++offset) {
            if (!is_filler(file[offset])) {
                problems.push_back("offset " + std::to_string(offset) + " before exercise " +
                                   std::to_string(exercise) + ": " + shown(file[offset]) +
                                   " between sections, where only blanks and line feeds go");
                // One message per gap is enough, since stray text would otherwise be reported byte
                // by byte.
                break;
            }
        }
        SectionCheck(alphabet, section, problems).run();
        check_writing(section, alphabet, problems);
        // The maximum keeps this from moving back when an earlier section ran past a later one. An
        // unclosed section claims the rest of the file, so its text is not reported again as stray
        // bytes.
        filler_from = std::max(filler_from, section.closed ? section.end + 1 : file.size());
    }
    for (std::size_t offset = filler_from; offset < file.size(); ++offset) {
        if (!is_filler(file[offset])) {
            problems.push_back("offset " + std::to_string(offset) + ": " + shown(file[offset]) +
                               " after the last section");
            break;
        }
    }
    return problems;
}

}  // namespace lesson_text
