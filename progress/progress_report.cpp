// Lays the progress report out as text no wider than the terminal. Columns are
// counted by characters, not bytes, since nearly every letter here takes two
// bytes of UTF-8.
#include "progress/progress_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "progress/speed_chart.h"
#include "progress/summary.h"

namespace journal {

namespace {

// Each use of BOLD or GREEN below is closed by RESET on the same piece of text, so the style does
// not run on into what is printed next.
constexpr const char* BOLD = "\033[1m";
constexpr const char* GREEN = "\033[32m";
constexpr const char* RESET = "\033[0m";
// These signs are part of the layout, which is done before in_locale_characters converts the
// report. STAND_INS in locale_text.cpp lists look-alikes of one character for them, which keeps
// the columns in line. A new sign needs a row there too, or it is left to iconv or "?".
constexpr const char* DONE_MARK = "✓";
constexpr const char* NOT_DONE_MARK = "·";
constexpr const char* NO_RESULT = "—";

// An ANSI escape sequence (ESC [ ... letter), which takes no column.
bool is_escape(std::string_view unit) {
    // Testing the first byte is enough, since for_each_unit hands a whole sequence over as one
    // unit. An ESC without "[" also counts as taking no column.
    return unit.starts_with('\033');
}

// Calls `visit` with each character of UTF-8 text (a lead byte and its
// continuation bytes) and each escape sequence, until it returns false.
template <typename Visit>
void for_each_unit(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A unit is at least one byte long, so the loop moves on and ends even where the text is
        // not valid UTF-8.
        std::size_t end = at + 1;
        if (text[at] == '\033' && end < text.size() && text[end] == '[') {
            ++end;
            // Parameters such as the "32" of "\033[32m" lie below "@", and the first byte from "@"
            // to "~" ends the sequence.
            while (end < text.size() && (text[end] < '@' || text[end] > '~')) {
                ++end;
            }
            // Takes in the final letter. A sequence cut off by the end of the text has none, and
            // the minimum keeps the unit inside the text.
            end = std::min(end + 1, text.size());
        } else {
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
                ++end;
            }
        }
        if (!visit(text.substr(at, end - at))) {
            return;
        }
        at = end;
    }
}

// Where a line wider than `width` columns is broken: at the last blank that
// leaves the text before it within the width, else after the last "/" (a path),
// else at the width itself. The blanks a line starts with are no place to break.
std::size_t break_place(std::string_view text, std::size_t width) {
    std::size_t column = 0;
    std::size_t at = 0;
    std::size_t blank = std::string_view::npos;
    std::size_t slash = std::string_view::npos;
    // Set at the first character that is no blank. Breaking within the indent would give an empty
    // line and make no headway, as wrap_line puts the indent back on the next line.
    bool in_text = false;
    std::size_t cut = text.size();
    for_each_unit(text, [&](std::string_view unit) {
        const std::size_t begin = at;
        at += unit.size();
        if (is_escape(unit)) {
            return true;  // stays with what comes before it
        }
        // Blanks are tested before the width, so a blank right after a full line still counts as a
        // place to break. With width 5, "abcde fg" breaks at 5 and keeps "abcde" whole.
        if (unit == " ") {
            if (in_text) {
                blank = begin;
            }
        } else if (column == width) {
            cut = begin;
            return false;
        } else {
            in_text = true;
            if (unit == "/") {
                // The position after the "/", so the slash ends the upper line and the next one
                // starts with the name that follows.
                slash = at;
            }
        }
        ++column;
        return column <= width;
    });
    if (blank != std::string_view::npos) {
        return blank;
    }
    // A slash that ends exactly at the cut gives the same place, so the comparison can be strict.
    if (slash != std::string_view::npos && slash < cut) {
        return slash;
    }
    return cut;
}

}  // namespace

// Counts the units of for_each_unit that are no escape sequence. A green "✓" is 12 bytes (5 for
// GREEN, 3 for the sign, 4 for RESET) but one column, so padding and wrapping come out the same
// with and without colour.
std::size_t columns(std::string_view text) {
    std::size_t count = 0;
    for_each_unit(text, [&count](std::string_view unit) {
        if (!is_escape(unit)) {
            ++count;
        }
        return true;
    });
    return count;
}

