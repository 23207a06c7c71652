// The screen writer's semantics: wrapping, scrolling on the last cell, clamping,
// windows, clearing and colours.
#include <gtest/gtest.h>

#include <array>
#include <type_traits>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"

namespace console {
namespace {

// The free functions under test all draw on the one shared screen(), so a backend is put in place
// for each test and goes with it. The tests count on starting from a blank screen in light grey on
// black with the window covering all 25 rows and 80 columns; several of them check blank cells
// without clearing first.
class ConsoleTest : public ::testing::Test {
  protected:
    ScriptedBackend keys;
    // Declared after the backend it refers to: members are built in order and destroyed in
    // reverse, so the scope is gone before the backend is.
    BackendScope scope{keys};
};

TEST_F(ConsoleTest, WritingFillsCellsInCurrentColours) {
    set_text_colour(YELLOW);
    set_background(BLUE);
    move_to(3, 5);
    write_text("ab");
    EXPECT_EQ(screen().text(3, 5, 2), "ab");
    EXPECT_EQ(screen().cell(3, 5), (Cell{'a', YELLOW, BLUE}));
    EXPECT_EQ(screen().cursor_row(), 3);
    EXPECT_EQ(screen().cursor_column(), 7);
}

TEST_F(ConsoleTest, BackgroundKeepsLowThreeBits) {
    set_background(LIGHT_CYAN);
    EXPECT_EQ(get_background(), CYAN);
    // 13 is 8 + 5; dropping the 8 leaves 5, which is MAGENTA.
    set_background(13);
    EXPECT_EQ(get_background(), MAGENTA);
    // The text colour is not cut down as the background is: the sum with BLINK reads back whole.
    set_text_colour(YELLOW + BLINK);
    EXPECT_EQ(get_text_colour(), 30);
}

struct MoveCase {
    int row, column, want_row, want_column;
};

TEST_F(ConsoleTest, MoveToClampsToTheWindow) {
    // Row and column are clamped separately: (-5, 90) becomes row 1 and column 80, each taking its
    // nearest edge.
    const MoveCase cases[] = {
        {0, 0, 1, 1}, {-5, 90, 1, 80}, {26, 81, 25, 80}, {12, 40, 12, 40}, {25, 80, 25, 80},
    };
    for (const auto& c : cases) {
        move_to(c.row, c.column);
        EXPECT_EQ(screen().cursor_row(), c.want_row) << c.row << "," << c.column;
        EXPECT_EQ(screen().cursor_column(), c.want_column) << c.row << "," << c.column;
    }
    // From here move_to counts from the window's corner, while cursor_row and cursor_column still
    // report places on the screen. So (2, 3) lands on row 8 + 2 - 1 = 9 and column 4 + 3 - 1 = 6,
    // and (5, 73) is exactly the window's last cell.
    set_text_window(8, 4, 12, 76);
    const MoveCase window_cases[] = {
        {1, 1, 8, 4}, {0, 0, 8, 4}, {5, 73, 12, 76}, {9, 99, 12, 76}, {2, 3, 9, 6},
    };
    for (const auto& c : window_cases) {
        move_to(c.row, c.column);
        EXPECT_EQ(screen().cursor_row(), c.want_row) << c.row << "," << c.column;
        EXPECT_EQ(screen().cursor_column(), c.want_column) << c.row << "," << c.column;
    }
}

TEST_F(ConsoleTest, WritingPastRightEdgeWrapsToNextRow) {
    // Two cells are left on the row: x and y take columns 79 and 80, and z goes on at column 1 of
    // row 5.
    move_to(4, 79);
    write_text("xyz");
    EXPECT_EQ(screen().text(4, 79, 2), "xy");
    EXPECT_EQ(screen().text(5, 1, 1), "z");
}

TEST_F(ConsoleTest, FillingBottomRightCellScrollsAtOnce) {
    set_background(BLUE);
    move_to(1, 1);
    write_text("top");
    move_to(25, 79);
    // The colour changes between the two writes to show that the row coming in at the bottom takes
    // the background current when the scroll happens, not the one used earlier.
    set_background(GREEN);
    write_text("ab");
    // The screen moved up one row: "top" is gone, the bottom row is blank in green.
    EXPECT_EQ(screen().text(1, 1, 3), "   ");
    // The scroll comes with the write that fills column 80, not with the next character, so the
    // text just written is already one row higher and the cursor waits at the start of the new
    // bottom row.
    EXPECT_EQ(screen().text(24, 79, 2), "ab");
    EXPECT_EQ(screen().cell(25, 1), (Cell{' ', LIGHT_GREY, GREEN}));
    EXPECT_EQ(screen().cursor_row(), 25);
    EXPECT_EQ(screen().cursor_column(), 1);
}

TEST_F(ConsoleTest, WritingTo79ColumnsOfLastRowDoesNotScroll) {
    move_to(1, 1);
    write_text("top");
    // 79 characters end in column 79 and leave the cursor on column 80 with that cell unwritten.
    // One more character would scroll the screen and lose "top".
    move_to(25, 1);
    write_text(std::string(79, '=').c_str());
    EXPECT_EQ(screen().text(1, 1, 3), "top");
    EXPECT_EQ(screen().cursor_column(), 80);
}

TEST_F(ConsoleTest, LineFeedAndCarriageReturnMove) {
    move_to(5, 10);
    // A line feed also returns to the first column, so "cd" starts at row 6, column 1. The
    // carriage return stays on that row, and X then replaces the c.
    write_text("ab\ncd\rX");
    EXPECT_EQ(screen().text(5, 10, 2), "ab");
    EXPECT_EQ(screen().text(6, 1, 2), "Xd");
}

TEST_F(ConsoleTest, OtherControlBytesShowAsGlyphs) {
    move_to(1, 1);
    // Tab, bell and backspace are drawn here, not acted on. Each byte takes one cell, and text()
    // counts cells, so 6 covers the whole string although its UTF-8 form is longer.
    const char text[] = {9, 7, 8, 26, 27, 127, 0};
    write_text(text);
    EXPECT_EQ(screen().text(1, 1, 6), "○•◘→←⌂");
}

TEST_F(ConsoleTest, ZeroByteEndsTheText) {
    move_to(1, 1);
    const char text[] = {'a', 0, 'b', 0};
    write_text(text);
    EXPECT_EQ(screen().text(1, 1, 2), "a ");
}

TEST_F(ConsoleTest, WindowWrapsAndScrollsInsideItself) {
    move_to(7, 1);
    write_text("above");
    // Setting a window also moves the cursor to its top left cell, so the text below starts at row
    // 8, column 4 without a move_to.
    set_text_window(8, 4, 12, 8);  // 5 wide, 5 high
    set_background(BLUE);
    // 31 characters: the 25th and the 30th fill the window's last cell and scroll it.
    write_text("0123456789abcdefghijklmnopqrstu");
    EXPECT_EQ(screen().text(7, 1, 5), "above");
    // Two scrolls have dropped "01234" and "56789"; the rows now hold "abcde", "fghij", "klmno",
    // "pqrst" and "u".
    EXPECT_EQ(screen().text(8, 4, 5), "abcde");
    EXPECT_EQ(screen().text(11, 4, 5), "pqrst");
    EXPECT_EQ(screen().text(12, 4, 5), "u    ");
    EXPECT_EQ(screen().cell(12, 5), (Cell{' ', LIGHT_GREY, BLUE}));
    EXPECT_EQ(screen().cell(12, 9), (Cell{' ', LIGHT_GREY, BLACK}));  // outside the window
    EXPECT_EQ(screen().cursor_row(), 12);
    EXPECT_EQ(screen().cursor_column(), 5);
}

TEST_F(ConsoleTest, WindowOutsideTheScreenIsClampedToIt) {
    struct WindowCase {
        int top, left, bottom, right;
        Window want;
    };
    // Each edge is brought into the screen first, and a bottom or right edge that lies before its
    // opposite is then raised to meet it: 10, 5, 3, 2 gives the single cell at row 10, column 5.
    const WindowCase cases[] = {
        {0, 0, 30, 90, Window{1, 1, 25, 80}},
        {-3, 70, 2, 200, Window{1, 70, 2, 80}},
        {10, 5, 3, 2, Window{10, 5, 10, 5}},  // edges the wrong way round: one cell
        {30, 90, 40, 100, Window{25, 80, 25, 80}},
    };
    for (const auto& c : cases) {
        // Wipes the x characters left by the case before, which would otherwise be counted as
        // lying outside this case's window.
        reset_text_mode();
        set_text_window(c.top, c.left, c.bottom, c.right);
        const Window& w = screen().window();
        EXPECT_EQ(w, c.want) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
        EXPECT_EQ(screen().cursor_row(), c.want.top);
        EXPECT_EQ(screen().cursor_column(), c.want.left);
        // The whole screen has 25 * 80 = 2000 cells, so 2100 characters overfill even the largest
        // window and make it scroll.
        write_text(std::string(2100, 'x').c_str());  // wraps and scrolls inside the window only
        int outside = 0;
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                const bool inside =
                    row >= w.top && row <= w.bottom && column >= w.left && column <= w.right;
                // The conditional takes the whole && expression as its test, so a cell adds 1 only
                // when it is both outside the window and not blank.
                outside += !inside && screen().cell(row, column).ch != ' ' ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    }
}

// Which rows' stamps moved since `before`, as a string of row numbers.
std::string rows_changed(const std::array<std::uint64_t, SCREEN_ROWS>& before) {
    // Each number is followed by a space, so expected strings end in one, and "" means that no row
    // changed.
    std::string rows;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        if (screen().row_stamp(row) != before[static_cast<std::size_t>(row - 1)]) {
            rows += std::to_string(row) + " ";
        }
    }
    return rows;
}

// A snapshot to hand to rows_changed later. Rows count from 1 and the array from 0, hence the row
// - 1 in both functions.
std::array<std::uint64_t, SCREEN_ROWS> row_stamps() {
    std::array<std::uint64_t, SCREEN_ROWS> stamps{};
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        stamps[static_cast<std::size_t>(row - 1)] = screen().row_stamp(row);
    }
    return stamps;
}

