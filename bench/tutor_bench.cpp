// Runs each course, the curses floor and an established terminal typing tutor
// (gtypist, as a baseline) through a scripted session of keystrokes in an 80x25
// pseudo-terminal, and prints medians over several runs: bytes and CPU time per
// keystroke (right key, wrong key, a key that brings a new frame), startup time
// to the first screen, peak memory, and what happens while a key is awaited.
// The programs run side by side and take turns key by key.
//
//   tutor_bench [--runs N] [--keys N] [--no-baseline] [--trace N]
//
// --trace N shows on standard error what goes out for the first N keystrokes.
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/pty_session.h"
#include "console/terminal_caps.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

constexpr auto IDLE_PERIOD = 2s;
constexpr int WRONG_KEY_EVERY = 9;
// The initial course starts a frame over at the fourth error: three at most.
constexpr int MOST_WRONG_KEYS_PER_FRAME = 3;

enum class Kind { right, wrong, new_frame };

struct Subject {
    std::string name;
    std::vector<std::string> argv;
    std::string directory;
    std::vector<std::string> opening;  // keys to the first typing line, one at a time
    // Where the line to type stands, rows above the cursor; 0: no line (the
    // floor echoes whatever comes).
    int model_rows_above = 1;
    bool enter_ends_line = false;
    std::function<bool(const PtySession&)> at_typing_line;
    // Where the next typed character goes (row, column), for a program whose
    // terminal cursor stands elsewhere; nothing: at the cursor.
    std::function<std::pair<int, int>(const PtySession&)> typing_place;
};

struct Run {
    double startup_ms = 0;
    std::uint64_t peak_memory_kb = 0;
    std::map<Kind, std::vector<double>> bytes;
    std::map<Kind, std::vector<double>> limit_bytes;         // the changed cells' glyphs alone
    std::map<Kind, std::vector<double>> move_bytes;          // and the least moves between them
    std::map<Kind, std::vector<double>> sgr_and_bell_bytes;  // of what was sent
    std::map<Kind, std::vector<double>> cpu_us;
    double most_writes = 0;  // write(2) calls for one keystroke, at most
    double idle_cpu_us = 0;
    double idle_wakeups = 0;
    double idle_bytes = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What a keystroke changed on the screen: the UTF-8 of the glyphs of the cells
// it changed (the limit its bytes are measured against), and the bytes of the
// shortest cursor moves a painter needs at least between them: to each run of
// changed cells from where the cursor stands (where the key left it, or past the
// last run), and from there to where the cursor ends.
struct Change {
    double glyph_bytes = 0;
    double move_bytes = 0;
};

// The bytes of the shortest move the terminal's description offers, from
// `from` (nothing: not known, as past the last column) to `to`, 0-based.
class Moves {
  public:
    explicit Moves(console::TerminalCaps caps) : caps_(std::move(caps)) {}

    std::size_t shortest(std::optional<std::pair<int, int>> from, std::pair<int, int> to) const {
        const auto [row, column] = to;
        std::size_t best = length(caps_.cursor_address, row, column);
        if (row == 0 && column == 0) {
            best = std::min(best, known(caps_.cursor_home));
        }
        if (!from) {
            return best;
        }
        const auto [from_row, from_column] = *from;
        if (from_row == row && from_column == column) {
            return 0;
        }
        const std::size_t vertical = row >= from_row
                                         ? steps(caps_.parm_down, caps_.cursor_down, row - from_row)
                                         : steps(caps_.parm_up, caps_.cursor_up, from_row - row);
        if (vertical != NONE) {
            best = std::min(best, sum(vertical, horizontal(from_column, column)));
            best = std::min(
                best, sum(vertical, sum(known(caps_.carriage_return), horizontal(0, column))));
        }
        return best;
    }

  private:
    static constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max() / 4;

