// The painter without a terminal: fed terminfo descriptions (from the database,
// or written here for the odd cases) and PC screens, its bytes are checked as
// they are where the choice of bytes is the point, and through libvterm elsewhere.
#include "console/painter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/cp866.h"
#include "console/screen.h"
#include "console/terminal_caps.h"
#include "console/terminal_style.h"
#include "tests/support/utf8.h"

namespace console {
namespace {

using test_support::utf8;

std::array<std::string, 256> utf8_glyphs() {
    std::array<std::string, 256> glyphs;
    for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
        glyphs[byte] = utf8(CP866_GLYPHS[byte]);
    }
    return glyphs;
}

TerminalCaps described(const char* name) {
    const std::optional<TerminalCaps> caps = load_terminal_caps(name, -1);
    if (!caps) {
        ADD_FAILURE() << "terminfo has no " << name;
        return {};
    }
    return *caps;
}

// An ANSI terminal written out by hand, to vary what the database entries share.
TerminalCaps ansi_terminal() {
    TerminalCaps caps;
    caps.cursor_address = "\x1b[%i%p1%d;%p2%dH";
    caps.cursor_home = "\x1b[H";
    caps.carriage_return = "\r";
    caps.cursor_down = "\n";
    caps.cursor_up = "\x1b[A";
    caps.cursor_right = "\x1b[C";
    caps.cursor_left = "\b";
    caps.parm_right = "\x1b[%p1%dC";
    caps.clear_screen = "\x1b[H\x1b[2J";
    caps.clear_to_eol = "\x1b[K";
    caps.attributes_off = "\x1b[m";
    caps.bold = "\x1b[1m";
    caps.blink = "\x1b[5m";
    caps.reverse = "\x1b[7m";
    caps.underline = "\x1b[4m";
    caps.foreground = "\x1b[3%p1%dm";
    caps.background = "\x1b[4%p1%dm";
    caps.cursor_invisible = "\x1b[?25l";
    caps.cursor_normal = "\x1b[?25h";
    caps.colours = 8;
    caps.auto_margins = true;
    caps.late_wrap = true;
    caps.back_colour_erase = true;
    caps.moves_in_attributes = true;
    return caps;
}

TerminalCaps direct_colour_terminal() {
    TerminalCaps caps = ansi_terminal();
    caps.foreground = "\x1b[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";
    caps.background = "\x1b[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";
    caps.colours = 1 << 24;
    caps.direct_colour = true;
    return caps;
}

// ---- A terminal emulator to show the bytes on. ----

class Emulator {
  public:
    Emulator(int rows, int columns) : rows_(rows), columns_(columns) {
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        static const VTermScreenCallbacks callbacks = {
            nullptr,
            nullptr,
            nullptr,
            [](VTermProp prop, VTermValue* value, void* user) {
                auto* self = static_cast<Emulator*>(user);
                if (prop == VTERM_PROP_CURSORVISIBLE) {
                    self->cursor_visible_ = value->boolean != 0;
                }
                if (prop == VTERM_PROP_ALTSCREEN) {
                    self->alternate_screen_ = value->boolean != 0;
                }
                return 1;
            },
            nullptr,
            nullptr,
            [](int /*columns*/, const VTermScreenCell* /*cells*/, void* user) {
                ++static_cast<Emulator*>(user)->scrolled_lines_;
                return 1;
            },
            nullptr,
        };
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vterm_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) {
        vterm_input_write(vterm_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell;
    }

    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_screen_; }
    int scrolled_lines() const { return scrolled_lines_; }

  private:
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    int scrolled_lines_ = 0;
};

std::string describe_colour(const VTermColor& colour) {
    std::ostringstream out;
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        out << "default";
    } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
        out << "index " << int{colour.indexed.idx};
    } else {
        out << "rgb " << int{colour.rgb.red} << "," << int{colour.rgb.green} << ","
            << int{colour.rgb.blue};
    }
    return out.str();
}

bool shows_colour(const VTermColor& colour, std::int32_t wanted, int colours, bool foreground) {
    if (wanted == DEFAULT_COLOUR) {
        return foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    }
    if (colours >= DIRECT_COLOURS) {
        return VTERM_COLOR_IS_RGB(&colour) && colour.rgb.red == ((wanted >> 16) & 255) &&
               colour.rgb.green == ((wanted >> 8) & 255) && colour.rgb.blue == (wanted & 255);
    }
    return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == wanted;
}

