// The practice program's run: for each session the focus is taken afresh from the
// records (the journal's and this run's), the session screen shows it and waits
// for Space, the lines follow until the session's time is up, the record is
// written and the summary shows how the focus keys moved.
#include "practice/driver.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
#include "journal/key_recorder.h"
#include "journal/reader.h"
#include "journal/writer.h"
#include "practice/learner.h"
#include "practice/line_generator.h"
#include "practice/screen_texts.h"
#include "practice/session_screen.h"
#include "practice/summary_screen.h"
#include "practice/word_list.h"

namespace practice {

namespace {

using console::cp866;

constexpr auto NO_WORDS = cp866(u8"НЕ НАЙДЕН СПИСОК СЛОВ");
// The bound is inclusive: 1000 is still taken as a target, while 1001 is refused and the default
// applies.
constexpr int MOST_TARGET_CPM = 1000;

// What a session began with: the focus and the scores it was chosen from.
struct SessionPlan {
    Alphabet alphabet = Alphabet::russian;
    LetterSet met;
    std::vector<KeyScore> scores;
    Focus focus;
};

// Runs before the session is typed, so the plan keeps its own copy of the scores as they stood
// then; show_summary later sets them against the new ones. The letters met and the scores come
// first because choose_focus works from both.
SessionPlan plan_session(const PracticeState& state, Alphabet alphabet) {
    SessionPlan plan;
    plan.alphabet = alphabet;
    plan.met = letters_met(state.records, alphabet);
    plan.scores = key_scores(state.records, alphabet);
    plan.focus = choose_focus(plan.scores, plan.met, state.target_cpm);
    return plan;
}

// The focus shown, Space to begin: false for ESC.
bool wait_to_begin() {
    draw_space_prompt(13, 32);
    console::move_to(13, 32 + 16);
    return space_or_escape();
}

// The figures add up over all the lines of one session, while the recorder gathers the statistics
// of single keys alongside. Returns on an empty line, when the learner leaves, or when the time is
// up; only leaving sets figures.left.
SessionFigures type_session(PracticeState& state, LineGenerator& generator,
                            journal::KeyRecorder& recorder) {
    Random random(state.seed);
    // The seed is replaced at once, so the next session draws from another one, yet a given
    // starting seed leads to the same chain of seeds.
    state.seed = random.next();
    SessionFigures figures;
    show_session_figures(figures);
    for (;;) {
        const std::string line = generator.line(LINE_WIDTH, random);
        if (line.empty()) {
            // A word list of which no line can be made of the letters met: the
            // session ends rather than spin.
            return figures;
        }
        const LineEnd end = type_practice_line(line, recorder, figures);
        show_session_figures(figures);
        if (end == LineEnd::left) {
            figures.left = true;
            return figures;
        }
        // The time is looked at only between lines, so a line once begun is typed to its end: at
        // 149,000 ms another whole line follows, at 150,000 the session is over.
        if (figures.milliseconds >= std::int64_t{SESSION_SECONDS} * 1000) {
            return figures;
        }
    }
}

// Adds the session to state.records even when there is no journal, because the next plan and the
// summary's new scores are worked out from those records.
void record_session(PracticeState& state, Alphabet alphabet, const SessionFigures& figures,
                    const journal::KeyRecorder& recorder) {
    journal::Record record;
    record.time = journal::local_now();
    record.entry = journal::PracticeSession{journal_alphabet(alphabet),
                                            figures.characters,
                                            figures.errors,
                                            static_cast<int>(figures.milliseconds / 1000),
                                            session_speed(figures),
                                            session_accuracy_tenths(figures)};
    record.keys = recorder.statistics();
    // The journal has to get the record before the push_back below moves from it.
    if (state.journal != nullptr) {
        state.journal->append(record);
    }
    state.records.push_back(std::move(record));
}

void show_missing_words(std::string_view file) {
    console::clear_screen();
    draw_screen_frame();
    console::set_text_colour(console::LIGHT_RED);
    // In code page 866 a character is one byte, so size() is also the width on screen. The fixed
    // text and the blank take 22 columns; with a file name of 10 the message is 32 wide and starts
    // at column 40 - 16 = 24.
    const std::string message = std::string(NO_WORDS.view()) + ' ' + std::string(file);
    write_at(12, 40 - static_cast<int>(message.size()) / 2, message.c_str());
    draw_space_prompt(14, 32);
    while (console::read_key() != console::key::SPACE) {
    }
}

// Each way out of run_practice(state) passes through here, so the colours saved at its start are
// put back whatever the status.
int leave(const PracticeState& state, int status) {
    console::set_text_colour(state.saved_text_colour);
    console::set_background(state.saved_background);
    console::reset_text_mode();
    console::clear_screen();
    return status;
}

std::optional<int> target_from_environment() {
    const char* value = std::getenv(TARGET_CPM_VARIABLE);
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string_view text(value);
    int target = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), target);
    // The whole value must be a number: "200" is taken, but "200x", an empty value, "0" and "1001"
    // all give none, as if the variable were not set.
    if (error != std::errc{} || end != text.data() + text.size() || target < 1 ||
        target > MOST_TARGET_CPM) {
        return std::nullopt;
    }
    return target;
}

}  // namespace

