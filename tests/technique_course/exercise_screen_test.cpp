// The exercise screen cell by cell: the statistics panel, the exercise box and
// its frame indicator, the border and the help line.
#include <gtest/gtest.h>

#include <string>

#include "course_fixture.h"
#include "technique_course/exercise_screen.h"

namespace velta8 {
namespace {

using testing::cp;

constexpr int ANY = -1;

struct Cells {
    int row;
    int column;
    std::string text;  // UTF-8, one glyph per cell
    int colour;        // ANY where blanks keep whatever colour was set
    int background;
};

void expect_cells(const Cells& c) {
    const std::string bytes = cp(c.text);
    const int length = static_cast<int>(bytes.size());
    EXPECT_EQ(console::screen().text(c.row, c.column, length), c.text)
        << "at " << c.row << "," << c.column;
    for (int i = 0; i < length; ++i) {
        const auto& cell = console::screen().cell(c.row, c.column + i);
        if (c.colour != ANY) {
            EXPECT_EQ(cell.colour, c.colour) << "colour at " << c.row << "," << c.column + i;
        }
        EXPECT_EQ(cell.background, c.background)
            << "background at " << c.row << "," << c.column + i;
    }
}

std::string repeat(const char* glyph, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += glyph;
    }
    return out;
}

class ExerciseScreen : public testing::CourseTest {};

TEST_F(ExerciseScreen, DrawsPanelBoxBorderAndHelpLine) {
    course.exercise_choice = 12;
    course.typing_speed = 180;
    draw_exercise_screen(course, 13);

    const std::string blocks17 = repeat("█", 17);
    const Cells cells[] = {
        // The border, over column 1 of the first statistics box.
        {1, 1, "╔", 7, 0},
        {1, 2, repeat("═", 78), 7, 0},
        {1, 80, "╗", 7, 0},
        {2, 1, "║", 7, 0},
        {6, 1, "║", 7, 0},
        {6, 80, "║", 7, 0},
        {24, 1, "╚", 7, 0},
        {24, 2, repeat("═", 78), 7, 0},
        {24, 80, "╝", 7, 0},
        // The three statistics boxes: blocks drawn on the black of the screen.
        {2, 2, blocks17, 5, 0},
        {6, 2, blocks17, 5, 0},
        {2, 19, " ", ANY, 0},
        {2, 20, repeat("█", 19), 5, 0},
        {2, 39, " ", ANY, 0},
        {6, 40, repeat("█", 19), 5, 0},
        {3, 2, "███", 5, 0},
        {3, 5, "Сpедняя", 7, 5},
        {4, 5, "скоpость", 7, 5},
        {3, 23, "Сделано ошибок", 7, 5},
        {4, 23, "в упpажнении", 7, 5},
        {3, 40, "Сpеднее количество", 7, 5},
        {4, 40, "█", 5, 0},
        {4, 41, "ошибок в стpоке", 7, 5},
        {5, 2, "█", 5, 0},
        {5, 3, "180", 7, 5},
        {5, 6, "█", 5, 0},
        {5, 7, "знак/мин", 7, 5},
        {5, 28, "0", 7, 5},
        {5, 29, "█", 5, 0},
        {5, 48, "0", 7, 5},
        {5, 49, "█", 5, 0},
        // The exercise box: its blocks are drawn while the panel's magenta is set.
        {2, 60, repeat("█", 20), 3, 5},
        {3, 60, "   Упpажнение N ", 0, 3},
        {3, 76, "12", 0, 3},
        {3, 78, "  ", 0, 3},
        {4, 60, repeat("*", 13), 30, 3},
        {4, 73, repeat("█", 7), 3, 5},
        {5, 60, repeat("█", 20), 3, 5},
        {6, 60, repeat("█", 20), 3, 5},
        // Inside the border, and the help line.
        {7, 2, repeat(" ", 78), ANY, 0},
        {22, 2, repeat(" ", 78), ANY, 0},
        {23, 2, " ", ANY, 0},
        {23, 3, "ESC - выход в меню    ТАВ - следующий кадp", 7, 0},
        {23, 45, repeat(" ", 35), ANY, 0},
        {25, 1, repeat(" ", 80), ANY, 0},
    };
    for (const auto& c : cells) {
        expect_cells(c);
    }
    // "ТАВ" is Cyrillic and the help line ends in the Latin p, as stored.
    EXPECT_EQ(console::screen().cell(23, 25).ch, 0x92);
    EXPECT_EQ(console::screen().cell(23, 26).ch, 0x80);
    EXPECT_EQ(console::screen().cell(23, 27).ch, 0x82);
    EXPECT_EQ(console::screen().cell(23, 44).ch, 'p');
    EXPECT_EQ(console::screen().cell(3, 74).ch, 'N');
}

TEST_F(ExerciseScreen, IndicatorHoldsOneBlinkingMarkPerFrame) {
    draw_exercise_screen(course, 57);
    expect_cells({4, 60, repeat("*", 20), 30, 3});
    expect_cells({5, 60, repeat("*", 20), 30, 3});
    expect_cells({6, 60, repeat("*", 17), 30, 3});
    expect_cells({6, 77, "███", 3, 5});

    course = CourseState{};
    draw_exercise_screen(course, 11);
    expect_cells({4, 60, repeat("*", 11), 30, 3});
    expect_cells({4, 71, repeat("█", 9), 3, 5});
    expect_cells({5, 60, repeat("█", 20), 3, 5});
    expect_cells({6, 60, repeat("█", 20), 3, 5});
}

TEST_F(ExerciseScreen, FiguresOfTheRunAndTheExerciseNumber) {
    course.exercise_choice = 3;
    course.typing_speed = 0;
    draw_exercise_screen(course, 22);
    expect_cells({5, 3, "0", 7, 5});
    expect_cells({5, 4, "█", 5, 0});
    expect_cells({3, 76, "3", 0, 3});
    expect_cells({3, 77, " ", 0, 3});
}

}  // namespace
}  // namespace velta8