    static std::size_t known(const std::string& capability) {
        return capability.empty() ? NONE : capability.size();
    }
    static std::size_t sum(std::size_t a, std::size_t b) { return std::min(NONE, a + b); }
    static std::size_t length(const std::string& capability, int first, int second = 0) {
        return capability.empty() ? NONE
                                  : console::format_capability(capability, first, second).size();
    }
    // `count` steps by the parameterised capability or by the one-step one repeated.
    static std::size_t steps(const std::string& parameterised, const std::string& one, int count) {
        if (count == 0) {
            return 0;
        }
        const std::size_t repeated =
            one.empty() ? NONE : one.size() * static_cast<std::size_t>(count);
        return std::min(length(parameterised, count), repeated);
    }
    std::size_t horizontal(int from, int to) const {
        const std::size_t along = to >= from
                                      ? steps(caps_.parm_right, caps_.cursor_right, to - from)
                                      : steps(caps_.parm_left, caps_.cursor_left, from - to);
        return from == to ? 0 : std::min(along, length(caps_.column_address, to));
    }

    console::TerminalCaps caps_;
};

Change screen_change(const Moves& moves, const std::vector<std::string>& before,
                     const std::vector<std::string>& after, std::size_t cursor_before,
                     std::size_t cursor_after) {
    constexpr std::size_t COLUMNS = 80;
    const auto place = [](std::size_t cell) {
        return std::pair<int, int>{static_cast<int>(cell / COLUMNS),
                                   static_cast<int>(cell % COLUMNS)};
    };
    Change change;
    std::optional<std::pair<int, int>> cursor = place(cursor_before);
    bool in_run = false;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i]) {
            in_run = false;
            continue;
        }
        change.glyph_bytes += static_cast<double>(after[i].find('\0'));
        if (!in_run) {
            change.move_bytes += static_cast<double>(moves.shortest(cursor, place(i)));
            in_run = true;
        }
        // Past the last column terminals differ: the cursor's place is not known.
        cursor = (i + 1) % COLUMNS == 0 ? std::nullopt : std::optional(place(i + 1));
    }
    change.move_bytes += static_cast<double>(moves.shortest(cursor, place(cursor_after)));
    return change;
}

std::size_t cursor_cell(const PtySession& session) {
    return static_cast<std::size_t>((session.cursor_row() - 1) * 80 + session.cursor_column() - 1);
}

// Where the next typed character goes, 1-based.
int typing_row(const PtySession& session, const Subject& subject) {
    return subject.typing_place ? subject.typing_place(session).first : session.cursor_row();
}

int typing_column(const PtySession& session, const Subject& subject) {
    return subject.typing_place ? subject.typing_place(session).second : session.cursor_column();
}

// gtypist parks the terminal's cursor in the bottom-right corner and shows its
// own as a reverse-video blank on the typing line, above the status rows.
std::pair<int, int> gtypist_typing_place(const PtySession& session) {
    const auto block = [&](int row, int column) {
        if (column < 1 || column > 80) {
            return false;
        }
        const vtscreen::PcCell cell = session.pc_cell(row, column);
        return cell.code_point == U' ' && cell.colour == 0 && cell.background == 7;
    };
    for (int row = 2; row < 20; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (block(row, column) && !block(row, column - 1) && !block(row, column + 1)) {
                return {row, column};
            }
        }
    }
    return {session.cursor_row(), session.cursor_column()};
}

// The text a person would type next, read from the screen.
std::string model_cell(const PtySession& session, const Subject& subject) {
    return session.cell(typing_row(session, subject) - subject.model_rows_above,
                        typing_column(session, subject));
}

bool rest_of_model_blank(const PtySession& session, const Subject& subject) {
    const int row = typing_row(session, subject) - subject.model_rows_above;
    std::string rest;
    for (int column = typing_column(session, subject); column <= 80; ++column) {
        rest += session.cell(row, column);
    }
    return rest.find_first_not_of(' ') == std::string::npos;
}

std::string model_row(const PtySession& session, const Subject& subject) {
    return session.row_text(typing_row(session, subject) - subject.model_rows_above);
}

// Keys whose output is shown on standard error, for a look at what goes out.
int trace_keys = 0;

// The bytes of the SGR sequences (ESC [ ... m) and bells in `bytes`: what a
// keystroke spends on attributes and sound, which the bound leaves out.
double sgr_and_bell_bytes(std::string_view bytes) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\a') {
            ++total;
        } else if (bytes.substr(at, 2) == "\x1b[") {
            std::size_t end = at + 2;
            while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                          bytes[end] == ';' || bytes[end] == ':')) {
                ++end;
            }
            if (end < bytes.size() && bytes[end] == 'm') {
                total += end + 1 - at;
                at = end;
            }
        }
    }
    return static_cast<double>(total);
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 27) {
            out += "\\e";
        } else if (byte < 32) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// One subject's run: started, brought to its first typing line, then driven a