int session_speed(const SessionFigures& figures) {
    if (figures.milliseconds <= 0) {
        return 0;
    }
    // Characters per minute, rounded down: 400 characters in 150,000 ms give 160. The product is
    // made in 64 bits because an int would overflow from 35,792 characters on.
    return static_cast<int>(std::int64_t{figures.characters} * 60'000 / figures.milliseconds);
}

int session_accuracy_tenths(const SessionFigures& figures) {
    return journal::accuracy_tenths(figures.characters + figures.errors, figures.errors);
}

int run_practice() {
    PracticeState state;
    const std::unique_ptr<journal::Writer> journal = journal::journal_from_environment();
    if (journal != nullptr) {
        // The state holds a plain pointer; the writer belongs to the local unique_ptr, which
        // outlives the call below.
        state.journal = journal.get();
        state.records = journal::read_journal(journal->path()).records;
    }
    state.target_cpm = target_from_environment().value_or(DEFAULT_TARGET_CPM);
    // The seconds go into the upper 32 bits, so two runs with the same millisecond reading in
    // different seconds still get different seeds.
    state.seed =
        static_cast<std::uint64_t>(console::now_milliseconds()) ^
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(console::now_seconds())) << 32U);
    return run_practice(state);
}

int run_practice(PracticeState& state) {
    state.saved_text_colour = console::get_text_colour();
    state.saved_background = console::get_background();
    console::reset_text_mode();
    console::set_background(console::CYAN);
    // Settled once for the whole run, as are the words read for it; the sessions recorded below
    // carry the same alphabet.
    const Alphabet alphabet = learner_alphabet(state.records);
    const auto words =
        read_word_list(state.data_folder + std::string(word_list_file(alphabet)), alphabet);
    // A list that could not be read and one without words end alike, with status 1 before any
    // session starts.
    if (!words || words->empty()) {
        show_missing_words(word_list_file(alphabet));
        return leave(state, 1);
    }
    for (;;) {
        const SessionPlan plan = plan_session(state, alphabet);
        draw_session_screen(plan.focus, plan.scores, state.target_cpm);
        if (!wait_to_begin()) {
            return leave(state, 0);
        }
        // Generator and recorder are made anew for each session: the focus may have changed, and
        // the recorded statistics must cover this session alone.
        LineGenerator generator(*words, plan.met, plan.focus);
        journal::KeyRecorder recorder(journal_alphabet(alphabet));
        const SessionFigures figures = type_session(state, generator, recorder);
        if (figures.characters + figures.errors == 0) {
            continue;  // left before the first key: back to the focus
        }
        record_session(state, alphabet, figures, recorder);
        // Must come after record_session, which adds the session to state.records; before it,
        // these scores would equal plan.scores and the summary would show no change.
        const std::vector<KeyScore> after = key_scores(state.records, alphabet);
        if (!show_summary(plan.focus, plan.scores, after, figures, state.target_cpm)) {
            return leave(state, 0);
        }
    }
}

}  // namespace practice