TEST_F(ConsoleTest, RowStampsMoveOnlyForTheRowsThatChanged) {
    struct StampCase {
        const char* name;
        void (*draw)();
        const char* rows;
    };
    // The cases run in order on one screen and build on each other. Writing spaces over blank
    // cells changes nothing only while the colours are still the starting ones, so that case must
    // come before the one that sets yellow on blue.
    const StampCase cases[] = {
        {"one character",
         [] {
             move_to(3, 1);
             write_text("a");
         },
         "3 "},
        {"wrapping",
         [] {
             move_to(4, 80);
             write_text("ab");
         },
         "4 5 "},
        {"what the cells hold already",
         [] {
             move_to(7, 1);
             write_text("  ");
         },
         ""},
        {"moves and colours",
         [] {
             move_to(9, 9);
             set_text_colour(YELLOW);
             set_background(BLUE);
         },
         ""},
        {"line feed and carriage return",
         [] {
             move_to(6, 6);
             write_text("\n\r");
         },
         ""},
        {"scrolling a window",
         [] {
             // Place (3, 80) in this window is its last cell, row 12 of the screen, so the single
             // z scrolls it. Row 10 receives the equally blank row 11 and still counts as changed:
             // a scroll stamps every row of the window without comparing cells.
             set_text_window(10, 1, 12, 80);
             move_to(3, 80);
             write_text("z");
             // Gives the following case the full screen again.
             set_text_window(1, 1, SCREEN_ROWS, SCREEN_COLUMNS);
         },
         "10 11 12 "},
        {"clearing", [] { clear_screen(); },
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "},
    };
    for (const StampCase& c : cases) {
        // Taken afresh for each case, so what earlier cases drew is not counted.
        const auto before = row_stamps();
        c.draw();
        EXPECT_EQ(rows_changed(before), c.rows) << c.name;
    }
}

TEST_F(ConsoleTest, ClearScreenClearsEverythingWhateverTheWindow) {
    move_to(1, 1);
    write_text("corner");
    set_text_window(10, 10, 12, 20);
    set_background(RED);
    // Clearing ignores the window's edges but does not remove the window: the cursor goes to the
    // window's corner at row 10, column 10, not to the corner of the screen.
    clear_screen();
    EXPECT_EQ(screen().cell(1, 1), (Cell{' ', LIGHT_GREY, RED}));
    EXPECT_EQ(screen().cell(25, 80), (Cell{' ', LIGHT_GREY, RED}));
    EXPECT_EQ(screen().cursor_row(), 10);
    EXPECT_EQ(screen().cursor_column(), 10);
}

TEST_F(ConsoleTest, ResetTextModeRestoresColoursWindowAndPosition) {
    set_text_colour(YELLOW);
    set_background(BLUE);
    set_text_window(5, 5, 10, 10);
    write_text("x");
    reset_text_mode();
    EXPECT_EQ(get_text_colour(), LIGHT_GREY);
    EXPECT_EQ(get_background(), BLACK);
    EXPECT_EQ(screen().cell(5, 5), (Cell{' ', LIGHT_GREY, BLACK}));
    EXPECT_EQ(screen().cursor_row(), 1);
    EXPECT_EQ(screen().cursor_column(), 1);
    // Shows that the window is gone as well: in the old one, this move would have stopped at row
    // 10.
    move_to(25, 80);
    EXPECT_EQ(screen().cursor_row(), 25);
}

TEST_F(ConsoleTest, ExtendedKeyReadsAsZeroThenScanCode) {
    // An extended key is one press but two reads, 0 and then its scan code. The script therefore
    // gives four reads, and the fifth throws InputEnded instead of waiting.
    keys.press('a').press_extended(72).press(13);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(key_waiting());  // the scan code is owed
    EXPECT_EQ(read_key(), 72);
    EXPECT_FALSE(key_waiting());  // Enter is typed only when the program waits
    EXPECT_EQ(read_key(), 13);
    EXPECT_THROW(read_key(), InputEnded);
}

TEST_F(ConsoleTest, TypedAheadKeysAreWaiting) {
    // Keys from type_ahead count as waiting before they are read; those from type do not, though
    // read_key returns them all the same.
    keys.type_ahead("ab").type("c");
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'a');
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'b');
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(read_key(), 'c');
}

