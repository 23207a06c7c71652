// Reads a terminal's description from the terminfo database through libtinfo.
// <term.h> comes last: its capability macros (clear_screen, columns...) would
// rewrite the names of TerminalCaps, which the tables below name first.

#include "console/terminal_caps.h"

#include <cstdint>

namespace console {

namespace {

// Tables pair each terminfo name with the TerminalCaps member it fills, and load_terminal_caps
// walks them once a description has been set up, so a new capability takes a member and a table
// row, with no change to the loops. Strings pass through without_padding on the way in, and what
// is returned is a self-contained value. format_capability later expands those stored strings with
// arguments.
struct StringCapability {
    const char* name;
    std::string TerminalCaps::*field;
};

constexpr StringCapability STRING_CAPABILITIES[] = {
    {"cup", &TerminalCaps::cursor_address},
    {"home", &TerminalCaps::cursor_home},
    {"cr", &TerminalCaps::carriage_return},
    {"cud1", &TerminalCaps::cursor_down},
    {"cuu1", &TerminalCaps::cursor_up},
    {"cuf1", &TerminalCaps::cursor_right},
    {"cub1", &TerminalCaps::cursor_left},
    {"cud", &TerminalCaps::parm_down},
    {"cuu", &TerminalCaps::parm_up},
    {"cuf", &TerminalCaps::parm_right},
    {"cub", &TerminalCaps::parm_left},
    {"hpa", &TerminalCaps::column_address},
    {"clear", &TerminalCaps::clear_screen},
    {"el", &TerminalCaps::clear_to_eol},
    {"ech", &TerminalCaps::erase_chars},
    {"rep", &TerminalCaps::repeat_char},
    {"sgr0", &TerminalCaps::attributes_off},
    {"bold", &TerminalCaps::bold},
    {"blink", &TerminalCaps::blink},
    {"rev", &TerminalCaps::reverse},
    {"smul", &TerminalCaps::underline},
    {"setaf", &TerminalCaps::foreground},
    {"setab", &TerminalCaps::background},
    {"op", &TerminalCaps::original_pair},
    {"civis", &TerminalCaps::cursor_invisible},
    {"cnorm", &TerminalCaps::cursor_normal},
    {"smcup", &TerminalCaps::enter_ca_mode},
    {"rmcup", &TerminalCaps::exit_ca_mode},
    {"rmam", &TerminalCaps::margins_off},
    {"smam", &TerminalCaps::margins_on},
};

struct NumberCapability {
    const char* name;
    int TerminalCaps::*field;
};

constexpr NumberCapability NUMBER_CAPABILITIES[] = {
    {"colors", &TerminalCaps::colours},
    {"lines", &TerminalCaps::rows},
    {"cols", &TerminalCaps::columns},
};

struct FlagCapability {
    const char* name;
    bool TerminalCaps::*field;
};

constexpr FlagCapability FLAG_CAPABILITIES[] = {
    {"am", &TerminalCaps::auto_margins},       {"xenl", &TerminalCaps::late_wrap},
    {"bce", &TerminalCaps::back_colour_erase}, {"msgr", &TerminalCaps::moves_in_attributes},
    {"RGB", &TerminalCaps::direct_colour},
};

constexpr int DIRECT_COLOUR_COUNT = 1 << 24;

}  // namespace

// Copies byte by byte and jumps over each closed padding mark: in "a$<5>b" the mark starts at 1
// and its '>' is at 4, so copying resumes at 5 and gives "ab".
std::string without_padding(const std::string& capability) {
    std::string out;
    out.reserve(capability.size());
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability.compare(at, 2, "$<") == 0) {
            const std::size_t end = capability.find('>', at);
            // A "$<" that is never closed is no padding mark, so its characters are kept as they
            // are.
            if (end != std::string::npos) {
                at = end;
                continue;
            }
        }
        out += capability[at];
    }
    return out;
}

}  // namespace console

#include <term.h>

namespace console {

namespace {

// tigetstr's answer is null for a capability the terminal lacks, and -1 for a
// name that is no string capability.
std::string string_capability(const char* name) {
    const char* const value = tigetstr(name);
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) {
        return {};
    }
    // The copy made here is what lets the caller free the terminal description afterwards.
    return without_padding(value);
}

}  // namespace

std::optional<TerminalCaps> load_terminal_caps(const char* name, int fd) {
    int status = 0;
    // Passing &status matters: with a null pointer there, setupterm prints a message and exits the
    // process on failure instead of returning.
    if (setupterm(name, fd, &status) != 0 || status != 1) {  // 0 is curses' OK
        return std::nullopt;
    }
    TerminalCaps caps;
    for (const StringCapability& capability : STRING_CAPABILITIES) {
        caps.*capability.field = string_capability(capability.name);
    }
    for (const NumberCapability& capability : NUMBER_CAPABILITIES) {
        const int value = tigetnum(capability.name);
        // tigetnum answers with a negative number for an absent or non-numeric name; both become
        // 0, the members' default.
        caps.*capability.field = value > 0 ? value : 0;
    }
    for (const FlagCapability& capability : FLAG_CAPABILITIES) {
        // The comparison is needed because tigetflag gives -1 for a name that is no boolean, which
        // would convert to true.
        caps.*capability.field = tigetflag(capability.name) > 0;
    }
    // Runs after both loops, since it combines a flag with a number: colours of 16777216 is enough
    // even without RGB.
    caps.direct_colour = caps.direct_colour || caps.colours >= DIRECT_COLOUR_COUNT;
    // Blink was stored with its padding removed, so the exact comparison holds for a padded
    // description too.
    if (tigetflag("XT") > 0 && caps.blink == "\x1b[5m") {
        caps.blink_off = "\x1b[25m";
    }
    // Everything is copied out: formatting needs no current terminal.
    del_curterm(cur_term);
    return caps;
}

// With the capability "\x1b[%i%p1%d;%p2%dH" and arguments 4 and 9, %i adds one to both and the
// result is "\x1b[5;10H". Arguments the string does not mention have no effect.
std::string format_capability(const std::string& capability, int first, int second) {
    if (capability.empty()) {
        return {};
    }
    const char* const formatted = tiparm(capability.c_str(), first, second);
    // tiparm's result lives in a buffer that its next call reuses, so it is copied out before
    // returning.
    return formatted == nullptr ? std::string() : without_padding(formatted);
}

}  // namespace console
