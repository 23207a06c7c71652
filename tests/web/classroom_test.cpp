// The classroom's parts without a server: the roster file, the class
// commands, the hold on wrong codes, the hashes, the formula-safe CSV and the
// class table's rows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "progress/csv_export.h"
#include "vtscreen/pty_process.h"
#include "web/classroom/class_command.h"
#include "web/classroom/class_directory.h"
#include "web/classroom/class_table.h"
#include "web/classroom/classroom.h"
#include "web/classroom/code_hold.h"
#include "web/classroom/html.h"
#include "web/classroom/key_svg.h"
#include "web/classroom/pages.h"
#include "web/classroom/roster.h"
#include "web/classroom/secrets.h"

namespace classroom {
namespace {

namespace fs = std::filesystem;

TEST(Roster, ReadsLearnersAndPassesOverBadLinesNamingThem) {
    // The header carries a byte order mark, mixed case and stray spaces, and the lines end in both
    // CRLF and LF, so all of that must be accepted. A hex escape in a C++ literal takes every hex
    // digit after it, so the letter following one must not be a to f; N here is fine.
    const Roster roster = parse_roster(
        "\xef\xbb\xbfName, Group ,Code\r\n"
        "Иванов Петя,5А,1234\r\n"
        "\"O'Neil, Ann\",\"5 \"\"Б\"\"\",\r\n"
        "Solo\n"
        "\n"
        ",5А,1111\n"         // no name
        "Иванов Петя,5Б,\n"  // twice
        "Bad,5А,12ab\n"      // a code neither digits nor a hash
        "\"open,5А,1\n"      // the quote never closes
        "A,B,C,D\n"          // four fields
        "Tab\tname,5А,\n"    // a control character
        "\xff\xfe,5А,\n");   // not UTF-8
    // ASSERT rather than EXPECT, because the lines below index into the vector and would read past
    // its end if it were shorter.
    ASSERT_EQ(roster.learners.size(), 3u);
    EXPECT_EQ(roster.learners[0].name, "Иванов Петя");
    EXPECT_EQ(roster.learners[0].group, "5А");
    EXPECT_EQ(roster.learners[0].code, "1234");
    EXPECT_EQ(roster.learners[1].name, "O'Neil, Ann");
    EXPECT_EQ(roster.learners[1].group, "5 \"Б\"");
    EXPECT_EQ(roster.learners[1].code, "");
    EXPECT_EQ(roster.learners[2].name, "Solo");
    EXPECT_EQ(roster.problems.size(), 7u);
    EXPECT_NE(roster.problems[0].find("line 6"), std::string::npos) << roster.problems[0];
}

TEST(Roster, AWrongHeaderReadsNothingAndWrittenRostersReadBack) {
    EXPECT_TRUE(parse_roster("name,code\nA,1\n").learners.empty());
    // A header without the group column gives one problem for the whole text, not one more for
    // each line under it.
    EXPECT_EQ(parse_roster("name,code\nA,1\n").problems.size(), 1u);
    // Each learner strains the writer differently: quotes and commas in a name, commas inside a
    // stored hash (m=1024,t=2,p=1), a name like a formula, empty fields, and a leading space. The
    // hash must be quoted on writing or it would split into extra fields and the line would be
    // refused.
    const std::vector<Learner> learners = {
        {"Ann, \"the\" first", "5А", "$argon2id$v=19$m=1024,t=2,p=1$abc$def"},
        {"=1+2", "", ""},
        {" spaced", "g", "0042"}};
    const Roster back = parse_roster(format_roster(learners));
    EXPECT_TRUE(back.problems.empty());
    ASSERT_EQ(back.learners.size(), 3u);
    EXPECT_EQ(back.learners[0].name, learners[0].name);
    EXPECT_EQ(back.learners[0].code, learners[0].code);
    // The name comes back with no apostrophe in front. The formula guard of safe_csv_cell must not
    // leak into names read from the roster, since a learner is looked up by the exact name.
    EXPECT_EQ(back.learners[1].name, "=1+2");
    EXPECT_EQ(back.learners[2].name, "spaced");  // names are trimmed
    // A code is text, not a number: its leading zeros have to survive the round trip.
    EXPECT_EQ(back.learners[2].code, "0042");
}

// The id becomes a file name, so it has to be the same on every call for one name, differ between
// near names, and hold nothing but 32 lower-case hex digits, whatever dots, slashes or reserved
// words the name has.
TEST(Roster, JournalNamesComeFromAHashNeverFromTheName) {
    for (const std::string name : {"../../etc/passwd", "a/b", ".", "..", "con", "Иванов"}) {
        const std::string id = learner_id(name);
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    }
    EXPECT_EQ(learner_id("Иванов"), learner_id("Иванов"));
    EXPECT_NE(learner_id("Иванов"), learner_id("Иванова"));
    const ClassDirectory directory("/class");
    // Checking the parent folder is enough here: had the name reached the path, its ".." steps
    // would have moved the parent out of journals.
    EXPECT_EQ(directory.journal_path("../../x").parent_path(), fs::path("/class/journals"));
}

// The times are passed in by the caller, so the whole minute is played through without sleeping.
// The count and the hold belong to one name.
TEST(CodeHold, FiveWrongCodesInARowHoldTheNameForAMinute) {
    CodeHold hold;
    // An hour past the clock's zero, so that no time used here can be mistaken for a default-made
    // time_point.
    const auto start = CodeHold::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 4; ++i) {
        hold.wrong("Ann", start);
    }
    // Four wrong codes are one short of the limit, so there are no seconds left to wait.
    EXPECT_EQ(hold.held_for("Ann", start).count(), 0);
    hold.right("Ann");  // a right code starts the count again
    for (int i = 0; i < 4; ++i) {
        hold.wrong("Ann", start);
    }
    EXPECT_EQ(hold.held_for("Ann", start).count(), 0);
    // The fifth since the right code, the ninth in all: only the unbroken run counts.
    hold.wrong("Ann", start);
    EXPECT_EQ(hold.held_for("Ann", start).count(), 60);
    EXPECT_EQ(hold.held_for("Bob", start).count(), 0) << "another name is not held";
    hold.wrong("Ann", start + std::chrono::seconds(30));  // a try while held adds nothing
    // The hold set at 0 s ends at 60 s, so 1 s is left at 59 s. Had the try at 30 s started the
    // minute again, 31 s would be left.
    EXPECT_EQ(hold.held_for("Ann", start + std::chrono::seconds(59)).count(), 1);
    EXPECT_EQ(hold.held_for("Ann", start + std::chrono::seconds(60)).count(), 0);
    // This is the first wrong code of a new count. If the old five were still remembered, it would
    // be the sixth and would hold the name again.
    hold.wrong("Ann", start + std::chrono::seconds(61));
    EXPECT_EQ(hold.held_for("Ann", start + std::chrono::seconds(61)).count(), 0)
        << "after the hold the count starts from nothing";
}

// secret_matches takes two kinds of stored value, an Argon2id string and plain digits, and both
// have to match the whole secret exactly.
TEST(Secrets, HashesAreArgon2idAndCheckOnlyTheirSecret) {
    const std::optional<std::string> password = hash_password("correct horse");
    ASSERT_TRUE(password);
    // rfind with position 0 looks only at the start, so this is a prefix test; the same idiom is
    // used in the tests below.
    EXPECT_EQ(password->rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(password->find("correct horse"), std::string::npos);
    EXPECT_TRUE(secret_matches(*password, "correct horse"));
    EXPECT_FALSE(secret_matches(*password, "correct horsE"));
    EXPECT_FALSE(secret_matches(*password, ""));
    const std::optional<std::string> code = hash_code("0042");
    ASSERT_TRUE(code);
    EXPECT_NE(*code, *hash_code("0042")) << "salted";
    EXPECT_TRUE(secret_matches(*code, "0042"));
    // The secret is compared as text: 42 and 0042 are different codes though they are equal as
    // numbers.
    EXPECT_FALSE(secret_matches(*code, "42"));
    // Digits a teacher wrote by hand.
    EXPECT_TRUE(secret_matches("1234", "1234"));
    EXPECT_FALSE(secret_matches("1234", "12345"));
    // An empty stored value matches nothing, not even an empty secret. A learner with no code is
    // therefore let in by the sign-in itself, not by this check.
    EXPECT_FALSE(secret_matches("", ""));
    const std::string drawn = random_code();
    // The code is always four characters, so a small number must be padded with zeros. The class
    // command tests rely on this when they cut four characters from the output.
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(random_token(), random_token());
    EXPECT_EQ(random_token().size(), 64u);
}

// Two steps are at work. A cell that begins with =, +, -, @, a tab or a carriage return gets an
// apostrophe in front; then a cell holding a quote, comma, semicolon or carriage return is wrapped
// in quotes with the inner quotes doubled. So =HYPERLINK("x") first becomes '=HYPERLINK("x") and
// is then quoted. An = further inside a cell changes nothing.
TEST(Csv, CellsASpreadsheetWouldTakeForAFormulaStayText) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "Ann"},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a,b", "\"a,b\""},
        {"", ""},
        {"Ива=нов", "Ива=нов"},
        // A spreadsheet set for Russian splits at ';': the part after one
        // would be a cell of its own, a formula, were the cell not quoted.
        {"Петя;=HYPERLINK(\"x\")", "\"Петя;=HYPERLINK(\"\"x\"\")\""},
        {"5А;-1+1", "\"5А;-1+1\""},
    };
    for (const auto& [cell, safe] : cases) {
        EXPECT_EQ(safe_csv_cell(cell), safe) << cell;
    }
}