// Empty when the emulator shows `screen` where the painter puts it (glyphs, the
// colours and attributes the painter's terminal gives each cell, the cursor),
// blanks in the terminal's own colours around it, and nothing scrolled.
std::string difference(const Emulator& emulator, const Screen& screen, const Painter& painter,
                       const TerminalCaps& caps) {
    std::ostringstream out;
    const int top = (emulator.rows() - SCREEN_ROWS) / 2;
    const int left = (emulator.columns() - SCREEN_COLUMNS) / 2;
    int differences = 0;
    for (int row = 0; row < emulator.rows(); ++row) {
        for (int column = 0; column < emulator.columns(); ++column) {
            const VTermScreenCell shown = emulator.cell(row, column);
            const char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
            const bool inside = row >= top && row < top + SCREEN_ROWS && column >= left &&
                                column < left + SCREEN_COLUMNS;
            const Cell want = inside ? screen.cell(row - top + 1, column - left + 1) : Cell{};
            TerminalStyle style = terminal_style(want, painter.colours());
            if (!inside) {
                style = TerminalStyle{};
            }
            if (style.blink && caps.blink.empty()) {
                style.blink = false;
                style.underline = true;
            }
            const bool blank = glyph == U' ';
            // Such a terminal cannot have its bottom-right cell written without scrolling.
            const bool unwritable = row == emulator.rows() - 1 &&
                                    column == emulator.columns() - 1 && caps.auto_margins &&
                                    !caps.late_wrap && caps.margins_off.empty();
            if (unwritable) {
                continue;
            }
            bool same = glyph == (inside ? CP866_GLYPHS[want.ch] : U' ') &&
                        (shown.attrs.reverse != 0) == style.reverse &&
                        shows_colour(shown.bg, style.background, painter.colours(), false);
            if (!blank) {
                same = same && (shown.attrs.bold != 0) == style.bold &&
                       (shown.attrs.blink != 0) == style.blink &&
                       (shown.attrs.underline != 0) == style.underline &&
                       shows_colour(shown.fg, style.foreground, painter.colours(), true);
            }
            if (!same && ++differences <= 5) {
                out << "(" << row << ", " << column << "): wanted U+" << std::hex
                    << static_cast<unsigned>(inside ? CP866_GLYPHS[want.ch] : U' ') << std::dec
                    << " fg " << style.foreground << " bg " << style.background
                    << (style.bold ? " bold" : "") << (style.blink ? " blink" : "")
                    << (style.reverse ? " reverse" : "") << (style.underline ? " underline" : "")
                    << "; shown U+" << std::hex << static_cast<unsigned>(glyph) << std::dec
                    << " fg " << describe_colour(shown.fg) << " bg " << describe_colour(shown.bg)
                    << (shown.attrs.bold != 0 ? " bold" : "")
                    << (shown.attrs.blink != 0 ? " blink" : "")
                    << (shown.attrs.reverse != 0 ? " reverse" : "")
                    << (shown.attrs.underline != 0 ? " underline" : "") << "\n";
            }
        }
    }
    if (differences > 0) {
        out << differences << " cells differ\n";
    }
    const VTermPos cursor = emulator.cursor();
    if (cursor.row != top + screen.cursor_row() - 1 ||
        cursor.col != left + screen.cursor_column() - 1) {
        out << "cursor at (" << cursor.row << ", " << cursor.col << ")\n";
    }
    const bool visible = screen.cell(screen.cursor_row(), screen.cursor_column()).ch != FULL_BLOCK;
    if (!caps.cursor_normal.empty() && emulator.cursor_visible() != visible) {
        out << "cursor " << (emulator.cursor_visible() ? "shown" : "hidden") << "\n";
    }
    if (emulator.scrolled_lines() != 0) {
        out << emulator.scrolled_lines() << " lines scrolled off\n";
    }
    return out.str();
}

// Random changes as the programs make them: text in colours here and there,
// blinking marks, blocks, a window cleared or scrolled, now and then the screen.
void change_at_random(Screen& screen, std::mt19937& random) {
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int cursor_row = screen.cursor_row();
    const int cursor_column = screen.cursor_column();
    const int changes = pick(1, 6);
    for (int i = 0; i < changes; ++i) {
        switch (pick(0, 9)) {
            case 0:
                screen.set_background(pick(0, 7));
                if (pick(0, 3) == 0) {
                    screen.clear();
                } else {
                    const int top = pick(1, 25);
                    const int left = pick(1, 80);
                    screen.set_window(top, left, pick(top, 25), pick(left, 80));
                    screen.clear();
                    screen.set_window(1, 1, 25, 80);
                }
                break;
            case 1:
                screen.move_to(pick(1, 25), pick(1, 80));
                screen.set_text_colour(pick(0, 31));
                screen.write_byte(FULL_BLOCK);
                break;
            default: {
                screen.move_to(pick(1, 25), pick(1, 80));
                screen.set_text_colour(pick(0, 3) == 0 ? pick(0, 31) : pick(0, 15));
                if (pick(0, 2) == 0) {
                    screen.set_background(pick(0, 7));
                }
                const int length = pick(1, 30);
                for (int k = 0; k < length; ++k) {
                    const int byte = pick(0, 4) == 0 ? ' ' : pick(32, 254);
                    screen.write_byte(static_cast<std::uint8_t>(byte));
                }
                break;
            }
        }
    }
    // Half the time the cursor stays where it was, as at a typing place, so
    // that the paint goes away from it and comes back.
    if (pick(0, 1) == 0) {
        screen.move_to(cursor_row, cursor_column);
    } else {
        screen.move_to(pick(1, 25), pick(1, 80));
    }
}