TEST_F(ConsoleTest, TypedCyrillicArrivesAsCodePage866) {
    // Each letter is two bytes in UTF-8 but arrives as a single key.
    keys.type("рЖ");
    EXPECT_EQ(read_key(), 224);
    EXPECT_EQ(read_key(), 134);
}

TEST_F(ConsoleTest, ClockMovesWhereTheScriptSays) {
    keys.set_clock(100);
    // An advance takes effect when the key after it is read: the clock still shows 100 after a,
    // and 105 after b.
    keys.press('a').advance_clock(5).press('b');
    EXPECT_EQ(now_seconds(), 100);
    read_key();
    EXPECT_EQ(now_seconds(), 100);
    read_key();
    EXPECT_EQ(now_seconds(), 105);
}

TEST_F(ConsoleTest, SettingTheCalendarClockLeavesTheMonotonicClockAlone) {
    keys.set_clock(100);
    const std::int32_t start = monotonic_seconds();
    // The shift moves only now_seconds, here to -3500, while advance_clock moves both clocks. That
    // is why the interval measured from start is 7 and not 7 - 3600.
    keys.press('a').shift_calendar_clock(-3600).press('b').advance_clock(7).press('c');
    read_key();
    read_key();
    EXPECT_EQ(now_seconds(), 100 - 3600);
    EXPECT_EQ(monotonic_seconds(), start);
    read_key();
    EXPECT_EQ(now_seconds(), 100 - 3600 + 7);
    EXPECT_EQ(seconds_between(start, monotonic_seconds()), 7);
}

