// Key statistics in the record line (written, read back, refused when malformed, and
// absent from old lines), their figures, the bound on their size, and the sum of
// every key's latest presses over a journal.
#include <gtest/gtest.h>

#include "console/cp866.h"
#include "journal/key_stats.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

// A record whose keys include the separators of the text form themselves.
Record record_with_statistics() {
    Record record{Timestamp{2026, 12, 5, 9, 7, 3, 180}, SpeedTest{21, 300, 181, 6, 99, 980}};
    record.keys.keys = {
        key(" ", 40, 1, 35, 7000, {{"ж", 1}}),
        key(",", 3, 0, 3, 1500),
        key("5", 2, 1, 1, 900, {{"/", 1}}),
        key("р", 20, 3, 15, 4200, {{"п", 2}, {" ", 1}}),
        key("щ", 12, 6, 5, 3100, {{"ш", 4}, {"з", 1}, {":", 1}}),
    };
    record.keys.pairs = {key("ра", 6, 1, 4, 1100), key("щи", 5, 0, 0, 0)};
    return record;
}

TEST(KeyStatisticsLine, WritesEveryKeyAndPairAfterTheKindsFieldsAndReadsThemBack) {
    const Record record = record_with_statistics();
    const std::string line = format_record(record);
    EXPECT_EQ(line,
              "2\t2026-12-05T09:07:03+03:00\tspeed\ttext=21\tcharacters=300\tseconds=181\t"
              "errors=6\tspeed=99\taccuracy=98.0\t"
              "keys= =40,1,35,7000/ж:1 ,=3,0,3,1500 5=2,1,1,900//:1 р=20,3,15,4200/п:2/ :1 "
              "щ=12,6,5,3100/ш:4/з:1/::1\t"
              "pairs=ра=6,1,4,1100 щи=5,0,0,0\n");
    const ParsedLine parsed = parse_line(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_EQ(parsed.kind, LineKind::record);
    EXPECT_EQ(parsed.record, record);
}

TEST(KeyStatisticsLine, OldLinesReadWithoutStatisticsAndStayVersionOneWhenWritten) {
    const std::string old_line =
        "1\t2026-12-05T09:07:03+03:00\ttechnique\texercise=16\tlines=12\terrors=7\t"
        "errors_per_line=0.5\tseconds=95";
    const ParsedLine parsed = parse_line(old_line);
    ASSERT_EQ(parsed.kind, LineKind::record);
    EXPECT_TRUE(parsed.record.keys.empty());
    EXPECT_EQ(format_record(parsed.record), old_line + "\n");
    // A version 1 line never held statistics: a reader of version 1 would refuse it.
    EXPECT_EQ(parse_line(old_line + "\tkeys=а=1,0,0,0").kind, LineKind::garbled);
}

TEST(KeyStatisticsLine, PracticeSessionIsAKindOfVersionTwo) {
    Record record{Timestamp{2026, 12, 5, 9, 7, 3, 180},
                  PracticeSession{Alphabet::latin, 412, 9, 150, 165, 978}};
    record.keys.keys = {key("f", 30, 2, 25, 9000, {{"g", 2}})};
    const std::string line = format_record(record);
    EXPECT_EQ(line,
              "2\t2026-12-05T09:07:03+03:00\tpractice\talphabet=latin\tcharacters=412\t"
              "seconds=150\terrors=9\tspeed=165\taccuracy=97.8\tkeys=f=30,2,25,9000/g:2\n");
    const ParsedLine parsed = parse_line(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_EQ(parsed.kind, LineKind::record);
    EXPECT_EQ(parsed.record, record);
    record.keys = {};
    EXPECT_TRUE(format_record(record).starts_with("2\t"));
    EXPECT_EQ(parse_line("1\t2026-12-05T09:07:03+03:00\tpractice\talphabet=latin\tcharacters=1\t"
                         "seconds=1\terrors=0\tspeed=1\taccuracy=100.0")
                  .kind,
              LineKind::garbled);
}

TEST(KeyStatisticsLine, AnythingTheWriterWouldNotWriteIsGarbled) {
    const std::string head = "2\t2026-12-05T09:07:03+03:00\tleft\tcourse=speed\treached=1\t";
    ASSERT_EQ(parse_line(head + "keys=а=3,1,2,400/б:1").kind, LineKind::record);
    const char* bad[] = {
        "keys=",                             // an empty list is not written
        "keys=а=3,1,2",                      // a figure missing
        "keys=а=3,1,2,400,5",                // one too many
        "keys=а=0,0,0,0",                    // never typed
        "keys=а=3,4,0,0",                    // more errors than times typed
        "keys=а=3,1,3,400",                  // more timed than right keystrokes
        "keys=а=3,0,2,4001",                 // longer than two pauses' worth
        "keys=а=3,1,2,400/б:2",              // more confusions than errors
        "keys=а=9,5,2,400/б:1/в:2",          // confusions out of order
        "keys=а=9,5,2,400/б:1/в:1/г:1/д:1",  // more than three
        "keys=а=3,1,2,400/б:0",              // a confusion never made
        "keys=а=3,01,2,400",                 // a leading zero
        "keys=б=1,0,0,0 а=1,0,0,0",          // out of order
        "keys=а=1,0,0,0 а=1,0,0,0",          // twice
        "keys=а=1,0,0,0  ",                  // a trailing separator
        "keys=аб=1,0,0,0",                   // two characters for a key
        "pairs=а=5,0,0,0",                   // one character for a pair
        "keys=\x01=1,0,0,0",                 // a control character
        "keys=\xd0=1,0,0,0",                 // a torn character
        "keys=\xc0\xa0=1,0,0,0",             // an overlong space
        "pairs=аб=5,0,0,0\tkeys=а=1,0,0,0",  // the fields in the wrong order
        "keys=а=1,0,0,0\tkeys=а=1,0,0,0",    // a field twice
    };
    for (const char* field : bad) {
        EXPECT_EQ(parse_line(head + field).kind, LineKind::garbled) << field;
    }
}

TEST(KeyFigures, AccuracyAndSpeedOfAKey) {
    EXPECT_DOUBLE_EQ(accuracy_percent(key("а", 40, 2, 30, 6000)), 95.0);
    EXPECT_DOUBLE_EQ(chars_per_minute(key("а", 40, 2, 30, 6000)), 300.0);
    EXPECT_DOUBLE_EQ(accuracy_percent(key("а", 0, 0, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(chars_per_minute(key("а", 5, 0, 0, 0)), 0.0);
}

TEST(KeyStatisticsBound, TheLeastTypedPairsThenKeysGoUntilTheFieldsFit) {
    KeyStatistics statistics;
    for (int i = 0; i < 66; ++i) {
        const std::string letter =
            console::glyph_utf8(static_cast<unsigned char>(i < 48 ? 128 + i : 224 + (i - 48)));
        statistics.keys.push_back(key(letter, 10000000 + i, 4000000, 1000000, 1999999999,
                                      {{"ж", 1500000}, {"э", 1000000}, {"ы", 999999}}));
        statistics.pairs.push_back(key(letter + "а", 1000 + i, 999, 1, 2000));
    }
    std::sort(statistics.keys.begin(), statistics.keys.end(),
              [](const KeyStat& a, const KeyStat& b) { return a.key < b.key; });
    std::sort(statistics.pairs.begin(), statistics.pairs.end(),
              [](const KeyStat& a, const KeyStat& b) { return a.key < b.key; });
    ASSERT_GT(key_statistics_length(statistics), STATISTICS_BUDGET_BYTES);
    const KeyStatistics whole = statistics;
    fit_key_statistics(statistics);
    EXPECT_LE(key_statistics_length(statistics), STATISTICS_BUDGET_BYTES);
    EXPECT_TRUE(statistics.pairs.empty());
    ASSERT_FALSE(statistics.keys.empty());
    // The most typed keys stay, in their order.
    int least_kept = INT32_MAX;
    for (const KeyStat& k : statistics.keys) {
        least_kept = std::min(least_kept, k.typed);
    }
    for (const KeyStat& k : whole.keys) {
        const bool kept = std::any_of(statistics.keys.begin(), statistics.keys.end(),
                                      [&](const KeyStat& s) { return s.key == k.key; });
        EXPECT_EQ(kept, k.typed >= least_kept) << k.key;
    }
    EXPECT_TRUE(std::is_sorted(statistics.keys.begin(), statistics.keys.end(),
                               [](const KeyStat& a, const KeyStat& b) { return a.key < b.key; }));
    Record record{Timestamp{}, SpeedTest{}, statistics};
    EXPECT_LT(format_record(record).size(), 4096U);
}

Record typed_record(int day, Alphabet alphabet, std::vector<KeyStat> keys,
                    std::vector<KeyStat> pairs = {}) {
    Record record = initial(day, 1, 0, 60, alphabet);
    record.keys = KeyStatistics{std::move(keys), std::move(pairs)};
    return record;
}

TEST(LatestStatistics, SumsTheNewestRecordsUntilEachKeyHasItsPresses) {
    const std::vector<Record> records = {
        typed_record(1, Alphabet::russian,
                     {key("а", 50, 10, 40, 20000, {{"о", 10}}), key("ы", 5, 5, 0, 0, {{"ь", 5}})}),
        typed_record(2, Alphabet::russian, {key("а", 60, 3, 57, 11400, {{"ф", 2}, {"о", 1}})},
                     {key("ап", 6, 1, 5, 1000)}),
        typed_record(3, Alphabet::latin, {key("a", 30, 0, 30, 6000)}),
        typed_record(4, Alphabet::russian, {key("а", 50, 1, 49, 9800, {{"ф", 1}})},
                     {key("ап", 5, 0, 5, 900)}),
        initial(5, 1, 0, 60),  // an old record: no statistics
    };
    // а: the newest 50 presses are short of 100, so the record before counts too, and
    // no older one; ы: only in the oldest record, which therefore counts.
    const KeyStatistics russian = latest_statistics(records, Alphabet::russian, 100);
    ASSERT_EQ(russian.keys.size(), 2U);
    EXPECT_EQ(russian.keys[0], key("а", 110, 4, 106, 21200, {{"ф", 3}, {"о", 1}}));
    EXPECT_EQ(russian.keys[1], key("ы", 5, 5, 0, 0, {{"ь", 5}}));
    ASSERT_EQ(russian.pairs.size(), 1U);
    EXPECT_EQ(russian.pairs[0], key("ап", 11, 1, 10, 1900));

    const KeyStatistics latin = latest_statistics(records, Alphabet::latin, 100);
    ASSERT_EQ(latin.keys.size(), 1U);
    EXPECT_EQ(latin.keys[0].key, "a");
    EXPECT_EQ(latest_statistics(records, std::nullopt, 100).keys.size(), 3U);

    const KeyStatistics newest = latest_statistics(records, Alphabet::russian, 50);
    EXPECT_EQ(newest.keys[0], key("а", 50, 1, 49, 9800, {{"ф", 1}}));
}

}  // namespace
}  // namespace journal_test
