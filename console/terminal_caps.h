// What the painter needs to know of a terminal: its terminfo strings, numbers
// and flags, padding taken out. Read from the terminfo database, or written by
// hand in tests, so that the painter can be driven without a terminal.
#pragma once

#include <optional>
#include <string>

namespace console {

struct TerminalCaps {
    // Cursor movement. Parameterised strings are kept as terminfo writes them.
    std::string cursor_address;   // cup
    std::string cursor_home;      // home
    std::string carriage_return;  // cr
    std::string cursor_down;      // cud1
    std::string cursor_up;        // cuu1
    std::string cursor_right;     // cuf1
    std::string cursor_left;      // cub1
    std::string parm_down;        // cud
    std::string parm_up;          // cuu
    std::string parm_right;       // cuf
    std::string parm_left;        // cub
    std::string column_address;   // hpa
    // Erasing.
    std::string clear_screen;  // clear
    std::string clear_to_eol;  // el
    std::string erase_chars;   // ech: blanks cells from the cursor, which stays
    std::string repeat_char;   // rep: a character and then its repeats
    // Attributes and colours.
    std::string attributes_off;  // sgr0
    std::string bold;            // bold
    std::string blink;           // blink
    // Blink off alone, keeping colours and other attributes (SGR 25). Terminfo
    // has no name for it: set only for descriptions that declare themselves
    // xterm-compatible (XT) and blink by SGR 5; elsewhere blink ends with sgr0.
    std::string blink_off;
    std::string reverse;        // rev
    std::string underline;      // smul
    std::string foreground;     // setaf
    std::string background;     // setab
    std::string original_pair;  // op
    // The cursor, the margins and the alternate screen.
    std::string cursor_invisible;      // civis
    std::string cursor_normal;         // cnorm
    std::string enter_ca_mode;         // smcup
    std::string exit_ca_mode;          // rmcup
    std::string margins_off;           // rmam
    std::string margins_on;            // smam
    int colours = 0;                   // colors (-1 in terminfo: none)
    int rows = 0;                      // lines, where the window's size is unknown
    int columns = 0;                   // cols
    bool auto_margins = false;         // am
    bool late_wrap = false;            // xenl: the cursor waits at the last column
    bool back_colour_erase = false;    // bce: erasing paints the current background
    bool moves_in_attributes = false;  // msgr: moving keeps the attributes safe
    bool direct_colour = false;        // RGB, or colors of 2^24: setaf takes 0xRRGGBB
};

// The description of the terminal type `name` (nullptr: $TERM), for output on
// `fd`; nothing when the terminfo database does not know it.
std::optional<TerminalCaps> load_terminal_caps(const char* name, int fd);

// A parameterised capability with its arguments filled in, padding removed;
// empty when the capability is.
std::string format_capability(const std::string& capability, int first, int second = 0);

// Takes out terminfo's padding ("$<5>", "$<2*/>"): a pseudo-terminal or an
// emulator needs none, and tputs would send it as NUL bytes.
std::string without_padding(const std::string& capability);

}  // namespace console