// Cuts the front off at break_place until the rest fits. With width 6 and indent 2, "abc defgh"
// becomes "abc", "  defg" and "  h": first a break at the blank, then one inside the word, as the
// new indent is no place to break. The width must be at least 1. Empty text gives one empty line.
std::vector<std::string> wrap_line(const std::string& text, std::size_t width, std::size_t indent) {
    // The indent is added to each remainder, so it has to leave room for at least one character of
    // text, or the loop would not get shorter lines.
    if (indent >= width) {
        indent = 0;
    }
    std::vector<std::string> lines;
    std::string current = text;
    while (columns(current) > width) {
        const std::size_t cut = break_place(current, width);
        std::string head = current.substr(0, cut);
        while (head.ends_with(' ')) {
            head.pop_back();
        }
        // The blanks at the break are dropped on both sides, so a continuation line starts exactly
        // at the indent.
        const std::size_t next = current.find_first_not_of(' ', cut);
        lines.push_back(std::move(head));
        current = std::string(indent, ' ') +
                  (next == std::string::npos ? std::string() : current.substr(next));
    }
    lines.push_back(std::move(current));
    return lines;
}

namespace {

// Pads by columns, so text with Cyrillic letters or colour lines up. Text already as wide as the
// column is returned unchanged, not cut.
std::string pad_right(std::string text, std::size_t width) {
    const std::size_t length = columns(text);
    if (length < width) {
        text.append(width - length, ' ');
    }
    return text;
}

std::string pad_left(const std::string& text, std::size_t width) {
    const std::size_t length = columns(text);
    return length < width ? std::string(width - length, ' ') + text : text;
}

// "%02d" sets a least width: 7 gives "07", while 12 stays "12".
std::string two_digits(int value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", value);
    return text.data();
}

std::string date_text(const Timestamp& t) {
    return two_digits(t.day) + "." + two_digits(t.month) + "." + std::to_string(t.year);
}

std::string date_time_text(const Timestamp& t) {
    return date_text(t) + " " + two_digits(t.hour) + ":" + two_digits(t.minute);
}

// Minutes and seconds: "5:07".
std::string duration_text(int seconds) {
    // 307 seconds are 307 / 60 = 5 and 307 % 60 = 7, hence "5:07". Hours are not split off: 3600
    // gives "60:00".
    return std::to_string(seconds / 60) + ":" + two_digits(seconds % 60);
}

// One decimal with a comma, as Russian writes it: "1,5".
std::string tenths_text(int tenths) {
    // The value is a whole number of tenths, so no rounding happens here: 15 gives "1,5" and 5
    // gives "0,5".
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// What else an initial exercise took besides its errors, where it took any.
std::string initial_details(const InitialExercise& e) {
    std::string details;
    // Each part brings its own leading comma, so the result can be appended straight to the errors
    // and time, and is empty when all three counts are zero.
    const auto add = [&details](const char* what, int count) {
        if (count > 0) {
            details += std::string(", ") + what + std::to_string(count);
        }
    };
    add("пропущено кадров ", e.skipped);
    add("заново ", e.restarted);
    add("криптограмм ", e.cryptograms);
    return details;
}

// Words the result of an initial or a technique exercise. Any other kind of entry gives an empty
// string, which the table would show as a blank cell.
std::string result_text(const Entry& entry) {
    if (const auto* e = std::get_if<InitialExercise>(&entry)) {
        return "ошибок " + std::to_string(e->errors) + " за " + duration_text(e->seconds) +
               initial_details(*e);
    }
    if (const auto* e = std::get_if<TechniqueExercise>(&entry)) {
        return "ошибок " + std::to_string(e->errors) + " (" +
               tenths_text(e->errors_per_line_tenths) + " на строку) за " +
               duration_text(e->seconds) +
               (e->skipped > 0 ? ", пропущено строк " + std::to_string(e->skipped) : "");
    }
    return {};
}

std::string result_or_none(const std::optional<Record>& record) {
    return record ? result_text(record->entry) : std::string(NO_RESULT);
}

// Empty or all-blank text counts as 0, so the one-argument line() still gets a small indent from
// it.
std::size_t leading_blanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? 0 : first;
}

// Collects the report in one string, wrapping each line to the style's width as it is added. It
// keeps a reference to the style, which therefore has to outlive it.
class ReportText {
  public:
    explicit ReportText(const ReportStyle& style) : style_(style) {}

