// Exercise sequencing: drill groups and runs of lesson frames from a small lesson
// file in a temporary current directory, the frames-to-end bar kept in step, the
// hint switched off for lesson frames and back on, and remedial mode.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "initial_course/course_state.h"
#include "initial_course/frame_screen.h"
#include "initial_course/lesson_reader.h"
#include "initial_course/sequencing.h"
#include "tests/initial_course/course_test_support.h"

namespace ud6 {
namespace {

constexpr std::uint8_t TAB = 9;
constexpr std::uint8_t ESC = 27;

// What one key wait showed.
struct Seen {
    std::string line;  // the model line on row 13, blanks around it dropped
    std::string keys;  // the two hint keys, or empty when no hint is drawn
    int bar = 0;       // cells of the frames-to-end bar
    bool reserve = false;
    bool notice = false;
    int exercise_shown = 0;

    friend bool operator==(const Seen&, const Seen&) = default;
};

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Seen seen_on(const console::Screen& s) {
    Seen seen;
    seen.line = trimmed(s.text(13, 26, 30));
    if (s.text(4, 28, 1) == "┌") {
        seen.keys = s.text(5, 30, 1) + s.text(5, 50, 1);
    }
    for (int column = 20; column <= 77; ++column) {
        seen.bar += s.cell(23, column).ch == console::RING ? 1 : 0;
    }
    seen.reserve = s.cell(20, 7).ch == console::RING;
    seen.notice = s.text(10, 20, 5) == "когда";
    if (s.text(3, 64, 12) == "УПРАЖНЕНИЕ N") {
        seen.exercise_shown = s.cell(3, 77).ch - '0';
    }
    return seen;
}

class SequencingTest : public ud6_test::CourseConsole {
  protected:
    SequencingTest() {
        load_lesson_offsets(course);
        keys.on_wait([this](const console::Screen& s) { waits.push_back(seen_on(s)); });
    }
    // A fresh course in an alphabet, the exercise chosen as the menu chooses it,
    // its section starting at the file's start.
    void start_course(std::int16_t alphabet, std::int16_t exercise, std::int16_t hint_base) {
        course = CourseState{};
        course.alphabet = alphabet;
        course.lesson_file_name[4] = alphabet == 1 ? '1' : '2';
        course.current_exercise = exercise;
        course.hint_base = hint_base;
        load_lesson_offsets(course);
        course.lesson_offsets[static_cast<std::size_t>(exercise)] = -1;
    }

    // The lesson file of the alphabet, its sections given in UTF-8.
    void write_lessons(std::string_view utf8) const {
        directory.write(course.alphabet == 1 ? "text1.ud" : "text2.ud", console::to_cp866(utf8));
    }

    void press_tabs(int count) {
        for (int i = 0; i < count; ++i) {
            keys.press(TAB);
        }
    }

    // The model lines shown, one per frame screen (each frame here gets one key).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Seen& s : waits) {
            out.push_back(s.line);
        }
        return out;
    }

    ud6_test::TemporaryDirectory directory;
    std::vector<Seen> waits;
};

TEST_F(SequencingTest, LatinExerciseOneAlternatesDrillGroupsAndLessonFrames) {
    course.current_exercise = 1;
    write_lessons("af`fa}dj`jd`kl~");
    press_tabs(13);
    EXPECT_EQ(run_exercise(course, 1), 1);
    EXPECT_EQ(keys.keys_left(), 0u);

    const std::vector<Seen> expected = {
        {"kkjjk jjkjk jkkjk kjkjk", "jk", 18, true, false, 1},
        {"jjkkj kkjkj kjjkj jkjkj", "jk", 17, true, false, 1},
        {"ddffd ffdfd fddfd dfdfd", "df", 16, true, false, 1},
        {"ffddf ddfdf dffdf fdfdf", "df", 15, true, false, 1},
        // Lesson frames: no hint until the return table's count (2) has passed.
        {"af", "", 14, true, false, 1},
        {"fa", "", 13, true, false, 1},
        {"ssaas aasas assas sasas", "as", 12, true, false, 1},
        {"aassa ssasa saasa asasa", "as", 11, true, false, 1},
        {"sslls llsls lssls slsls", "sl", 10, true, false, 1},
        {"llssl sslsl sllsl lslsl", "sl", 9, true, false, 1},
        {"dj", "", 8, true, false, 1},
        {"jd", "", 7, true, false, 1},
        // Two hintless frames brought the hint of the last drill item back.
        {"kl", "sl", 6, true, false, 1},
    };
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(course.frames_to_end, 5);
}