// keystroke at a time, so that the subjects can take turns key by key.
class Drive {
  public:
    Drive(const Subject& subject, const Moves& moves) : subject_(subject), moves_(moves) {}

    const Subject& subject() const { return subject_; }

    // Starts the program and types its opening keys; false where it fails.
    bool start() {
        const auto started = std::chrono::steady_clock::now();
        session_.emplace(subject_.argv, subject_.directory);
        if (!session_->wait_idle()) {
            std::fprintf(stderr, "%s: no first screen\n", subject_.name.c_str());
            return false;
        }
        run_.startup_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        for (const std::string& key : subject_.opening) {
            session_->send(key);
            if (!session_->wait_idle()) {
                std::fprintf(stderr, "%s: stuck on its way to typing\n", subject_.name.c_str());
                return false;
            }
        }
        return true;
    }

    // The keystroke number `stroke`, measured; false where the program fails.
    bool keystroke(int stroke) {
        PtySession& session = *session_;
        if (!subject_.at_typing_line(session)) {
            session.send(" ");  // a prompt between frames or drills
            return session.wait_idle();
        }
        if (!idle_measured_ && stroke >= 20) {
            // Waiting for a key in the middle of a line.
            const ProcessFigures before = session.figures();
            const std::uint64_t bytes_before = session.bytes_received();
            session.read_for(IDLE_PERIOD);
            const ProcessFigures after = session.figures();
            run_.idle_cpu_us = static_cast<double>(after.cpu_ns - before.cpu_ns) / 1000.0;
            run_.idle_wakeups =
                static_cast<double>(after.voluntary_switches - before.voluntary_switches);
            run_.idle_bytes = static_cast<double>(session.bytes_received() - bytes_before);
            idle_measured_ = true;
        }
        bool wrong = false;
        const std::string key = next_key(stroke, wrong);
        const std::string line_before =
            subject_.model_rows_above == 0 ? std::string() : model_row(session, subject_);
        const ProcessFigures before = session.figures();
        const std::uint64_t bytes_before = session.bytes_received();
        const std::vector<std::string> cells_before = session.shown_cells();
        const std::size_t cursor_before = cursor_cell(session);
        session.take_output();
        session.send(key);
        if (!session.wait_idle()) {
            std::fprintf(stderr, "%s: no answer to a key\n", subject_.name.c_str());
            return false;
        }
        const ProcessFigures after = session.figures();
        const bool new_frame =
            subject_.model_rows_above != 0 &&
            (!subject_.at_typing_line(session) || model_row(session, subject_) != line_before);
        const Kind kind = new_frame ? Kind::new_frame : wrong ? Kind::wrong : Kind::right;
        if (new_frame) {
            wrong_in_frame_ = 0;
        }
        run_.bytes[kind].push_back(static_cast<double>(session.bytes_received() - bytes_before));
        const Change change = screen_change(moves_, cells_before, session.shown_cells(),
                                            cursor_before, cursor_cell(session));
        run_.limit_bytes[kind].push_back(change.glyph_bytes);
        run_.move_bytes[kind].push_back(change.glyph_bytes + change.move_bytes);
        const std::string output = session.take_output();
        run_.sgr_and_bell_bytes[kind].push_back(sgr_and_bell_bytes(output));
        if (trace_keys > 0) {
            --trace_keys;
            std::fprintf(stderr, "%s key %s: %s\n", subject_.name.c_str(), key.c_str(),
                         printable(output).c_str());
        }
        run_.cpu_us[kind].push_back(static_cast<double>(after.cpu_ns - before.cpu_ns) / 1000.0);
        run_.most_writes =
            std::max(run_.most_writes, static_cast<double>(after.write_calls - before.write_calls));
        return true;
    }

    // The run's figures, with the peak memory at its end.
    Run finish() {
        run_.peak_memory_kb = session_->figures().peak_memory_kb;
        session_.reset();
        return std::move(run_);
    }