struct Session {
    const char* name;
    TerminalCaps (*caps)();
    int rows;
    int columns;
};

TerminalCaps xterm_256color() {
    return described("xterm-256color");
}
TerminalCaps xterm() {
    return described("xterm");
}
TerminalCaps gnu_screen() {
    return described("screen");
}
TerminalCaps vt100() {
    return described("vt100");
}
TerminalCaps linux_console() {
    return described("linux");
}
// Auto-margins without xenl: the bottom-right cell needs the margins switched off.
TerminalCaps without_late_wrap() {
    TerminalCaps caps = ansi_terminal();
    caps.late_wrap = false;
    caps.margins_off = "\x1b[?7l";
    caps.margins_on = "\x1b[?7h";
    return caps;
}
// Nothing but absolute moves, no erasing in colour, no moving in attributes, no blink.
TerminalCaps bare_terminal() {
    TerminalCaps caps = ansi_terminal();
    caps.cursor_down.clear();
    caps.cursor_up.clear();
    caps.cursor_right.clear();
    caps.cursor_left.clear();
    caps.parm_right.clear();
    caps.back_colour_erase = false;
    caps.moves_in_attributes = false;
    caps.blink.clear();
    caps.late_wrap = false;
    return caps;
}

class PainterOnEmulator : public testing::TestWithParam<Session> {};

TEST_P(PainterOnEmulator, ShowsEveryScreenOfARandomSessionCellForCell) {
    const Session& session = GetParam();
    const TerminalCaps caps = session.caps();
    Painter painter(caps, utf8_glyphs());
    painter.resize(session.rows, session.columns);
    Emulator emulator(session.rows, session.columns);
    emulator.feed(painter.enter());
    Screen screen;
    std::mt19937 random(2024);
    for (int step = 0; step < 300; ++step) {
        change_at_random(screen, random);
        emulator.feed(painter.paint(screen));
        const std::string shown = difference(emulator, screen, painter, caps);
        ASSERT_EQ(shown, "") << session.name << ", step " << step;
    }
}

// A child drew over the screen, or the process was stopped and the shell wrote:
// after invalidate() the paint puts everything back, whatever the record said.
TEST_P(PainterOnEmulator, RepaintsEverythingAfterTheTerminalWasTakenAway) {
    const Session& session = GetParam();
    const TerminalCaps caps = session.caps();
    Painter painter(caps, utf8_glyphs());
    painter.resize(session.rows, session.columns);
    Emulator emulator(session.rows, session.columns);
    emulator.feed(painter.enter());
    Screen screen;
    std::mt19937 random(7);
    change_at_random(screen, random);
    emulator.feed(painter.paint(screen));

    emulator.feed("\x1b[m\x1b[H\x1b[2Jchild output\x1b[5;5H\x1b[1;7mmore\x1b[?25l");
    painter.invalidate();
    emulator.feed(painter.paint(screen));
    EXPECT_EQ(difference(emulator, screen, painter, caps), "") << session.name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PainterOnEmulator,
                         testing::Values(Session{"xterm_256color", xterm_256color, 25, 80},
                                         Session{"xterm_256color_large", xterm_256color, 40, 100},
                                         Session{"xterm_8_colours", xterm, 25, 80},
                                         Session{"screen_without_bce", gnu_screen, 25, 80},
                                         Session{"vt100_without_colours", vt100, 25, 80},
                                         Session{"linux_console", linux_console, 30, 90},
                                         Session{"without_late_wrap", without_late_wrap, 25, 80},
                                         Session{"bare", bare_terminal, 25, 80},
                                         Session{"direct_colour", direct_colour_terminal, 26, 81}),
                         [](const testing::TestParamInfo<Session>& info) {
                             return std::string(info.param.name);
                         });

