// The lesson text file of the chosen alphabet, read whole on first use, and the
// reader that hands out its frames one at a time with the mark that ends each.
// A file that cannot be read is named in a message on rows 11 and 13.
#include "initial_course/lesson_reader.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
#include "console/data_file.h"
#include "initial_course/alphabet_tables.h"
#include "initial_course/course_state.h"
#include "initial_course/screen_furniture.h"

namespace ud6 {

namespace {

using console::cp866;

constexpr char GRAVE_ACCENT = '`';  // frame mark
constexpr char WORD_MARK = ' ';     // frame mark of exercise 5, whose frames are words
constexpr char REMEDIAL = '|';
constexpr char SECTION_END = '}';
constexpr char EXERCISE_END = '~';
constexpr char END_OF_FILE = 26;  // text mode: nothing after it is read
constexpr char LINE_FEED = '\n';
constexpr std::int16_t WORD_EXERCISE = 5;

// Longer frames are cut: everything is typed from a 26-byte line.
constexpr std::size_t MAX_FRAME_LENGTH = FRAME_LINE_SIZE - 1;
constexpr std::size_t WORD_LENGTH = 4;
constexpr std::size_t WORD_COPIES = 4;
static_assert(WORD_COPIES * (WORD_LENGTH + 1) - 1 <= MAX_FRAME_LENGTH);

// A lesson file is a few kilobytes; reading stops at a mebibyte, so that
// positions stay far inside their 32 bits whatever the file holds.
constexpr std::size_t MAX_LESSON_BYTES = console::MAX_DATA_FILE_BYTES;

constexpr auto MISSING_FILE = cp866(u8"НЕ НАЙДЕН ФАЙЛ УРОКОВ ");
constexpr auto MISSING_FILE_ADVICE = cp866(u8"ОН ДОЛЖЕН НАХОДИТЬСЯ В ТЕКУЩЕМ КАТАЛОГЕ");
constexpr auto UNREADABLE_FILE = cp866(u8"НЕ УДАЕТСЯ ПРОЧИТАТЬ ФАЙЛ УРОКОВ ");
constexpr auto UNREADABLE_FILE_ADVICE = cp866(u8"ПРОВЕРЬТЕ, ЧТО ЕГО МОЖНО ЧИТАТЬ");
constexpr auto DAMAGED_FILE = cp866(u8"ПОВРЕЖДЕН ФАЙЛ УРОКОВ ");
constexpr auto DAMAGED_FILE_ADVICE = cp866(u8"В НЕМ НЕТ КАДРОВ ЭТОГО УПРАЖНЕНИЯ");

enum class LoadResult { loaded, missing, unreadable, damaged };

LoadResult load_lesson_file(CourseState& course) {
    console::DataFileProblem problem = console::DataFileProblem::none;
    const console::DataFile file = console::open_data_file(course.lesson_file_name.data(), problem);
    if (!file) {
        return problem == console::DataFileProblem::missing ? LoadResult::missing
                                                            : LoadResult::unreadable;
    }
    std::string bytes;
    std::array<char, 4096> buffer{};
    while (bytes.size() < MAX_LESSON_BYTES) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get());
        bytes.append(buffer.data(), count);
        if (count < buffer.size()) {
            break;
        }
    }
    // A directory opens, but reading it fails.
    if (std::ferror(file.get()) != 0) {
        return LoadResult::unreadable;
    }
    if (bytes.size() > MAX_LESSON_BYTES) {
        bytes.resize(MAX_LESSON_BYTES);
    }
    if (const auto end = bytes.find(END_OF_FILE); end != std::string::npos) {
        bytes.resize(end);
    }
    course.lesson_bytes = std::move(bytes);
    return LoadResult::loaded;
}

void write_centred(int row, std::string_view text) {
    const std::string line(text);
    console::move_to(row, 40 - static_cast<int>(line.size()) / 2);
    console::write_text(line.c_str());
}

// The exercise cannot go on without its frames: the message, then back to the menu.
[[noreturn]] void report_lesson_file(const CourseState& course, LoadResult result) {
    const std::string name(course.lesson_file_name.data());
    const std::string_view what = result == LoadResult::missing   ? MISSING_FILE.view()
                                  : result == LoadResult::damaged ? DAMAGED_FILE.view()
                                                                  : UNREADABLE_FILE.view();
    const std::string_view advice = result == LoadResult::missing   ? MISSING_FILE_ADVICE.view()
                                    : result == LoadResult::damaged ? DAMAGED_FILE_ADVICE.view()
                                                                    : UNREADABLE_FILE_ADVICE.view();
    console::clear_screen();
    draw_screen_frame();
    console::set_text_colour(console::WHITE);
    write_centred(11, std::string(what) + name);
    write_centred(13, advice);
    wait_for_space(33, 23, console::LIGHT_RED + console::BLINK);
    console::set_text_colour(console::YELLOW);
    throw ReturnToMenu{};
}

