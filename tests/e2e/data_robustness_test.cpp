// The courses at a terminal with their data files broken in a copy of the run
// directory: missing, empty, cut in the middle, without their closing marks or
// line ends, with over-long frames and lines, with bytes 0, 26 and 255 inside,
// with CR LF line ends. Whatever the course makes of it, it must stay alive,
// show what its logic draws, and bring its menu back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"

namespace e2e {
namespace {

using Breakage = std::string (*)(std::string);

struct BrokenFile {
    const char* name;  // of the test case
    const char* file;
    Breakage breakage;  // none: the file is missing
};

constexpr Breakage removed = nullptr;

void PrintTo(const BrokenFile& broken, std::ostream* out) {
    *out << broken.name << " " << broken.file;
}

std::string emptied(std::string) {
    return {};
}

std::string cut_at_200(std::string bytes) {
    return bytes.substr(0, std::min<std::size_t>(bytes.size(), 200));
}

std::string without_closing_marks(std::string bytes) {
    bytes.erase(
        std::remove_if(bytes.begin(), bytes.end(), [](char c) { return c == '~' || c == '}'; }),
        bytes.end());
    return bytes;
}

std::string without_frame_marks(std::string bytes) {
    std::replace(bytes.begin(), bytes.end(), '`', 'a');  // frames run on past 25 characters
    return bytes;
}

std::string with_odd_bytes(std::string bytes) {
    for (const auto& [offset, byte] : {std::pair{181, '\0'}, {190, '\xff'}, {230, '\x1a'}}) {
        if (static_cast<std::size_t>(offset) < bytes.size()) {
            bytes[static_cast<std::size_t>(offset)] = byte;
        }
    }
    return bytes;
}

std::string with_crlf(std::string bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string without_last_line_end(std::string bytes) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) {
        bytes.pop_back();
    }
    return bytes;
}

std::string with_long_lines(std::string bytes) {
    const std::string long_line(300, 'a');
    return long_line + "\n" + long_line + bytes;
}

std::string with_odd_bytes_in_lines(std::string bytes) {
    std::size_t line_start = 0;
    for (const char byte : {'\0', '\xff', '\x1a'}) {
        if (line_start + 2 < bytes.size()) {
            bytes[line_start + 2] = byte;
        }
        line_start = bytes.find('\n', line_start);
        if (line_start == std::string::npos) {
            break;
        }
        ++line_start;
    }
    return bytes;
}

std::string shortened_text(std::string bytes) {
    return bytes.substr(0, std::min<std::size_t>(bytes.size(), 100));
}

std::string with_early_line_end(std::string bytes) {
    if (bytes.size() > 50) {
        bytes[50] = '\n';
    }
    return bytes;
}

void break_file(const RunDirectoryCopy& run, const BrokenFile& broken) {
    if (broken.breakage == nullptr) {
        run.remove(broken.file);
    } else {
        run.write(broken.file, broken.breakage(run.read(broken.file)));
    }
}

Launch launch_in(const char* program, const RunDirectoryCopy& run) {
    Launch launch;
    launch.program = program;
    launch.directory = run.path();
    return launch;
}

// Goes on through whatever the course shows, one key at a key wait: Space at
// a space prompt, TAB (the next frame) anywhere else, until `back` holds.
void run_until(Road& road, const std::function<bool()>& back, std::string_view other_key,
               int most_keys) {
    PtyTerminal& terminal = road.terminal;
    for (int key = 0; key < most_keys && !back(); ++key) {
        road.send(terminal.has_text(texts::PRESS_SPACE) ? keys::SPACE : other_key);
        ASSERT_TRUE(terminal.wait_key_wait()) << "no key wait after key " << key << "\n"
                                              << terminal.dump();
    }
    ASSERT_TRUE(back()) << terminal.dump();
}

class BrokenLessonFile : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenLessonFile, InitialCourseStaysAliveAndItsMenuComesBack) {
    RunDirectoryCopy run;
    break_file(run, GetParam());
    Road road(fresh_ud6, launch_in("ud6", run));
    PtyTerminal& terminal = road.terminal;
    const auto menu_shown = [&] { return terminal.text(2, 22, 37) == texts::UD6_MENU_TITLE; };
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::ENTER);  // Russian letters: text1.ud
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));

    // Exercise 2 through all its frames, then exercise 5 (a word per frame).
    road.send(keys::DOWN);
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    ASSERT_NO_FATAL_FAILURE(run_until(road, menu_shown, keys::TAB, 800));
    ASSERT_TRUE(same_screen(road.follows()));
    for (int i = 0; i < 3; ++i) {
        road.send(keys::DOWN);
    }
    road.send(keys::ENTER);
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::SPACE);
    ASSERT_TRUE(same_screen(road.follows()));
    // A few frames, then ESC from wherever the exercise is.
    for (int i = 0; i < 5 && !menu_shown(); ++i) {
        road.send(terminal.has_text(texts::PRESS_SPACE) ? keys::SPACE : keys::TAB);
        ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    }
    ASSERT_NO_FATAL_FAILURE(run_until(road, menu_shown, keys::ESC, 5));
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_TRUE(terminal.running());
}

