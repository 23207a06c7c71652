// The keys report. Each key of the picture is a cell of four columns: "[ф+]" with
// its mark on paper, " ф+ " on its colour in a terminal, "[ф ]" never typed. Rows
// are staggered as on the keyboard; the widest row takes 69 columns.
#include "progress/key_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "progress/csv_export.h"

namespace journal {

namespace {

// A key of the picture: its label and the characters it types, unshifted and
// shifted (UTF-8, one each).
struct KeyCap {
    // Drawn in the cell and used as the key of the summed figures; lookups go by the two typed
    // characters instead.
    std::string_view label;
    std::string_view plain;
    std::string_view shifted;
};

// A row does not own its keys: the span points into one of the constant arrays below, which live
// as long as the program. The indent is in columns and comes on top of MARGIN.
struct KeyRow {
    int indent = 0;
    std::span<const KeyCap> keys;
};

// The standard Russian layout (ЙЦУКЕН) and the Latin one (QWERTY).
constexpr std::array<KeyCap, 13> RUSSIAN_DIGITS = {{{"ё", "ё", "Ё"},
                                                    {"1", "1", "!"},
                                                    {"2", "2", "\""},
                                                    {"3", "3", "№"},
                                                    {"4", "4", ";"},
                                                    {"5", "5", "%"},
                                                    {"6", "6", ":"},
                                                    {"7", "7", "?"},
                                                    {"8", "8", "*"},
                                                    {"9", "9", "("},
                                                    {"0", "0", ")"},
                                                    {"-", "-", "_"},
                                                    {"=", "=", "+"}}};
constexpr std::array<KeyCap, 13> RUSSIAN_TOP = {{{"й", "й", "Й"},
                                                 {"ц", "ц", "Ц"},
                                                 {"у", "у", "У"},
                                                 {"к", "к", "К"},
                                                 {"е", "е", "Е"},
                                                 {"н", "н", "Н"},
                                                 {"г", "г", "Г"},
                                                 {"ш", "ш", "Ш"},
                                                 {"щ", "щ", "Щ"},
                                                 {"з", "з", "З"},
                                                 {"х", "х", "Х"},
                                                 {"ъ", "ъ", "Ъ"},
                                                 {"\\", "\\", "/"}}};
constexpr std::array<KeyCap, 11> RUSSIAN_HOME = {{{"ф", "ф", "Ф"},
                                                  {"ы", "ы", "Ы"},
                                                  {"в", "в", "В"},
                                                  {"а", "а", "А"},
                                                  {"п", "п", "П"},
                                                  {"р", "р", "Р"},
                                                  {"о", "о", "О"},
                                                  {"л", "л", "Л"},
                                                  {"д", "д", "Д"},
                                                  {"ж", "ж", "Ж"},
                                                  {"э", "э", "Э"}}};
// The last key types both the full stop and the comma, so their figures share one cell; in
// LATIN_BOTTOM they belong to two keys.
constexpr std::array<KeyCap, 10> RUSSIAN_BOTTOM = {{{"я", "я", "Я"},
                                                    {"ч", "ч", "Ч"},
                                                    {"с", "с", "С"},
                                                    {"м", "м", "М"},
                                                    {"и", "и", "И"},
                                                    {"т", "т", "Т"},
                                                    {"ь", "ь", "Ь"},
                                                    {"б", "б", "Б"},
                                                    {"ю", "ю", "Ю"},
                                                    {".", ".", ","}}};
constexpr std::array<KeyCap, 13> LATIN_DIGITS = {{{"`", "`", "~"},
                                                  {"1", "1", "!"},
                                                  {"2", "2", "@"},
                                                  {"3", "3", "#"},
                                                  {"4", "4", "$"},
                                                  {"5", "5", "%"},
                                                  {"6", "6", "^"},
                                                  {"7", "7", "&"},
                                                  {"8", "8", "*"},
                                                  {"9", "9", "("},
                                                  {"0", "0", ")"},
                                                  {"-", "-", "_"},
                                                  {"=", "=", "+"}}};
constexpr std::array<KeyCap, 13> LATIN_TOP = {{{"q", "q", "Q"},
                                               {"w", "w", "W"},
                                               {"e", "e", "E"},
                                               {"r", "r", "R"},
                                               {"t", "t", "T"},
                                               {"y", "y", "Y"},
                                               {"u", "u", "U"},
                                               {"i", "i", "I"},
                                               {"o", "o", "O"},
                                               {"p", "p", "P"},
                                               {"[", "[", "{"},
                                               {"]", "]", "}"},
                                               {"\\", "\\", "|"}}};
constexpr std::array<KeyCap, 11> LATIN_HOME = {{{"a", "a", "A"},
                                                {"s", "s", "S"},
                                                {"d", "d", "D"},
                                                {"f", "f", "F"},
                                                {"g", "g", "G"},
                                                {"h", "h", "H"},
                                                {"j", "j", "J"},
                                                {"k", "k", "K"},
                                                {"l", "l", "L"},
                                                {";", ";", ":"},
                                                {"'", "'", "\""}}};
constexpr std::array<KeyCap, 10> LATIN_BOTTOM = {{{"z", "z", "Z"},
                                                  {"x", "x", "X"},
                                                  {"c", "c", "C"},
                                                  {"v", "v", "V"},
                                                  {"b", "b", "B"},
                                                  {"n", "n", "N"},
                                                  {"m", "m", "M"},
                                                  {",", ",", "<"},
                                                  {".", ".", ">"},
                                                  {"/", "/", "?"}}};

// The second row is the widest: margin 2, indent 2, thirteen cells of four columns and twelve gaps
// make 68 columns. A longer row or a deeper indent must still fit the 80 columns promised for the
// report.
constexpr std::array<KeyRow, 4> RUSSIAN_ROWS = {
    {{0, RUSSIAN_DIGITS}, {2, RUSSIAN_TOP}, {3, RUSSIAN_HOME}, {5, RUSSIAN_BOTTOM}}};
constexpr std::array<KeyRow, 4> LATIN_ROWS = {
    {{0, LATIN_DIGITS}, {2, LATIN_TOP}, {3, LATIN_HOME}, {5, LATIN_BOTTOM}}};

constexpr int MARGIN = 2;
constexpr int SPACE_BAR_INDENT = 17;
// With the two brackets the bar takes 24 columns, starting after MARGIN and SPACE_BAR_INDENT, that
// is after 19 blanks.
constexpr int SPACE_BAR_INSIDE = 22;  // columns between its brackets
// Limits each list of weakest keys or pairs as well as the list of confusions.
constexpr std::size_t LISTED = 5;

// How each step of KEY_STEPS looks in the report.
struct StepLook {
    char mark = ' ';
    std::string_view colour;  // SGR of the cell
};
// Indexed by the result of key_step_of, so the order must be that of KEY_STEPS. The size follows
// KEY_STEPS, and a step added there without a look here would get a blank mark and no colour.
constexpr std::array<StepLook, KEY_STEPS.size()> LOOKS = {{
    {'+', "\033[30;42m"},
    {'~', "\033[30;43m"},
    {'-', "\033[30;101m"},
    {'!', "\033[97;41m"},
}};
constexpr std::string_view RESET = "\033[0m";
constexpr std::string_view BOLD = "\033[1m";
// Six characters but twelve bytes in UTF-8, which is why widths are measured with characters() and
// not with size().
constexpr std::string_view SPACE_NAME = "пробел";

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 marks the continuation of a
// character. So "ф", two bytes long, counts as one, and so does an ASCII byte.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

// The width is in characters, not bytes, so Cyrillic and Latin text line up alike. Text already as
// wide or wider is returned whole, never cut.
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

// Rounds once, before splitting, so that a carry reaches the whole part: 96.97 becomes 970 tenths
// and then "97,0". The decimal comma suits the Russian text; keys_csv writes a point instead.
std::string tenths_text(double value) {
    const auto tenths = static_cast<long>(std::lround(value * 10.0));
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// For display only: a blank would be invisible in a list, while the statistics keep " " as the
// key.
std::string shown(std::string_view key) {
    return key == " " ? std::string(SPACE_NAME) : std::string(key);
}

// Finds the figures for a drawn key among statistics kept per character. It holds a reference to
// the vector, so the statistics must outlive the index and stay unchanged while it is used.
class KeyIndex {
  public:
    explicit KeyIndex(const KeyStatistics& statistics) : stats_(statistics.keys) {}

    // The sum of the characters a key types; nullopt when none was ever typed.
    std::optional<KeyStat> of(const KeyCap& cap) const {
        KeyStat sum;
        // The sum carries the cap's label and the four figures below; confusions are not gathered,
        // as the picture does not show them.
        sum.key = std::string(cap.label);
        bool any = false;
        // Adding counts and times, not averaging rates, gives the character typed more often more
        // weight. If the plain one has 90 presses with 9 errors and the shifted one 10 with 5, the
        // key has 100 with 14.
        for (const std::string_view c : {cap.plain, cap.shifted}) {
            if (const KeyStat* stat = find(c)) {
                any = true;
                sum.typed += stat->typed;
                sum.errors += stat->errors;
                sum.timed += stat->timed;
                sum.time_ms += stat->time_ms;
            }
        }
        return any ? std::optional(sum) : std::nullopt;
    }

  private:
    // The binary search relies on the vector being sorted by key in the byte order of std::string;
    // on an unsorted one it could miss keys that are there. lower_bound stops at the first key not
    // less than the one sought, hence the test for equality. The pointer leads into the vector,
    // and null means the character has no entry.
    const KeyStat* find(std::string_view key) const {
        const auto it =
            std::lower_bound(stats_.begin(), stats_.end(), key,
                             [](const KeyStat& s, std::string_view k) { return s.key < k; });
        return it != stats_.end() && it->key == key ? &*it : nullptr;
    }

    const std::vector<KeyStat>& stats_;
};

// Holds the one choice between colour and paper, so the drawing functions need not ask. Both forms
// of a cell take the same number of columns.
class Picture {
  public:
    explicit Picture(bool colour) : colour_(colour) {}

    // Here inside is the number of columns between the brackets and must be at least 1: the label
    // is padded to one less and the mark takes the last. With the default 2, "ф" and '+' give
    // "[ф+]"; in colour a blank replaces each bracket, and the escape sequences take no columns. A
    // key without figures keeps its brackets and gets no colour in either form.
    std::string cell(std::string_view label, const std::optional<KeyStat>& stat,
                     std::size_t inside = 2) const {
        const std::string padded = pad_right(std::string(label), inside - 1);
        if (!stat) {
            return "[" + padded + " ]";
        }
        const StepLook& step = LOOKS[key_step_of(*stat)];
        if (!colour_) {
            return "[" + padded + step.mark + "]";
        }
        return std::string(step.colour) + " " + padded + step.mark + " " + std::string(RESET);
    }

    // Takes one column on paper and three in colour, where the blanks make the patch of colour
    // easier to see.
    std::string sample(const StepLook& step) const {
        if (!colour_) {
            return std::string(1, step.mark);
        }
        return std::string(step.colour) + " " + step.mark + " " + std::string(RESET);
    }

    // Without colour the text passes unchanged, so no escape sequence gets into output meant for
    // paper.
    std::string bold(const std::string& text) const {
        return colour_ ? std::string(BOLD) + text + std::string(RESET) : text;
    }

  private:
    bool colour_ = false;
};

// Appends the four rows and then the space bar. One KeyIndex serves the whole picture, and each
// cell is the sum of what its key types, so a key used only with shift still counts as typed.
void keyboard(std::string& out, const Picture& picture, std::span<const KeyRow> rows,
              const KeyStatistics& statistics) {
    const KeyIndex index(statistics);
    for (const KeyRow& row : rows) {
        std::string line(static_cast<std::size_t>(MARGIN + row.indent), ' ');
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            if (i > 0) {
                line += ' ';
            }
            line += picture.cell(row.keys[i].label, index.of(row.keys[i]));
        }
        out += line + "\n";
    }
    // The bar is not in the row tables because its cell is wider and shows a name in place of its
    // character.
    const KeyCap space{" ", " ", " "};
    std::optional<KeyStat> bar = index.of(space);
    const std::size_t name = characters(SPACE_NAME);
    const std::size_t before = (SPACE_BAR_INSIDE - name) / 2;
    // Centres the name by hand, since cell only pads on the right: (22 - 6) / 2 gives 8 blanks,
    // the label is then 14 characters, and cell fills it to 21 before the mark.
    const std::string label = std::string(before, ' ') + std::string(SPACE_NAME);
    out += std::string(static_cast<std::size_t>(MARGIN + SPACE_BAR_INDENT), ' ') +
           picture.cell(label, bar, SPACE_BAR_INSIDE) + "\n";
}

// Takes the thresholds from KEY_STEPS, so a change there shows here too. The casts drop a
// fraction, so a threshold such as 97.5 would be printed as 97.
void legend(std::string& out, const Picture& picture) {
    std::string line;
    for (std::size_t i = 0; i < KEY_STEPS.size(); ++i) {
        const KeyStep& s = KEY_STEPS[i];
        std::string item = picture.sample(LOOKS[i]) + " " + std::string(s.name) + ": ";
        // The last step has no threshold of its own to print: it takes whatever misses the ones
        // before it.
        item += i + 1 < KEY_STEPS.size()
                    ? "от " + std::to_string(static_cast<int>(s.accuracy)) + " %, от " +
                          std::to_string(static_cast<int>(s.cpm)) + " знак/мин"
                    : std::string("ниже");
        line += "  " + item;
        // Breaks after the second step, which puts the four steps on two lines; the second also
        // takes the sample of a key never typed.
        if (i == 1) {
            out += line + "\n";
            line.clear();
        }
    }
    out += line + "   [ф ] не набиралась\n";
    out += "  Точность и скорость по последним " + std::to_string(LATEST_PRESSES) +
           " нажатиям клавиши; оценка по худшей.\n";
}

// The weakest first; among equals the one with more errors.
std::vector<KeyStat> weakest(const std::vector<KeyStat>& stats) {
    std::vector<KeyStat> ranked;
    for (const KeyStat& s : stats) {
        // A key with few presses is left out, as a single slip would put it at the top: one error
        // in three presses is already a third.
        if (s.typed >= RANKED_PRESSES) {
            ranked.push_back(s);
        }
    }
    // When no entry has enough presses, all are ranked, so a young journal still gets a list.
    if (ranked.empty()) {
        ranked = stats;
    }
    // Scores are compared exactly, and the error count decides only between equal ones. The stable
    // sort keeps the incoming order where both agree, so the same statistics give the same list.
    std::stable_sort(ranked.begin(), ranked.end(), [](const KeyStat& a, const KeyStat& b) {
        const double sa = key_score_of(a);
        const double sb = key_score_of(b);
        return sa != sb ? sa < sb : a.errors > b.errors;
    });
    // The test matters because resize would otherwise fill a shorter list up with empty entries.
    if (ranked.size() > LISTED) {
        ranked.resize(LISTED);
    }
    return ranked;
}

// Serves single keys and letter pairs alike. With no statistics the title is left out too, so no
// heading stands over nothing.
void weakest_list(std::string& out, const std::string& title, const std::vector<KeyStat>& stats) {
    if (stats.empty()) {
        return;
    }
    out += "  " + title + "\n";
    for (const KeyStat& s : weakest(stats)) {
        // Without a timed press there is no speed to show, so words take its place; they are wider
        // than the 13 columns below and pad_left lets them through whole.
        const std::string speed =
            s.timed > 0 ? std::to_string(std::lround(chars_per_minute(s))) + " знак/мин"
                        : std::string("скорость не измерена");
        // Seven columns hold "пробел" and a gap, and five hold "100,0", the widest percentage.
        out += "    " + pad_right(shown(s.key), 7) + "точность " +
               pad_left(tenths_text(accuracy_percent(s)), 5) + " %   " + pad_left(speed, 13) +
               "   нажатий " + std::to_string(s.typed) + "\n";
    }
}

void confusions_list(std::string& out, const std::vector<KeyStat>& stats) {
    struct Mixed {
        std::string typed;
        std::string wanted;
        int count = 0;
    };
    std::vector<Mixed> all;
    for (const KeyStat& s : stats) {
        for (const Confusion& c : s.confusions) {
            // Confusions are stored under the key that was wanted, so s.key is the wanted one and
            // c.typed is what was pressed instead. Flattening them lets the pairs of different
            // keys be ranked together.
            all.push_back({c.typed, s.key, c.count});
        }
    }
    if (all.empty()) {
        return;
    }
    // Pairs with equal counts stay in the order of their keys.
    std::stable_sort(all.begin(), all.end(),
                     [](const Mixed& a, const Mixed& b) { return a.count > b.count; });
    std::string line = "  Чаще всего путаются:";
    std::string sep = " ";
    for (std::size_t i = 0; i < all.size() && i < LISTED; ++i) {
        // After "вместо" Russian needs the genitive, so the wanted space has its own form here
        // while the typed one goes through shown().
        const std::string wanted = all[i].wanted == " " ? "пробела" : all[i].wanted;
        const std::string item =
            shown(all[i].typed) + " вместо " + wanted + ": " + std::to_string(all[i].count);
        // A new line where the next one would pass the 80th column.
        if (characters(line) + sep.size() + characters(item) > 78) {
            out += line + "\n";
            // Three blanks and the one in sep indent a continued line by four. Resetting sep also
            // keeps a line from starting with a semicolon.
            line = "   ";
            sep = " ";
        }
        line += sep + item;
        sep = "; ";
    }
    out += line + "\n";
}

// Puts the picture before the lists drawn from the same statistics. An alphabet without statistics
// keeps its title and gets one sentence in place of an empty keyboard.
void alphabet_section(std::string& out, const Picture& picture, const std::string& title,
                      std::span<const KeyRow> rows, const KeyStatistics& statistics) {
    out += picture.bold(title) + "\n\n";
    if (statistics.empty()) {
        out += "  Клавиши ещё не набирались.\n\n";
        return;
    }
    keyboard(out, picture, rows, statistics);
    out += "\n";
    weakest_list(out, "Самые слабые клавиши:", statistics.keys);
    weakest_list(out, "Самые слабые сочетания букв:", statistics.pairs);
    confusions_list(out, statistics.keys);
    out += "\n";
}

// Sums each record into the figures of its alphabet, or into those of all.
class KeysSum {
  public:
    KeysSum(KeysUse use, int presses)
        : use_(use),
          russian_(Alphabet::russian, presses),
          latin_(Alphabet::latin, presses),
          all_(std::nullopt, presses) {}