TEST(Html, TheTutorsPageGetsTheLearnersBarWithTheNameEscaped) {
    // The first page has a bare body tag and the second one with an attribute, so the bar must go
    // in after the end of the whole tag; a search for the literal text "<body>" would miss the
    // second page.
    for (const std::string page :
         {"<html><head><title>t</title></head><body>\n<main></main></body></html>",
          "<html><head></head><body class=\"x\"><main></main></body></html>"}) {
        const std::string shown = tutor_html(page, "<Аня & Co>");
        // The stylesheet link has to land inside the head, directly before its closing tag.
        EXPECT_NE(shown.find("\"class/class.css\">\n</head>"), std::string::npos) << shown;
        const std::size_t bar = shown.find("<nav class=\"learner\">");
        ASSERT_NE(bar, std::string::npos) << shown;
        // Together with the next check this pins the bar between the opening body tag and the
        // page's own main part.
        EXPECT_LT(shown.find("<body"), bar);
        EXPECT_LT(bar, shown.find("<main>"));
        EXPECT_NE(shown.find("Печатает: &lt;Аня &amp; Co&gt;"), std::string::npos) << shown;
        EXPECT_NE(shown.find("action=\"class/sign-out\""), std::string::npos);
        EXPECT_NE(shown.find("href=\"class/progress\""), std::string::npos);
    }
}

