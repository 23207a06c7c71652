// The shipped lesson text files text1.ud and text2.ud: they keep every rule of the
// layout and the teaching order, they are what the tool lays out from their
// sources, and the course's reader takes from them the frames of those sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "initial_course/course_state.h"
#include "initial_course/lesson_reader.h"
#include "tools/lesson_text/lesson_rules.h"
#include "tools/lesson_text/lesson_source.h"
#include "tools/lesson_text/writing_rules.h"

namespace {

using lesson_text::LATIN;
using lesson_text::RUSSIAN;

// A file that cannot be read fails the check here without stopping the test: the function goes on
// and returns an empty string, so more failures from the caller may follow the first one. Binary
// mode keeps each byte at its own offset, which the lesson layout depends on.
std::string read_data_file(const std::string& name) {
    std::ifstream in(std::string(TUTOR_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name << " cannot be read";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Any value other than LATIN selects the Russian file, here and in lesson_source, so both helpers
// have to be given one of the two alphabet constants.
std::string lesson_file(int alphabet) {
    return read_data_file(alphabet == LATIN ? "text2.ud" : "text1.ud");
}

std::string lesson_source(int alphabet) {
    return read_data_file(alphabet == LATIN ? "lessons/text2.txt" : "lessons/text1.txt");
}

// Used for failure messages: one problem per line, and an empty string for an empty list.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// True when part occurs anywhere inside one problem. A test can therefore quote just the telling
// piece of a message, such as "more than 25", and further problems in the list do no harm. An
// empty list gives false.
bool mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& problem : problems) {
        if (problem.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The parameter is the alphabet. The same number picks the file and its source, goes to the
// lesson_text checks and becomes the course's own alphabet setting.
class ShippedLessonFiles : public testing::TestWithParam<int> {};

TEST_P(ShippedLessonFiles, KeepEveryRule) {
    const std::vector<std::string> problems =
        lesson_text::check_lesson_file(lesson_file(GetParam()), GetParam());
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_P(ShippedLessonFiles, AreWhatTheToolLaysOutFromTheirSources) {
    const lesson_text::LaidOut laid_out =
        lesson_text::lay_out_lessons(lesson_source(GetParam()), GetParam());
    // Both expectations are non-fatal, so when the layout reports problems the comparison with the
    // shipped file still runs and both results are seen.
    EXPECT_TRUE(laid_out.problems.empty()) << joined(laid_out.problems);
    // The comparison is done inside EXPECT_TRUE and not with EXPECT_EQ, so a mismatch prints the
    // hint below and not two whole files of code page 866 bytes.
    EXPECT_TRUE(laid_out.file == lesson_file(GetParam()))
        << "the shipped file differs from its source; run make_lesson_files";
}

// The course's own reader and offsets, fed the shipped file: every exercise gives
// the frames and marks that the check found, exercise 5's words four times over.
TEST_P(ShippedLessonFiles, CourseReaderTakesTheCheckedFrames) {
    const std::string file = lesson_file(GetParam());
    // The state is filled in by hand, with the lesson bytes already in memory and marked as open,
    // before any offsets or frames are asked for.
    ud6::CourseState course;
    course.alphabet = static_cast<std::int16_t>(GetParam());
    course.lesson_bytes = file;
    course.lesson_file_open = true;
    ud6::load_lesson_offsets(course);
    // One course state serves all the exercises in turn, so this also checks that reading one
    // exercise leaves the reader able to start the next.
    for (int exercise = 1; exercise <= lesson_text::EXERCISES; ++exercise) {
        SCOPED_TRACE("exercise " + std::to_string(exercise));
        const lesson_text::Section section = lesson_text::read_section(file, GetParam(), exercise);
        // The result of this call with exercise 0 is dropped. It comes before the first frame of
        // each exercise, and the next call is expected to return that section's frame number one.
        ud6::read_frame(course, 0);
        // The same arguments are passed each time round, so the reader has to keep its place in
        // the course state: the first call must give the first frame, the second call the second,
        // and so on in file order.
        for (const lesson_text::Frame& frame : section.frames) {
            const ud6::LessonFrame read =
                ud6::read_frame(course, static_cast<std::int16_t>(exercise));
            std::string expected = frame.text;
            // The file holds a word once, while the reader returns it four times with single
            // spaces between. A word of the full four letters gives 4 * 4 + 3 = 19 characters,
            // which stays within the 25 of a frame.
            if (exercise == lesson_text::WORD_EXERCISE) {
                expected = frame.text + " " + frame.text + " " + frame.text + " " + frame.text;
            }
            // The line buffer is read as a C string, so the comparison stops at its first zero
            // byte and says nothing about what lies after it.
            EXPECT_EQ(std::string(read.line.data()), expected);
            // The checker and the course each have their own mark constants, so they are matched
            // by meaning here and need not have equal values. Whatever is not a remedial, section
            // or end mark is expected as a plain frame mark; a new kind of mark would need its own
            // branch.
            const std::int16_t wanted =
                frame.mark == lesson_text::REMEDIAL_MARK  ? ud6::REMEDIAL_MARK
                : frame.mark == lesson_text::SECTION_MARK ? ud6::SECTION_MARK
                : frame.mark == lesson_text::END_MARK     ? ud6::EXERCISE_END_MARK
                                                          : ud6::FRAME_MARK;
            EXPECT_EQ(read.mark, wanted) << frame.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothAlphabets, ShippedLessonFiles, testing::Values(LATIN, RUSSIAN),
                         [](const testing::TestParamInfo<int>& info) {
                             // This becomes the end of the test's name, as in KeepEveryRule/Latin,
                             // so it must be unique and made of letters, digits or underscores.
                             return info.param == LATIN ? "Latin" : "Russian";
                         });

// Offset of the n-th frame (from 0) of an exercise's section, and of its mark.
std::size_t frame_offset(const std::string& file, int alphabet, int exercise, std::size_t n) {
    // The section is parsed again from the bytes as they are now, so an offset taken after an edit
    // reflects that edit. When the section has too few frames, at() throws and the test fails
    // instead of writing to a wrong place.
    return lesson_text::read_section(file, alphabet, exercise).frames.at(n).offset;
}

// The mark is the single byte right after the frame's text: a frame "fff jjj" at offset 10 has
// seven characters and its mark at 17.
std::size_t mark_offset(const std::string& file, int alphabet, int exercise, std::size_t n) {
    // The section is kept in a named variable because frame is a reference into its list and is
    // still used in the return line.
    const lesson_text::Section section = lesson_text::read_section(file, alphabet, exercise);
    const lesson_text::Frame& frame = section.frames.at(n);
    return frame.offset + frame.text.size();
}

// One way to spoil a file: apply edits the bytes in place, reported is a piece of the message that
// must result, and what serves to name the case when it fails.
struct Break {
    const char* what;
    int alphabet;
    std::function<void(std::string&)> apply;
    const char* reported;
};

// Each case breaks one rule in a copy of a shipped file; the check names it.
TEST(LessonFileCheck, ReportsEachBrokenRule) {
    // The edits rely on the wording of the shipped lessons, so a changed lesson text may need a
    // changed case. Frames are counted from 0 in the helpers but from 1 in the messages: index 17
    // is reported as frame 18. "byte 93" is the code of the bracket itself, not a position.
    const std::vector<Break> breaks = {
        {"a key before its drill group", LATIN,
         [](std::string& f) { f[frame_offset(f, LATIN, 2, 0)] = 'z'; },
         "exercise 2, frame 1 \"z glad lad\": \"z\" is not a key learned"},
        {"a frame mark turned into a section mark", LATIN,
         [](std::string& f) { f[mark_offset(f, LATIN, 1, 0)] = '}'; },
         "exercise 1: 2 section marks \"}\", not 1"},
        {"two frames run together", LATIN,
         [](std::string& f) { f[mark_offset(f, LATIN, 6, 0)] = ' '; },
         "exercise 6: 34 frames, not 35"},
        {"a frame over 25 characters", LATIN,
         [](std::string& f) { f[mark_offset(f, LATIN, 6, 1)] = 'x'; }, "more than 25"},
        {"a right square bracket between sections", LATIN,
         [](std::string& f) { f[frame_offset(f, LATIN, 2, 0) - 2] = ']'; }, "byte 93"},
        {"the Russian er as code 224", RUSSIAN,
         [](std::string& f) { f[f.find('p')] = static_cast<char>(224); }, "byte 224"},
        {"an exercise-5 word of more than four letters", LATIN,
         [](std::string& f) { f[mark_offset(f, LATIN, 5, 0)] = '`'; }, "a word of 9 letters"},
        {"a capital letter where remediation is on", LATIN,
         [](std::string& f) { f[frame_offset(f, LATIN, 8, 15)] = 'T'; },
         "\"T\" cannot be drilled by cryptograms"},
        {"a run that never types its new key", LATIN,
         [](std::string& f) {
             // Changes every "l" from the end of frame 4 to the end of frame 10 into "s". The
             // loop's limit is worked out afresh on each pass, which is sound because swapping one
             // letter for another moves no mark.
             const std::size_t from = mark_offset(f, LATIN, 1, 3);
             for (std::size_t i = from; i < mark_offset(f, LATIN, 1, 9); ++i) {
                 f[i] = f[i] == 'l' ? 's' : f[i];
             }
         },
         "exercise 1, run 2: never types \"l\""},
        // The messages show the er as it is stored, a Latin p.
        {"a frame of exercise 7 without a capital", RUSSIAN,
         [](std::string& f) { f[frame_offset(f, RUSSIAN, 7, 17)] = static_cast<char>(231); },
         "exercise 7, frame 18 \"чеpное моpе\": no capital"},
        {"a section starting a byte early", LATIN,
         [](std::string& f) {
             // Removing the byte before exercise 3 pulls the rest of the file down by one. The
             // space put in after the mark of frame 17 pushes what follows back to its old offset,
             // so the sections after it stay in place and the file keeps its length.
             const std::size_t start = frame_offset(f, LATIN, 3, 0);
             f.erase(start - 1, 1);
             f.insert(f.begin() + static_cast<std::ptrdiff_t>(mark_offset(f, LATIN, 3, 16) + 1),
                      ' ');
         },
         "before exercise 3: \"w\" between sections"},
        {"a section past the end of its place", LATIN,
         [](std::string& f) {
             // Both offsets are taken before anything is overwritten, since the filling destroys
             // the marks they are found by. The end mark then lands on the first byte of exercise
             // 5, offset 1030, one past the last byte allowed to exercise 4.
             const std::size_t end = mark_offset(f, LATIN, 4, 11);
             const std::size_t next = frame_offset(f, LATIN, 5, 0);
             for (std::size_t i = end; i <= next; ++i) {
                 f[i] = 'a';
             }
             f[next] = '~';
         },
         "exercise 4: the section runs to offset 1030, past the last byte of its place, 1029"},
        {"something after the last section", RUSSIAN, [](std::string& f) { f += "x"; },
         "after the last section"},
        {"a new key typed only once after its drill group", LATIN,
         [](std::string& f) {
             // Two letters in neighbouring frames become "f", which leaves a single "v" in the
             // run: the (1) at the end of the message.
             f[frame_offset(f, LATIN, 2, 11) + 2] = 'f';
             f[frame_offset(f, LATIN, 2, 12) + 9] = 'f';
         },
         "exercise 2, run 4: types \"v\" fewer than 3 times (1)"},
        {"the capitals exercise without one of the capitals", RUSSIAN,
         [](std::string& f) { f[frame_offset(f, RUSSIAN, 7, 5)] = static_cast<char>(133); },
         "exercise 7: never types \"Й\""},
        {"a Russian month capitalised inside a sentence", RUSSIAN,
         [](std::string& f) { f[frame_offset(f, RUSSIAN, 9, 26) + 13] = static_cast<char>(145); },
         "\"Сентябpя\" inside a sentence"},
        {"an English month in small letters", LATIN,
         [](std::string& f) { f[frame_offset(f, LATIN, 7, 6)] = 'j'; },
         "\"january\": English writes month and weekday names with a capital"},
        {"a sentence started small once capitals are known", LATIN,
         [](std::string& f) { f[frame_offset(f, LATIN, 8, 9) + 12] = 'g'; },
         "exercise 8, frame 10 \"It is late. go to bed.\": a sentence starts with a small letter"},
        {"an abbreviation planted in a frame", RUSSIAN,
         [](std::string& f) {
             // The two bytes are the second and third letters of the word that starts at position
             // 9, whose first letter is already the stored p. The frame keeps its length, so one
             // offset serves both writes.
             const std::size_t frame = frame_offset(f, RUSSIAN, 6, 3);
             f[frame + 10] = static_cast<char>(227);
             f[frame + 11] = static_cast<char>(161);
         },
         "exercise 6, frame 4 \"под елью pуб гpиб\": \"pуб\": an abbreviation"},
        {"a capitalised frame before its full stop is taught", LATIN,
         [](std::string& f) { f[frame_offset(f, LATIN, 8, 0)] = 'I'; },
         "exercise 8, frame 1 \"It was dark; we went home\": starts a sentence with a capital "
         "but does not end it"},
        {"a sentence in a remedial frame", RUSSIAN,
         [](std::string& f) { f[frame_offset(f, RUSSIAN, 8, 15) + 7] = '.'; },
         "exercise 8, frame 16 \"кpасный. желтый, синий\": a sentence in a remedial frame"},
    };
    for (const Break& b : breaks) {
        // Each case starts from a freshly read file, so the edits never add up.
        std::string file = lesson_file(b.alphabet);
        b.apply(file);
        const std::vector<std::string> problems = lesson_text::check_lesson_file(file, b.alphabet);
        // The broken rule has to be among the problems but need not be the only one, as a single
        // edit can break several rules at once.
        EXPECT_TRUE(mentions(problems, b.reported))
            << b.what << ": expected \"" << b.reported << "\" in\n"
            << joined(problems);
    }
}

// Texts in the stored form: code page 866, the Russian er as the Latin p.
std::string stored(const std::string& utf8, int alphabet) {
    // Conversion comes first because the replacement below works on single bytes, and a Cyrillic
    // letter takes two bytes in UTF-8.
    std::string bytes = console::to_cp866(utf8);
    if (alphabet == RUSSIAN) {
        // Code 224 is the small er alone. The capital has another code and stays as it is, which
        // is why the tests below expect "РУБ" unchanged but "pуб" with a Latin p.
        std::replace(bytes.begin(), bytes.end(), static_cast<char>(224), 'p');
    }
    return bytes;
}

TEST(WritingRules, TellWhereASentenceEnds) {
    // A closing quotation mark after the end sign still counts as an end, while a question mark or
    // colon in mid-text does not. The lone quotation mark and the empty text check that looking
    // back from the end stops at the start.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Да, это так.", true},
        {"Ура!", true},
        {"Он сказал: \"Привет!\"", true},
        {"Ты придешь?", true},
        {"где-то далеко", false},
        {"слова \"кто?\" и", false},
        {"в 10:30", false},
        {"\"", false},
        {"", false},
    };
    for (const auto& [text, ends] : cases) {
        EXPECT_EQ(lesson_text::ends_sentence(stored(text, RUSSIAN)), ends) << text;
    }
}

TEST(WritingRules, FindMonthAndWeekdayNamesWrittenAgainstTheLanguage) {
    struct Case {
        int alphabet;
        const char* text;
        std::vector<std::string> faults;  // the names at fault, as reported
    };
    // In "Январь Февраль Март" the first name opens the text and may have its capital; the other
    // two are faults. A capital after an opening quotation mark is accepted too. In English the
    // fault is the small letter, but "may" and "march" pass because they are also ordinary words.
    const std::vector<Case> cases = {
        {RUSSIAN, "Январь Февраль Март", {"Февpаль", "Маpт"}},
        {RUSSIAN, "Мы приедем в Мае, во Вторник.", {"Мае", "Втоpник"}},
        {RUSSIAN, "Зима. Январь выдался снежным.", {}},
        {RUSSIAN, "Он ответил: \"Суббота!\"", {}},
        {RUSSIAN, "до встречи 1 сентября", {}},
        {RUSSIAN, "Москва и Петербург", {}},
        {LATIN, "lazy days in june", {"june"}},
        {LATIN, "see you on monday or Friday", {"monday"}},
        {LATIN, "We met in June.", {}},
        {LATIN, "you may march on", {}},
    };
    for (const Case& c : cases) {
        const auto faults =
            lesson_text::calendar_name_faults(stored(c.text, c.alphabet), c.alphabet);
        // This must be fatal: the loop below indexes the expected list by the number of faults
        // found, and would run past its end if more were found. The faults are also expected in
        // the order of the text.
        ASSERT_EQ(faults.size(), c.faults.size()) << c.text << "\n" << joined(faults);
        for (std::size_t k = 0; k < faults.size(); ++k) {
            // The closing quotation mark is part of the prefix, so a longer word that merely
            // begins with the expected one does not match.
            EXPECT_TRUE(faults[k].starts_with("\"" + c.faults[k] + "\"")) << faults[k];
        }
    }
}

TEST(WritingRules, FindUnwantedWordsAsWholeWordsInAnyCase) {
    struct Case {
        int alphabet;
        const char* text;
        std::vector<std::string> faults;  // the words at fault, as reported
    };
    // A hyphen parts words, so "сра-сру" gives two faults, while "рубль" and "Etcetera" pass
    // although they contain an unwanted word. The last case shows that a Russian word is not
    // looked for in Latin lessons.
    const std::vector<Case> cases = {
        {RUSSIAN, "втор вдох", {"втоp"}},
        {RUSSIAN, "Цена 10 руб.", {"pуб"}},
        {RUSSIAN, "РУБ, сра-сру", {"РУБ", "сpа", "сpу"}},
        {RUSSIAN, "Мел и звезды, свекла и слезы", {"Мел", "звезды", "свекла", "слезы"}},
        {RUSSIAN, "сруб рубль мелок звезда вторник", {}},
        {LATIN, "apples, pears etc", {"etc"}},
        {LATIN, "Etcetera", {}},
        {LATIN, "руб", {}},
    };
    for (const Case& c : cases) {
        const auto faults =
            lesson_text::unwanted_word_faults(stored(c.text, c.alphabet), c.alphabet);
        ASSERT_EQ(faults.size(), c.faults.size()) << c.text << "\n" << joined(faults);
        for (std::size_t k = 0; k < faults.size(); ++k) {
            // The colon and space after the word are required as well, so each fault has to go on
            // from the word to an explanation.
            EXPECT_TRUE(faults[k].starts_with("\"" + c.faults[k] + "\": ")) << faults[k];
        }
    }
}

// Source lines that cannot become frames name their line; nothing is checked further.
TEST(LessonSource, ReportsLinesThatCannotBeLaidOut) {
    // Each line gives 23 characters and a mark, 24 bytes, as line ends are not stored. Nine of
    // them take 216 bytes from offset 0, and 216 - 197 = 19 is the overrun the last case expects.
    const std::string long_frames = [] {
        std::string lines = "[exercise 1]\n";
        for (int i = 0; i < 9; ++i) {
            lines += "fff jjj ddd kkk fff jjj`\n";
        }
        return lines + "[exercise 2]\nfff~\n";
    }();
    struct Case {
        const char* what;
        int alphabet;
        std::string source;
        const char* reported;
    };
    const std::vector<Case> cases = {
        {"a Latin p in Russian text", RUSSIAN, "[exercise 1]\nпpавда~\n", "line 2: a Latin \"p\""},
        {"a line without a mark", LATIN, "# a comment\n[exercise 1]\nfff jjj\n",
         "line 3: the line does not end with a mark"},
        {"a visible word mark outside exercise 5", LATIN, "[exercise 1]\nfff␣\n",
         "line 2: the line does not end with a mark"},
        {"a frame mark inside a frame", LATIN, "[exercise 1]\nff`jj~\n",
         "line 2: a mark inside the frame"},
        {"a character outside the code page", LATIN, "[exercise 1]\ncafé~\n",
         "line 2: U+00E9 is not in code page 866"},
        {"exercises out of order", LATIN, "[exercise 2]\nfff~\n",
         "line 1: \"[exercise 2]\" where \"[exercise 1]\" comes"},
        {"a frame before any exercise", LATIN, "fff~\n", "line 1: a frame before"},
        {"a section too long for its place", LATIN, long_frames,
         "exercise 1 runs past the start of exercise 2 at offset 197 by 19 bytes"},
    };
    for (const Case& c : cases) {
        // The source goes in as UTF-8, just as it is written here, without the stored() step the
        // writing rules need: converting it is part of what is tested.
        const lesson_text::LaidOut laid_out = lesson_text::lay_out_lessons(c.source, c.alphabet);
        EXPECT_TRUE(mentions(laid_out.problems, c.reported))
            << c.what << ": expected \"" << c.reported << "\" in\n"
            << joined(laid_out.problems);
    }
}

}  // namespace