    void add(const Record& record) {
        ++records_;
        // A record goes into just one of the three sums. For the report, whatever is not Russian
        // falls to latin_.
        if (use_ == KeysUse::csv) {
            all_.add(record);
        } else if (record_alphabet(record) == Alphabet::russian) {
            russian_.add(record);
        } else {
            latin_.add(record);
        }
    }

    // To be called after the last add. It fills only the sets that belong to the use and leaves
    // the others, and contents, as they were.
    void finish(JournalKeys& keys) const {
        keys.records = records_;
        // Only one of the two can have been fed, since add picks its sum by use_; asking both
        // gives the right flag for either use.
        keys.latin = latin_.saw_latin() || all_.saw_latin();
        if (use_ == KeysUse::csv) {
            keys.all = all_.result();
        } else {
            keys.russian = russian_.result();
            keys.latin_keys = latin_.result();
        }
    }

  private:
    KeysUse use_;
    std::size_t records_ = 0;
    LatestStatistics russian_;
    LatestStatistics latin_;
    LatestStatistics all_;
};

}  // namespace

// Each measure walks down the steps until one is met, and the worse index wins. With 95 % and 80
// characters per minute, accuracy stops at step 1 (94) and speed at step 2 (60), so the result is
// 2. Both loops stop at the last index, so the result can index KEY_STEPS and LOOKS directly.
std::size_t key_step_of(const KeyStat& stat) {
    const double accuracy = accuracy_percent(stat);
    const double cpm = chars_per_minute(stat);
    std::size_t by_accuracy = 0;
    while (by_accuracy + 1 < KEY_STEPS.size() && accuracy < KEY_STEPS[by_accuracy].accuracy) {
        ++by_accuracy;
    }
    std::size_t by_speed = 0;
    // With nothing timed the loop does not run, and index 0 leaves the decision to accuracy.
    while (stat.timed > 0 && by_speed + 1 < KEY_STEPS.size() && cpm < KEY_STEPS[by_speed].cpm) {
        ++by_speed;
    }
    return std::max(by_accuracy, by_speed);
}

// Measures both figures against the first step and keeps the smaller: 95 % gives 95 / 97, about
// 0.98, and 80 characters per minute give 80 / 150, about 0.53, so the score is 0.53. Unlike the
// step index it tells apart keys within one step, which the ranking needs.
double key_score_of(const KeyStat& stat) {
    const double accuracy = accuracy_percent(stat) / KEY_STEPS[0].accuracy;
    // An untimed key gets 1.0, so an accuracy short of the first step alone sets its score.
    const double speed = stat.timed > 0 ? chars_per_minute(stat) / KEY_STEPS[0].cpm : 1.0;
    return std::min(accuracy, speed);
}

// Works as read_journal_keys does, but contents keeps its default value because no file is read.
JournalKeys journal_keys(std::span<const Record> records, KeysUse use, int presses) {
    KeysSum sum(use, presses);
    for (const Record& record : records) {
        sum.add(record);
    }
    JournalKeys keys;
    sum.finish(keys);
    return keys;
}

JournalKeys read_journal_keys(const std::string& path, KeysUse use, int presses) {
    KeysSum sum(use, presses);
    JournalKeys keys;
    // Each record is added as it arrives and not stored, so memory does not grow with a copy of
    // the journal. The lambda refers to sum, which lives past the call, and finish must wait until
    // reading is over.
    keys.contents = read_journal(path, [&sum](Record&& record) { sum.add(record); });
    sum.finish(keys);
    return keys;
}

// Expects keys gathered with KeysUse::report; those gathered for the CSV fill only all, which is
// not looked at here.
std::string keys_report(const JournalKeys& keys, const std::string& path, bool colour) {
    const Picture picture(colour);
    std::string out = "Журнал: " + path + ", записей: " + std::to_string(keys.records) + "\n\n";
    if (keys.russian.empty() && keys.latin_keys.empty()) {
        out += "В журнале ещё нет статистики клавиш: она записывается с каждым упражнением.\n";
        return out;
    }
    alphabet_section(out, picture, "КЛАВИАТУРА, русские буквы", RUSSIAN_ROWS, keys.russian);
    // The Russian section appears even when it has no statistics, the Latin one only when a Latin
    // record held some. The legend comes once, after both.
    if (keys.latin) {
        alphabet_section(out, picture, "КЛАВИАТУРА, латинские буквы", LATIN_ROWS, keys.latin_keys);
    }
    legend(out, picture);
    return out;
}

// Writes the single keys only, not the pairs, in the order of the statistics.
std::string keys_csv(const KeyStatistics& statistics) {
    std::string out = "key,typed,errors,accuracy,cpm,confused_with\r\n";
    for (const KeyStat& s : statistics.keys) {
        // Rounded to whole tenths first: 95.24 gives 952 and is written as 95.2. The point avoids
        // a comma, which would split the column.
        const auto tenths = std::lround(accuracy_percent(s) * 10.0);
        std::string confused;
        for (const Confusion& c : s.confusions) {
            // A blank separates the confusions, giving text like "в:3 ы:1" in a single column.
            if (!confused.empty()) {
                confused += ' ';
            }
            confused += c.typed + ":" + std::to_string(c.count);
        }
        // The key and the confusions can contain a comma or a quote as typed characters, so both
        // go through csv_field; the numbers need no quoting.
        out += csv_field(s.key) + "," + std::to_string(s.typed) + "," + std::to_string(s.errors) +
               "," + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "," +
               std::to_string(std::lround(chars_per_minute(s))) + "," + csv_field(confused) +
               "\r\n";
    }
    return out;
}

}  // namespace journal