TEST(Html, EscapesAndDecodes) {
    EXPECT_EQ(escape_html("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    // The form mixes good and broken pieces: %XX bytes that make up UTF-8 letters, a plus for a
    // space, an escape cut short after one digit, a field with no equals sign and one with no
    // name. The broken ones must not stop csrf, the last field, from being read.
    const auto form = parse_form("name=%D0%98%D0%B2+%D0%9F&code=12%3&x&=y&csrf=ab");
    EXPECT_EQ(form.at("name"), "Ив П");
    // A percent sign without two hex digits after it stays as it was written.
    EXPECT_EQ(form.at("code"), "12%3");
    EXPECT_EQ(form.at("csrf"), "ab");
    EXPECT_EQ(cookie_value("a=1; tt_learner=abc; b=2", "tt_learner"), "abc");
    // The cookie's name must match whole. A name that merely ends in tt_learner gives an empty
    // value, the same as no cookie.
    EXPECT_EQ(cookie_value("xtt_learner=abc", "tt_learner"), "");
    // A space becomes %20 and not a plus, a slash is encoded too, and ц becomes two escapes
    // because it is two bytes in UTF-8.
    EXPECT_EQ(url_encode("a b/ц"), "a%20b%2F%D1%86");
}

// Makes a record of one speed test on the given day of September 2026. Only the day and the speed
// vary between calls, so a difference between two rows comes from those alone. The accuracy is
// held in tenths of a per cent: 975 is shown as 97.5.
journal::Record speed_test(int day, int speed) {
    journal::Record record;
    record.time = {2026, 9, day, 10, 0, 0, 180};
    journal::SpeedTest test;
    test.speed = speed;
    test.characters = 300;
    test.seconds = 120;
    test.accuracy_tenths = 975;
    record.entry = test;
    return record;
}

// The records are given oldest first. The row takes its last day and latest speed from the newest,
// its best speed from all of them, and its trend from how the newest speed stands against those
// before.
TEST(ClassTable, RowsCarryTheFiguresAndTheTrendAndSortByGroupThenColumn) {
    journal::Record exercise;
    exercise.time = {2026, 9, 1, 9, 0, 0, 180};
    exercise.entry = journal::InitialExercise{journal::Alphabet::russian, 2, 10, 0, 1, 0, 0, 60};
    // One exercise and three speed tests. The exercise adds to the number of records and to
    // initial_done but has no speed, so the trend rests on 100, 100 and 130.
    const std::vector<journal::Record> rising = {exercise, speed_test(1, 100), speed_test(2, 100),
                                                 speed_test(3, 130)};
    const ClassRow row = class_row({"=Ann", "5А", ""}, rising);
    EXPECT_EQ(row.last_day, "2026-09-03");
    EXPECT_EQ(row.initial_done, 1);
    EXPECT_EQ(row.latest_speed, 130);
    EXPECT_EQ(row.best_speed, 130);
    EXPECT_EQ(row.accuracy_tenths, 975);
    EXPECT_EQ(row.trend, "↑");
    EXPECT_EQ(row.records, 4);
    EXPECT_EQ(class_row({"B", "", ""}, {speed_test(1, 100), speed_test(2, 80)}).trend, "↓");
    // A rise from 100 to 102 is too small to count as a change, so the arrow stays level.
    EXPECT_EQ(class_row({"B", "", ""}, {speed_test(1, 100), speed_test(2, 102)}).trend, "→");
    // One test has nothing to be compared with: the trend is empty, not level.
    EXPECT_EQ(class_row({"B", "", ""}, {speed_test(1, 100)}).trend, "");
    EXPECT_EQ(class_row({"B", "", ""}, {}).last_day, "");

    // Two rows share the best figures but stand in different groups, which tells sorting by group
    // first from sorting by speed alone.
    std::vector<ClassRow> rows = {class_row({"Zed", "5Б", ""}, rising),
                                  class_row({"Amy", "5А", ""}, {speed_test(1, 90)}),
                                  class_row({"Bob", "5А", ""}, rising)};
    // The group goes first and the speed, highest first, only orders rows inside it: 130 then 90
    // in 5А, and the other 130 last because its group is 5Б.
    sort_rows(rows, sort_column("speed"));
    EXPECT_EQ(rows[0].name, "Bob");
    EXPECT_EQ(rows[1].name, "Amy");
    EXPECT_EQ(rows[2].name, "Zed");
    // An unknown column name is not an error; the rows fall back to the order of names within each
    // group.
    sort_rows(rows, sort_column("no such column"));
    EXPECT_EQ(rows[0].name, "Amy");

    const std::string csv = class_csv({row});
    // The name gets its apostrophe, 975 tenths are printed as 97.5, and a cell with nothing to say
    // stays empty so that the columns after it keep their places.
    EXPECT_NE(csv.find("\r\n'=Ann,5А,2026-09-03,1,0,130,130,97.5,↑,,4\r\n"), std::string::npos)
        << csv;
    // The header and the rows come from separate functions, so rows of many learners can follow
    // one header. The byte order mark belongs to the header, and the header must end its own line
    // for the first row to start after CRLF.
    const std::string records = records_csv_header() + records_csv_rows({"=Ann", "5А", ""}, rising);
    EXPECT_EQ(records.rfind("\xef\xbb\xbfname,group,date,", 0), 0u) << records;
    EXPECT_NE(records.find("\r\n'=Ann,5А,2026-09-03,"), std::string::npos) << records;
}

// Makes the figures of one key: how often it was typed, how many of those were wrong, and how many
// presses were timed with their total time in milliseconds. The average is time_ms / timed, so the
// total is passed in as timed * average.
journal::KeyStat key_stat(std::string key, int typed, int errors, int timed, int time_ms) {
    journal::KeyStat stat;
    stat.key = std::move(key);
    stat.typed = typed;
    stat.errors = errors;
    stat.timed = timed;
    stat.time_ms = time_ms;
    return stat;
}

// The fill of a key's cap in the keyboard picture.
std::string fill_of(const std::string& svg, const std::string& key) {
    // The match holds iterators into svg, so svg has to outlive it; the caller's string does. The
    // key goes into the pattern as it is, which suits the plain letters used here.
    std::smatch found;
    // The [^>]* parts cannot cross the end of a tag, so the colour found is that of the shape
    // directly before the key's own label and not of an earlier key.
    if (!std::regex_search(svg, found,
                           std::regex("fill=\"(#[0-9a-f]+)\"[^>]*/><text[^>]*>" + key + "<"))) {
        return "none";
    }
    return found[1];
}

TEST(Keys, TheKeyboardColoursEachKeyCapitalsIncludedAndTheTableNamesTheWeakest) {
    journal::KeyStatistics statistics;
    // Accuracy is (typed - errors) / typed and speed is 60000 / average time. For о that gives 38
    // / 40 = 95 per cent and 60000 / 500 = 120 a minute; for а it gives 60000 / 200 = 300 a
    // minute.
    statistics.keys = {key_stat("а", 40, 0, 39, 39 * 200),  // 300 a minute, never wrong
                       key_stat("ш", 20, 5, 15, 15 * 300),  // 75 per cent
                       key_stat("Щ", 10, 3, 7, 7 * 300),    // 70, on the key of щ
                       key_stat("о", 40, 2, 38, 38 * 500),  // 95 per cent, 120 a minute
                       key_stat("ы", 3, 3, 0, 0)};          // too few presses to rank
    const std::string svg = keyboard_svg(statistics, false);
    EXPECT_EQ(fill_of(svg, "а"), "#3c3");
    EXPECT_EQ(fill_of(svg, "о"), "#ec3");
    EXPECT_EQ(fill_of(svg, "ш"), "#c00");
    // щ itself has no presses of its own in the statistics, so its colour can only come from the
    // capital.
    EXPECT_EQ(fill_of(svg, "щ"), "#c00") << "Щ counts on its key";
    EXPECT_EQ(fill_of(svg, "ж"), "#eee") << "never typed";
    // Worst first. ы would lead at 0 per cent but was pressed only 3 times, and а is left out as
    // it was never wrong. Here a capital keeps its own entry, while the picture adds it to the
    // key.
    EXPECT_EQ(weakest_keys(statistics), "Щ 70%, ш 75%, о 95%");
    // The second argument limits how many keys are named.
    EXPECT_EQ(weakest_keys(statistics, 1), "Щ 70%");
    // With no key statistics there is no picture at all, rather than a keyboard of untouched keys.
    EXPECT_EQ(keyboard_svg({}, false), "");
}

TEST(ClassTable, ARowReadFromTheJournalIsTheRowOfItsRecords) {
    // The reading row sums each record's keys as it goes: it must come to the
    // same weakest keys, over the newest presses only, as the records held whole.
    std::vector<journal::Record> records;
    for (int day = 1; day <= 12; ++day) {
        journal::Record record = speed_test(day, 100 + day);
        // ш has 9 errors in 30 from day 7 on, which is 70 per cent. Over all twelve days it would
        // be 54 errors in 360, or 85 per cent, so the figure tells whether old presses were
        // counted.
        const int wrong = day <= 6 ? 0 : 9;  // ш goes bad in the newest records
        record.keys.keys = {key_stat("а", 30, 1, 29, 29 * 250), key_stat("о", 30, 3, 27, 27 * 400),
                            key_stat("ш", 30, wrong, 20, 20 * 300)};
        record.keys.pairs = {key_stat("ша", 6, 2, 4, 4 * 300)};
        records.push_back(record);
    }
    // The process id keeps two runs of the tests at the same time from using one file.
    const fs::path path =
        fs::temp_directory_path() / ("classroom_row_journal_" + std::to_string(getpid()));
    {
        // The stream lives in a block of its own so that it is flushed and closed before the
        // journal is read back.
        std::ofstream out(path, std::ios::binary);
        out << journal::header_line();
        for (const journal::Record& record : records) {
            out << journal::format_record(record);
        }
    }
    const Learner learner{"Петя", "5А", ""};
    const ClassRow read = read_class_row(learner, path.string());
    const ClassRow held = class_row(learner, records);
    fs::remove(path);
    // Exactly 70 per cent means no press from the first six days came in. ш stands ahead of о,
    // which has 27 right of 30, or 90 per cent.
    EXPECT_EQ(read.weakest.rfind("ш 70%", 0), 0u) << read.weakest;
    EXPECT_EQ(read.weakest, held.weakest);
    EXPECT_EQ(read.latest_speed, held.latest_speed);
    // The speeds run from 101 to 112, the last day being 100 + 12.
    EXPECT_EQ(read.best_speed, 112);
    EXPECT_EQ(read.trend, held.trend);
    EXPECT_EQ(read.last_day, held.last_day);
    EXPECT_EQ(read.records, 12);
    // A learner who has not typed yet has no journal: a file that cannot be opened gives a row
    // with no records, not a failure.
    EXPECT_EQ(read_class_row(learner, (path / "none").string()).records, 0);
}

// The class commands on a scratch directory.
class ClassCommands : public ::testing::Test {
  protected:
    // Clears what a broken-off run may have left but does not make the folder. The commands that
    // start a class have to make it themselves, and a test that needs it earlier creates it.
    void SetUp() override {
        // The process id and the test's name together give each test a folder of its own, even
        // when several test processes run at once.
        directory_ = fs::temp_directory_path() /
                     ("classroom_test_" + std::to_string(getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Runs one command and returns its exit status. Both streams are emptied first, so out_ and
    // err_ hold only the last command's words: a code printed there must be copied out before the
    // next run.
    int run(const std::vector<std::string>& arguments) {
        out_.str("");
        err_.str("");
        return run_class_command(directory_.string(), arguments, out_, err_);
    }
    // Reads the file from disk each time, past any copy a ClassDirectory may keep, so the tests
    // see what a command really wrote.
    Roster roster() {
        std::ifstream in(directory_ / "roster.csv");
        std::ostringstream text;
        text << in.rdbuf();
        return parse_roster(text.str());
    }

    fs::path directory_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(ClassCommands, AddImportResetAndRemoveKeepOnlyHashesOfTheCodesPrintedOnce) {
    ASSERT_EQ(run({"add", "Иванов Петя", "5А"}), 0) << err_.str();
    // A copy, because the next run empties out_.
    const std::string printed = out_.str();
    ASSERT_EQ(printed.rfind("Иванов Петя: ", 0), 0u) << printed;
    // The offset is the prefix's length in bytes, not letters, which is what substr needs with
    // Cyrillic text in UTF-8.
    const std::string code = printed.substr(std::string("Иванов Петя: ").size(), 4);
    Roster now = roster();
    ASSERT_EQ(now.learners.size(), 1u);
    EXPECT_EQ(now.learners[0].group, "5А");
    // The roster holds the hash and the output holds the digits; this ties the two together.
    EXPECT_TRUE(secret_matches(now.learners[0].code, code));
    EXPECT_EQ(now.learners[0].code.find(code + ","), std::string::npos);
    EXPECT_EQ((fs::status(directory_ / "roster.csv").permissions() & fs::perms::others_read),
              fs::perms::none);

    // Status 1 is a well-formed command that the class's present state refuses; status 2, below,
    // is a command or an argument that is wrong in itself.
    EXPECT_EQ(run({"add", "Иванов Петя"}), 1) << "a name twice";
    EXPECT_EQ(run({"add", "bad\x01name"}), 2);

    const fs::path import = directory_ / "import.csv";
    // The unnamed stream is destroyed at the end of this statement, so the file is complete before
    // the import reads it. The second name looks like a formula, to show that it is taken as a
    // name.
    std::ofstream(import) << "name,group\r\nСидорова,5А\r\n\"=cmd()\",5Б\r\n";
    ASSERT_EQ(run({"import", import.string()}), 0) << err_.str();
    const Roster after_import = roster();
    ASSERT_EQ(after_import.learners.size(), 3u);
    // An import prints the new codes as a table in the roster's own format, so the same parser
    // reads it.
    const Roster printed_codes = parse_roster(out_.str());
    ASSERT_EQ(printed_codes.learners.size(), 2u) << out_.str();
    // New learners go after those already there: index 1 in the roster is the first of the import.
    EXPECT_TRUE(secret_matches(after_import.learners[1].code, printed_codes.learners[0].code));
    EXPECT_EQ(run({"import", import.string()}), 1) << "the same names again";
    EXPECT_EQ(roster().learners.size(), 3u) << "nothing of a refused import is kept";

    ASSERT_EQ(run({"reset-code", "Сидорова"}), 0) << err_.str();
    const std::string new_code = out_.str().substr(std::string("Сидорова: ").size(), 4);
    EXPECT_TRUE(secret_matches(roster().learners[1].code, new_code));
    EXPECT_EQ(run({"reset-code", "Никто"}), 1);

    ASSERT_EQ(run({"remove", "Иванов Петя"}), 0) << err_.str();
    EXPECT_EQ(roster().learners.size(), 2u);
    EXPECT_EQ(roster().find("Иванов Петя"), nullptr);
    EXPECT_EQ(run({"remove", "Иванов Петя"}), 1);
    EXPECT_EQ(run({"frobnicate"}), 2);
}

// A command writes the roster out again from the learners it parsed, so any line that did not
// parse would be lost. It therefore refuses to change a roster with problems and names the line to
// mend.
TEST_F(ClassCommands, ARosterWithBadLinesIsNotRewrittenOverThem) {
    fs::create_directories(directory_);
    std::ofstream(directory_ / "roster.csv") << "name,group,code\nA,,1\nBad,,x1\n";
    EXPECT_EQ(run({"add", "B"}), 1);
    EXPECT_NE(err_.str().find("line 3"), std::string::npos) << err_.str();
    std::ifstream in(directory_ / "roster.csv");
    std::ostringstream text;
    text << in.rdbuf();
    // The comparison is byte for byte: even the good lines must not be put into another form.
    EXPECT_EQ(text.str(), "name,group,code\nA,,1\nBad,,x1\n");
}

TEST_F(ClassCommands, TheRosterIsReadAgainWhenItChanges) {
    ASSERT_EQ(run({"add", "A"}), 0);
    // One object lives through all the changes below; making a new one each time would not show
    // whether it notices them.
    ClassDirectory directory(directory_);
    EXPECT_EQ(directory.roster().learners.size(), 1u);
    // This change comes right after the first one, so modification times in whole seconds could be
    // equal for both.
    ASSERT_EQ(run({"add", "B"}), 0);
    EXPECT_EQ(directory.roster().learners.size(), 2u);
    fs::remove(directory_ / "roster.csv");
    // When the file goes, the learners read earlier must go too instead of being served from
    // memory.
    EXPECT_TRUE(directory.roster().learners.empty());
}

// A link left where a command writes its new file (by a server of the
// class's user gone bad, say) leads the write nowhere: the file it names
// keeps its bytes and, run as root, its owner.
TEST_F(ClassCommands, ALinkBesideTheRosterLeadsItsWriteNowhere) {
    fs::create_directories(directory_ / "journals");
    // The file lies beside the class folder, not in it, so TearDown does not remove it and the
    // test does so at its end.
    const fs::path victim = directory_.string() + "_victim";
    std::ofstream(victim) << "keep\n";
    // This is the name the command writes first, before the finished file takes the place of
    // roster.csv.
    fs::create_symlink(victim, directory_ / "roster.csv.new");
    // Only root may give a folder away. With another owner on the class folder, the command hands
    // what it writes to that owner, and the check of st_uid below shows that the linked file was
    // not handed over too.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(directory_.c_str(), 4321, 4321), 0);
    }
    // The link does not stop the command either: the learner is added and the status is 0.
    EXPECT_EQ(run({"add", "Аня"}), 0) << err_.str();
    std::ifstream in(victim);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "keep\n");
    // The word struct is needed, as the function stat hides the type of the same name.
    struct stat now {};
    ASSERT_EQ(stat(victim.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, geteuid());
    EXPECT_EQ(roster().learners.size(), 1u);
    fs::remove(victim);
}

// The journals' folder a command makes is the class's user's alone, whatever
// the umask and the class directory's own mode.
TEST_F(ClassCommands, TheJournalsFolderIsNoOneElsesToList) {
    fs::create_directories(directory_);
    // The class folder is open for all to list, so a journals folder that copied its mode would be
    // open as well.
    fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // The umask belongs to the whole process, so the old one is put back before anything else is
    // checked. With 022 a folder made with the default mode would come out readable by group and
    // others.
    const mode_t before = umask(022);
    EXPECT_EQ(run({"add", "Аня"}), 0) << err_.str();
    umask(before);
    EXPECT_EQ(fs::status(directory_ / "journals").permissions(), fs::perms::owner_all);
}

// Commands run at once (a script's, the teacher's by hand) each add to the
// roster the others wrote: no learner lost, no line mixed up.
TEST_F(ClassCommands, CommandsAtOnceKeepEachOthersChanges) {
    // Makes the folder and the roster first, so the threads race only over changing them.
    ASSERT_EQ(run({"add", "Первый"}), 0);
    constexpr int WRITERS = 4;
    constexpr int EACH = 12;
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < WRITERS; ++w) {
        // w is captured by value: the loop goes on changing it while the thread runs.
        writers.emplace_back([&, w] {
            for (int i = 0; i < EACH; ++i) {
                // Each command gets streams of its own. The fixture's run() shares out_ and err_
                // and must not be called from several threads.
                std::ostringstream out;
                std::ostringstream err;
                const std::string name = "Ученик " + std::to_string(w) + "-" + std::to_string(i);
                failed +=
                    run_class_command(directory_.string(), {"add", name}, out, err) == 0 ? 0 : 1;
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failed, 0);
    const Roster now = roster();
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(now.problems.empty()) << now.problems.front();
    // 4 threads with 12 names each and the one added before them make 49.
    EXPECT_EQ(now.learners.size(), std::size_t{WRITERS * EACH + 1});
    // Nothing the commands used on the way may be left behind: a roster.csv.new that stayed would
    // fail by its extension.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory_)) {
        EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".csv") << entry.path();
    }
}

// A list made elsewhere (a spreadsheet's export) may write its header in
// capitals and with spaces, as a roster's may be.
TEST_F(ClassCommands, AnImportsHeaderIsReadInAnyCaseAndWithSpaces) {
    // The list lies beside the class folder, which is not there yet: an import, like an add, may
    // start a class.
    const fs::path import = directory_.string() + "_import.csv";
    std::ofstream(import) << "\xef\xbb\xbfName, Group\r\nСидорова,5А\r\n";
    EXPECT_EQ(run({"import", import.string()}), 0) << err_.str();
    fs::remove(import);
    ASSERT_EQ(roster().learners.size(), 1u);
    EXPECT_EQ(roster().learners[0].group, "5А");
}

// A command that only reads the class or changes a learner in it, given a
// folder that is not there (a slip of the finger), says so and makes none.
TEST_F(ClassCommands, ACommandOnAMissingClassMakesNoFolder) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // The three commands that need a class give status 1 and name the folder they looked for. The
    // unknown command gives 2 before the folder matters, and its message speaks of the command.
    for (const Case& c : {Case{{"list"}, 1}, Case{{"remove", "Аня"}, 1},
                          Case{{"reset-code", "Аня"}, 1}, Case{{"frobnicate"}, 2}}) {
        // Names the command in any failure reported inside the loop.
        SCOPED_TRACE(c.arguments[0]);
        EXPECT_EQ(run(c.arguments), c.status);
        EXPECT_NE(err_.str().find(c.status == 1 ? directory_.string() : "unknown"),
                  std::string::npos)
            << err_.str();
        // Checked after each command, so a folder made by one of them is not blamed on the next.
        EXPECT_FALSE(fs::exists(directory_));
    }
}

}  // namespace
}  // namespace classroom

namespace classroom {
namespace {

namespace http = boost::beast::http;

// The classroom's answers without a server, on a clock of the test's own.
class ClassroomPages : public ClassCommands {
  protected:
    // The order counts. The base empties the folder, add makes it and prints the code, the
    // password file is written into it, and only then is the Classroom built on top. The code is
    // taken at once, before another run empties out_.
    void SetUp() override {
        ClassCommands::SetUp();
        ASSERT_EQ(run({"add", "Аня", "5А"}), 0);
        code_ = out_.str().substr(std::string("Аня: ").size(), 4);
        std::ofstream(directory_ / "teacher.pass") << *hash_password("учитель-2026") << '\n';
        room_ = std::make_unique<Classroom>(directory_, "<html><head></head><body></body></html>");
        // The clock reads now_ at each call, so a test moves the server's time simply by adding to
        // now_.
        room_->set_clock([this] { return now_; });
    }

    // Sends a form straight to the Classroom and takes the finished answer, password or code check
    // included. 11 is Beast's number for HTTP/1.1. An empty peer stands for one and the same
    // address in all the calls that leave it out.
    Response post(const std::string& target, const std::string& body,
                  const std::string& cookie = {}, const std::string& peer = {}) {
        Request request{http::verb::post, target, 11};
        request.set(http::field::cookie, cookie);
        request.body() = body;
        return *room_->answer(request, true, false, peer);
    }
    Response get(const std::string& target, const std::string& cookie) {
        Request request{http::verb::get, target, 11};
        request.set(http::field::cookie, cookie);
        return *room_->answer(request, true, false);
    }
    // Signs the fixture's learner in and returns only the status: 303 when let in, 403 for a wrong
    // code, 429 when the try has to wait.
    int sign_in(const std::string& code) {
        return static_cast<int>(
            post("/class/sign-in", "name=" + url_encode("Аня") + "&code=" + code).result_int());
    }
    // Logs the teacher in and returns the status. The cookie, when asked for, is cut at the first
    // semicolon: a browser sends back just name=value, without the attributes.
    int log_in(const std::string& password, std::string* cookie = nullptr,
               const std::string& peer = {}) {
        const Response answer =
            post("/teacher/login", "password=" + url_encode(password), {}, peer);
        if (cookie != nullptr) {
            const std::string set(answer[http::field::set_cookie]);
            *cookie = set.substr(0, set.find(';'));
        }
        return static_cast<int>(answer.result_int());
    }

    std::string code_;
    std::unique_ptr<Classroom> room_;
    Classroom::Clock::time_point now_ = Classroom::Clock::time_point{} + std::chrono::hours(5);
};

TEST_F(ClassroomPages, AHeldNameSignsInAgainAfterTheMinute) {
    // The code is drawn at random, so the wrong one is chosen to differ from it whatever was
    // drawn.
    const std::string wrong = code_ == "0000" ? "1111" : "0000";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sign_in(wrong), 403);
    }
    // The right code is refused as well while the name is held; otherwise the answer would tell a
    // guesser which code is right.
    EXPECT_EQ(sign_in(code_), 429);
    now_ += std::chrono::seconds(59);
    EXPECT_EQ(sign_in(code_), 429);
    now_ += std::chrono::seconds(1);
    // Just 60 s after the fifth wrong code. The refused tries at 0 s and 59 s have not made the
    // hold longer.
    EXPECT_EQ(sign_in(code_), 303);
}

TEST_F(ClassroomPages, WrongPasswordsSlowTheLoginsDown) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log_in("guess"), 403);
    }
    EXPECT_EQ(log_in("учитель-2026"), 429) << "after three, the next waits a second";
    now_ += std::chrono::seconds(1);
    // The first wait is over, so this guess is checked and found wrong; being the fourth, it sets
    // a wait of two seconds.
    EXPECT_EQ(log_in("guess"), 403);
    now_ += std::chrono::seconds(1);
    // One of the two seconds has passed, so even the right password is not looked at yet.
    EXPECT_EQ(log_in("учитель-2026"), 429) << "then two";
    now_ += std::chrono::seconds(1);
    std::string cookie;
    EXPECT_EQ(log_in("учитель-2026", &cookie), 303);
    EXPECT_EQ(get("/teacher", cookie).result(), http::status::ok);
    now_ += std::chrono::hours(9);
    // An ended session gives the login form, recognised by its password field.
    EXPECT_NE(get("/teacher", cookie).body().find("id=\"password\""), std::string::npos)
        << "the teacher's session ends after eight hours";
}

