/*
 * Feeds the key decoder the bytes a terminal sends and compares the keys it gives with lists
 * written by hand. CASES is run twice, as whole bursts and one byte at a time, while TIMED_CASES
 * sets the pause after each piece of input. The tests make time pass by calling elapse(), so no
 * test sleeps, and the order of feed, elapse and take is the order of events being played. Each
 * case has a decoder of its own, so half-read input cannot spill into the next one.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// A key that is a character: its code is the CP866 byte, so Ж is 134 whatever bytes the terminal
// sent for it.
Key ch(std::uint8_t code) {
    return Key{code, false};
}

// A key known by its scan code. The flag keeps the two kinds apart: ext(72) is the up arrow,
// ch(72) the letter H.
Key ext(std::uint8_t scan_code) {
    return Key{scan_code, true};
}

// Empties the decoder's queue, oldest key first. A second call with nothing fed or elapsed between
// finds no keys, which is how the tests show that nothing is left over.
std::vector<Key> take_all(KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (const auto key = decoder.take()) {
        keys.push_back(*key);
    }
    return keys;
}

struct Case {
    const char* name;
    // A std::string rather than a C string, so that it can hold a NUL byte: "nul dropped" gives
    // its length of 2 itself.
    std::string input;
    // In the order they must come; an empty list means that the input must be swallowed whole.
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
    {"cursor reports in row 1", "\x1b[1;1R\x1b[1;17R\x1b[1;80Rd", {ch('d')}},
    {"modified f3", "\x1b[1;2R\x1b[1;16R", {ext(scan::F3), ext(scan::F3)}},
    {"ctrl s and ctrl q pass", "\x13\x11", {ch(19), ch(17)}},
    {"paste dropped", "a\x1b[200~hi\r\x1b[A\x1b\x1b[20\x1b[201~b", {ch('a'), ch('b')}},
    {"paste end alone", "\x1b[201~x", {ch('x')}},
    {"x10 mouse press and release", "\x1b[M !!\x1b[M#!!x", {ch('x')}},
    {"x10 mouse with high raw coordinates", "\x1b[M \xF0\xFAx", {ch('x')}},
    {"utf-8 mouse far right", "\x1b[M \xC3\xA0!x", {ch('x')}},
    {"sgr mouse", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<64;1;1Mx", {ch('x')}},
    {"urxvt mouse", "\x1b[32;10;5Mx", {ch('x')}},
    {"focus in and out", "\x1b[I\x1b[Ox", {ch('x')}},
    {"colour reply ended by bel", "\x1b]11;rgb:0000/0000/0000\x07x", {ch('x')}},
    {"colour reply ended by st", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {ch('x')}},
    {"version reply", "\x1bP>|xterm(390)\x1b\\x", {ch('x')}},
    {"control string broken by a sequence", "\x1b_abc\x1b[Ax", {ext(scan::UP), ch('x')}},
    {"window and device replies", "\x1b[8;25;80t\x1b[?2004;1$y\x1b[>41;390;0cx", {ch('x')}},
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
        // Lets the Esc timeout pass, so that anything still held back would now come out as a key
        // and fail the next check.
        decoder.elapse(ESC_TIMEOUT_MS);
        EXPECT_EQ(take_all(decoder), std::vector<Key>{}) << c.name << ": nothing left over";
        // -1 means that no timeout is running, so a caller has nothing to wait for but more input.
        EXPECT_EQ(decoder.flush_delay_ms(), -1) << c.name;
    }
}

// As a terminal's write may reach the program in several reads.
TEST(KeyDecoder, DecodesTheSameBytesArrivingOneAtATime) {
    for (const Case& c : CASES) {
        KeyDecoder decoder;
        std::vector<Key> keys;
        for (const char byte : c.input) {
            // char may be signed; the cast keeps bytes from 128 up as they are.
            decoder.feed(static_cast<std::uint8_t>(byte));
            // Just short of the gap that parts Esc from the key after it. With a longer pause
            // "\x1bx" would give Esc and x, as "letter typed soon after esc" expects, and not the
            // single x of CASES.
            decoder.elapse(ALT_PREFIX_GAP_MS - 1);
            // Keys are gathered after every byte, but compared only at the end: how early each one
            // came is not checked here.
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
    // Esc may be the first byte of a sequence, so it is held back, and the decoder says how long
    // to wait before giving it out.
    EXPECT_EQ(decoder.flush_delay_ms(), ESC_TIMEOUT_MS);
    decoder.elapse(ESC_TIMEOUT_MS - 5);
    EXPECT_FALSE(decoder.has_key());
    // The delay is what remains, not the full timeout: TIMED_CASES put the limit at 100 ms, so 95
    // ms passed leave 5.
    EXPECT_EQ(decoder.flush_delay_ms(), 5);
    decoder.elapse(5);
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch(27)});
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
}

// One piece of input and the silence after it. A last step with 0 ms asks for its keys at once,
// without the help of a timeout.
struct Step {
    std::string bytes;  // one read
    int then_ms;        // the time that passes after it
};

// The steps are played in order on one decoder. Keys are taken only after the last step, so a case
// fixes which keys come and in what order, not the moment of each.
struct TimedCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Key> keys;  // all that has come once the last step's time has passed
};

// Input as it arrives over time: a slow link, a person's Esc, pastes in pieces.
const std::vector<TimedCase> TIMED_CASES = {
    {"arrow over a slow link", {{"\x1b", 60}, {"[", 60}, {"A", 0}}, {ext(scan::UP)}},
    {"modified arrow, each byte just in time",
     {{"\x1b", 99}, {"[", 99}, {"1", 99}, {";", 99}, {"5", 99}, {"C", 0}},
     {ext(scan::RIGHT)}},
    {"keypad key over a slow link", {{"\x1b", 50}, {"O", 50}, {"M", 0}}, {ch(13)}},
    {"lone esc within the timeout", {{"\x1b", 100}}, {ch(27)}},
    {"lone esc not yet", {{"\x1b", 99}}, {}},
    {"alt letter in one read", {{"\x1bx", 0}}, {ch('x')}},
    {"alt letter in two reads at once", {{"\x1b", 2}, {"x", 0}}, {ch('x')}},
    {"letter typed soon after esc", {{"\x1b", 40}, {"x", 0}}, {ch(27), ch('x')}},
    {"cyrillic letter typed soon after esc", {{"\x1b", 30}, {"Ж", 0}}, {ch(27), ch(134)}},
    {"alt esc in one read", {{"\x1b\x1b", 100}}, {ch(27)}},
    {"esc pressed twice", {{"\x1b", 40}, {"\x1b", 100}}, {ch(27), ch(27)}},
    {"esc then an arrow", {{"\x1b", 40}, {"\x1b[A", 0}}, {ch(27), ext(scan::UP)}},
    {"alt bracket", {{"\x1b[", 100}}, {ch('[')}},
    {"bracket typed soon after esc", {{"\x1b", 40}, {"[", 100}}, {ch(27), ch('[')}},
    {"alt p alone", {{"\x1bP", 100}}, {ch('P')}},
    {"letter typed soon after esc p", {{"\x1b", 20}, {"P", 0}}, {ch(27), ch('P')}},
    {"paste in pieces", {{"\x1b[200~ab", 50}, {"c\x1b[20", 50}, {"1~d", 0}}, {ch('d')}},
    {"paste through a pause", {{"\x1b[200~ab", 500}, {"c\x1b[201~d", 0}}, {ch('d')}},
    {"paste whose end never comes", {{"\x1b[200~abc", PASTE_TIMEOUT_MS}, {"d", 0}}, {ch('d')}},
    {"esc pressed in a paste that never ends",
     {{"\x1b[200~abc", 500}, {"x", 500}, {"\x1b", ESC_TIMEOUT_MS}, {"d", 0}},
     {ch(27), ch('d')}},
    {"esc inside a paste",
     {{"\x1b[200~a\x1b"
       "b\x1b[201~",
       0},
      {"d", 0}},
     {ch('d')}},
    {"reply in pieces", {{"\x1b]11;rgb:00", 50}, {"/00\x07x", 0}}, {ch('x')}},
    {"mouse report in pieces", {{"\x1b[M", 50}, {" !", 50}, {"!x", 0}}, {ch('x')}},
};

TEST(KeyDecoder, DecodesInputAsItArrivesOverTime) {
    for (const TimedCase& c : TIMED_CASES) {
        KeyDecoder decoder;
        for (const Step& step : c.steps) {
            decoder.feed(step.bytes);
            // Time passes after the bytes, never before them. With {"\x1b", 40}, {"x", 0} the 40
            // ms are too few for the timeout but too many for Alt, so the x brings out Esc and
            // then itself.
            decoder.elapse(step.then_ms);
        }
        EXPECT_EQ(take_all(decoder), c.keys) << c.name;
    }
}

TEST(KeyDecoder, WaitsLongerInsideAPaste) {
    KeyDecoder decoder;
    decoder.feed("\x1b[200~abc");
    // Once the opening mark of a paste is read, the longer timeout applies, so a pause in the
    // middle does not turn the rest of the text into typed keys.
    EXPECT_EQ(decoder.flush_delay_ms(), PASTE_TIMEOUT_MS);
    decoder.elapse(PASTE_TIMEOUT_MS);
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
    // Giving up on the paste drops its text; "abc" must not come out late.
    EXPECT_FALSE(decoder.has_key());
}

TEST(KeyDecoder, EachByteRestartsTheTimeout) {
    KeyDecoder decoder;
    decoder.feed("\x1b[");
    // The two waits add up to more than the timeout, yet the sequence survives, since the time is
    // counted from the latest byte. The closing ~ then makes it Home.
    decoder.elapse(ESC_TIMEOUT_MS - 1);
    decoder.feed('1');
    decoder.elapse(ESC_TIMEOUT_MS - 1);
    decoder.feed('~');
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ext(scan::HOME)});
}

// What an unfinished sequence becomes depends on how far it got: Esc and one more byte is taken
// for Alt with that key, while anything longer is dropped without a key.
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
        // The + 1 skips the leading Esc, so that the message does not send that one to the
        // terminal showing it.
        EXPECT_FALSE(decoder.has_key()) << c.input + 1;
        decoder.elapse(ESC_TIMEOUT_MS);
        // The letter shows that the decoder has let go of the sequence: were "\x1b[" still open, A
        // would complete it as the up arrow instead of following the bracket.
        decoder.feed('A');
        std::vector<Key> expected = c.keys;
        expected.push_back(ch('A'));
        EXPECT_EQ(take_all(decoder), expected) << c.input + 1;
    }
}

TEST(KeyDecoder, CharacterSplitAcrossReadsWaitsForItsLastByte) {
    KeyDecoder decoder;
    decoder.feed("\xD0");
    // Half a character starts no timeout, unlike Esc: a lead byte alone stands for no key, so
    // there is nothing to give out early.
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
    decoder.elapse(1000);
    EXPECT_FALSE(decoder.has_key());
    // 0xD0 0x96 is Ж in UTF-8, byte 134 in CP866, even a second after its first half.
    decoder.feed("\x96");
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch(134)});
}

TEST(KeyDecoder, ResetDropsDecodedAndHalfDecodedInput) {
    KeyDecoder decoder;
    // Leaves both kinds of state behind: two finished keys not yet taken, and a sequence that
    // waits for its end.
    decoder.feed("ab\x1b[1");
    decoder.reset();
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.flush_delay_ms(), -1);
    // After a reset that forgot the open sequence, A is a letter; otherwise it would end "\x1b[1"
    // as an arrow.
    decoder.feed("A");
    EXPECT_EQ(take_all(decoder), std::vector<Key>{ch('A')});
}

TEST(KeyDecoder, SingleByteCharsetMapsThroughItsTable) {
    // Indexed by the byte less 0x80, with the CP866 byte as the value: 0xE1 is looked up at 0x61
    // and gives 128. Entries left at 0 stand for no character.
    HighByteTable koi8{};
    koi8[0xE1 - 0x80] = 128;  // А
    koi8[0xC1 - 0x80] = 160;  // а
    koi8[0xA0 - 0x80] = 205;  // ═
    KeyDecoder decoder(koi8);
    // 0x9F has no entry and gives no key. The plain b and the arrow's sequence lie below 0x80, so
    // they decode as they do without a table.
    decoder.feed(
        "\xE1\xC1\xA0\x9F"
        "b\x1b[A");
    EXPECT_EQ(take_all(decoder), (std::vector<Key>{ch(128), ch(160), ch(205), ch('b'), ext(72)}));
}

}  // namespace
}  // namespace console