// Opens the file on first use; a file that could not be read is tried again at
// the next exercise that needs it.
void open_lesson_file(CourseState& course) {
    const LoadResult result = load_lesson_file(course);
    if (result != LoadResult::loaded) {
        report_lesson_file(course, result);
    }
    course.lesson_file_open = true;
}

// Text mode delivers no carriage return that stands before a line feed: the
// reader steps over it. Offsets still count the bytes of the file as stored.
std::int64_t skip_carriage_return(const std::string& bytes, std::int64_t offset) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (offset >= 0 && offset + 1 < size && bytes[static_cast<std::size_t>(offset)] == '\r' &&
        bytes[static_cast<std::size_t>(offset + 1)] == '\n') {
        return offset + 1;
    }
    return offset;
}

// A line feed ends a frame too: no frame holds one, for the screen would
// scroll where it is written.
bool ends_frame(char c, char frame_end_char) {
    return c == REMEDIAL || c == SECTION_END || c == EXERCISE_END || c == frame_end_char ||
           c == LINE_FEED;
}

std::int16_t mark_result(char mark) {
    switch (mark) {
        case REMEDIAL:
            return REMEDIAL_MARK;
        case SECTION_END:
            return SECTION_MARK;
        case EXERCISE_END:
            return EXERCISE_END_MARK;
        default:
            return FRAME_MARK;
    }
}

// An exercise-5 frame is its word four times with single blanks between. A word
// keeps at most four characters; a shorter one is repeated as it is.
void make_word_line(FrameLine& line, std::size_t word_length) {
    const std::size_t kept = word_length < WORD_LENGTH ? word_length : WORD_LENGTH;
    std::size_t out = kept;
    for (std::size_t copy = 1; copy < WORD_COPIES; ++copy) {
        line[out++] = ' ';
        for (std::size_t i = 0; i < kept; ++i) {
            line[out++] = line[i];
        }
    }
    line[out] = '\0';
}

// Copies the frame that starts at `position` into the line (at most
// MAX_FRAME_LENGTH bytes), up to its mark, which sets the frame's, or the end of
// the file; the position of the mark, or of the file's last byte.
std::int64_t copy_frame(const std::string& bytes, std::int64_t position, char frame_end_char,
                        LessonFrame& frame, std::size_t& length) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    const auto byte = [&bytes](std::int64_t offset) {
        return bytes[static_cast<std::size_t>(offset)];
    };
    for (;;) {
        if (length < MAX_FRAME_LENGTH) {
            frame.line[length++] = byte(position);
        }
        const std::int64_t next = skip_carriage_return(bytes, position + 1);
        if (next >= size) {
            return position;
        }
        position = next;
        if (ends_frame(byte(next), frame_end_char)) {
            frame.mark = mark_result(byte(next));
            return position;
        }
    }
}

}  // namespace

void report_damaged_lesson_file(CourseState& course) {
    // Read again at the next exercise, in case it has been mended.
    course.lesson_file_open = false;
    report_lesson_file(course, LoadResult::damaged);
}

void load_lesson_offsets(CourseState& course) {
    course.lesson_offsets = lesson_offsets_table[alphabet_row(course.alphabet)];
}

LessonFrame read_frame(CourseState& course, std::int16_t exercise) {
    if (!course.lesson_file_open) {
        open_lesson_file(course);
    }
    LessonFrame frame;
    if (exercise == 0) {
        course.reader_exercise = 0;
        return frame;
    }
    FrameLine& line = frame.line;
    frame.mark = EXERCISE_END_MARK;
    if (exercise < 1 || exercise > 9) {
        return frame;  // no such section
    }
    if (exercise != course.reader_exercise) {
        course.reader_exercise = exercise;
        course.frame_end_char = exercise == WORD_EXERCISE ? WORD_MARK : GRAVE_ACCENT;
        course.lesson_position = course.lesson_offsets[static_cast<std::size_t>(exercise)];
    }

    // Every frame ends at a mark or at the end of the file, whichever comes first;
    // a section without its closing mark thus ends the exercise there.
    const std::string& bytes = course.lesson_bytes;
    const auto byte = [&bytes](std::int64_t offset) {
        return bytes[static_cast<std::size_t>(offset)];
    };
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::int64_t position = skip_carriage_return(bytes, std::int64_t{course.lesson_position} + 1);
    // Line feeds before a frame are no part of it.
    while (position >= 0 && position < size && byte(position) == LINE_FEED) {
        position = skip_carriage_return(bytes, position + 1);
    }
    if (position < 0 || position >= size) {
        return frame;  // nothing left to take: the line stays empty
    }
    std::size_t length = 0;
    position = copy_frame(bytes, position, course.frame_end_char, frame, length);
    course.lesson_position = static_cast<std::int32_t>(position);
    line[length] = '\0';
    if (course.reader_exercise == WORD_EXERCISE) {
        make_word_line(line, length);
    }
    return frame;
}

}  // namespace ud6
