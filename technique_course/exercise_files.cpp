// The data files of the course: exercise N is "uprN.ud", a speed test one of
// "upr20.ud" to "upr25.ud"; an exercise line is read per frame, a speed-test
// text once per test.
#include "technique_course/exercise_files.h"

#include <array>

#include "console/console.h"

namespace velta8 {

namespace {

constexpr char LINE_FEED = '\n';
// What the speed-test text holds where the file has ended.
constexpr char PAST_END = static_cast<char>(255);

// Frames of exercises 1 to 16, one line of the exercise file each.
constexpr std::array<std::int16_t, 16> FRAME_COUNTS = {
    13,  // upr1.ud
    22,  // upr2.ud
    22,  // upr3.ud
    28,  // upr4.ud
    22,  // upr5.ud
    57,  // upr6.ud
    13,  // upr7.ud
    57,  // upr8.ud
    13,  // upr9.ud
    20,  // upr10.ud
    12,  // upr11.ud
    13,  // upr12.ud
    20,  // upr13.ud
    12,  // upr14.ud
    11,  // upr15.ud
    20,  // upr16.ud
};

// Characters in front of the line feed (or the end) of a stored line.
std::int16_t stored_line_length(const SampleLine& line) {
    std::int16_t length = 0;
    while (length < MAX_LINE_LENGTH && line[static_cast<std::size_t>(length)] != LINE_FEED &&
           line[static_cast<std::size_t>(length)] != '\0') {
        ++length;
    }
    return length;
}

constexpr char digit(int value) {
    return static_cast<char>('0' + value);
}

}  // namespace

std::int16_t name_exercise_file(FileName& name, std::int16_t exercise) {
    if (exercise <= 9) {
        name[3] = digit(exercise);
        name[4] = '.';
        name[5] = 'u';
        name[6] = 'd';
        name[7] = ' ';
    } else {
        name[3] = '1';
        name[4] = digit(exercise % 10);
        name[5] = '.';
        name[6] = 'u';
        name[7] = 'd';
    }
    name[8] = '\0';
    return FRAME_COUNTS[static_cast<std::size_t>(exercise - 1)];
}

std::int16_t speed_file_digit(int draw) {
    return static_cast<std::int16_t>(static_cast<double>(draw) / 32768.0 * 6.0);
}

void name_speed_file(FileName& name) {
    const std::int16_t d = speed_file_digit(console::random_int());
    name[3] = '2';
    name[4] = digit(d);
    name[5] = '.';
    name[6] = 'u';
    name[7] = 'd';
    name[8] = '\0';
}

std::int16_t read_frame_line(CourseFile& file, SampleLine& line) {
    const int first = file.get();
    if (first == CourseFile::END) {
        // Past the last line the previous one is offered again.
        return stored_line_length(line);
    }
    // At most 58 characters and the line feed. A longer line is cut after its
    // 58th character and the rest of it, up to its line feed, is passed over, so
    // that the next frame starts with the next line.
    std::size_t stored = 0;
    std::int16_t length = -1;
    for (int c = first; c != CourseFile::END; c = file.get()) {
        if (c == LINE_FEED) {
            length = static_cast<std::int16_t>(stored);
            line[stored++] = LINE_FEED;
            break;
        }
        if (stored == static_cast<std::size_t>(MAX_LINE_LENGTH)) {
            length = MAX_LINE_LENGTH;
            line[stored++] = LINE_FEED;
            int rest = file.get();
            while (rest != CourseFile::END && rest != LINE_FEED) {
                rest = file.get();
            }
            break;
        }
        line[stored++] = static_cast<char>(c);
    }
    // A last line without a line end is the characters before the file's end.
    if (length < 0) {
        length = static_cast<std::int16_t>(stored);
    }
    line[stored] = '\0';
    return length;
}

std::int16_t read_speed_text(CourseFile& file, SpeedText& text) {
    // Each text starts afresh, so a short one shows nothing of the one before.
    text.fill('\0');
    std::int16_t length = 0;
    while (length < SPEED_TEXT_LENGTH) {
        const int c = file.get();
        if (c == LINE_FEED) {
            // The text ends at its line end, which is not part of it.
            break;
        }
        text[static_cast<std::size_t>(length)] =
            c == CourseFile::END ? PAST_END : static_cast<char>(c);
        ++length;
    }
    return length;
}

}  // namespace velta8