// While a name's code or an address's password is being checked, another
// try for it waits: guesses sent at once are not checked past the hold.
TEST_F(ClassroomPages, OneCheckAtATimePerNameAndPerAddress) {
    // Does the first half only: begin_answer gives either a finished Response or a PendingCheck,
    // which holds the stored hash and the secret and waits for finish(). This lets the test hold
    // one check open while others come in.
    const auto begin = [this](const std::string& target, const std::string& body,
                              const std::string& peer) {
        Request request{http::verb::post, target, 11};
        request.body() = body;
        return *room_->begin_answer(request, true, false, peer);
    };
    const std::string wrong = code_ == "0000" ? "1111" : "0000";
    const std::string anna = "name=" + url_encode("Аня") + "&code=";
    Classroom::Answer first = begin("/class/sign-in", anna + wrong, "127.0.0.2");
    ASSERT_TRUE(std::holds_alternative<PendingCheck>(first));
    // The right code from another address is turned away as well, because for learners it is the
    // name that is busy, not the address.
    const Classroom::Answer second = begin("/class/sign-in", anna + code_, "127.0.0.3");
    ASSERT_TRUE(std::holds_alternative<Response>(second));
    EXPECT_EQ(std::get<Response>(second).result(), http::status::too_many_requests);
    EXPECT_NE(std::get<Response>(second).body().find("уже проверяется"), std::string::npos)
        << "one wrong code so far: the name is busy, not held";
    // A reference into first, so first must stay as it is until finish() has been called.
    PendingCheck& check = std::get<PendingCheck>(first);
    // Does the second half by hand: compares the secret and hands the result to finish(), which
    // makes the answer, counts a wrong try and frees the name.
    const Response refused = check.finish(secret_matches(check.stored, check.secret));
    EXPECT_EQ(refused.result(), http::status::forbidden);
    EXPECT_EQ(refused[http::field::cache_control], "no-store");
    EXPECT_EQ(sign_in(code_), 303) << "the check done, the name is free again";

    Classroom::Answer login = begin("/teacher/login", "password=guess", "127.0.0.2");
    ASSERT_TRUE(std::holds_alternative<PendingCheck>(login));
    // For the teacher's login the address is what is busy, so the right password waits too when it
    // comes from the same one.
    const Response busy =
        post("/teacher/login", "password=" + url_encode("учитель-2026"), {}, "127.0.0.2");
    EXPECT_EQ(busy.result(), http::status::too_many_requests);
    EXPECT_NE(busy.body().find("уже проверяется"), std::string::npos) << busy.body();
    EXPECT_EQ(log_in("учитель-2026", nullptr, "127.0.0.4"), 303) << "another address goes on";
    // Counts as one wrong password for this address. That is fewer than three, so the login after
    // it need not wait.
    std::get<PendingCheck>(login).finish(false);
    EXPECT_EQ(log_in("учитель-2026", nullptr, "127.0.0.2"), 303);
}

