// The lesson file reader: the marks and their codes, the section starts of both
// alphabets, the exercise-5 word lines, and files that end early, run long or
// cannot be read.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "initial_course/course_state.h"
#include "initial_course/lesson_reader.h"
#include "tests/initial_course/course_test_support.h"

namespace {

using ud6::read_frame;
using ud6_test::ExpectedText;

// The byte before each exercise's section in the shipped files (exercise 1 to 9).
constexpr std::array<std::array<int, 10>, 2> section_offsets = {{
    {0, -1, 196, 434, 782, 1029, 1224, 2094, 2844, 3774},   // Latin
    {0, -1, 177, 713, 1184, 1852, 2047, 2942, 3817, 4567},  // Russian
}};

// A lesson file with each given section at its offset; what lies between the
// sections is filler with line breaks, as an edited file may hold.
std::string lesson_file(int alphabet, const std::vector<std::pair<int, std::string>>& sections) {
    std::string bytes;
    for (const auto& [exercise, text] : sections) {
        // The table holds the byte before a section, so one is added: Latin exercise 2 starts at
        // 196 + 1 = 197 and exercise 1 at -1 + 1 = 0. The cast comes after the sum, when the -1 is
        // already gone.
        const auto start =
            static_cast<std::size_t>(section_offsets[static_cast<std::size_t>(alphabet)]
                                                    [static_cast<std::size_t>(exercise)] +
                                     1);
        static constexpr char filler[] = "filler\r\n";
        while (bytes.size() < start) {
            bytes += filler[bytes.size() % (sizeof filler - 1)];
        }
        // Sections must come in rising order and each must end before the next one starts. If an
        // earlier text runs past this start, the loop adds nothing and the sizes differ here.
        EXPECT_EQ(bytes.size(), start) << "sections overlap";
        bytes += text;
    }
    // Nothing is added after the last section, so its final character is the last byte of the
    // file. The tests of files that end early depend on this.
    return bytes;
}

// The expected lists below often give the mark as a bare number: 0 for a grave accent or a line
// feed, 1 for |, -2 for }, and -1 for ~ or the end of the file.
struct Frame {
    std::string text;  // code page 866
    std::int16_t mark = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};

// GoogleTest finds this function by argument-dependent lookup when a comparison fails. The
// conversion to UTF-8 keeps Cyrillic text readable in the failure message.
void PrintTo(const Frame& frame, std::ostream* out) {
    *out << '"' << console::to_utf8(frame.text) << "\" " << frame.mark;
}

class LessonReader : public ud6_test::CourseConsole {
  protected:
    // Writes the lesson file of the alphabet and sets the course up for it as
    // the alphabet screen does.
    void use_lesson_file(int alphabet, const std::string& bytes) {
        // Alphabet 0 (Latin) uses text2.ud and alphabet 1 (Russian) text1.ud. The offsets are
        // loaded after the alphabet is set, since the course is all that load_lesson_offsets is
        // given. The open flag and the current exercise are not reset here, so a test that
        // replaces a file it has already read must do that itself.
        course.alphabet = static_cast<std::int16_t>(alphabet);
        course.lesson_file_name[4] = alphabet == 1 ? '1' : '2';
        ud6::load_lesson_offsets(course);
        directory.write(alphabet == 1 ? "text1.ud" : "text2.ud", bytes);
    }

    // Reads exactly the number of frames asked for and does not stop at an end mark, so a test can
    // also see what further reads give once the exercise is over.
    std::vector<Frame> read_frames(std::int16_t exercise, int count) {
        std::vector<Frame> frames;
        for (int i = 0; i < count; ++i) {
            const ud6::LessonFrame frame = read_frame(course, exercise);
            frames.push_back({std::string(frame.line.data(),
                                          static_cast<std::size_t>(ud6::line_length(frame.line))),
                              frame.mark});
        }
        return frames;
    }