// ---- The bytes themselves, where their choice is the point. ----

// The screen the tests start from, painted: yellow on blue, a line of text, and
// the cursor at (5, 10).
struct Painted {
    explicit Painted(TerminalCaps description, int rows = 25, int columns = 80,
                     const std::array<std::string, 256>& glyphs = utf8_glyphs())
        : caps(std::move(description)), painter(caps, glyphs) {
        painter.resize(rows, columns);
        screen.set_text_colour(YELLOW);
        screen.set_background(BLUE);
        screen.clear();
        screen.move_to(3, 1);
        screen.write("model line");
        screen.move_to(5, 10);
        painter.enter();
        painter.paint(screen);
    }
    // Writes `bytes` at (row, column), puts the cursor back at (5, 10) and
    // returns what the paint sends.
    std::string change(int row, int column, const char* bytes) {
        screen.move_to(row, column);
        screen.write(bytes);
        screen.move_to(5, 10);
        return painter.paint(screen);
    }
    // Writes `bytes` at (row, column), where the cursor stays after them, and
    // returns what the paint sends.
    std::string type(int row, int column, const char* bytes) {
        screen.move_to(row, column);
        screen.write(bytes);
        return painter.paint(screen);
    }

    TerminalCaps caps;
    Painter painter;
    Screen screen;
};

TEST(PainterBytes, ARightKeyCostsItsGlyphAlone) {
    struct Row {
        const char* terminal;
        const char* typed;  // code page 866
        const char* sent;   // UTF-8
    };
    const Row rows[] = {
        {"xterm-256color", "\xe2", "т"}, {"xterm-256color", "t", "t"},
        {"xterm", "\xe2", "т"},          {"screen", "t", "t"},
        {"vt100", "\xe2", "т"},          {"linux", "t", "t"},
    };
    for (const Row& row : rows) {
        Painted painted(described(row.terminal));
        painted.screen.write(row.typed);  // at the cursor, which moves on
        EXPECT_EQ(painted.painter.paint(painted.screen), row.sent) << row.terminal;
        painted.screen.write(row.typed);
        EXPECT_EQ(painted.painter.paint(painted.screen), row.sent) << row.terminal;
        EXPECT_EQ(painted.painter.paint(painted.screen), "") << row.terminal << ": nothing changed";
    }
}

TEST(PainterBytes, MovesTheCheapestWay) {
    struct Row {
        int row, column;
        const char* sent;  // with xterm-256color
    };
    // The cursor stands at (5, 10).
    const Row rows[] = {
        {5, 10, "x"},              // where the cursor is
        {5, 11, " x"},             // the blank between written again
        {5, 9, "\bx"},             // one back: a byte
        {5, 8, "\b\bx"},           // two back
        {5, 1, "\rx"},             // the row's start
        {6, 10, "\nx"},            // one down
        {5, 40, "\x1b[30Cx"},      // along the row
        {6, 1, "\n\rx"},           // the next row's start
        {9, 10, "\x1b[4Bx"},       // straight down
        {4, 10, "\x1b[Ax"},        // one up
        {20, 70, "\x1b[20;70Hx"},  // far: absolute
        {1, 1, "\x1b[Hx"},         // home
    };
    for (const Row& row : rows) {
        Painted painted(described("xterm-256color"));
        EXPECT_EQ(painted.type(row.row, row.column, "x"), row.sent)
            << "to (" << row.row << ", " << row.column << ")";
    }
}

TEST(PainterBytes, SendsAttributesOnlyWhereTheyChange) {
    struct Row {
        const char* terminal;
        const char* sent;  // row 3 from column 1: "AB" yellow, "C" light red, "D" blinking, "E" not
    };
    const Row rows[] = {
        // Two rows up and back to the start; an xterm ends blink alone.
        {"xterm-256color", "\x1b[2A\rAB\x1b[38;5;203mC\x1b[5mD\x1b[25mE"},
        // Bright is bold on eight colours: light red keeps yellow's bold.
        {"xterm", "\x1b[2A\rAB\x1b[31mC\x1b[5mD\x1b[25mE"},
        // Elsewhere blink goes off only with sgr0, which bold and the colours follow.
        {"screen", "\x1b[2A\rAB\x1b[31mC\x1b[5mD\x1b[m\x0f\x1b[1;31;44mE"},
    };
    for (const Row& row : rows) {
        Painted painted(described(row.terminal));
        painted.screen.move_to(3, 1);
        painted.screen.write("AB");
        painted.screen.set_text_colour(LIGHT_RED);
        painted.screen.write("C");
        painted.screen.set_text_colour(LIGHT_RED + BLINK);
        painted.screen.write("D");
        painted.screen.set_text_colour(LIGHT_RED);
        painted.screen.write("E");
        painted.screen.move_to(3, 6);
        EXPECT_EQ(painted.painter.paint(painted.screen), row.sent) << row.terminal;
    }
}