TEST_F(SequencingTest, TheFirstDrillItemOfEveryExercise) {
    const struct {
        std::int16_t alphabet;
        std::int16_t exercise;
        std::int16_t hint_base;
        std::string_view line;
        std::string_view keys;
        int bar;
    } cases[] = {
        {0, 1, 1, "kkjjk jjkjk jkkjk kjkjk", "jk", 18},
        {0, 2, 2, "hhggh gghgh ghhgh hghgh", "gh", 25},
        {0, 3, 3, "eewwe wwewe weewe ewewe", "we", 23},
        {0, 4, 4, "qqzzq zzqzq zqqzq qzqzq", "zq", 16},
        {0, 8, 5, ";;ll; ll;l; l;;l; ;l;l;", ";l", 41},
        {0, 9, 6, "77667 66767 67767 76767", "67", 46},
        {1, 1, 1, "ллоол оолол оллол лолол", "ол", 19},
        {1, 2, 2, "ppппp ппpпp пppпp pпpпp", "пp", 40},
        {1, 3, 3, "ууццу ццуцу цууцу уцуцу", "цу", 33},
        {1, 4, 4, "яяййя ййяйя йяяйя яйяйя", "йя", 34},
        {1, 8, 5, "..,,. ,,.,. ,..,. .,.,.", ",.", 32},
        {1, 9, 6, "77667 66767 67767 76767", "67", 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alphabet " << c.alphabet << " exercise " << c.exercise);
        start_course(c.alphabet, c.exercise, c.hint_base);
        write_lessons("q~");
        waits.clear();
        ud6_test::run_until_keys_run_out([&] { run_exercise(course, c.exercise); });
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0].line, c.line);
        EXPECT_EQ(waits[0].keys, c.keys);
        EXPECT_EQ(waits[0].bar, c.bar);
        EXPECT_EQ(waits[0].exercise_shown, c.exercise);
    }
}