// A pupil guessing on purpose slows down their own address; many addresses
// guessing slow every login down by a second, never more.
TEST_F(ClassroomPages, WrongPasswordsSlowTheirOwnAddressAndAllOthersOnlyBriefly) {
    const std::string teacher = "127.0.0.1";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log_in("guess", nullptr, "127.0.0.9"), 403);
    }
    // The fourth try in a row from this address is refused without being checked.
    EXPECT_EQ(log_in("guess", nullptr, "127.0.0.9"), 429);
    EXPECT_EQ(log_in("учитель-2026", nullptr, teacher), 303) << "the teacher's address waits not";
    int refused = 0;
    // Thirty addresses guess once each, so none of them reaches its own limit of three; only the
    // count over all addresses can turn the last ten away. The three guesses made before are not
    // part of it, or only 17 would be checked.
    for (int peer = 10; peer < 40; ++peer) {
        refused += log_in("guess", nullptr, "127.0.0." + std::to_string(peer)) == 403 ? 1 : 0;
    }
    EXPECT_EQ(refused, 20) << "after twenty wrong passwords every login waits";
    // The teacher's address has no wrong password to its name and still waits, as this wait is for
    // everyone.
    EXPECT_EQ(log_in("учитель-2026", nullptr, teacher), 429);
    now_ += std::chrono::seconds(1);
    EXPECT_EQ(log_in("учитель-2026", nullptr, teacher), 303) << "a second later it is let in";
}