TEST_F(ConsoleTest, TheMillisecondClockMovesWithTheScriptAndWithWholeSeconds) {
    keys.set_milliseconds(999'500);
    const std::int32_t start = monotonic_seconds();
    // The interval passes before each key, the first included: 999500 becomes 999800 at a and
    // 1000100 at b.
    keys.type_at_intervals("ab", 300).advance_clock(2).press('c');
    keys.shift_calendar_clock(-60).press('d');
    read_key();
    EXPECT_EQ(now_milliseconds(), 999'800);
    EXPECT_EQ(monotonic_seconds(), start);
    read_key();
    EXPECT_EQ(now_milliseconds(), 1'000'100);
    // Only 600 milliseconds have passed, but the count of whole seconds went from 999 to 1000, so
    // the difference is 1. Two more seconds make it 3.
    EXPECT_EQ(seconds_between(start, monotonic_seconds()), 1);
    read_key();
    EXPECT_EQ(now_milliseconds(), 1'002'100);
    EXPECT_EQ(seconds_between(start, monotonic_seconds()), 3);
    // The calendar shift before this key leaves the millisecond clock where it was.
    read_key();
    EXPECT_EQ(now_milliseconds(), 1'002'100);
}

TEST(SecondsBetween, DifferenceAcrossTheSignedWrap) {
    // The steps are INT32_MAX, INT32_MIN and INT32_MIN + 1, so 3 seconds. A plain signed
    // subtraction would overflow here.
    EXPECT_EQ(seconds_between(INT32_MAX - 1, INT32_MIN + 1), 3);
    EXPECT_EQ(seconds_between(100, 280), 180);
}

TEST_F(ConsoleTest, RandomNumbersAreDeterministicAndInRange) {
    seed_random(999);
    int first[5];
    for (int& v : first) {
        v = random_int();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    seed_random(999);
    for (int v : first) {
        EXPECT_EQ(random_int(), v);
    }
    // The seed is fixed, so the check below gives the same answer on each run. It asks that 1000
    // numbers reach both the lowest and the highest sixth or so of the range 0 to 32767.
    seed_random(65535);
    bool low = false, high = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = random_int();
        low |= v < 5462;
        high |= v > 27306;
    }
    EXPECT_TRUE(low && high);
}

TEST_F(ConsoleTest, BeepRingsTheBell) {
    beep();
    beep();
    EXPECT_EQ(keys.bell_count(), 2);
}

TEST(Cp866Text, CompileTimeConversionKeepsLatinLookAlikes) {
    // The size is 11 because each character becomes one byte. The Latin letters keep their ASCII
    // codes and are not turned into the Cyrillic ones they resemble.
    constexpr auto text = cp866(u8"Пpавaя pука");  // Latin p and a, as the screens have them
    EXPECT_EQ(text.size(), 11U);
    // Plain char may be signed, and 143 would then compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(text.c_str()[0]), 143);  // П
    EXPECT_EQ(text.c_str()[1], 'p');
    EXPECT_EQ(text.c_str()[4], 'a');
    EXPECT_EQ(static_cast<unsigned char>(text.c_str()[5]), 239);  // я
    EXPECT_EQ(text.c_str()[11], '\0');
    constexpr auto box = cp866(u8"╔═█");
    EXPECT_EQ(std::string(box.c_str()), "\xC9\xCD\xDB");
}

TEST(Cp866Text, APlaceOfFixedRoomGivesItsTextsOneType) {
    // The type depends on the room asked for, not on the length of the text, so texts of 2 and 10
    // characters can share an array or a field. The view still ends where the text does.
    constexpr auto short_text = cp866_within<10>(u8"Да");
    constexpr auto long_text = cp866_within<10>(u8"Пpодолжить");
    static_assert(std::is_same_v<decltype(short_text), decltype(long_text)>);
    EXPECT_EQ(short_text.view(), "\x84\xA0");
    EXPECT_EQ(short_text.c_str()[2], '\0');
    EXPECT_EQ(long_text.size(), 10U);
    // The text fills the width of 4 exactly, its last space included; the type has 5 places
    // because the closing zero takes one.
    constexpr auto filled = cp866_width<4>(u8"ВЫХ ");
    static_assert(std::is_same_v<decltype(filled), const Cp866Text<5>>);
    EXPECT_EQ(filled.view(), "\x82\x9B\x95 ");
}

TEST_F(ConsoleTest, WriteTextsPutsEachTextAtItsPlaceInOrder) {
    set_text_colour(LIGHT_CYAN);
    // The third text starts two columns into the first and covers its r and s, which shows that
    // the order of the array decides what stays visible.
    const TextAt<> texts[] = {{2, 10, "first"}, {25, 1, "last row"}, {2, 12, "XY"}};
    write_texts(texts);
    EXPECT_EQ(screen().text(2, 10, 5), "fiXYt");  // a later text over an earlier one
    EXPECT_EQ(screen().text(25, 1, 8), "last row");
    EXPECT_EQ(screen().cell(25, 1), (Cell{'l', LIGHT_CYAN, BLACK}));
    EXPECT_EQ(screen().cursor_row(), 2);  // after the last text
    EXPECT_EQ(screen().cursor_column(), 14);

    // Static, because rows below is a compile-time constant holding pointers into this block, and
    // the address of an ordinary local is not a constant expression. Both texts have two
    // characters and so the same type, as an array needs.
    static constexpr std::array block = {cp866(u8"┌┐"), cp866(u8"└┘")};
    // Each text of the block goes one row below the one before, in the same column: rows 7 and 8
    // at column 30.
    constexpr std::array<TextAt<>, 2> rows = rows_at(7, 30, block);
    EXPECT_EQ(rows[0], (TextAt<>{7, 30, block[0].c_str()}));
    EXPECT_EQ(rows[1], (TextAt<>{8, 30, block[1].c_str()}));
}

}  // namespace
}  // namespace console