// One SGR carries what several would, in their order; sequences that are not
// SGRs, and more parameters than a terminal keeps, stay apart.
TEST(PainterBytes, JoinsAttributeChangesIntoOneSequence) {
    struct Row {
        const char* what;
        TerminalCaps caps;
        int colour;        // of the cell written at (3, 1), on blue
        const char* sent;  // before its glyph
    };
    TerminalCaps after_charset_reset = ansi_terminal();
    after_charset_reset.attributes_off = "\x1b(B\x1b[m";
    TerminalCaps shifted_blink = ansi_terminal();
    shifted_blink.blink = "\x0e";
    TerminalCaps many_parameters = ansi_terminal();
    many_parameters.foreground = "\x1b[3%p1%d;1;1;1;1;1;1;1;1m";
    many_parameters.background = "\x1b[4%p1%d;1;1;1;1;1;1;1;1m";
    const Row rows[] = {
        {"blink and colour", described("xterm-256color"), LIGHT_RED + BLINK, "\x1b[5;38;5;203m"},
        {"after sgr0", after_charset_reset, RED + BLINK, "\x1b(B\x1b[0;5;31;44m"},
        {"not an SGR", shifted_blink, RED + BLINK, "\x1b[m\x0e\x1b[31;44m"},
        {"sixteen at most", many_parameters, RED,
         "\x1b[0;31;1;1;1;1;1;1;1;1m\x1b[44;1;1;1;1;1;1;1;1m"},
    };
    for (const Row& row : rows) {
        Painted painted(row.caps);
        painted.screen.set_text_colour(row.colour);
        const std::string sent = painted.change(3, 1, "x");
        EXPECT_NE(sent.find(std::string(row.sent) + "x"), std::string::npos)
            << row.what << ": " << testing::PrintToString(sent);
    }
}

TEST(PainterBytes, ErasesOnlyWhereTheErasePaintsTheBackground) {
    TerminalCaps xterm_without_ech = described("xterm-256color");
    xterm_without_ech.erase_chars.clear();
    TerminalCaps xterm_without_ech_or_rep = xterm_without_ech;
    xterm_without_ech_or_rep.repeat_char.clear();
    struct Row {
        const char* what;
        TerminalCaps caps;
        int rows, columns;
        const char* erase;  // nullptr: the blanks are written one by one
    };
    const Row rows[] = {
        {"xterm-256color", described("xterm-256color"), 25, 80, "\x1b[K"},
        // No bce: an erase shows the terminal's background.
        {"screen", described("screen"), 25, 80, nullptr},
        // Centred: erasing to the end of the row would reach past the screen,
        // erasing characters does not.
        {"xterm-256color centred", described("xterm-256color"), 25, 100, "\x1b[76X"},
        {"centred without ech", xterm_without_ech, 25, 100, " \x1b[75b"},
        {"centred without ech or rep", xterm_without_ech_or_rep, 25, 100, nullptr},
    };
    for (const Row& row : rows) {
        Painted painted(row.caps, row.rows, row.columns);
        painted.screen.move_to(7, 1);
        painted.screen.write(std::string(80, 'x').c_str());
        painted.painter.paint(painted.screen);
        const std::string sent = painted.change(7, 5, std::string(76, ' ').c_str());
        if (row.erase != nullptr) {
            EXPECT_NE(sent.find(row.erase), std::string::npos)
                << row.what << ": " << testing::PrintToString(sent);
        }
        EXPECT_EQ(sent.find(std::string(70, ' ')) != std::string::npos, row.erase == nullptr)
            << row.what;
    }
}