// The addresses of one IPv6 network (a host has a /64 to itself) count as
// one, and so does an IPv4 address however it is written.
TEST_F(ClassroomPages, WrongPasswordsCountPerIpv6NetworkAndIpv4AddressHoweverWritten) {
    struct Case {
        std::vector<std::string> guessing;  // three wrong passwords from these in turn
        std::string next;                   // then a login from here waits
        std::string other;                  // and one from here does not
    };
    // In the first case the first four groups of the address agree, which is the /64, and the
    // other address differs in the fourth. In the second the same IPv4 address comes plain and in
    // its IPv6-mapped form, and the other differs in its last number.
    for (const Case& c :
         {Case{{"2001:db8:5:6::1", "2001:db8:5:6::2", "2001:db8:5:6:ffff::3"},
               "2001:db8:5:6:1:2:3:4",
               "2001:db8:5:7::1"},
          Case{{"127.0.0.9", "::ffff:127.0.0.9", "::ffff:127.0.0.9"}, "127.0.0.9", "127.0.0.10"}}) {
        SCOPED_TRACE(c.next);
        for (const std::string& peer : c.guessing) {
            // The third guess is still checked. If the spellings were counted apart, no count
            // would reach three and the next login would not have to wait.
            EXPECT_EQ(log_in("guess", nullptr, peer), 403);
        }
        EXPECT_EQ(log_in("учитель-2026", nullptr, c.next), 429);
        EXPECT_EQ(log_in("учитель-2026", nullptr, c.other), 303);
    }
}