// Every drill frame of every exercise shows the hint of the two keys it drills,
// across the lesson frames between its groups.
TEST_F(SequencingTest, EveryDrillFrameShowsTheHintOfItsOwnKeys) {
    const struct {
        std::int16_t alphabet;
        std::int16_t exercise;
        std::int16_t hint_base;
        int groups;
        std::size_t drill_frames;
    } cases[] = {
        {0, 1, 1, 2, 8},  {0, 2, 2, 5, 10}, {0, 3, 3, 3, 6}, {0, 4, 4, 1, 4},
        {0, 8, 5, 5, 10}, {0, 9, 6, 5, 10}, {1, 1, 1, 3, 8}, {1, 2, 2, 5, 10},
        {1, 3, 3, 4, 8},  {1, 4, 4, 3, 6},  {1, 8, 5, 4, 8}, {1, 9, 6, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alphabet " << c.alphabet << " exercise " << c.exercise);
        start_course(c.alphabet, c.exercise, c.hint_base);
        // A section of one frame per drill group, the groups' lesson runs ended by "}".
        std::string section;
        for (int group = 1; group < c.groups; ++group) {
            section += "q}";
        }
        write_lessons(section + "q~");
        waits.clear();
        press_tabs(static_cast<int>(c.drill_frames) + c.groups);
        run_exercise(course, c.exercise);
        EXPECT_EQ(keys.keys_left(), 0u);
        std::size_t drill_frames = 0;
        for (const Seen& s : waits) {
            if (s.line == "q") {
                continue;
            }
            ++drill_frames;
            const std::string keys_shown = console::to_cp866(s.keys);
            ASSERT_EQ(keys_shown.size(), 2u) << s.line;
            for (const char ch : console::to_cp866(s.line)) {
                EXPECT_TRUE(ch == ' ' || ch == keys_shown[0] || ch == keys_shown[1])
                    << s.line << " with the hint " << s.keys;
            }
        }
        EXPECT_EQ(drill_frames, c.drill_frames);
    }
}

TEST_F(SequencingTest, TheBarCountsDrillAndLessonFramesButNotRestartsOrCryptograms) {
    course.current_exercise = 1;
    write_lessons("af}dj|fa~");
    press_tabs(4);                                    // jkj, fdf
    keys.type("wxyz").type(" ").press(TAB);           // "af": four errors, restart, TAB
    press_tabs(4);                                    // asa, lsl
    keys.type(" ");                                   // the remedial notice
    keys.type("x").press(TAB).press(TAB).press(TAB);  // "dj": an error, two cryptograms
    keys.press(TAB);                                  // "fa"
    EXPECT_EQ(run_exercise(course, 1), 1);
    EXPECT_EQ(keys.keys_left(), 0u);

    std::vector<int> bars;
    std::vector<std::string> shown;
    for (const Seen& s : waits) {
        bars.push_back(s.bar);
        shown.push_back(s.notice ? "notice" : s.line);
    }
    const std::vector<std::string> expected_lines = {
        "kkjjk jjkjk jkkjk kjkjk",
        "jjkkj kkjkj kjjkj jkjkj",
        "ddffd ffdfd fddfd dfdfd",
        "ffddf ddfdf dffdf fdfdf",
        "af",
        "af",
        "af",
        "af",
        "af",
        "af",
        "ssaas aasas assas sasas",
        "aassa ssasa saasa asasa",
        "sslls llsls lssls slsls",
        "llssl sslsl sllsl lslsl",
        "notice",
        "dj",
        "ffddf ddfdf dffdf fdfdf",
        "ddffd ffdfd fddfd dfdfd",
        "dj",
        "fa",
    };
    const std::vector<int> expected_bars = {18, 17, 16, 15, 14, 14, 14, 14, 14, 14,
                                            13, 12, 11, 10, 0,  9,  0,  0,  9,  8};
    EXPECT_EQ(shown, expected_lines);
    EXPECT_EQ(bars, expected_bars);
    EXPECT_TRUE(course.remedial_mode);
    // The remedial frames have no error reserve; the cryptograms have theirs.
    EXPECT_FALSE(waits[15].reserve);
    EXPECT_TRUE(waits[16].reserve);
    EXPECT_FALSE(waits[19].reserve);
    EXPECT_EQ(course.frames_to_end, 7);
}

TEST_F(SequencingTest, AfterCryptogramsTheNextDrillItemShowsThePairAfterTheirs) {
    course.current_exercise = 1;
    write_lessons("ll|kk}jj~");
    press_tabs(4);
    keys.type(" ").type("x").press(TAB).press(TAB).press(TAB);  // "ll": cryptograms of "l"
    press_tabs(1 + 4 + 1);                                      // "kk", asa, lsl, "jj"
    run_exercise(course, 1);
    EXPECT_EQ(keys.keys_left(), 0u);
    ASSERT_EQ(waits.size(), 15u);
    EXPECT_TRUE(waits[4].notice);
    EXPECT_EQ(waits[6].keys, "sl");  // the cryptograms of "l": pair 3
    EXPECT_EQ(waits[7].keys, "sl");
    EXPECT_EQ(waits[9].line, "kk");
    EXPECT_EQ(waits[10].line, "ssaas aasas assas sasas");
    EXPECT_EQ(waits[10].keys, "gh");  // pair 4, the one after the cryptograms' pair
    EXPECT_EQ(waits[12].keys, "rt");
}

TEST_F(SequencingTest, ExerciseSevenShowsTheNoticeButRunsOrdinaryFrames) {
    course.current_exercise = 7;
    course.remedial_mode = true;  // switched on in an earlier exercise
    course.hint_pair = 2;
    course.lesson_offsets[7] = 3;
    write_lessons("xyz~Ab`Cd|Ef~");
    course.lesson_position = course.lesson_offsets[7];
    keys.press(TAB);                      // "Ab"
    keys.type(" ").type("x").press(TAB);  // the notice, then "Cd" with an error
    keys.press(TAB);                      // "Ef"
    EXPECT_EQ(run_lesson_frames(course, 7), 0);
    EXPECT_EQ(keys.keys_left(), 0u);

    const std::vector<Seen> expected = {
        {"Ab", "", 29, true, false, 7}, {"", "", 0, false, true, 0},
        {"Cd", "", 28, true, false, 7}, {"Cd", "", 28, true, false, 7},
        {"Ef", "", 27, true, false, 7},
    };
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(keys.bell_count(), 1);
    EXPECT_FALSE(course.remedial_mode);
    EXPECT_EQ(course.hintless_frames, 0);
}

TEST_F(SequencingTest, RemedialModeCarriesOverAndEveryMarkShowsTheNotice) {
    course.current_exercise = 6;
    course.remedial_mode = true;  // switched on in an earlier exercise
    course.lesson_offsets[6] = -1;
    write_lessons("ab`cd|ef|gh}ij~");
    keys.press(TAB);            // "ab", remedial from the first frame
    keys.type(" ").press(TAB);  // the notice, then "cd"
    keys.type(" ").press(TAB);  // the notice again, then "ef"
    keys.press(TAB);            // "gh", ended by the section mark
    EXPECT_EQ(run_lesson_frames(course, 6), -1);
    EXPECT_EQ(keys.keys_left(), 0u);
    std::vector<std::string> shown;
    for (const Seen& s : waits) {
        shown.push_back(s.notice ? "notice" : s.line);
        if (!s.notice) {
            EXPECT_FALSE(s.reserve) << s.line;  // remedial frames have no error reserve
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ab", "notice", "cd", "notice", "ef", "gh"}));
    EXPECT_EQ(waits[0].bar, 35);
    EXPECT_EQ(waits[5].bar, 32);
    EXPECT_TRUE(course.remedial_mode);

    // The same exercise goes on after the section mark.
    waits.clear();
    keys.press(TAB);
    EXPECT_EQ(run_lesson_frames(course, 6), 0);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].line, "ij");
}

TEST_F(SequencingTest, ARunStartsAgainFromItsFirstItemAfterEsc) {
    course.current_exercise = 1;
    write_lessons("af}dj~");
    press_tabs(5);  // four drill frames and "af"
    keys.press(TAB).press(ESC);
    EXPECT_THROW(run_exercise(course, 1), ReturnToMenu);
    ASSERT_EQ(waits.size(), 7u);
    EXPECT_EQ(waits[5].line, "ssaas aasas assas sasas");

    waits.clear();
    press_tabs(1);
    ud6_test::run_until_keys_run_out([this] { run_exercise(course, 1); });
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].line, "kkjjk jjkjk jkkjk kjkjk");
    EXPECT_EQ(waits[0].keys, "jk");
    EXPECT_EQ(waits[0].bar, 18);
    EXPECT_EQ(waits[1].line, "jjkkj kkjkj kjjkj jkjkj");
}

TEST_F(SequencingTest, MoreSectionMarksThanGroupsRunPastTheDrillsSafely) {
    course.alphabet = 0;
    course.current_exercise = 9;
    course.hint_base = 6;
    course.lesson_offsets[9] = -1;
    write_lessons("a}b}c}d}e}f}g~");
    press_tabs(10 + 7);
    EXPECT_EQ(run_exercise(course, 9), 1);
    EXPECT_EQ(keys.keys_left(), 0u);
    const std::vector<std::string> shown = lines();
    ASSERT_EQ(shown.size(), 17u);
    EXPECT_EQ(shown[14], "e");
    EXPECT_EQ(shown[15], "f");  // the groups past the string's end are empty
    EXPECT_EQ(shown[16], "g");
}

TEST_F(SequencingTest, TheEndOfTheFileGivesNoEmptyFrame) {
    course.current_exercise = 6;
    course.lesson_offsets[6] = -1;
    write_lessons("ab`");  // the section lacks its closing mark
    keys.press(TAB);
    EXPECT_EQ(run_lesson_frames(course, 6), 0);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].line, "ab");
    EXPECT_EQ(course.frames_to_end, 34);
}

}  // namespace
}  // namespace ud6