// Erasing characters leaves the cursor where the erase began; blanks that
// already show are erased with the changed ones, other cells are kept.
TEST(PainterBytes, ErasesCharactersWhereShorterThanWritingBlanks) {
    struct Row {
        int from, to;      // columns of row 7 blanked, over "x"s
        const char* keep;  // a cell left as it is ("y" at column 20), or nullptr
        const char* sent;  // with xterm-256color, cursor ending at (5, 10)
    };
    const Row rows[] = {
        {5, 14, nullptr, "\x1b[7;5H\x1b[10X\x1b[5;10H"},
        {5, 8, nullptr, "\x1b[7;5H    \x1b[5;10H"},  // four blanks: no shorter than an erase
        {12, 30, "y", "\n\n\x1b[2C\x1b[8X\x1b[9C\x1b[10X\x1b[5;10H"},
    };
    for (const Row& row : rows) {
        Painted painted(described("xterm-256color"));
        painted.screen.move_to(7, 1);
        painted.screen.write(std::string(80, 'x').c_str());
        if (row.keep != nullptr) {
            painted.screen.move_to(7, 20);
            painted.screen.write(row.keep);
        }
        painted.screen.move_to(5, 10);
        painted.painter.paint(painted.screen);
        for (int column = row.from; column <= row.to; ++column) {
            if (row.keep == nullptr || column != 20) {
                painted.screen.move_to(7, column);
                painted.screen.write(" ");
            }
        }
        painted.screen.move_to(5, 10);
        EXPECT_EQ(painted.painter.paint(painted.screen), row.sent) << row.from << "-" << row.to;
    }
}

// The glyphs of an 8-bit Cyrillic locale (KOI8-R) where it matters here: the
// double line is one byte there.
std::array<std::string, 256> koi8_glyphs() {
    std::array<std::string, 256> glyphs = utf8_glyphs();
    glyphs[0xcd] = "\xa0";
    return glyphs;
}

// A run of one cell is its glyph and a repeat where the terminal has rep and
// the glyph is one ASCII byte: up to its last change, never into the terminal's
// last column. A glyph of several bytes is written out (tmux repeats only a
// character of one byte), and so is an upper byte of an 8-bit set, which luit
// turns into several on the way to such a terminal.
TEST(PainterBytes, RepeatsARunOfOneCellWhereTheTerminalCan) {
    TerminalCaps without_rep = described("xterm-256color");
    without_rep.repeat_char.clear();
    struct Row {
        const char* what;
        TerminalCaps caps;
        std::array<std::string, 256> glyphs;
        char cell;         // the PC byte of the run
        int from, to;      // the run on row 7
        std::string sent;  // the run itself, after the move to it
    };
    const auto times = [](const std::string& glyph, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += glyph;
        }
        return out;
    };
    const Row rows[] = {
        {"xterm-256color", described("xterm-256color"), utf8_glyphs(), 'x', 11, 20, "x\x1b[9b"},
        {"without rep", without_rep, utf8_glyphs(), 'x', 11, 20, times("x", 10)},
        {"two cells: no shorter", described("xterm-256color"), utf8_glyphs(), 'x', 11, 12, "xx"},
        // 80 columns less the first and last two
        {"to the last column", described("xterm-256color"), utf8_glyphs(), 'x', 1, 80,
         "x\x1b[77bxx"},
        {"a glyph of three bytes", described("xterm-256color"), utf8_glyphs(), '\xcd', 11, 20,
         times("═", 10)},
        {"a full block of three bytes", described("xterm-256color"), utf8_glyphs(), '\xdb', 11, 20,
         times("█", 10)},
        {"the same glyph in one byte of KOI8-R", described("xterm-256color"), koi8_glyphs(), '\xcd',
         11, 20, times("\xa0", 10)},
    };
    for (const Row& row : rows) {
        Painted painted(row.caps, 25, 80, row.glyphs);
        painted.screen.move_to(7, row.from);
        painted.screen.write(
            std::string(static_cast<std::size_t>(row.to - row.from + 1), row.cell).c_str());
        painted.screen.move_to(5, 10);
        const std::string sent = painted.painter.paint(painted.screen);
        EXPECT_NE(sent.find(row.sent), std::string::npos)
            << row.what << ": " << testing::PrintToString(sent);
        const std::string& glyph = row.glyphs[static_cast<unsigned char>(row.cell)];
        const auto count = [&](const std::string& bytes) {
            std::size_t found = 0;
            for (std::size_t at = bytes.find(glyph); at != std::string::npos;
                 at = bytes.find(glyph, at + 1)) {
                ++found;
            }
            return found;
        };
        EXPECT_EQ(count(sent), count(row.sent)) << row.what << ": glyphs written besides";
    }
}