    // A line as wide as the terminal at most: a longer one goes on under itself,
    // `indent` columns in.
    void line(const std::string& text, std::size_t indent) {
        for (const std::string& part : wrap_line(text, width(), indent)) {
            out_ += part;
            out_ += '\n';
        }
    }
    // Continuation lines go two columns deeper than the line itself: text that starts with two
    // blanks goes on at column 4. Without an argument it adds an empty line, because wrap_line
    // returns one empty part for empty text.
    void line(const std::string& text = {}) { line(text, leading_blanks(text) + 2); }
    void heading(const std::string& text) {
        for (const std::string& part : wrap_line(text, width(), 2)) {
            // The colour is put on after wrapping, part by part, so each printed line opens and
            // closes its own bold.
            out_ += style_.colour ? std::string(BOLD) + part + RESET : part;
            out_ += '\n';
        }
    }
    std::string green(const std::string& text) const {
        return style_.colour ? std::string(GREEN) + text + RESET : text;
    }
    std::size_t width() const { return static_cast<std::size_t>(style_.width); }
    bool colour() const { return style_.colour; }
    // Moves the text out, so it is called last, when nothing more will be added.
    std::string take() { return std::move(out_); }

  private:
    const ReportStyle& style_;
    std::string out_;
};

// The least width of the column of last results, as long as the best results still fit beside it.
constexpr std::size_t RESULT_WIDTH = 36;
// "  Упр.  Пройдено  Раз  ": where the results start.
constexpr std::size_t RESULT_COLUMN = 23;

// The best result stands beside the last where both fit the width, the column of
// the last narrowed to its longest result if need be; otherwise on the next line,
// under it. A result too long for the terminal goes on under itself.
void exercise_table(ReportText& out, const CourseProgress& course) {
    // The headers take part in the measuring, so a table of short results still leaves room for
    // them.
    std::size_t widest_last = columns("Последний результат");
    std::size_t widest_best = columns("Лучший результат");
    for (const ExerciseProgress& exercise : course.exercises) {
        widest_last = std::max(widest_last, columns(result_or_none(exercise.last)));
        widest_best = std::max(widest_best, columns(result_or_none(exercise.best)));
    }
    // The 2 is the gap between the columns. With both results at most 26 wide on 80 columns, 23 +
    // 36 + 26 = 85 is too much, so the column narrows to 28 and 77 fits.
    std::size_t last_width = std::max(RESULT_WIDTH, widest_last + 2);
    if (RESULT_COLUMN + last_width + widest_best > out.width()) {
        last_width = widest_last + 2;
    }
    // Decided once from the widest cells, so the header and the rows share one layout.
    const bool beside = RESULT_COLUMN + last_width + widest_best <= out.width();
    const std::string under(RESULT_COLUMN, ' ');
    out.line("  Упр.  Пройдено  Раз  " +
             (beside ? pad_right("Последний результат", last_width) + "Лучший результат"
                     : std::string("Последний, под ним лучший")));
    for (std::size_t i = 0; i < course.exercises.size(); ++i) {
        const ExerciseProgress& exercise = course.exercises[i];
        // The pieces add up to RESULT_COLUMN: 2 + 4 + 2 for the number, 1 for the mark, 8 + 4 + 2
        // for the count make 23. Changing one means changing the constant and the header too.
        std::string row = "  " + pad_left(std::to_string(i + 1), 4) + "  ";
        row += exercise.done() ? out.green(DONE_MARK) : std::string(NOT_DONE_MARK);
        row += "        " + pad_left(std::to_string(exercise.finished), 4) + "  ";
        if (beside) {
            out.line(row + pad_right(result_or_none(exercise.last), last_width) +
                         result_or_none(exercise.best),
                     RESULT_COLUMN);
        } else if (!exercise.last) {
            // Without a last result a single dash stands for both, and no second line is written.
            out.line(row + NO_RESULT);
        } else {
            out.line(row + result_text(exercise.last->entry), RESULT_COLUMN);
            out.line(under + result_or_none(exercise.best), RESULT_COLUMN);
        }
    }
}

// The cases go from the least complete to the most: broken off, finished with frames or lines
// skipped, finished whole. The order matters, since the last case takes whatever the earlier ones
// let through.
std::string stop_text(const Record& latest) {
    const std::string when = " (" + date_time_text(latest.time) + ")";
    if (const auto* left = std::get_if<LeftExercise>(&latest.entry)) {
        const std::string unit = left->unit == Unit::initial ? "кадров" : "строк";
        return "Остановились: упражнение " + std::to_string(left->exercise) +
               " прервано, пройдено " + unit + ": " + std::to_string(left->reached) + when;
    }
    if (const auto* initial = std::get_if<InitialExercise>(&latest.entry);
        initial != nullptr && !passed_whole(latest.entry)) {
        return "Остановились: упражнение " + std::to_string(initial->exercise) +
               " доведено до конца, но пропущено кадров: " + std::to_string(initial->skipped) +
               when;
    }
    if (const auto* technique = std::get_if<TechniqueExercise>(&latest.entry);
        technique != nullptr && !passed_whole(latest.entry)) {
        return "Остановились: упражнение " + std::to_string(technique->exercise) +
               " доведено до конца, но пропущено строк: " + std::to_string(technique->skipped) +
               when;
    }
    // Only an initial or a technique exercise may arrive here; std::get throws for any other kind
    // of entry.
    const int exercise = std::holds_alternative<InitialExercise>(latest.entry)
                             ? std::get<InitialExercise>(latest.entry).exercise
                             : std::get<TechniqueExercise>(latest.entry).exercise;
    return "Остановились: упражнение " + std::to_string(exercise) + " пройдено до конца" + when;
}

void course_section(ReportText& out, const std::string& title, const CourseProgress& course) {
    out.heading(title);
    // Has to come before stop_text, which is given the course's latest record by dereferencing it.
    if (!course.started()) {
        out.line("  Ещё не начат.");
        out.line();
        return;
    }
    exercise_table(out, course);
    out.line("  " + stop_text(*course.latest));
    out.line();
}

std::string speed_text(int speed) {
    return std::to_string(speed) + " знак/мин";
}

void speed_section(ReportText& out, const SpeedProgress& speed) {
    out.heading("ПРОВЕРКА СКОРОСТИ ПЕЧАТИ");
    // Leaves before back() and the best test are read, as neither can be used without a finished
    // test. Tests that were broken off are still mentioned.
    if (speed.tests.empty()) {
        out.line(speed.abandoned > 0 ? "  Ни одна проверка не доведена до конца (прервано: " +
                                           std::to_string(speed.abandoned) + ")."
                                     : "  Проверок ещё не было.");
        return;
    }
    std::string count = "  Проверок: " + std::to_string(speed.tests.size());
    if (speed.abandoned > 0) {
        count += ", прервано: " + std::to_string(speed.abandoned);
    }
    out.line(count);
    const Record& last = speed.tests.back();
    const auto& last_test = std::get<SpeedTest>(last.entry);
    out.line("  Последняя: " + speed_text(last_test.speed) + ", ошибок " +
             std::to_string(last_test.errors) + ", точность " +
             tenths_text(last_test.accuracy_tenths) + " % (" + date_text(last.time) + ")");
    out.line("  Лучшая: " + speed_text(std::get<SpeedTest>(speed.best->entry).speed) + " (" +
             date_text(speed.best->time) + ")");
    // Only the wording needs this number; the mean itself comes ready from the summary. Three
    // tests read "по 3", eight read "по 5".
    const std::size_t recent = speed.tests.size() < 5 ? speed.tests.size() : 5;
    // "по 1 последней (проверке)", "по 2 последним (проверкам)"
    out.line("  Средняя по " + std::to_string(recent) +
             (recent == 1 ? " последней: " : " последним: ") +
             speed_text(static_cast<int>(std::lround(speed.mean_of_last_five))));
    out.line();
    out.line("  Скорость по дням, знак/мин (среднее за день):");
    // The two columns taken off are the blanks put before each row below. Without that a chart row
    // of full width would be wrapped and the drawing broken up.
    const SpeedChart chart =
        speed_chart(speed.days, static_cast<int>(out.width()) - 2, out.colour());
    for (const std::string& row : chart.lines) {
        out.line("  " + row);
    }
    if (chart.hidden_days > 0) {
        out.line("  Не поместились более ранние дни с проверками: " +
                 std::to_string(chart.hidden_days));
    }
}

// The practice program's sessions, where there are any: how many, the latest,
// the best speed and accuracy, and the last day practised.
void practice_section(ReportText& out, const PracticeProgress& practice) {
    // The records dereferenced below are read only once there is a session. The empty line is also
    // added after this test, so a report without practice does not end in a stray one.
    if (practice.sessions == 0) {
        return;
    }
    out.line();
    out.heading("ПРАКТИКА ПО СЛАБЫМ КЛАВИШАМ");
    out.line("  Занятий: " + std::to_string(practice.sessions));
    const auto& latest = std::get<PracticeSession>(practice.latest->entry);
    out.line("  Последнее: " + speed_text(latest.speed) + ", точность " +
             tenths_text(latest.accuracy_tenths) + " %, ошибок " + std::to_string(latest.errors) +
             " за " + duration_text(latest.seconds) + " (" + date_text(practice.latest->time) +
             ")");
    out.line("  Лучшая скорость: " +
             speed_text(std::get<PracticeSession>(practice.fastest->entry).speed) + " (" +
             date_text(practice.fastest->time) + ")");
    out.line("  Лучшая точность: " +
             tenths_text(std::get<PracticeSession>(practice.most_accurate->entry).accuracy_tenths) +
             " % (" + date_text(practice.most_accurate->time) + ")");
    out.line("  Последний день занятий: " + date_text(practice.latest->time) +
             ", занятий за день: " + std::to_string(practice.sessions_on_last_day));
}

// The journal's path as the report shows it: a control character in it is shown
// as "?", so that a path can never send the terminal an escape sequence.
std::string shown_path(const std::string& path) {
    std::string shown;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Unsigned, because where char is signed the bytes of Cyrillic letters would be negative,
        // pass the test for below 0x20 and turn into "?".
        const auto c = static_cast<unsigned char>(path[i]);
        // U+0080 to U+009F are control characters as well, written in UTF-8 as 0xC2 and a byte
        // from 0x80 to 0x9F. U+009B, for one, can open an escape sequence just as ESC and "[" do.
        const bool c1_control = c == 0xC2 && i + 1 < path.size() &&
                                static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                                static_cast<unsigned char>(path[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F) {
            shown += '?';
        } else if (c1_control) {
            shown += '?';
            // Skips the second byte, so the pair becomes one "?" and no lone continuation byte is
            // left behind.
            ++i;
        } else {
            shown += path[i];
        }
    }
    return shown;
}

}  // namespace