  private:
    // What a person would type: the next character of the line, a wrong one
    // every ninth keystroke (`wrong` set), or the key that ends the line.
    std::string next_key(int stroke, bool& wrong) {
        if (subject_.model_rows_above == 0) {
            // Letters in a cycle that does not divide the floor's line, so that
            // every echo changes its cell, as typing does.
            static const std::vector<std::string> LETTERS = {
                "а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
                "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю"};
            return LETTERS[static_cast<std::size_t>(stroke) % LETTERS.size()];
        }
        const std::string model = model_cell(*session_, subject_);
        if (model == " " && rest_of_model_blank(*session_, subject_)) {
            return std::string(1, subject_.enter_ends_line ? '\r' : ' ');
        }
        if (stroke % WRONG_KEY_EVERY == WRONG_KEY_EVERY - 1 &&
            wrong_in_frame_ < MOST_WRONG_KEYS_PER_FRAME) {
            wrong = true;
            ++wrong_in_frame_;
            return model == "ж" ? "э" : "ж";
        }
        return model;
    }

    const Subject& subject_;
    const Moves& moves_;
    std::optional<PtySession> session_;
    Run run_;
    int wrong_in_frame_ = 0;
    bool idle_measured_ = false;
};

struct Summary {
    std::map<std::string, double> figures;  // by metric name; -1 where not measured
};

const std::vector<std::string> METRICS = {
    "startup to first screen, ms", "peak memory (VmHWM), kB", "bytes per right key",
    "bytes per wrong key",         "bytes per new frame",     "CPU us per right key",
    "CPU us per wrong key",        "CPU us per new frame",    "waiting 2 s: CPU us",
    "waiting 2 s: wakeups",        "waiting 2 s: bytes",      "writes per keystroke, most",
};

// The limit of each bytes figure, and the limit with the least moves added.
std::string limit_of(const std::string& metric) {
    return "limit " + metric;
}

std::string limit_with_moves_of(const std::string& metric) {
    return "limit with moves " + metric;
}

std::string sgr_and_bell_of(const std::string& metric) {
    return "SGR and bell " + metric;
}

// The medians of one subject's runs.
Summary summarise(const std::vector<Run>& runs) {
    std::map<std::string, std::vector<double>> per_run;
    for (const Run& one : runs) {
        const Run* run = &one;
        per_run[METRICS[0]].push_back(run->startup_ms);
        per_run[METRICS[1]].push_back(static_cast<double>(run->peak_memory_kb));
        const Kind kinds[] = {Kind::right, Kind::wrong, Kind::new_frame};
        for (int k = 0; k < 3; ++k) {
            const std::string& bytes_metric = METRICS[2 + static_cast<std::size_t>(k)];
            const auto bytes = run->bytes.find(kinds[k]);
            if (bytes != run->bytes.end()) {
                per_run[bytes_metric].push_back(median(bytes->second));
                per_run[limit_of(bytes_metric)].push_back(median(run->limit_bytes.at(kinds[k])));
                per_run[limit_with_moves_of(bytes_metric)].push_back(
                    median(run->move_bytes.at(kinds[k])));
                per_run[sgr_and_bell_of(bytes_metric)].push_back(
                    median(run->sgr_and_bell_bytes.at(kinds[k])));
            }
            const auto cpu = run->cpu_us.find(kinds[k]);
            if (cpu != run->cpu_us.end()) {
                per_run[METRICS[5 + static_cast<std::size_t>(k)]].push_back(median(cpu->second));
            }
        }
        per_run[METRICS[8]].push_back(run->idle_cpu_us);
        per_run[METRICS[9]].push_back(run->idle_wakeups);
        per_run[METRICS[10]].push_back(run->idle_bytes);
        per_run[METRICS[11]].push_back(run->most_writes);
    }
    Summary summary;
    for (const std::string& metric : METRICS) {
        summary.figures[metric] = median(per_run[metric]);
        summary.figures[limit_of(metric)] = median(per_run[limit_of(metric)]);
        summary.figures[limit_with_moves_of(metric)] = median(per_run[limit_with_moves_of(metric)]);
        summary.figures[sgr_and_bell_of(metric)] = median(per_run[sgr_and_bell_of(metric)]);
    }
    return summary;
}