// A box's edges up to the corners, each corner in the last column: repeated
// where they are one byte, written out where they are box drawing glyphs.
TEST(PainterOnXterm, ShowsABoxDrawnWithRepeats) {
    const TerminalCaps caps = described("xterm-256color");
    struct Row {
        const char* what;
        const char* edges[3][3];
        bool repeated;
    };
    const Row rows[] = {
        {"double lines",
         {{"\xc9", "\xcd", "\xbb"}, {"\xba", " ", "\xba"}, {"\xc8", "\xcd", "\xbc"}},
         false},
        {"ASCII", {{"+", "-", "+"}, {"|", " ", "|"}, {"+", "=", "+"}}, true},
    };
    for (const Row& row : rows) {
        Painter painter(caps, utf8_glyphs());
        Emulator emulator(25, 80);
        emulator.feed(painter.enter());
        Screen screen;
        for (int line = 1; line <= 25; ++line) {
            const auto& edge = row.edges[line == 1 ? 0 : line == 25 ? 2 : 1];
            screen.move_to(line, 1);
            screen.write(edge[0]);
            for (int column = 2; column < 80; ++column) {
                screen.write(edge[1]);
            }
            screen.write(edge[2]);
        }
        screen.move_to(12, 40);
        const std::string sent = painter.paint(screen);
        emulator.feed(sent);
        EXPECT_EQ(sent.find("\x1b[76b") != std::string::npos, row.repeated)
            << row.what << ": " << testing::PrintToString(sent);
        EXPECT_EQ(difference(emulator, screen, painter, caps), "") << row.what;
    }
}

TEST(PainterBytes, BottomRightCellWithoutLateWrap) {
    // The bottom row blanked in red, as a window scrolled up fills it; without
    // bce every blank is written.
    const auto blank_bottom_row = [](Painted& painted) {
        painted.screen.set_background(RED);
        painted.screen.set_window(25, 1, 25, 80);
        painted.screen.move_to(1, 80);
        painted.screen.write(" ");
        painted.screen.set_window(1, 1, 25, 80);
        painted.screen.move_to(5, 10);
        return painted.painter.paint(painted.screen);
    };
    TerminalCaps caps = without_late_wrap();
    caps.back_colour_erase = false;
    Painted guarded(caps);
    EXPECT_EQ(blank_bottom_row(guarded),
              "\x1b[25;1H\x1b[41m" + std::string(79, ' ') + "\x1b[?7l \x1b[?7h\x1b[5;10H");

    // Without a way to switch the margins off the cell is left alone rather
    // than scroll the whole terminal.
    caps.margins_off.clear();
    Painted unguarded(caps);
    EXPECT_EQ(blank_bottom_row(unguarded),
              "\x1b[25;1H\x1b[41m" + std::string(79, ' ') + "\x1b[5;10H");
}

TEST(PainterBytes, LeavesAttributesBeforeMovingWhereMovingInThemIsUnsafe) {
    TerminalCaps caps = ansi_terminal();
    caps.moves_in_attributes = false;
    Painted painted(caps);
    painted.screen.move_to(10, 1);
    painted.screen.set_text_colour(YELLOW);
    painted.screen.write("a");
    painted.screen.move_to(20, 1);
    painted.screen.write("b");
    painted.screen.move_to(10, 2);
    EXPECT_EQ(painted.painter.paint(painted.screen),
              "\n\n\n\n\n\r\x1b[1;33;44ma\x1b[m\x1b[20;1H\x1b[1;33;44mb"
              "\x1b[m\x1b[10;2H");
}

TEST(PainterBytes, HidesTheCursorOnAFullBlockAndShowsItOnlyWhenItLeaves) {
    Painted painted(described("xterm-256color"));
    const std::string block(1, static_cast<char>(FULL_BLOCK));
    painted.screen.move_to(5, 10);
    painted.screen.write(block.c_str());
    painted.screen.move_to(5, 10);
    EXPECT_EQ(painted.painter.paint(painted.screen), "█\x1b[?25l\b");
    painted.screen.move_to(5, 11);
    EXPECT_EQ(painted.painter.paint(painted.screen), "\x1b[C\x1b[?12l\x1b[?25h");
    painted.screen.move_to(5, 12);
    EXPECT_EQ(painted.painter.paint(painted.screen), "\x1b[C");
}

// With 256 or direct colours the PC's own colours go out, none of the sixteen a
// theme recolours.
TEST(PainterBytes, PaintsTheVgaColoursWhereTheTerminalHasThem) {
    struct Row {
        TerminalCaps (*caps)();
        const char* sent;  // light cyan on black
    };
    const Row rows[] = {
        {xterm_256color, "\x1b[38;5;87;48;5;16m"},
        {direct_colour_terminal, "\x1b[38;2;85;255;255;48;2;1;1;1m"},
        {xterm, "\x1b[36;40m"},
    };
    for (const Row& row : rows) {
        Painted painted(row.caps());
        painted.screen.set_text_colour(LIGHT_CYAN);
        painted.screen.set_background(BLACK);
        const std::string sent = painted.change(12, 1, "c");
        EXPECT_NE(sent.find(std::string(row.sent) + "c"), std::string::npos)
            << testing::PrintToString(sent);
    }
}

