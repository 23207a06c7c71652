// The names of the data files, and the readers of exercise lines and speed-test
// texts on small files of their own.
#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "course_fixture.h"
#include "technique_course/exercise_files.h"

namespace velta8 {
namespace {

using testing::cp;
using testing::DataDirectory;

std::string name_of(const FileName& name) {
    return std::string(name.data());
}

class ExerciseFiles : public testing::CourseTest {
  protected:
    void open(const std::string& name, std::string_view bytes) {
        files.write(name, bytes);
        ASSERT_EQ(course.course_file.open(name.c_str()), FileProblem::none);
    }
    std::int16_t next_line() { return read_frame_line(course.course_file, course.sample_line); }
    std::string sample() const { return std::string(course.sample_line.data()); }
    std::int16_t next_speed_text() { return read_speed_text(course.course_file, speed_text); }

    SpeedText speed_text{};

    DataDirectory files;
};

struct ExerciseName {
    std::int16_t exercise;
    const char* name;
    std::int16_t frames;
};

TEST_F(ExerciseFiles, ExerciseNamesFillTheEightCharacterField) {
    const ExerciseName cases[] = {
        {1, "upr1.ud ", 13},  {6, "upr6.ud ", 57},  {9, "upr9.ud ", 13},
        {10, "upr10.ud", 20}, {15, "upr15.ud", 11}, {16, "upr16.ud", 20},
    };
    for (const auto& c : cases) {
        FileName name = course.course_file_name;
        EXPECT_EQ(name_exercise_file(name, c.exercise), c.frames) << c.exercise;
        EXPECT_EQ(name_of(name), c.name) << c.exercise;
    }
}

TEST_F(ExerciseFiles, PaddedNameOpensTheFileWithoutTheBlank) {
    files.write("upr9.ud", "a\n");
    EXPECT_EQ(course.course_file.open("upr9.ud "), FileProblem::none);
    EXPECT_EQ(course.course_file.get(), 'a');
    // A file whose name really ends in a blank is not the one meant.
    files.write("upr8.ud ", "a\n");
    EXPECT_EQ(course.course_file.open("upr8.ud "), FileProblem::missing);
    EXPECT_FALSE(course.course_file.is_open());
}

TEST_F(ExerciseFiles, OpeningTellsMissingEmptyAndUnreadableFiles) {
    files.write("upr3.ud", "");
    files.write("upr4.ud",
                "\x1a"
                "after the end\n");
    std::filesystem::create_directory("upr5.ud");
    EXPECT_EQ(course.course_file.open("upr2.ud "), FileProblem::missing);
    EXPECT_EQ(course.course_file.open("upr3.ud "), FileProblem::empty);
    EXPECT_EQ(course.course_file.open("upr4.ud "), FileProblem::empty);
    EXPECT_EQ(course.course_file.open("upr5.ud "), FileProblem::unreadable);
    EXPECT_FALSE(course.course_file.is_open());
}

// Files that are not regular files are not read, whatever they hold: a FIFO
// (here with a writer and a line waiting in it), a device.
TEST_F(ExerciseFiles, OnlyRegularFilesOpen) {
    ASSERT_EQ(::mkfifo("upr6.ud", 0600), 0);
    const int writer = ::open("upr6.ud", O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "a\n", 2), 2);
    std::filesystem::create_symlink("/dev/null", "upr7.ud");
    std::filesystem::create_symlink("/dev/zero", "upr8.ud");
    files.write("upr9.ud", "a\n");
    std::filesystem::create_symlink("upr9.ud", "upr10.ud");
    for (const char* name : {"upr6.ud ", "upr7.ud ", "upr8.ud "}) {
        EXPECT_EQ(course.course_file.open(name), FileProblem::unreadable) << name;
        EXPECT_FALSE(course.course_file.is_open()) << name;
    }
    // A link to a regular file is that file.
    EXPECT_EQ(course.course_file.open("upr10.ud"), FileProblem::none);
    ::close(writer);
}

// Reading stops after the first mebibyte of a file, so that no line, however
// long, holds the course up: past it the file has ended.
TEST_F(ExerciseFiles, ReadingStopsAfterTheFirstMebibyte) {
    const std::size_t mebibyte = std::size_t{1} << 20;
    open("upr1.ud", std::string(2 * mebibyte, 'x') + "\nnext\n");
    EXPECT_EQ(next_line(), 58);
    EXPECT_EQ(sample(), std::string(58, 'x') + "\n");
    EXPECT_EQ(next_line(), 58);  // the file has ended: the line is offered again
    EXPECT_EQ(sample(), std::string(58, 'x') + "\n");

    // A file that ends inside the limit is read to its end.
    open("upr2.ud", std::string(mebibyte - 10, 'y') + "\nnext\n");
    next_line();
    EXPECT_EQ(next_line(), 4);
    EXPECT_EQ(sample(), "next\n");
}

struct DigitCase {
    int draw;
    std::int16_t digit;
};

TEST_F(ExerciseFiles, SpeedFileDigitSplitsTheDrawsIntoSix) {
    const DigitCase cases[] = {{0, 0},     {5461, 0},  {5462, 1},  {16383, 2},
                               {16384, 3}, {27306, 4}, {27307, 5}, {32767, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(speed_file_digit(c.draw), c.digit) << c.draw;
    }
}

TEST_F(ExerciseFiles, SpeedFileNameTakesTheNextRandomDraw) {
    for (std::uint16_t seed = 0; seed < 40; ++seed) {
        console::seed_random(seed);
        const int draw = console::random_int();
        console::seed_random(seed);
        FileName name = course.course_file_name;
        name_speed_file(name);
        const std::string expected = "upr2" + std::to_string(speed_file_digit(draw)) + ".ud";
        EXPECT_EQ(name_of(name), expected) << seed;
    }
}

TEST_F(ExerciseFiles, FrameLinesComeOneAtATimeWithTheirLineFeed) {
    std::int16_t line_length = 0;
    const std::string longest(58, 'x');
    open("upr1.ud", longest + "\n" + "\n" + "abc\r\n" + "a\rb\n");

    line_length = next_line();
    EXPECT_EQ(sample(), longest + "\n");
    EXPECT_EQ(line_length, 58);

    line_length = next_line();  // an empty line: nothing to type
    EXPECT_EQ(sample(), "\n");
    EXPECT_EQ(line_length, 0);

    line_length = next_line();  // the carriage return of a DOS line end is dropped
    EXPECT_EQ(sample(), "abc\n");
    EXPECT_EQ(line_length, 3);

    line_length = next_line();  // one elsewhere is a character of the line
    EXPECT_EQ(sample(), "a\rb\n");
    EXPECT_EQ(line_length, 3);

    line_length = next_line();  // past the last line the previous one stays
    EXPECT_EQ(sample(), "a\rb\n");
    EXPECT_EQ(line_length, 3);
}

TEST_F(ExerciseFiles, OverlongLineIsCutAndTheNextFrameIsTheNextLine) {
    std::int16_t line_length = 0;
    open("upr1.ud", std::string(70, 'y') + "\nnext\n");
    line_length = next_line();
    EXPECT_EQ(sample(), std::string(58, 'y') + "\n");
    EXPECT_EQ(line_length, 58);
    line_length = next_line();
    EXPECT_EQ(sample(), "next\n");
    EXPECT_EQ(line_length, 4);
}

TEST_F(ExerciseFiles, LastLineWithoutLineEndAndEndOfTextMark) {
    std::int16_t line_length = 0;
    open("upr1.ud", "first\nlast");
    line_length = next_line();
    line_length = next_line();
    EXPECT_EQ(sample(), "last");
    EXPECT_EQ(line_length, 4);

    open("upr2.ud",
         "ab\n\x1a"
         "cd\n");
    line_length = next_line();
    line_length = next_line();  // byte 26 ended the file
    EXPECT_EQ(sample(), "ab\n");
    EXPECT_EQ(line_length, 2);
}

TEST_F(ExerciseFiles, ShortSpeedTextIsFilledWithCode255) {
    const std::string text = cp(std::string(300, 'a'));
    open("upr20.ud", text);
    EXPECT_EQ(next_speed_text(), 364);
    EXPECT_EQ(std::string(speed_text.data(), 300), text);
    for (std::size_t i = 300; i < 364; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(speed_text[i]), 255) << i;
    }
    EXPECT_EQ(speed_text[364], '\0');
    EXPECT_EQ(speed_text[365], '\0');
}

TEST_F(ExerciseFiles, SpeedTextTakesTheFirst364Characters) {
    const std::string text = std::string(200, 'b') + std::string(200, 'c');
    open("upr21.ud", text);
    EXPECT_EQ(next_speed_text(), 364);
    EXPECT_EQ(std::string(speed_text.data()), text.substr(0, 364));
}

TEST_F(ExerciseFiles, LineEndEndsTheSpeedText) {
    open("upr22.ud", std::string(364, 'z'));
    next_speed_text();
    open("upr23.ud", std::string(100, 'q') + "\r\nrest of the file");
    EXPECT_EQ(next_speed_text(), 100);
    // Nothing of the line end, and nothing of the text before, is left in it.
    EXPECT_EQ(std::string(speed_text.data()), std::string(100, 'q'));
}

}  // namespace
}  // namespace velta8