std::string figure(double value) {
    if (value < 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : "%.1f", value);
    return text;
}

std::string ratio(double value, double base) {
    if (value < 0 || base <= 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value / base);
    return text;
}

bool tutor_screen_typing(const PtySession& session) {
    return session.cursor_row() == 14;
}

int argument(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

bool flag(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == name) {
            return true;
        }
    }
    return false;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        if (access((directories.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    const int runs = argument(argc, argv, "--runs", 5);
    const int keystrokes = argument(argc, argv, "--keys", 300);
    trace_keys = argument(argc, argv, "--trace", 0);
    const std::string run_dir = BENCH_RUN_DIR;

    std::vector<Subject> subjects = {
        // The kernel's share: waiting in poll, reading a key, writing it back.
        {"echo",
         {BENCH_ECHO_PROGRAM},
         "/tmp",
         {},
         0,
         false,
         [](const PtySession&) { return true; },
         {}},
        {"floor",
         {BENCH_FLOOR_PROGRAM},
         "/tmp",
         {},
         0,
         false,
         [](const PtySession&) { return true; },
         {}},
        // Russian letters, exercise 2, its instructions: the first frame screen.
        {"ud6",
         {run_dir + "/ud6"},
         run_dir,
         {"\r", " ", "\x1b[B", "\r", " "},
         1,
         false,
         tutor_screen_typing,
         {}},
        // Exercises, exercise 1: its first line.
        {"velta8", {run_dir + "/velta8"}, run_dir, {"\r", "\r"}, 2, false, tutor_screen_typing, {}},
        // Practice without a journal (the home row): past the focus to its first line.
        {"practice", {run_dir + "/practice"}, run_dir, {" "}, 1, false, tutor_screen_typing, {}},
    };
    if (!flag(argc, argv, "--no-baseline") && on_path("gtypist")) {
        // Its Russian course: past the welcome, the basics, the first lesson, its notes.
        subjects.push_back({"gtypist",
                            {"gtypist", "ru.typ"},
                            "/tmp",
                            {" ", "\r", "\r", " "},
                            1,
                            true,
                            [](const PtySession& session) {
                                return session.row_text(25).find("Drill") != std::string::npos;
                            },
                            gtypist_typing_place});
    }

    // The terminal every program runs in, for the moves the bound counts.
    const std::optional<console::TerminalCaps> caps =
        console::load_terminal_caps(TERMINAL_TYPE, -1);
    if (!caps) {
        std::fprintf(stderr, "terminfo has no %s\n", TERMINAL_TYPE);
        return 1;
    }
    const Moves moves(*caps);

    // The subjects take turns key by key: each keystroke goes to every
    // program in turn, so that whatever else the machine does meanwhile weighs
    // on each alike. They start one after another, each alone.
    std::map<std::string, std::vector<Run>> runs_of;
    std::set<std::string> failed;
    for (int i = 0; i < runs; ++i) {
        std::fprintf(stderr, "run %d of %d (%d keystrokes each)...\n", i + 1, runs, keystrokes);
        std::vector<std::unique_ptr<Drive>> drives;
        for (const Subject& subject : subjects) {
            if (failed.contains(subject.name)) {
                continue;
            }
            auto drive = std::make_unique<Drive>(subject, moves);
            if (!drive->start()) {
                failed.insert(subject.name);
                continue;
            }
            drives.push_back(std::move(drive));
        }
        // The order is shuffled key by key: what the one before left in the
        // caches (and the benchmark's own work on its output) weighs on each alike.
        std::vector<std::size_t> order(drives.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::mt19937 shuffler(static_cast<std::mt19937::result_type>(i + 1));
        for (int stroke = 0; stroke < keystrokes; ++stroke) {
            std::shuffle(order.begin(), order.end(), shuffler);
            for (const std::size_t turn : order) {
                std::unique_ptr<Drive>& drive = drives[turn];
                if (drive && !drive->keystroke(stroke)) {
                    failed.insert(drive->subject().name);
                    drive.reset();
                }
            }
        }
        for (std::unique_ptr<Drive>& drive : drives) {
            if (drive) {
                runs_of[drive->subject().name].push_back(drive->finish());
            }
        }
    }
    std::map<std::string, Summary> results;
    for (const Subject& subject : subjects) {
        if (!failed.contains(subject.name)) {
            results[subject.name] = summarise(runs_of[subject.name]);
        }
    }
    const auto value = [&](const std::string& name, const std::string& metric) {
        const auto found = results.find(name);
        return found == results.end() ? -1.0 : found->second.figures.at(metric);
    };

    std::printf("Medians over %d runs of %d keystrokes in an 80x25 pseudo-terminal\n\n", runs,
                keystrokes);
    // "limit": the bytes of the glyphs the keystroke changed, without any move
    // or attribute; "bound": those and the shortest moves between them (each
    // ud6/velta8 where the two differ).
    const std::vector<std::string> columns = {"floor",      "ud6",     "velta8",     "practice",
                                              "gtypist",    "limit",   "bound",      "ud6/fl",
                                              "velta8/fl",  "ud6/lim", "velta8/lim", "ud6/bnd",
                                              "velta8/bnd", "ud6/gt",  "velta8/gt"};
    std::printf("| %-28s |", "");
    for (const std::string& column : columns) {
        std::printf(" %10s |", column.c_str());
    }
    std::printf("\n|%s|", std::string(30, '-').c_str());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::printf("%s|", std::string(12, '-').c_str());
    }
    std::printf("\n");
    const auto both = [](double ud6, double velta8) {
        return ud6 == velta8 ? figure(ud6) : figure(ud6) + "/" + figure(velta8);
    };
    for (const std::string& metric : METRICS) {
        // The floor echoes keys: its wrong keys and new frames are its right keys.
        std::string floor_metric = metric;
        for (const char* kind : {"wrong key", "new frame"}) {
            const std::size_t at = floor_metric.find(kind);
            if (at != std::string::npos) {
                floor_metric.replace(at, std::string(kind).size(), "right key");
            }
        }
        const double floor = value("floor", floor_metric);
        const double ud6 = value("ud6", metric);
        const double velta8 = value("velta8", metric);
        const double gtypist = value("gtypist", metric);
        const double ud6_limit = value("ud6", limit_of(metric));
        const double velta8_limit = value("velta8", limit_of(metric));
        const double ud6_bound = value("ud6", limit_with_moves_of(metric));
        const double velta8_bound = value("velta8", limit_with_moves_of(metric));
        const std::string cells[] = {figure(value("floor", metric)),
                                     figure(ud6),
                                     figure(velta8),
                                     figure(value("practice", metric)),
                                     figure(gtypist),
                                     both(ud6_limit, velta8_limit),
                                     both(ud6_bound, velta8_bound),
                                     ratio(ud6, floor),
                                     ratio(velta8, floor),
                                     ratio(ud6, ud6_limit),
                                     ratio(velta8, velta8_limit),
                                     ratio(ud6, ud6_bound),
                                     ratio(velta8, velta8_bound),
                                     ratio(ud6, gtypist),
                                     ratio(velta8, gtypist)};
        std::printf("| %-28s |", metric.c_str());
        for (const std::string& cell : cells) {
            std::printf(" %10s |", cell.c_str());
        }
        std::printf("\n");
    }

    // What is left of the CPU per key once the kernel's share is taken out:
    // the programs' own work, which the ratio to the floor hides where the
    // wakeup costs most.
    const double echo = value("echo", "CPU us per right key");
    if (echo >= 0) {
        const double floor = value("floor", "CPU us per right key") - echo;
        const double ud6 = value("ud6", "CPU us per right key") - echo;
        const double velta8 = value("velta8", "CPU us per right key") - echo;
        std::printf(
            "\nCPU us per right key of a bare poll/read/write echo (the kernel's share): "
            "%s\nabove it: floor %s, ud6 %s (%s of the floor's), velta8 %s (%s)\n",
            figure(echo).c_str(), figure(std::max(floor, 0.0)).c_str(),
            figure(std::max(ud6, 0.0)).c_str(), ratio(std::max(ud6, 0.0), floor).c_str(),
            figure(std::max(velta8, 0.0)).c_str(), ratio(std::max(velta8, 0.0), floor).c_str());
    }

    // Each run's CPU per right key against the floor's in the same turn: what
    // the machine did meanwhile weighs on both, so the spread shows the noise.
    const auto right_key_cpu = [](const Run& run) {
        const auto cpu = run.cpu_us.find(Kind::right);
        return cpu == run.cpu_us.end() ? -1.0 : median(cpu->second);
    };
    std::printf("\nCPU per right key over the floor's, run by run: median (least-most)\n");
    for (const char* course : {"ud6", "velta8"}) {
        const std::vector<Run>& floor_runs = runs_of["floor"];
        const std::vector<Run>& course_runs = runs_of[course];
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(floor_runs.size(), course_runs.size()); ++i) {
            const double floor = right_key_cpu(floor_runs[i]);
            const double own = right_key_cpu(course_runs[i]);
            if (floor > 0 && own >= 0) {
                ratios.push_back(own / floor);
            }
        }
        if (ratios.empty()) {
            continue;
        }
        const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  %-7s %.2f (%.2f-%.2f)\n", course, median(ratios), *least, *most);
    }

    // The targets, each as the measured figure or ratio against its bound.
    struct Target {
        const char* what;
        const char* metric;
        const char* base;  // nullptr: the bound is in the metric's own unit
        double bound;
    };
    const Target targets[] = {
        {"bytes per right key <= 4", "bytes per right key", nullptr, 4.0},
        {"bytes per wrong key <= 1.3 x bound", "bytes per wrong key", "moves", 1.3},
        {"bytes per new frame <= 1.3 x bound", "bytes per new frame", "moves", 1.3},
        {"bytes per right key < gtypist", "bytes per right key", "gtypist", 1.0},
        {"CPU per right key <= 0.7 x floor", "CPU us per right key", "floor", 0.7},
        {"CPU per right key < gtypist", "CPU us per right key", "gtypist", 1.0},
        {"startup <= 1.2 x floor", "startup to first screen, ms", "floor", 1.2},
        {"peak memory <= 1.1 x floor", "peak memory (VmHWM), kB", "floor", 1.1},
    };
    std::printf("\nTargets (measured: ud6, velta8)\n");
    for (const Target& target : targets) {
        for (const char* course : {"ud6", "velta8"}) {
            const double base = target.base == nullptr ? 1.0
                                : std::string(target.base) == "moves"
                                    ? value(course, limit_with_moves_of(target.metric))
                                    : value(target.base, target.metric);
            const double course_value = value(course, target.metric);
            if (base <= 0 || course_value < 0) {
                std::printf("  %-40s %-7s not measured\n", target.what, course);
                continue;
            }
            const double measured = course_value / base;
            const bool met = target.bound == 1.0 ? measured < 1.0 : measured <= target.bound;
            // Against the bound, what the attributes and the bell took, and the
            // rest over the bound.
            std::string split;
            const double sgr_and_bell = value(course, sgr_and_bell_of(target.metric));
            if (target.base != nullptr && std::string(target.base) == "moves" && sgr_and_bell > 0) {
                char text[96];
                std::snprintf(text, sizeof text, "  (SGR and bell %s B; the rest %.2f x bound)",
                              figure(sgr_and_bell).c_str(), (course_value - sgr_and_bell) / base);
                split = text;
            }
            std::printf("  %-40s %-7s %5.2f  %s%s\n", target.what, course, measured,
                        met ? "met" : "MISSED", split.c_str());
        }
    }
    for (const char* course : {"ud6", "velta8"}) {
        const bool quiet = value(course, "waiting 2 s: CPU us") == 0 &&
                           value(course, "waiting 2 s: wakeups") == 0 &&
                           value(course, "waiting 2 s: bytes") == 0;
        std::printf("  %-40s %-7s %s\n", "waiting: no CPU, no wakeups, no bytes", course,
                    quiet ? "met" : "MISSED");
    }
    for (const char* course : {"ud6", "velta8"}) {
        std::printf("  %-40s %-7s %s\n", "one write per keystroke", course,
                    value(course, "writes per keystroke, most") == 1 ? "met" : "MISSED");
    }
    return 0;
}
