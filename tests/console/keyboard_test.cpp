#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

Key ch(std::uint8_t code) {
    return Key{code, false};
}

Key ext(std::uint8_t scan_code) {
    return Key{scan_code, true};
}

std::vector<Key> take_all(KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (const auto key = decoder.take()) {
        keys.push_back(*key);
    }
    return keys;
}

struct Case {
    const char* name;
    std::string input;
    std::vector<Key> keys;
};

// Input a terminal sends in one burst, and the keys it must give at once,
// without waiting for the Esc timeout.
const std::vector<Case> CASES = {
    {"ascii", "az AZ09~", {ch('a'), ch('z'), ch(' '), ch('A'), ch('Z'), ch('0'), ch('9'), ch('~')}},
    {"cyrillic", "Жжря", {ch(134), ch(166), ch(224), ch(239)}},
    {"yo and numero", "Ёё№", {ch(240), ch(241), ch(252)}},
    {"box drawing and block", "╔═╗│┌█", {ch(201), ch(205), ch(187), ch(179), ch(218), ch(219)}},
    {"no code page byte", "a€b😀c", {ch('a'), ch('b'), ch('c')}},
    {"invalid lead byte",
     "\xFF"
     "a\xFE",
     {ch('a')}},
    {"stray continuation",
     "\x80\xBF"
     "a",
     {ch('a')}},
    {"broken two-byte",
     "\xD0"
     "a",
     {ch('a')}},
    {"broken three-byte",
     "\xE2\x95"
     "a",
     {ch('a')}},
    {"broken before cyrillic", "\xE2\xD0\x96", {ch(134)}},
    {"overlong",
     "\xC1\x81\xC0\xAF"
     "b",
     {ch('b')}},
    {"surrogate",
     "\xED\xA0\x80"
     "b",
     {ch('b')}},
    {"enter as cr and lf", "\r\n", {ch(13), ch(13)}},
    {"tab", "\t", {ch(9)}},
    {"backspace as del and bs", "\x7F\b", {ch(8), ch(8)}},
    {"ctrl letters pass", "\x01\x1A", {ch(1), ch(26)}},
    {"nul dropped", std::string("\0x", 2), {ch('x')}},
    {"arrows",
     "\x1b[A\x1b[B\x1b[D\x1b[C",
     {ext(scan::UP), ext(scan::DOWN), ext(scan::LEFT), ext(scan::RIGHT)}},
    {"arrows in application mode",
     "\x1bOA\x1bOB\x1bOD\x1bOC",
     {ext(72), ext(80), ext(75), ext(77)}},
    {"home", "\x1b[1~\x1b[H\x1bOH\x1b[7~", {ext(71), ext(71), ext(71), ext(71)}},
    {"end", "\x1b[4~\x1b[F\x1bOF\x1b[8~", {ext(79), ext(79), ext(79), ext(79)}},
    {"page keys, insert, delete",
     "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
     {ext(73), ext(81), ext(82), ext(83)}},
    {"f1 to f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
    {"f1 to f4 numbered", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
    {"f5 to f10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68)}},
    {"f11 f12", "\x1b[23~\x1b[24~", {ext(133), ext(134)}},
    {"linux console f1 f5", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
    {"modifiers dropped",
     "\x1b[1;5A\x1b[3;5~\x1b[1;2P\x1b[15;2~\x1bO5D",
     {ext(72), ext(83), ext(59), ext(63), ext(75)}},
    {"shift tab", "\x1b[Z", {ext(15)}},
    {"keypad in application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {ch(13), ch('0'), ch('9'), ch('+')}},
    {"alt letter", "\x1bx", {ch('x')}},
    {"alt cyrillic", "\x1bЖ", {ch(134)}},
    {"alt enter and backspace", "\x1b\r\x1b\x7F", {ch(13), ch(8)}},
    {"alt arrow as rxvt sends it", "\x1b\x1b[A", {ext(72)}},
    {"unknown numbered key", "\x1b[99~a", {ch('a')}},
    {"unknown letter key", "\x1b[1;5Xa\x1bOZb\x1b[[Zc", {ch('a'), ch('b'), ch('c')}},
    {"device replies", "\x1b[?1;2c\x1b[>0;95;0c\x1b[5;10R\x1b[12;1Rd", {ch('d')}},
    {"paste brackets", "\x1b[200~hi\x1b[201~", {ch('h'), ch('i')}},
    {"colour sequence", "\x1b[38;5;196m", {}},
    {"huge parameters", "\x1b[99999999999999999999;99999999999999999999~z", {ch('z')}},
    {"sequence broken by a control", "\x1b[1\r", {ch(13)}},
    {"sequence broken by esc", "\x1b[1\x1b[A\x1bO\x1b[B", {ext(72), ext(80)}},
    {"sequence broken by a character", "\x1b[1Ж", {ch(134)}},
    {"mixed", "a\x1b[Ab\x1bOBЖ", {ch('a'), ext(72), ch('b'), ext(80), ch(134)}},
};

TEST(KeyDecoder, DecodesEachBurstAtOnce) {
    for (const Case& c : CASES) {
        KeyDecoder decoder;
        decoder.feed(c.input);
        EXPECT_EQ(take_all(decoder), c.keys) << c.name;
        decoder.elapse(ESC_TIMEOUT_MS);
        EXPECT_EQ(take_all(decoder), std::vector<Key>{}) << c.name << ": nothing left over";
        EXPECT_EQ(decoder.flush_delay_ms(), -1) << c.name;
    }
}

TEST(KeyDecoder, DecodesTheSameBytesArrivingOneAtATime) {
    for (const Case& c : CASES) {
        KeyDecoder decoder;
        std::vector<Key> keys;
        for (const char byte : c.input) {
            decoder.feed(static_cast<std::uint8_t>(byte));
            decoder.elapse(ESC_TIMEOUT_MS - 1);
            for (const Key& key : take_all(decoder)) {
                keys.push_back(key);
            }
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST(KeyDecoder, LoneEscIsEscOnlyAfterTheTimeout) {
    KeyDecoder decoder;
    decoder.feed(27);
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.flush_delay_ms(), ESC_TIMEOUT_MS);
    decoder.elapse(ESC_TIMEOUT_MS - 5);
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.flush_delay_ms(), 5);
    decoder.elapse(5);
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch(27)});
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
}

TEST(KeyDecoder, KeyWithinTheTimeoutAfterEscIsAltKey) {
    KeyDecoder decoder;
    decoder.feed(27);
    decoder.elapse(ESC_TIMEOUT_MS - 1);
    decoder.feed('x');
    decoder.elapse(1000);
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch('x')});
}

TEST(KeyDecoder, KeyAfterTheTimeoutFollowsTheEsc) {
    KeyDecoder decoder;
    decoder.feed(27);
    decoder.elapse(ESC_TIMEOUT_MS);
    decoder.feed('x');
    EXPECT_EQ(take_all(decoder), (std::vector<Key>{ch(27), ch('x')}));
}

TEST(KeyDecoder, EachByteRestartsTheTimeout) {
    KeyDecoder decoder;
    decoder.feed("\x1b[");
    decoder.elapse(ESC_TIMEOUT_MS - 1);
    decoder.feed('1');
    decoder.elapse(ESC_TIMEOUT_MS - 1);
    decoder.feed('~');
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ext(scan::HOME)});
}