// Returns the sentence without a line end: the callers add it, and the plain report wraps the
// sentence to the width first.
std::string empty_journal_line(const std::string& path, bool missing) {
    return std::string(missing ? "Журнала пока нет" : "Журнал пока пуст") + " (" +
           shown_path(path) + "): пройдите упражнение, и здесь появятся ваши результаты.";
}

// Builds the report from top to bottom: the journal's line, the note on skipped lines, then the
// sections, all fed from one summary of the records.
std::string progress_report(const JournalContents& contents, const std::string& path,
                            const ReportStyle& style) {
    ReportText out(style);
    out.line("Журнал: " + shown_path(path) +
             ", записей: " + std::to_string(contents.records.size()));
    // The same sum as skipped_note in progress_command.cpp. The full report carries the count
    // itself, so run_progress_with sends no separate message for it.
    const std::size_t skipped = contents.garbled + contents.newer + (contents.torn_end ? 1 : 0);
    if (skipped > 0) {
        std::string note = "Пропущено строк: " + std::to_string(skipped) + " (";
        // Empty until a part has been written, so the commas fall only between parts. Two garbled
        // lines and a torn end give "Пропущено строк: 3 (повреждённых: 2, оборванная последняя:
        // 1)".
        std::string sep;
        if (contents.garbled > 0) {
            note += "повреждённых: " + std::to_string(contents.garbled);
            sep = ", ";
        }
        if (contents.newer > 0) {
            note += sep + "из более новой версии: " + std::to_string(contents.newer);
            sep = ", ";
        }
        if (contents.torn_end) {
            note += sep + "оборванная последняя: 1";
        }
        out.line(note + ")");
    }
    out.line();
    const Progress progress = summarise(contents.records);
    course_section(out, "НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ, русские буквы", progress.initial_russian);
    course_section(out, "НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ, латинские буквы", progress.initial_latin);
    course_section(out, "СОВЕРШЕНСТВОВАНИЕ ТЕХНИКИ ПЕЧАТИ", progress.technique);
    speed_section(out, progress.speed);
    practice_section(out, progress.practice);
    return out.take();
}

}  // namespace journal
