// `progress --keys`: the keyboard picture of a journal with weak keys, with marks
// and with colours, in 80 columns; the weakest keys, pairs and confusions; the CSV;
// and the subcommand's way through a journal file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "progress/key_map.h"
#include "progress/progress_report.h"
#include "tests/journal/journal_fixtures.h"
#include "tests/progress/command_output.h"

namespace journal_test {
namespace {

// Two Russian records (щ often typed as ш, ж slow, ы fair, the comma of the
// full stop's key weak) and a Latin one (j typed as k).
std::vector<Record> weak_keys_journal() {
    // The last two numbers of a key are its timed presses and their milliseconds, from which the
    // speed follows: 79 presses of а in 15800 ms are 300 a minute. The presses with an error are
    // not among the timed ones, as 80 typed with 1 error leaves 79.
    Record first = speed(1, 120);
    first.keys.keys = {
        key(" ", 60, 0, 60, 12000),
        key(",", 4, 1, 3, 1500, {{".", 1}}),
        key("Щ", 2, 1, 1, 900, {{"Ш", 1}}),
        key("а", 80, 1, 79, 15800, {{"о", 1}}),
        key("ж", 30, 1, 29, 17400, {{"э", 1}}),
        key("о", 70, 0, 70, 14000),
        key("щ", 20, 8, 12, 7200, {{"ш", 6}, {"з", 2}}),
        key("ы", 40, 2, 38, 9500, {{"ь", 2}}),
    };
    first.keys.pairs = {key("жа", 6, 0, 6, 3600), key("щи", 8, 4, 4, 2400)};
    // Repeats two keys of the first record so that the report has to add them up: щ becomes 20 +
    // 10 typed with 8 + 3 errors, which is 19 of 30 right, or 63.3 %, and 19 presses in 11400 ms,
    // or 100 a minute.
    Record second = speed(2, 130);
    second.keys.keys = {key("а", 40, 0, 40, 8000), key("щ", 10, 3, 7, 4200, {{"ш", 3}})};
    Record latin = initial(3, 1, 2, 60, Alphabet::latin);
    latin.keys.keys = {key("f", 40, 0, 40, 8000), key("j", 40, 6, 34, 17000, {{"k", 6}})};
    // The abandoned test brings no key figures but still counts in the heading's four records.
    return {first, second, latin, left(4, Unit::speed_test, 0, 3)};
}

// The expected text, compared byte for byte. A key's mark follows the worse of its two figures: ж
// is accurate at 96.7 % but slow at 100 a minute, so it gets ~ and not +. The comma and the
// capital Щ, typed 4 and 2 times, are missing from the weakest keys despite 75 % and 50 %, yet
// they do appear among the confusions. There ш for щ stands at 9, the sum of 6 and 3 from two
// records.
const char* const MARKS_REPORT = R"(Журнал: /j, записей: 4

КЛАВИАТУРА, русские буквы

  [ё ] [1 ] [2 ] [3 ] [4 ] [5 ] [6 ] [7 ] [8 ] [9 ] [0 ] [- ] [= ]
    [й ] [ц ] [у ] [к ] [е ] [н ] [г ] [ш ] [щ!] [з ] [х ] [ъ ] [\ ]
     [ф ] [ы~] [в ] [а+] [п ] [р ] [о+] [л ] [д ] [ж~] [э ]
       [я ] [ч ] [с ] [м ] [и ] [т ] [ь ] [б ] [ю ] [.!]
                   [        пробел       +]

  Самые слабые клавиши:
    щ      точность  63,3 %    100 знак/мин   нажатий 30
    ж      точность  96,7 %    100 знак/мин   нажатий 30
    ы      точность  95,0 %    240 знак/мин   нажатий 40
    а      точность  99,2 %    300 знак/мин   нажатий 120
    пробел точность 100,0 %    300 знак/мин   нажатий 60
  Самые слабые сочетания букв:
    щи     точность  50,0 %    100 знак/мин   нажатий 8
    жа     точность 100,0 %    100 знак/мин   нажатий 6
  Чаще всего путаются: ш вместо щ: 9; з вместо щ: 2; ь вместо ы: 2
    . вместо ,: 1; Ш вместо Щ: 1

КЛАВИАТУРА, латинские буквы