// Guesses sent all at once from many addresses are checked no faster than
// one after another: no more at once than the twenty before every login
// waits, and past them one at a time.
TEST_F(ClassroomPages, GuessesAtOnceFromManyAddressesGetNoMoreChecks) {
    // Starts thirty logins from thirty addresses and finishes none until all have been asked, then
    // finishes them all as wrong. It returns how many were let through to a check, so checks still
    // under way have to count toward the limit.
    const auto guesses_at_once = [this](int first_peer) {
        std::vector<PendingCheck> checks;
        for (int peer = first_peer; peer < first_peer + 30; ++peer) {
            Request request{http::verb::post, "/teacher/login", 11};
            request.body() = "password=guess";
            Classroom::Answer answer =
                *room_->begin_answer(request, true, false, "10.0.0." + std::to_string(peer));
            if (PendingCheck* check = std::get_if<PendingCheck>(&answer)) {
                // Moved out, since answer ends with this turn of the loop and the check must live
                // until it is finished below.
                checks.push_back(std::move(*check));
            } else {
                EXPECT_EQ(std::get<Response>(answer).result(), http::status::too_many_requests);
            }
        }
        for (PendingCheck& check : checks) {
            check.finish(false);
        }
        return checks.size();
    };
    EXPECT_EQ(guesses_at_once(1), 20u);
    now_ += std::chrono::seconds(1);
    // Fresh addresses, so none has a wait of its own. After twenty wrong passwords the second that
    // passed buys one check, and the other 29 are refused.
    EXPECT_EQ(guesses_at_once(100), 1u);
}

// However often one learner signs in, no one else is signed out; a sign-in
// lasts eight hours, and signing in again ends the browser's sign-in before.
TEST_F(ClassroomPages, SignInsLastASchoolDayAndNoOnesEndAnothers) {
    std::vector<Learner> learners = roster().learners;
    // Saved directly, because add would give each a code. With an empty code they sign in by name
    // alone and no hash is computed, which keeps the 30000 sign-ins below quick.
    learners.push_back({"Вова", "", ""});
    learners.push_back({"Боря", "", ""});
    std::string error;
    ASSERT_TRUE(ClassDirectory(directory_).save_roster(learners, error)) << error;
    // Signs in and returns the cookie for later requests. A cookie passed in plays the browser
    // that is already signed in.
    const auto sign_in_as = [this](const std::string& name, const std::string& cookie = {}) {
        const Response answer = post("/class/sign-in", "name=" + url_encode(name), cookie);
        EXPECT_EQ(answer.result(), http::status::see_other);
        const std::string set(answer[http::field::set_cookie]);
        return set.substr(0, set.find(';'));
    };
    // The progress page answers 200 only to a sign-in that still holds.
    const auto signed_in = [this](const std::string& cookie) {
        return get("/class/progress", cookie).result() == http::status::ok;
    };
    std::vector<std::string> borya;
    for (int i = 0; i < 5; ++i) {
        borya.push_back(sign_in_as("Боря"));
    }
    // If all sign-ins shared one list of limited size, this many would push out the five made
    // before.
    for (int i = 0; i < 30000; ++i) {
        sign_in_as("Вова");
    }
    for (const std::string& cookie : borya) {
        EXPECT_TRUE(signed_in(cookie)) << cookie;
    }
    const std::string vova = sign_in_as("Вова");
    EXPECT_TRUE(signed_in(vova));
    // The old cookie is sent along, so this is the same browser signing in again: the new sign-in
    // works, and the old one is given up.
    EXPECT_TRUE(signed_in(sign_in_as("Вова", vova)));
    EXPECT_FALSE(signed_in(vova)) << "the sign-in before ended";

    now_ += std::chrono::hours(8) - std::chrono::seconds(1);
    // The visit one second before the end does not make the sign-in longer: it ends at eight hours
    // to the second, counted from when it was made.
    EXPECT_TRUE(signed_in(borya[0]));
    now_ += std::chrono::seconds(1);
    EXPECT_FALSE(signed_in(borya[0]));
}

// A new code ends the sign-ins made with the old one (a code someone else
// learnt is reset for that), and a learner taken off the roster and added
// again signs in anew.
TEST_F(ClassroomPages, ANewCodeOrARemovalEndsTheSignInsMadeBefore) {
    const auto sign_in_with = [this](const std::string& code) {
        const Response answer =
            post("/class/sign-in", "name=" + url_encode("Аня") + "&code=" + code);
        EXPECT_EQ(answer.result(), http::status::see_other);
        const std::string set(answer[http::field::set_cookie]);
        return set.substr(0, set.find(';'));
    };
    const auto signed_in = [this](const std::string& cookie) {
        return get("/class/progress", cookie).result() == http::status::ok;
    };
    const std::string before = sign_in_with(code_);
    ASSERT_TRUE(signed_in(before));
    // The command changes the file behind the server's back; the server has to see from the roster
    // that the code is no longer the one used to sign in.
    ASSERT_EQ(run({"reset-code", "Аня"}), 0);
    const std::string code = out_.str().substr(std::string("Аня: ").size(), 4);
    EXPECT_FALSE(signed_in(before));

    const std::string after = sign_in_with(code);
    ASSERT_TRUE(signed_in(after));
    // Copied within this statement, because roster() returns a temporary and the pointer from
    // find() is dead after it.
    const Learner anna = *roster().find("Аня");
    ASSERT_EQ(run({"remove", "Аня"}), 0);
    room_->notice_roster();  // the server's look at the roster every few seconds
    std::vector<Learner> again = roster().learners;
    again.push_back(anna);  // by hand, with the code she had
    std::string error;
    // The learner is back with the same name and the same stored code, so comparing those would
    // let the old sign-in live on. It stays ended only because the removal was noticed in between.
    ASSERT_TRUE(ClassDirectory(directory_).save_roster(again, error)) << error;
    EXPECT_FALSE(signed_in(after));

    // Taken off with no look at the roster between: the sign-in's own check
    // reads it.
    const std::string last = sign_in_with(code);
    ASSERT_TRUE(signed_in(last));
    ASSERT_EQ(run({"remove", "Аня"}), 0);
    EXPECT_FALSE(signed_in(last));
}

// The learner's page, kept while the journal stays as it was, follows it
// as it grows.
TEST_F(ClassroomPages, TheLearnersPageFollowsTheJournalAsItGrows) {
    const Response signed_in =
        post("/class/sign-in", "name=" + url_encode("Аня") + "&code=" + code_);
    const std::string set(signed_in[http::field::set_cookie]);
    const std::string cookie = set.substr(0, set.find(';'));
    EXPECT_NE(get("/class/progress", cookie).body().find("Записей пока нет"), std::string::npos);
    // The same question twice, so that the second answer may come from the page kept from the
    // first.
    EXPECT_NE(get("/class/progress", cookie).body().find("Записей пока нет"), std::string::npos);
    // Opening to append creates the journal, as the learner has none yet, so the header line goes
    // in before the first record. The file is named by the learner's id alone, with no extension.
    std::ofstream(directory_ / "journals" / learner_id("Аня"), std::ios::app)
        << journal::header_line() << journal::format_record(speed_test(4, 140));
    const std::string page = get("/class/progress", cookie).body();
    EXPECT_EQ(page.find("Записей пока нет"), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"speed-chart\""), std::string::npos) << page;
}