TEST(KeyDecoder, UnfinishedSequenceTimesOutWithoutLeaking) {
    struct TimeoutCase {
        const char* input;
        std::vector<Key> keys;
    };
    const TimeoutCase cases[] = {
        {"\x1b\x1b", {ch(27)}},  // Alt+Esc is Esc
        {"\x1b[", {ch('[')}},    // Alt+[
        {"\x1bO", {ch('O')}},    // Alt+O
        {"\x1b[1", {}},         {"\x1b[1;5", {}}, {"\x1b[?", {}}, {"\x1b[[", {}}, {"\x1bO5", {}},
    };
    for (const TimeoutCase& c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.input);
        EXPECT_FALSE(decoder.has_key()) << c.input + 1;
        decoder.elapse(ESC_TIMEOUT_MS);
        decoder.feed('A');
        std::vector<Key> expected = c.keys;
        expected.push_back(ch('A'));
        EXPECT_EQ(take_all(decoder), expected) << c.input + 1;
    }
}

TEST(KeyDecoder, CharacterSplitAcrossReadsWaitsForItsLastByte) {
    KeyDecoder decoder;
    decoder.feed("\xD0");
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
    decoder.elapse(1000);
    EXPECT_FALSE(decoder.has_key());
    decoder.feed("\x96");
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch(134)});
}

TEST(KeyDecoder, ResetDropsDecodedAndHalfDecodedInput) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[1");
    decoder.reset();
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
    decoder.feed("A");
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch('A')});
}

TEST(KeyDecoder, SingleByteCharsetMapsThroughItsTable) {
    HighByteTable koi8{};
    koi8[0xE1 - 0x80] = 128;  // А
    koi8[0xC1 - 0x80] = 160;  // а
    koi8[0xA0 - 0x80] = 205;  // ═
    KeyDecoder decoder(koi8);
    decoder.feed(
        "\xE1\xC1\xA0\x9F"
        "b\x1b[A");
    EXPECT_EQ(take_all(decoder), (std::vector<Key>{ch(128), ch(160), ch(205), ch('b'), ext(72)}));
}

}  // namespace
}  // namespace console