  [` ] [1 ] [2 ] [3 ] [4 ] [5 ] [6 ] [7 ] [8 ] [9 ] [0 ] [- ] [= ]
    [q ] [w ] [e ] [r ] [t ] [y ] [u ] [i ] [o ] [p ] [[ ] [] ] [\ ]
     [a ] [s ] [d ] [f+] [g ] [h ] [j!] [k ] [l ] [; ] [' ]
       [z ] [x ] [c ] [v ] [b ] [n ] [m ] [, ] [. ] [/ ]
                   [        пробел        ]

  Самые слабые клавиши:
    j      точность  85,0 %    120 знак/мин   нажатий 40
    f      точность 100,0 %    300 знак/мин   нажатий 40
  Чаще всего путаются: k вместо j: 6

  + хорошо: от 97 %, от 150 знак/мин  ~ неплохо: от 94 %, от 100 знак/мин
  - слабо: от 90 %, от 60 знак/мин  ! плохо: ниже   [ф ] не набиралась
  Точность и скорость по последним 100 нажатиям клавиши; оценка по худшей.
)";

void expect_80_columns(const std::string& report) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        // Counts columns and not bytes, because a Cyrillic letter takes two bytes in UTF-8 and
        // line.size() would come out far too large.
        EXPECT_LE(columns(line), 80U) << line;
    }
}

TEST(KeysReport, MarksOnPaper) {
    const std::vector<Record> records = weak_keys_journal();
    const std::string report = keys_report(journal_keys(records, KeysUse::report), "/j", false);
    EXPECT_EQ(report, MARKS_REPORT);
    EXPECT_EQ(report.find('\033'), std::string::npos);
    expect_80_columns(report);
}

TEST(KeysReport, ColoursInATerminal) {
    const std::vector<Record> records = weak_keys_journal();
    const std::string report = keys_report(journal_keys(records, KeysUse::report), "/j", true);
    std::istringstream lines(report);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    // Fatal, because the checks below index rows up to 8 and from the end.
    ASSERT_GE(rows.size(), 9U);
    EXPECT_EQ(rows[2], "\033[1mКЛАВИАТУРА, русские буквы\033[0m");
    // Never typed keys plain; the others on the colour of their step, mark kept.
    EXPECT_EQ(rows[4], "  [ё ] [1 ] [2 ] [3 ] [4 ] [5 ] [6 ] [7 ] [8 ] [9 ] [0 ] [- ] [= ]");
    // In colour the brackets become blanks inside the coloured cell: "[щ!]" and " щ! " both take
    // four columns, so the keys to the right stay in place.
    EXPECT_EQ(rows[5],
              "    [й ] [ц ] [у ] [к ] [е ] [н ] [г ] [ш ] \033[97;41m щ! \033[0m [з ] [х ] "
              "[ъ ] [\\ ]");
    EXPECT_EQ(rows[6],
              "     [ф ] \033[30;43m ы~ \033[0m [в ] \033[30;42m а+ \033[0m [п ] [р ] "
              "\033[30;42m о+ \033[0m [л ] [д ] \033[30;43m ж~ \033[0m [э ]");
    EXPECT_EQ(rows[8], "                   \033[30;42m         пробел       + \033[0m");
    // The third row from the end is the first line of the legend; getline gives no empty row after
    // the final line feed, so nothing shifts the count.
    EXPECT_EQ(rows[rows.size() - 3],
              "  \033[30;42m + \033[0m хорошо: от 97 %, от 150 знак/мин  \033[30;43m ~ \033[0m "
              "неплохо: от 94 %, от 100 знак/мин");
    // Without the colours and with marks for them, every line as on paper.
    std::string plain = MARKS_REPORT;
    // Only the part before the first list is compared. columns() counts a line feed as one
    // character, but it does so in both texts, so equal totals mean that the coloured picture is
    // as wide as the plain one.
    EXPECT_EQ(columns(report.substr(0, report.find("Самые"))),
              columns(plain.substr(0, plain.find("Самые"))));
    expect_80_columns(report);
}

TEST(KeysReport, AJournalOfOldRecordsSaysThereAreNoKeysYet) {
    const std::vector<Record> records = {speed(1, 120), initial(2, 1, 0, 60)};
    EXPECT_EQ(keys_report(journal_keys(records, KeysUse::report), "/j", false),
              "Журнал: /j, записей: 2\n\n"
              "В журнале ещё нет статистики клавиш: она записывается с каждым упражнением.\n");
}

TEST(KeysCsv, AHeaderThenARowPerKey) {
    const std::vector<Record> records = weak_keys_journal();
    // Here the keys of both alphabets stand in one table, and Щ has a row apart from щ. The comma
    // is quoted as a field, several confusions share one field with blanks between them, and the
    // speed is rounded: one press in 900 ms is 66.7, written 67.
    EXPECT_EQ(keys_csv(journal_keys(records, KeysUse::csv).all),
              "key,typed,errors,accuracy,cpm,confused_with\r\n"
              " ,60,0,100.0,300,\r\n"
              "\",\",4,1,75.0,120,.:1\r\n"
              "f,40,0,100.0,300,\r\n"
              "j,40,6,85.0,120,k:6\r\n"
              "Щ,2,1,50.0,67,Ш:1\r\n"
              "а,120,1,99.2,300,о:1\r\n"
              "ж,30,1,96.7,100,э:1\r\n"
              "о,70,0,100.0,300,\r\n"
              "щ,30,11,63.3,100,ш:9 з:2\r\n"
              "ы,40,2,95.0,240,ь:2\r\n");
}

class KeysCommand : public ::testing::Test {
  protected:
    // Returns standard output and keeps standard error in `errors`, which the next run overwrites;
    // check it before running again. A wrong status is reported without stopping, so the output
    // can still be compared.
    std::string run(const std::vector<std::string>& args, int expected_status = 0) {
        const Output output = run_into_files(args);
        EXPECT_EQ(output.status, expected_status);
        errors = output.err;
        return output.out;
    }
    // The stream closes on return, so the journal is complete on disk before a command reads it.
    // `extra` goes in unformatted after the records, for lines that are no record.
    void write_journal(const std::vector<Record>& records, const std::string& extra = {}) {
        std::ofstream file(path);
        file << header_line();
        for (const Record& r : records) {
            file << format_record(r);
        }
        file << extra;
    }

    // Must stay declared before `path`: members are initialised in this order, and the initialiser
    // of `path` asks the directory for its name.
    ScratchDirectory directory;
    std::string path = directory.path() + "/journal";
    std::string errors;
};

TEST_F(KeysCommand, ReadsTheJournalItIsGivenAndSaysWhatItPassedOver) {
    write_journal(weak_keys_journal(), "2\tgarbage\n");
    std::string expected = MARKS_REPORT;
    // The first "/j" is the journal's name in the heading; the 2 below is its length.
    const std::size_t journal_name = expected.find("/j");
    ASSERT_NE(journal_name, std::string::npos);
    expected.replace(journal_name, 2, path);
    EXPECT_EQ(run({"--keys", "--journal", path}), expected);
    // A line passed over is told on standard error alone and leaves the status at 0, so the report
    // matches the expected text exactly.
    EXPECT_EQ(errors, "typing-tutor progress: journal lines skipped: 1\n");
    const std::string csv = run({"--journal", path, "--csv", "--keys"});
    EXPECT_EQ(csv, keys_csv(journal_keys(weak_keys_journal(), KeysUse::csv).all));
}

TEST_F(KeysCommand, AMissingJournalGetsItsLineAndAnUnreadableOneFails) {
    EXPECT_EQ(run({"--keys", "--journal", path}), empty_journal_line(path, true) + "\n");
    // With --csv the friendly sentence moves to standard error, and a program reading the output
    // still gets a header it can parse.
    EXPECT_EQ(run({"--keys", "--csv", "--journal", path}),
              "key,typed,errors,accuracy,cpm,confused_with\r\n");
    EXPECT_EQ(errors, empty_journal_line(path, true) + "\n");
    // A directory exists but cannot be read as a journal, so it gives status 1, while a missing
    // file gives 0.
    EXPECT_EQ(run({"--keys", "--journal", directory.path()}, 1), "");
    EXPECT_TRUE(errors.starts_with("typing-tutor progress: cannot read the journal")) << errors;
}

TEST_F(KeysCommand, ATerminalGetsColoursUnlessNoColor) {
    write_journal(weak_keys_journal());
    // The cast gives both elements the type const char*; a bare nullptr beside "1" would leave the
    // list without a common type to deduce.
    for (const char* no_color : {static_cast<const char*>(nullptr), "1"}) {
        set_no_color(no_color);
        Output terminal;
        // The assertion inside run_on_terminal returns only from that function, so this macro is
        // needed to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(run_on_terminal({"--keys", "--journal", path}, 80, terminal));
        EXPECT_EQ(terminal.status, 0);
        const std::string& shown = terminal.out;
        EXPECT_EQ(shown.find("\033[30;42m а+ \033[0m") != std::string::npos, no_color == nullptr);
        EXPECT_NE(shown.find(no_color == nullptr ? " щ! " : "[щ!]"), std::string::npos) << shown;
    }
    // The environment belongs to the whole test process, and a value left here would reach later
    // tests.
    unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace journal_test