constexpr BrokenFile BROKEN_LESSON_FILES[] = {
    {"Missing", "text1.ud", removed},
    {"Empty", "text1.ud", emptied},
    {"CutInASection", "text1.ud", cut_at_200},
    {"WithoutClosingMarks", "text1.ud", without_closing_marks},
    {"WithOverLongFrames", "text1.ud", without_frame_marks},
    {"WithBytes0And26And255", "text1.ud", with_odd_bytes},
    {"WithCrLf", "text1.ud", with_crlf},
};

std::string case_name(const testing::TestParamInfo<BrokenFile>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenLessonFile, testing::ValuesIn(BROKEN_LESSON_FILES),
                         case_name);

class BrokenExerciseFile : public testing::TestWithParam<BrokenFile> {};

bool velta8_main_menu_shown(const PtyTerminal& terminal) {
    return terminal.text(10, 28, 29) == texts::VELTA8_EXERCISES;
}

TEST_P(BrokenExerciseFile, TechniqueCourseStaysAliveAndItsMenuComesBack) {
    RunDirectoryCopy run;
    break_file(run, GetParam());
    Road road(fresh_velta8, launch_in("velta8", run));
    PtyTerminal& terminal = road.terminal;
    ASSERT_TRUE(same_screen(road.follows()));
    road.send(keys::ENTER);
    road.send(keys::ENTER);  // exercise 1
    ASSERT_TRUE(same_screen(road.follows()));
    const auto left_exercise = [&] {
        return velta8_main_menu_shown(terminal) || terminal.has_text(texts::VELTA8_SPEED_TITLE) ||
               terminal.text(4, 13, 57) == texts::VELTA8_EXERCISE_1;
    };
    ASSERT_NO_FATAL_FAILURE(run_until(road, left_exercise, keys::TAB, 100));
    // The speed test draws a text at random: only the way back is compared.
    if (terminal.has_text(texts::VELTA8_SPEED_TITLE)) {
        road.send(keys::ESC);
    }
    ASSERT_TRUE(same_screen(road.follows()));
    EXPECT_TRUE(terminal.running());
}

constexpr BrokenFile BROKEN_EXERCISE_FILES[] = {
    {"Missing", "upr1.ud", removed},
    {"Empty", "upr1.ud", emptied},
    {"CutInALine", "upr1.ud", cut_at_200},
    {"WithoutLastLineEnd", "upr1.ud", without_last_line_end},
    {"WithOverLongLines", "upr1.ud", with_long_lines},
    {"WithBytes0And255And26", "upr1.ud", with_odd_bytes_in_lines},
    {"WithCrLf", "upr1.ud", with_crlf},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenExerciseFile, testing::ValuesIn(BROKEN_EXERCISE_FILES),
                         case_name);

class BrokenSpeedFiles : public testing::TestWithParam<BrokenFile> {};

// Every one of the six speed-test files broken the same way, so that the one
// drawn at random is.
TEST_P(BrokenSpeedFiles, SpeedTestStaysAliveAndTheMainMenuComesBack) {
    RunDirectoryCopy run;
    for (const char* file :
         {"upr20.ud", "upr21.ud", "upr22.ud", "upr23.ud", "upr24.ud", "upr25.ud"}) {
        break_file(run, BrokenFile{GetParam().name, file, GetParam().breakage});
    }
    PtyTerminal terminal(launch_in("velta8", run));
    ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_for([&] { return !velta8_main_menu_shown(terminal); }));
    for (int key = 0; key < 10; ++key) {
        ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
        if (velta8_main_menu_shown(terminal)) {
            break;
        }
        if (terminal.has_text(texts::VELTA8_SPEED_PROMPT)) {
            // The whole text typed at once, and a little more.
            terminal.send(std::string(keys::SPACE) + std::string(400, 'a'));
        } else {
            terminal.send(keys::SPACE);
        }
    }
    ASSERT_TRUE(terminal.wait_for([&] { return velta8_main_menu_shown(terminal); }))
        << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait());
    // It still answers: the menu opened on the speed test's item, down moves to exit.
    terminal.send(keys::DOWN);
    EXPECT_TRUE(terminal.wait_for([&] { return terminal.cell(14, 32).background == 5; }))
        << terminal.dump();
}

constexpr BrokenFile BROKEN_SPEED_FILES[] = {
    {"Missing", "", removed},
    {"Empty", "", emptied},
    {"Short", "", shortened_text},
    {"WithALineEndEarly", "", with_early_line_end},
    {"WithBytes0And255And26", "", with_odd_bytes_in_lines},
    {"WithCrLf", "", with_crlf},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSpeedFiles, testing::ValuesIn(BROKEN_SPEED_FILES), case_name);

