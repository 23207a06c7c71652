// The key recorder: what each kind of keystroke adds to a key and its pair, the
// pause and line rules of the times, the er, and the bound on a record's size.
#include <gtest/gtest.h>

#include "console/cp866.h"
#include "journal/key_recorder.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {
namespace {

char cp(const char* utf8) {
    const std::string bytes = console::to_cp866(utf8);
    EXPECT_EQ(bytes.size(), 1U) << utf8;
    return bytes.empty() ? '\0' : bytes[0];
}

const KeyStat* find(const std::vector<KeyStat>& stats, std::string_view key) {
    for (const KeyStat& s : stats) {
        if (s.key == key) {
            return &s;
        }
    }
    return nullptr;
}

TEST(KeyRecorder, TimesRightKeysFromTheKeystrokeBeforeButNotAcrossPausesOrLines) {
    KeyRecorder recorder;
    recorder.start_line();
    recorder.right(cp("а"), 10'000);  // a line's first key: untimed
    recorder.right(cp("б"), 10'300);
    recorder.wrong(cp("а"), cp("о"), 10'500);  // wrong: untimed, but the next is timed from it
    recorder.right(cp("а"), 10'900);
    recorder.right(cp("б"), 12'901);  // over two seconds: a pause
    recorder.right(cp("а"), 14'901);  // exactly two seconds: timed
    recorder.start_line();
    recorder.right(cp("б"), 15'000);
    const KeyStatistics stats = recorder.statistics();
    ASSERT_EQ(stats.keys.size(), 2U);
    EXPECT_EQ(stats.keys[0], (KeyStat{"а", 4, 1, {{"о", 1}}, 2, 2400}));
    EXPECT_EQ(stats.keys[1], (KeyStat{"б", 3, 0, {}, 1, 300}));
}

TEST(KeyRecorder, PairsFollowTheWantedTextAndCountFromFiveTimes) {
    KeyRecorder recorder;
    std::int64_t now = 0;
    for (int i = 0; i < 5; ++i) {
        recorder.start_line();
        recorder.right(cp("с"), now += 200);
        recorder.right(cp("т"), now += 200);
        if (i == 0) {
            // Refused and typed again: the pair is still ст, twice.
            recorder.wrong(cp("о"), cp("а"), now += 200);
        }
        recorder.right(cp("о"), now += 200);
        recorder.right(cp(" "), now += 200);  // no pair: not a letter
        recorder.right(cp("я"), now += 200);
    }
    const KeyStatistics stats = recorder.statistics();
    // ст and то; я at a line's end never pairs with the next line's с.
    ASSERT_EQ(stats.pairs.size(), 2U);
    EXPECT_EQ(stats.pairs[0], (KeyStat{"ст", 5, 0, {}, 5, 1000}));
    EXPECT_EQ(stats.pairs[1], (KeyStat{"то", 6, 1, {}, 5, 1000}));
    EXPECT_EQ(find(stats.pairs, "оя"), nullptr);
    EXPECT_EQ(find(stats.pairs, "ос"), nullptr);
}

TEST(KeyRecorder, SubstitutionsAndOmissionsMoveOnAndKeepTheMostFrequentConfusions) {
    KeyRecorder recorder;
    recorder.start_line();
    const char* typed_for_shcha[] = {"ш", "ш", "ш", "з", "з", "х", "ж"};
    std::int64_t now = 0;
    for (const char* typed : typed_for_shcha) {
        recorder.replaced(cp("щ"), cp(typed), now += 100);
    }
    recorder.missed(cp("щ"));
    recorder.right(cp("щ"), now += 100);
    const KeyStatistics stats = recorder.statistics();
    ASSERT_EQ(stats.keys.size(), 1U);
    EXPECT_EQ(stats.keys[0], (KeyStat{"щ", 9, 8, {{"ш", 3}, {"з", 2}, {"х", 1}}, 1, 100}));
    ASSERT_EQ(stats.pairs.size(), 1U);
    EXPECT_EQ(stats.pairs[0].key, "щщ");
}

TEST(KeyRecorder, TheStoredPIsTheErInRussianAndAPInLatin) {
    KeyRecorder russian(Alphabet::russian);
    russian.right('p', 0);
    russian.wrong('p', cp("с"), 100);
    EXPECT_EQ(russian.statistics().keys[0], (KeyStat{"р", 2, 1, {{"с", 1}}, 0, 0}));
    KeyRecorder latin(Alphabet::latin);
    latin.right('p', 0);
    EXPECT_EQ(latin.statistics().keys[0].key, "p");
}

TEST(KeyRecorder, ARecordOfEveryKeyWithEveryConfusionStaysUnderFourKilobytes) {
    KeyRecorder recorder;
    std::int64_t now = 0;
    for (int round = 0; round < 3; ++round) {
        recorder.start_line();
        for (int wanted = 1; wanted < 256; ++wanted) {
            for (int typed = 1; typed < 12; ++typed) {
                recorder.wrong(static_cast<char>(wanted), static_cast<char>((wanted + typed) % 256),
                               now += 1999);
            }
            recorder.right(static_cast<char>(wanted), now += 1999);
        }
    }
    Record record{Timestamp{}, SpeedTest{}, recorder.statistics()};
    const std::string line = format_record(record);
    EXPECT_LT(line.size(), 4096U);
    EXPECT_GT(record.keys.keys.size(), 20U);
    const ParsedLine parsed = parse_line(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_EQ(parsed.kind, LineKind::record);
    EXPECT_EQ(parsed.record, record);
}

}  // namespace
}  // namespace journal_test