TEST(PainterBytes, CentresTheScreenInALargerTerminal) {
    Painted painted(described("xterm-256color"), 40, 100);
    // Row 3, column 1 of the screen is row 10, column 11 of the terminal.
    EXPECT_EQ(painted.type(3, 1, "M"), "\x1b[10;11HM");
    Emulator emulator(40, 100);
    painted.painter.invalidate();
    emulator.feed(painted.painter.paint(painted.screen));
    EXPECT_EQ(emulator.cell(9, 10).chars[0], U'M');
    EXPECT_EQ(difference(emulator, painted.screen, painted.painter, painted.caps), "");
}

TEST(PainterBytes, NoticeClearsTheTerminalAndTheNextPaintIsAFullOne) {
    Painted painted(described("xterm-256color"), 20, 60);
    Emulator emulator(20, 60);
    emulator.feed(painted.painter.paint_notice({{2, 5, "small"}, {3, 7, "лучше"}}));
    EXPECT_EQ(emulator.cell(2, 5).chars[0], U's');
    EXPECT_EQ(emulator.cell(3, 11).chars[0], U'е');
    EXPECT_FALSE(emulator.cursor_visible());
    for (const VTermPos position : {VTermPos{0, 0}, VTermPos{2, 5}}) {
        const VTermScreenCell cell = emulator.cell(position.row, position.col);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << position.row << ", " << position.col;
    }

    painted.painter.resize(25, 80);
    Emulator large(25, 80);
    large.feed(painted.painter.paint(painted.screen));
    EXPECT_EQ(difference(large, painted.screen, painted.painter, painted.caps), "");
}

TEST(PainterBytes, ExitPutsTheTerminalBackWhateverItShows) {
    for (const char* name : {"xterm-256color", "xterm", "screen", "vt100"}) {
        Painted painted(described(name));
        Emulator emulator(25, 80);
        emulator.feed(painted.painter.enter());
        const bool alternate = !painted.caps.enter_ca_mode.empty();
        EXPECT_EQ(emulator.alternate_screen(), alternate) << name;
        painted.painter.invalidate();
        painted.screen.set_text_colour(YELLOW + BLINK);
        painted.screen.write(std::string(1, static_cast<char>(FULL_BLOCK)).c_str());
        emulator.feed(painted.painter.paint(painted.screen));
        emulator.feed(painted.painter.exit_sequence());
        EXPECT_FALSE(emulator.alternate_screen()) << name;
        EXPECT_TRUE(emulator.cursor_visible()) << name;
        // Leaving the alternate screen puts the cursor back where it was;
        // without one it goes to the bottom row.
        const VTermPos cursor = emulator.cursor();
        EXPECT_EQ(cursor.row, alternate ? 0 : 24) << name;
        // What is written now shows in the terminal's own colours.
        emulator.feed("z");
        const VTermScreenCell after = emulator.cell(cursor.row, cursor.col);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&after.fg)) << name;
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&after.bg)) << name;
        EXPECT_EQ(after.attrs.blink | after.attrs.bold | after.attrs.reverse, 0U) << name;
    }
}

TEST(TerminalCaps, PaddingIsTakenOut) {
    struct Row {
        const char* capability;
        const char* without;
    };
    const Row rows[] = {
        {"\x1b[7m$<2>", "\x1b[7m"},
        {"$<5*/>\x1b[H", "\x1b[H"},
        {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
        {"a$b", "a$b"},
        {"a$<2", "a$<2"},  // no closing bracket: no padding
    };
    for (const Row& row : rows) {
        EXPECT_EQ(without_padding(row.capability), row.without) << row.capability;
    }
    const TerminalCaps caps = described("vt100");
    EXPECT_EQ(caps.reverse, "\x1b[7m");
    EXPECT_EQ(format_capability(caps.cursor_address, 4, 9), "\x1b[5;10H");
}

// Blink ends alone (SGR 25) only where the description says it is an xterm.
TEST(TerminalCaps, BlinkEndsAloneOnlyOnXtermCompatibleDescriptions) {
    struct Row {
        const char* terminal;
        const char* blink_off;
    };
    const Row rows[] = {
        {"xterm-256color", "\x1b[25m"},
        {"xterm", "\x1b[25m"},
        {"screen", ""},
        {"linux", ""},
        {"vt100", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(described(row.terminal).blink_off, row.blink_off) << row.terminal;
    }
}

TEST(TerminalCaps, UnknownTerminalTypeHasNoDescription) {
    EXPECT_FALSE(load_terminal_caps("no-such-terminal-type", -1).has_value());
}

}  // namespace
}  // namespace console
