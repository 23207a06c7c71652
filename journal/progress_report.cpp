// Lays the progress report out as text. Columns are padded by characters, not
// bytes, since nearly every letter here takes two bytes of UTF-8.
#include "journal/progress_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "journal/speed_chart.h"
#include "journal/summary.h"

namespace journal {

namespace {

// Turns the contents of a journal into the report's text, a line at a time. progress_report states
// how many records were read and how many lines were passed over, has summarise work out the
// progress, then hands each course and the speed tests to a section function. The sections append
// to one shared ReportText, so the order of the calls is the order on the page, and its string is
// taken at the end. The small text functions return one formatted value each and keep no state.
constexpr const char* BOLD = "\033[1m";
constexpr const char* GREEN = "\033[32m";
constexpr const char* RESET = "\033[0m";
constexpr const char* DONE_MARK = "✓";
constexpr const char* NOT_DONE_MARK = "·";
constexpr const char* NO_RESULT = "—";

// Counts the bytes that begin a character: a UTF-8 continuation byte has 10 as its top bits and is
// left out. "Упр." is seven bytes but counts as 4. Escape codes would be counted too, so text is
// measured before any colour is added.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

// Text already at or over the width comes back whole, never cut.
std::string pad_right(std::string text, std::size_t width) {
    const std::size_t length = characters(text);
    if (length < width) {
        text.append(width - length, ' ');
    }
    return text;
}

std::string pad_left(const std::string& text, std::size_t width) {
    const std::size_t length = characters(text);
    return length < width ? std::string(width - length, ' ') + text : text;
}

// 7 gives "07"; a number of three digits keeps them all, since the width is a minimum.
std::string two_digits(int value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", value);
    return text.data();
}

std::string date_text(const Timestamp& t) {
    return two_digits(t.day) + "." + two_digits(t.month) + "." + std::to_string(t.year);
}

// The time is shown as the record holds it, in the local time of its writing; seconds and UTC
// offset are left out.
std::string date_time_text(const Timestamp& t) {
    return date_text(t) + " " + two_digits(t.hour) + ":" + two_digits(t.minute);
}

// Minutes and seconds: "5:07".
std::string duration_text(int seconds) {
    return std::to_string(seconds / 60) + ":" + two_digits(seconds % 60);
}

// One decimal with a comma, as Russian writes it: "1,5".
std::string tenths_text(int tenths) {
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// 3 errors in 307 seconds give "ошибок 3 за 5:07". A speed test or an exercise left early has no
// result here and gives an empty string.
std::string result_text(const Entry& entry) {
    if (const auto* e = std::get_if<InitialExercise>(&entry)) {
        return "ошибок " + std::to_string(e->errors) + " за " + duration_text(e->seconds);
    }
    if (const auto* e = std::get_if<TechniqueExercise>(&entry)) {
        return "ошибок " + std::to_string(e->errors) + " (" +
               tenths_text(e->errors_per_line_tenths) + " на строку) за " +
               duration_text(e->seconds);
    }
    return {};
}

class ReportText {
  public:
    // The style is kept by reference and must outlive this object.
    explicit ReportText(const ReportStyle& style) : style_(style) {}

    void line(const std::string& text = {}) {
        out_ += text;
        out_ += '\n';
    }
    void heading(const std::string& text) {
        line(style_.colour ? std::string(BOLD) + text + RESET : text);
    }
    // Returns the coloured text rather than adding it to the report, so that it can stand inside a
    // row.
    std::string green(const std::string& text) const {
        return style_.colour ? std::string(GREEN) + text + RESET : text;
    }
    const ReportStyle& style() const { return style_; }
    // Moves the text out, so this must be the last call on the object.
    std::string take() { return std::move(out_); }

  private:
    const ReportStyle& style_;
    std::string out_;
};

// The column of the last result has this width as long as the row fits. At 80 columns 23 + 36
// leaves 21 characters for the best result.
constexpr std::size_t RESULT_WIDTH = 36;
// "  Упр.  Пройдено  Раз  ": where the results start.
constexpr std::size_t RESULT_COLUMN = 23;

// The best result stands beside the last where both fit the width, the column of
// the last narrowed to its longest result if need be; otherwise on the next line,
// under it, so that a row never wraps in the terminal.
void exercise_table(ReportText& out, const CourseProgress& course) {
    // Both widths start from the headings, so a column is never narrower than its own title.
    std::size_t widest_last = characters("Последний результат");
    std::size_t widest_best = characters("Лучший результат");
    for (const ExerciseProgress& exercise : course.exercises) {
        // The last and best results are dereferenced only when the exercise has been finished at
        // least once; the rows below keep the same rule.
        if (exercise.finished > 0) {
            widest_last = std::max(widest_last, characters(result_text(exercise.last->entry)));
            widest_best = std::max(widest_best, characters(result_text(exercise.best->entry)));
        }
    }
    const auto width = static_cast<std::size_t>(out.style().width);
    std::size_t last_width = RESULT_WIDTH;
    // With 80 columns, a last result of 19 and a best of 22 need 23 + 36 + 22 = 81, so the column
    // shrinks to 19 + 2 and the row takes 66. Two results of 33 still need 91 after shrinking and
    // go on two lines.
    if (RESULT_COLUMN + last_width + widest_best > width) {
        last_width = widest_last + 2;
    }
    const bool beside = RESULT_COLUMN + last_width + widest_best <= width;
    const std::string under(RESULT_COLUMN, ' ');
    out.line("  Упр.  Пройдено  Раз  " +
             (beside ? pad_right("Последний результат", last_width) + "Лучший результат"
                     : std::string("Последний, под ним лучший")));
    for (std::size_t i = 0; i < course.exercises.size(); ++i) {
        const ExerciseProgress& exercise = course.exercises[i];
        const bool done = exercise.finished > 0;
        // The pieces of a row must add up to RESULT_COLUMN: 2 + 4 + 2, one for the mark, then 8 +
        // 4 + 2 make 23.
        std::string row = "  " + pad_left(std::to_string(i + 1), 4) + "  ";
        // The escape codes around the green mark take no columns, so the row is not measured from
        // here on; only the results added to it are padded.
        row += done ? out.green(DONE_MARK) : std::string(NOT_DONE_MARK);
        row += "        " + pad_left(std::to_string(exercise.finished), 4) + "  ";
        if (!done) {
            // An unfinished exercise gets a dash in both columns, or a single dash when the
            // results are stacked.
            out.line(row + (beside ? pad_right(NO_RESULT, last_width) + NO_RESULT : NO_RESULT));
        } else if (beside) {
            out.line(row + pad_right(result_text(exercise.last->entry), last_width) +
                     result_text(exercise.best->entry));
        } else {
            out.line(row + result_text(exercise.last->entry));
            out.line(under + result_text(exercise.best->entry));
        }
    }
}

// A record that is not a LeftExercise must be a finished exercise of one of the two courses:
// std::get throws on a speed test, so `latest` of a course must never be one.
std::string stop_text(const Record& latest) {
    const std::string when = " (" + date_time_text(latest.time) + ")";
    if (const auto* left = std::get_if<LeftExercise>(&latest.entry)) {
        const std::string unit = left->unit == Unit::initial ? "кадров" : "строк";
        return "Остановились: упражнение " + std::to_string(left->exercise) +
               " прервано, пройдено " + unit + ": " + std::to_string(left->reached) + when;
    }
    const int exercise = std::holds_alternative<InitialExercise>(latest.entry)
                             ? std::get<InitialExercise>(latest.entry).exercise
                             : std::get<TechniqueExercise>(latest.entry).exercise;
    return "Остановились: упражнение " + std::to_string(exercise) + " пройдено до конца" + when;
}

void course_section(ReportText& out, const std::string& title, const CourseProgress& course) {
    out.heading(title);
    // This test comes before `latest` is dereferenced below; a course not yet started gets one
    // line and no table.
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
    // Returning here keeps back() and `best` from being used when no test was completed. Abandoned
    // tests are still mentioned.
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
    // Names the number of tests really there, up to five: 3 tests give 3, 12 give 5.
    const std::size_t recent = speed.tests.size() < 5 ? speed.tests.size() : 5;
    // lround takes halves away from zero, so a mean of 182.5 is shown as 183.
    out.line("  Средняя по " + std::to_string(recent) +
             " последним: " + speed_text(static_cast<int>(std::lround(speed.mean_of_last_five))));
    out.line();
    out.line("  Скорость по дням, знак/мин (среднее за день):");
    // The chart is asked for two columns less than the terminal has, because each row is indented
    // by two.
    for (const std::string& row :
         speed_chart(speed.days, out.style().width - 2, out.style().colour)) {
        out.line("  " + row);
    }
}

}  // namespace

std::string empty_journal_line(const std::string& path, bool missing) {
    return std::string(missing ? "Журнала пока нет" : "Журнал пока пуст") + " (" + path +
           "): пройдите упражнение, и здесь появятся ваши результаты.";
}

std::string progress_report(const JournalContents& contents, const std::string& path,
                            const ReportStyle& style) {
    ReportText out(style);
    out.line("Журнал: " + path + ", записей: " + std::to_string(contents.records.size()));
    // A torn end is a flag and counts as one line: 2 garbled, 1 newer and a torn end make 4.
    const std::size_t skipped = contents.garbled + contents.newer + (contents.torn_end ? 1 : 0);
    if (skipped > 0) {
        std::string note = "Пропущено строк: " + std::to_string(skipped) + " (";
        // Stays empty until a part has been written, so a comma stands only between parts,
        // whichever of them are present.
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
    return out.take();
}

}  // namespace journal