// A data file that is not a regular file: a FIFO nobody writes to, or a link to
// a device that never ends. The course says it cannot read it and goes on.
enum class Special : std::uint8_t { fifo, endless_device };

void make_special(const RunDirectoryCopy& run, const std::string& name, Special kind) {
    run.remove(name);
    if (kind == Special::fifo) {
        ASSERT_EQ(::mkfifo(run.file(name).c_str(), 0600), 0);
    } else {
        std::filesystem::create_symlink("/dev/zero", run.file(name));
    }
}

TEST(SpecialDataFile, TechniqueCourseNamesItAndItsMenuComesBack) {
    for (const Special kind : {Special::fifo, Special::endless_device}) {
        SCOPED_TRACE(kind == Special::fifo ? "FIFO" : "/dev/zero");
        RunDirectoryCopy run;
        ASSERT_NO_FATAL_FAILURE(make_special(run, "upr1.ud", kind));
        PtyTerminal terminal(launch_in("velta8", run));
        ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
        terminal.send(keys::ENTER);
        ASSERT_TRUE(terminal.wait_text(4, 13, texts::VELTA8_EXERCISE_1)) << terminal.dump();
        terminal.send(keys::ENTER);  // exercise 1
        ASSERT_TRUE(terminal.wait_for([&] {
            return terminal.has_text("Не читается файл упpажнения upr1.ud");
        })) << terminal.dump();
        ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
        terminal.send(keys::SPACE);
        EXPECT_TRUE(terminal.wait_text(4, 13, texts::VELTA8_EXERCISE_1)) << terminal.dump();
    }
}

TEST(SpecialDataFile, InitialCourseNamesItAndItsMenuComesBack) {
    RunDirectoryCopy run;
    ASSERT_NO_FATAL_FAILURE(make_special(run, "text1.ud", Special::fifo));
    PtyTerminal terminal(launch_in("ud6", run));
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::UD6_LATIN_LETTERS); }))
        << terminal.dump();
    terminal.send(keys::ENTER);  // Russian letters: text1.ud
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text(texts::UD6_RUSSIAN_NOTICE); }))
        << terminal.dump();
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_text(2, 22, texts::UD6_MENU_TITLE)) << terminal.dump();
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);  // exercise 2
    ASSERT_TRUE(terminal.wait_for([&] {
        return terminal.has_text(texts::UD6_EXERCISE_2_FIRST_LINE);
    })) << terminal.dump();
    terminal.send(keys::SPACE);
    ASSERT_TRUE(terminal.wait_for([&] {
        return terminal.has_text("НЕ УДАЕТСЯ ПРОЧИТАТЬ ФАЙЛ УРОКОВ text1.ud");
    })) << terminal.dump();
    ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
    terminal.send(keys::SPACE);
    EXPECT_TRUE(terminal.wait_text(2, 22, texts::UD6_MENU_TITLE)) << terminal.dump();
}

// A huge exercise file with no line end (sparse, so it costs no disk): only
// its first mebibyte is read, and the course answers at once.
TEST(HugeExerciseFile, OnlyItsStartIsReadAndTheCourseAnswers) {
    RunDirectoryCopy run;
    run.write("upr1.ud", "");
    std::filesystem::resize_file(run.file("upr1.ud"), std::uintmax_t{2} << 30);
    PtyTerminal terminal(launch_in("velta8", run));
    ASSERT_TRUE(terminal.wait_text(12, 28, texts::VELTA8_SPEED_TEST)) << terminal.dump();
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_text(4, 13, texts::VELTA8_EXERCISE_1)) << terminal.dump();
    terminal.send(keys::ENTER);  // exercise 1: its first frame waits for typing
    ASSERT_TRUE(terminal.wait_key_wait(std::chrono::seconds(3))) << terminal.dump();
    EXPECT_TRUE(terminal.has_text("ESC - выход в меню")) << terminal.dump();
    terminal.send(keys::ESC);
    EXPECT_TRUE(terminal.wait_text(4, 13, texts::VELTA8_EXERCISE_1, std::chrono::seconds(3)))
        << terminal.dump();
}

// A file with DOS line ends is the same file: the course shows the same lines.
TEST(ExerciseFileWithCrLf, ShowsTheSameSampleLines) {
    RunDirectoryCopy run;
    run.write("upr1.ud", with_crlf(run.read("upr1.ud")));
    PtyTerminal terminal(launch_in("velta8", run));
    LogicReference original(fresh_velta8, run_directory());
    for (const std::string_view key : {keys::ENTER, keys::ENTER, keys::TAB, keys::TAB}) {
        original.add(key);
        terminal.send(key);
        ASSERT_TRUE(same_screen(follows(terminal, original)));
    }
}

}  // namespace
}  // namespace e2e