    ud6_test::TemporaryDirectory directory;
};

using Frames = std::vector<Frame>;

TEST_F(LessonReader, EachMarkEndsAFrameWithItsCodeAndBlanksAreText) {
    use_lesson_file(0, lesson_file(0, {{2, "ab`c d|ef}gh~"}}));

    EXPECT_EQ(read_frames(2, 4), (Frames{{"ab", ud6::FRAME_MARK},
                                         {"c d", ud6::REMEDIAL_MARK},
                                         {"ef", ud6::SECTION_MARK},
                                         {"gh", ud6::EXERCISE_END_MARK}}));
}

TEST_F(LessonReader, AMarkRightAfterAMarkIsTheFirstCharacterOfTheNextFrame) {
    // The grave accent ends "ab", so the } after it is text and the next } closes "}cd". The ~
    // then follows a mark and is text too, giving "~x" and not the end of the exercise.
    use_lesson_file(0, lesson_file(0, {{1, "ab`}cd}~x`y~"}}));

    EXPECT_EQ(
        read_frames(1, 3),
        (Frames{{"ab", ud6::FRAME_MARK}, {"}cd", ud6::SECTION_MARK}, {"~x", ud6::FRAME_MARK}}));
}

TEST_F(LessonReader, ReadFrameZeroOrAnotherExerciseStartsTheSectionAgain) {
    use_lesson_file(0, lesson_file(0, {{2, "a2`b2`c2~"}, {3, "a3`b3~"}}));

    // Two of the three frames are read, so a reader that merely went on would give "c2" next.
    // Getting "a2" again shows that the section was restarted.
    EXPECT_EQ(read_frames(2, 2), (Frames{{"a2", 0}, {"b2", 0}}));
    EXPECT_EQ(read_frame(course, 0).mark, 0);
    EXPECT_EQ(course.reader_exercise, 0);
    EXPECT_EQ(read_frames(2, 1), (Frames{{"a2", 0}}));
    EXPECT_EQ(read_frames(3, 1), (Frames{{"a3", 0}}));
    EXPECT_EQ(read_frames(2, 1), (Frames{{"a2", 0}}));
}

TEST_F(LessonReader, EverySectionStartsAfterItsOffsetInBothAlphabets) {
    for (int alphabet = 0; alphabet <= 1; ++alphabet) {
        std::vector<std::pair<int, std::string>> sections;
        for (int e = 1; e <= 9; ++e) {
            const char exercise = static_cast<char>('0' + e);
            // A blank ends a word in exercise 5, while the other exercises need a grave accent.
            // Each text begins with its own exercise number, so a start in the wrong section or
            // one byte late changes the first frame.
            const std::string text =
                e == 5 ? std::string("E5w") + " x~" : std::string("E") + exercise + "`x~";
            sections.emplace_back(e, text);
        }
        use_lesson_file(alphabet, lesson_file(alphabet, sections));
        course.lesson_file_open = false;  // read the other alphabet's file
        for (std::int16_t e = 1; e <= 9; ++e) {
            const std::string first =
                e == 5 ? "E5w E5w E5w E5w" : std::string("E") + static_cast<char>('0' + e);
            EXPECT_EQ(read_frames(e, 1), (Frames{{first, 0}}))
                << "alphabet " << alphabet << ", exercise " << e;
        }
    }
}

TEST_F(LessonReader, Exercise5TurnsEachWordIntoALineOfFourCopies) {
    struct Case {
        const char* section;
        Frames frames;
    };
    // A word ends at a blank or a mark and keeps at most four characters: in "abcde|" the e is
    // dropped and the | still gives 1. The first character is text whatever it is, so the lone ~
    // of the second case becomes a word and its -1 comes from the end of the file.
    const std::vector<Case> cases = {
        {"abcd efgh~", {{"abcd abcd abcd abcd", 0}, {"efgh efgh efgh efgh", -1}}},
        {"a`cd ~", {{"a`cd a`cd a`cd a`cd", 0}, {"~ ~ ~ ~", -1}}},  // the grave accent is text here
        {"abcde|fghijkl}", {{"abcd abcd abcd abcd", 1}, {"fghi fghi fghi fghi", -2}}},
        {"ab c~", {{"ab ab ab ab", 0}, {"c c c c", -1}}},
    };
    for (const Case& c : cases) {
        use_lesson_file(0, lesson_file(0, {{5, c.section}}));
        // Both resets are needed between cases. With the file still marked open the reader would
        // keep the previous bytes, and with exercise 5 still current it would go on from the old
        // position.
        course.lesson_file_open = false;
        course.reader_exercise = 0;
        EXPECT_EQ(read_frames(5, 2), c.frames) << c.section;
    }
}

TEST_F(LessonReader, DriverPositionRestartsExercise5EvenWhenItIsStillBeingRead) {
    use_lesson_file(0, lesson_file(0, {{5, "abcd efgh~"}}));
    EXPECT_EQ(read_frames(5, 1), (Frames{{"abcd abcd abcd abcd", 0}}));

    // The exercise number stays 5, so the position alone has to cause the restart. Without it the
    // next read would give the "efgh" line with mark -1.
    course.lesson_position = course.lesson_offsets[5];

    EXPECT_EQ(read_frames(5, 1), (Frames{{"abcd abcd abcd abcd", 0}}));
}

TEST_F(LessonReader, AFrameLongerThan25CharactersIsCutAndTheNextStartsAfterItsMark) {
    // The text before the mark has 30 characters: A to Y are the 25 that are kept, and Z0123 is
    // skipped up to the grave accent.
    use_lesson_file(0, lesson_file(0, {{3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123`next~"}}));

    EXPECT_EQ(read_frames(3, 2), (Frames{{"ABCDEFGHIJKLMNOPQRSTUVWXY", 0}, {"next", -1}}));
}

TEST_F(LessonReader, ASectionWithoutItsClosingMarkEndsTheExerciseAtTheEndOfTheFile) {
    use_lesson_file(0, lesson_file(0, {{9, "ab`cd"}}));

    // The end of the file closes "cd" as ~ would, and each further read gives an empty frame with
    // the same code, so a caller that reads on still sees the end.
    EXPECT_EQ(read_frames(9, 4), (Frames{{"ab", 0}, {"cd", -1}, {"", -1}, {"", -1}}));
    // The position stays on the last byte of the file.
    EXPECT_EQ(course.lesson_position, section_offsets[0][9] + 5);
}

TEST_F(LessonReader, ASectionBeyondTheEndOfTheFileGivesAnEmptyLastFrame) {
    use_lesson_file(1, lesson_file(1, {{1, "ab~"}}));

    EXPECT_EQ(read_frames(9, 2), (Frames{{"", -1}, {"", -1}}));
}

TEST_F(LessonReader, TextModeRulesEndTheFileAtByte26AndDropACarriageReturnBeforeALineFeed) {
    // The CR before the LF vanishes, while the lone one in "c\rd" stays as text. Byte 26 ends the
    // file after "ef", so "gh" is not reached and the fifth read is empty.
    use_lesson_file(0, lesson_file(0, {{2, "a\r\nb`c\rd`ef\x1a`gh~"}}));

    // The line feed of the CR LF ends the frame "a" (next test).
    EXPECT_EQ(read_frames(2, 5), (Frames{{"a", 0}, {"b", 0}, {"c\rd", 0}, {"ef", -1}, {"", -1}}));
}

// No frame holds a line feed, which would scroll the screen where it is written:
// one ends a frame as a frame mark does, and those before a frame are passed over.
TEST_F(LessonReader, ALineFeedEndsAFrameAndNoneStartsOne) {
    // In the second case the leading line feed is passed over, and the } after "cd\n" starts a
    // frame, so it is text. In the last case nothing but line feeds remain after "ab", which gives
    // an empty frame with the end code.
    const struct {
        std::int16_t exercise;
        std::string section;
        Frames frames;
    } cases[] = {
        {2, "ab\ncd`\n\nef~", {{"ab", 0}, {"cd", 0}, {"ef", -1}}},
        {2, "\nab|cd\n}\nef~", {{"ab", 1}, {"cd", 0}, {"}", 0}, {"ef", -1}}},
        {5, "abc\nde f\n~", {{"abc abc abc abc", 0}, {"de de de de", 0}, {"f f f f", 0}}},
        {2, "ab`\n\n\n", {{"ab", 0}, {"", -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        use_lesson_file(0, lesson_file(0, {{c.exercise, c.section}}));
        course.lesson_file_open = false;
        course.reader_exercise = 0;
        EXPECT_EQ(read_frames(c.exercise, static_cast<int>(c.frames.size())), c.frames);
    }
}

TEST_F(LessonReader, TheFileIsReadOnceAndKeptForTheRun) {
    use_lesson_file(0, lesson_file(0, {{2, "ab`cd~"}}));
    // Exercise 0 yields no text but already loads the file, so the removal that follows comes
    // after loading and before the first real frame.
    read_frame(course, 0);
    std::filesystem::remove(directory.path() / "text2.ud");

    EXPECT_EQ(read_frames(2, 2), (Frames{{"ab", 0}, {"cd", -1}}));
}

using LessonFileMessage = LessonReader;

constexpr int PROMPT_COLOUR = console::LIGHT_RED + console::BLINK;

TEST_F(LessonFileMessage, AMissingFileIsNamedAndSpaceLeadsBackToTheMenu) {
    course.alphabet = 1;
    course.lesson_file_name[4] = '1';
    ud6::load_lesson_offsets(course);
    std::vector<console::Screen> screens;
    // The screen is captured at each wait for a key. Two captures mean that the "x" was ignored
    // and the message stayed until the space.
    keys.on_wait([&](const console::Screen& screen) { screens.push_back(screen); });
    keys.type("x").press(32);

    EXPECT_THROW(read_frame(course, 0), ud6::ReturnToMenu);

    ASSERT_EQ(screens.size(), 2u);
    const std::array<ExpectedText, 4> message = {{
        {1, 1, "╔", console::YELLOW},
        {11, 25, "НЕ НАЙДЕН ФАЙЛ УРОКОВ text1.ud", console::WHITE},
        {13, 21, "ОН ДОЛЖЕН НАХОДИТЬСЯ В ТЕКУЩЕМ КАТАЛОГЕ", console::WHITE},
        {23, 33, "НАЖМИТЕ ПРОБЕЛ", PROMPT_COLOUR},
    }};
    ud6_test::expect_texts(screens[0], message);
    EXPECT_FALSE(course.lesson_file_open);

    // Tried again at the next exercise: now it is there.
    use_lesson_file(1, lesson_file(1, {{4, "ab~"}}));
    EXPECT_EQ(read_frames(4, 1), (Frames{{"ab", -1}}));
    EXPECT_TRUE(course.lesson_file_open);
}

TEST_F(LessonFileMessage, EscAtTheMessageAlsoLeadsBackToTheMenu) {
    keys.press(27);

    EXPECT_THROW(read_frame(course, 5), ud6::ReturnToMenu);
    EXPECT_EQ(keys.keys_left(), 0u);
}

// A device is not a lesson file, whatever it would give: nothing, or zeros for
// ever. (A FIFO, which would hold the course in open(), is tried at a terminal.)
TEST_F(LessonFileMessage, AFileThatIsNotARegularFileIsNamedAsUnreadable) {
    std::filesystem::create_symlink("/dev/null", directory.path() / "text2.ud");
    std::filesystem::create_symlink("/dev/zero", directory.path() / "text1.ud");
    for (const std::int16_t alphabet : {0, 1}) {
        SCOPED_TRACE(alphabet);
        course = ud6::CourseState{};
        course.alphabet = alphabet;
        course.lesson_file_name[4] = alphabet == 1 ? '1' : '2';
        keys.press(32);
        EXPECT_THROW(read_frame(course, 2), ud6::ReturnToMenu);
        EXPECT_TRUE(ud6_test::shows(console::screen(), 11, 20, "НЕ УДАЕТСЯ ПРОЧИТАТЬ ФАЙЛ УРОКОВ"));
        EXPECT_FALSE(course.lesson_file_open);
    }
}

TEST_F(LessonFileMessage, AFileThatCannotBeReadIsNamedAsSuch) {
    // A directory under the lesson file's name exists but cannot be read as a file, so this must
    // give the unreadable message and not the one for a missing file. The untouched course state
    // already names text2.ud.
    std::filesystem::create_directory(directory.path() / "text2.ud");
    keys.press(32);

    EXPECT_THROW(read_frame(course, 2), ud6::ReturnToMenu);

    const std::array<ExpectedText, 2> message = {{
        {11, 20, "НЕ УДАЕТСЯ ПРОЧИТАТЬ ФАЙЛ УРОКОВ text2.ud", console::WHITE},
        {13, 25, "ПРОВЕРЬТЕ, ЧТО ЕГО МОЖНО ЧИТАТЬ", console::WHITE},
    }};
    ud6_test::expect_texts(console::screen(), message);
    EXPECT_FALSE(course.lesson_file_open);
}

}  // namespace