TEST_F(ClassroomPages, TheTableFollowsTheJournalAsItGrows) {
    std::string cookie;
    ASSERT_EQ(log_in("учитель-2026", &cookie), 303);
    // With no journal the counts and speeds are 0, while the day, the accuracy and the trend are
    // left empty: there is nothing to show for them.
    EXPECT_NE(get("/teacher/class.csv", cookie).body().find("\r\nАня,5А,,0,0,0,0,,,,0\r\n"),
              std::string::npos);
    journal::Record record = speed_test(4, 140);
    std::ofstream(directory_ / "journals" / learner_id("Аня"), std::ios::app)
        << journal::header_line() << journal::format_record(record);
    const std::string csv = get("/teacher/class.csv", cookie).body();
    // One test gives the day, 140 as both latest and best speed, and 97.5, but no trend, which
    // needs a second test.
    EXPECT_NE(csv.find("\r\nАня,5А,2026-09-04,0,0,140,140,97.5,,,1\r\n"), std::string::npos) << csv;
}

// While a class command changes the roster, the teacher's page writes none
// of its own over it: the answer asks to try again, and then it is done.
TEST_F(ClassroomPages, TheTeachersChangeWaitsForACommandsChange) {
    std::string cookie;
    ASSERT_EQ(log_in("учитель-2026", &cookie), 303);
    const std::string table = get("/teacher", cookie).body();
    std::smatch found;
    // The form's token has to be taken from the page shown to this session. found points into
    // table, so table is kept in a variable of its own.
    ASSERT_TRUE(
        std::regex_search(table, found, std::regex("name=\"csrf\" value=\"([0-9a-f]{64})\"")));
    const std::string reset = "csrf=" + found[1].str() + "&id=" + learner_id("Аня");
    {
        // Stands for a command at work: the lock is held until the end of this block.
        const RosterLock command(directory_, true);
        ASSERT_TRUE(command.held());
        EXPECT_EQ(post("/teacher/reset-code", reset, cookie).result(),
                  http::status::service_unavailable);
    }
    // The very same form goes through once the lock is gone, so the refused try has not used up
    // the token.
    EXPECT_EQ(post("/teacher/reset-code", reset, cookie).result(), http::status::ok);
}

}  // namespace
}  // namespace classroom

namespace classroom {
namespace {

// set-password at a terminal: the password is not echoed, and Ctrl+C at the
// prompt leaves the terminal echoing again.
TEST(SetPassword, AtATerminalNothingIsEchoedAndCtrlCPutsTheEchoBack) {
    const fs::path directory =
        fs::temp_directory_path() / ("classroom_password_" + std::to_string(getpid()));
    fs::remove_all(directory);
    // Describes a run of the real server program on a terminal of its own, with a bare environment
    // so that the settings of whoever runs the tests have no part in it.
    const auto launch = [&] {
        vtscreen::PtyLaunch launch;
        launch.path = WEB_SERVER;
        launch.argv = {"typing-tutor-web", "--class", directory.string(), "set-password"};
        launch.directory = fs::temp_directory_path();
        launch.environment = {"TERM=xterm", "LANG=C.UTF-8"};
        return launch;
    };
    // Gathers output until the text turns up or 100 reads have passed, so a program that hangs
    // fails the test instead of blocking it. It returns what it has in either case; the caller
    // checks for the text.
    const auto read_until = [](vtscreen::PtyProcess& process, const std::string& text) {
        std::string out;
        for (int i = 0; i < 100 && out.find(text) == std::string::npos; ++i) {
            process.read_some(out, 50);
        }
        return out;
    };
    {
        vtscreen::PtyProcess process(launch());
        EXPECT_NE(read_until(process, "password: ").find("password: "), std::string::npos);
        // A carriage return is what the Enter key sends on a terminal.
        process.write_all("secret-word\r");
        read_until(process, "Once more: ");
        process.write_all("secret-word\r");
        const std::string out = read_until(process, "is set");
        EXPECT_NE(out.find("is set"), std::string::npos) << out;
        EXPECT_EQ(out.find("secret-word"), std::string::npos) << "echoed: " << out;
        // The program must have ended before its file is read.
        ASSERT_TRUE(process.wait_exit(std::chrono::seconds(10)));
        std::ifstream stored(directory / "teacher.pass");
        std::string hash;
        std::getline(stored, hash);
        EXPECT_TRUE(secret_matches(hash, "secret-word"));
    }
    {
        vtscreen::PtyProcess process(launch());
        read_until(process, "password: ");
        termios modes{};
        // The terminal's own side is asked: the echo setting belongs to the terminal, not to the
        // process, so it can still be read after the process has gone.
        ASSERT_EQ(tcgetattr(process.terminal_side(), &modes), 0);
        EXPECT_EQ(modes.c_lflag & ECHO, 0u) << "no echo at the prompt";
        // The byte for Ctrl+C. The terminal turns it into SIGINT for the program, which shows that
        // signals from the keyboard stay on while the echo is off.
        process.write_all("\x03");
        const std::optional<int> status = process.wait_exit(std::chrono::seconds(10));
        ASSERT_TRUE(status);
        // The program has to die of the signal itself, not exit with some status, so that a shell
        // that started it can tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT);
        ASSERT_EQ(tcgetattr(process.terminal_side(), &modes), 0);
        EXPECT_NE(modes.c_lflag & ECHO, 0u) << "the echo is back";
    }
    fs::remove_all(directory);
}

}  // namespace
}  // namespace classroom

namespace classroom {
namespace {

// Run as root on a folder of the service's user, the commands leave what
// they make to that user.
TEST(ClassCommandsAsRoot, WhatTheyMakeBelongsToTheOwnerOfTheFolderAround) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const fs::path state =
        fs::temp_directory_path() / ("classroom_state_" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::create_directories(state);
    // Only the outer folder is given to the other user; the class folder does not exist yet. The
    // command has to take the owner from the folder around it. 4321 need not be a real account, as
    // chown takes any number.
    ASSERT_EQ(chown(state.c_str(), 4321, 4321), 0);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run_class_command((state / "class").string(), {"add", "Аня"}, out, err), 0)
        << err.str();
    // The folder, the journals inside it and the roster are each made in a step of its own, so
    // each is checked by itself.
    for (const fs::path& made :
         {state / "class", state / "class" / "journals", state / "class" / "roster.csv"}) {
        struct stat now {};
        ASSERT_EQ(stat(made.c_str(), &now), 0) << made;
        EXPECT_EQ(now.st_uid, 4321u) << made;
    }
    fs::remove_all(state);
}

// A link where the journals' folder should be is not followed: the folder it
// names stays root's.
TEST(ClassCommandsAsRoot, ALinkForTheJournalsFolderIsNotGivenAway) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const fs::path base =
        fs::temp_directory_path() / ("classroom_link_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "class");
    // Made by root and so owned by root, which is what the last check compares with.
    fs::create_directories(base / "root's");
    ASSERT_EQ(chown((base / "class").c_str(), 4321, 4321), 0);
    fs::create_directory_symlink(base / "root's", base / "class" / "journals");
    std::ostringstream out;
    std::ostringstream err;
    // The status is left unchecked: whether the command refuses or goes on is not the point, only
    // that the linked folder keeps its owner.
    run_class_command((base / "class").string(), {"add", "Аня"}, out, err);
    struct stat now {};
    // Asks about the real folder by its own path, not through the link.
    ASSERT_EQ(stat((base / "root's").c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, 0u);
    fs::remove_all(base);
}

}  // namespace
}  // namespace classroom
