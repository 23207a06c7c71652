// Random keystrokes through a real terminal into each program: raw bytes, valid
// and broken UTF-8, escape sequences of every kind, lone ESC and TAB, in bursts.
// The program must survive it, find its way back to its menu afterwards, and
// leave the terminal as it was when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_texts.h"
#include "tests/support/utf8.h"

namespace e2e {
namespace {

constexpr int FLOOD_KEYS = 5000;
constexpr int KEYS_PER_BURST = 40;
constexpr int MOST_KEYS_HOME = 80;

// Control keys the terminal itself acts on (Ctrl+C, Ctrl+\, Ctrl+Z stop or end
// the program, Ctrl+S and Ctrl+Q hold and release its output): not typing.
bool terminal_acts_on(unsigned char byte) {
    return byte == 0x03 || byte == 0x11 || byte == 0x13 || byte == 0x1a || byte == 0x1c;
}

using test_support::utf8;

constexpr std::string_view SEQUENCES[] = {
    keys::UP,      keys::DOWN,  keys::LEFT,          keys::RIGHT,    keys::UP_APPLICATION,
    keys::F1,      keys::F5,    keys::HOME,          keys::DELETE,   "\x1b[1;5A",
    "\x1b[[A",     "\x1b[200~", "\x1b[201~",         "\x1b[?1;2c",   "\x1b]0;title\x07",
    "\x1b[24;80R", "\x1bOZ",    "\x1b[99999999999~", "\x1b[<0;1;1M", "\x1bx",
};

// One key as a terminal could send it.
std::string random_key(std::mt19937& random) {
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int kind = pick(0, 99);
    if (kind < 10) {
        return std::string(keys::TAB);
    }
    if (kind < 20) {
        return std::string(pick(0, 1) == 0 ? keys::SPACE : keys::ENTER);
    }
    if (kind < 40) {
        return std::string(SEQUENCES[static_cast<std::size_t>(pick(0, std::size(SEQUENCES) - 1))]);
    }
    if (kind < 45) {
        // A CSI sequence of random parameters and final byte.
        return "\x1b[" + std::to_string(pick(0, 300)) + ";" + std::to_string(pick(0, 9)) +
               static_cast<char>(pick(0x40, 0x7e));
    }
    if (kind < 75) {
        return utf8(static_cast<char32_t>(pick(0, 1) == 0 ? pick(0x410, 0x44f) : pick(0x20, 0x7e)));
    }
    if (kind < 85) {
        return utf8(static_cast<char32_t>(pick(0xa0, 0xfffd)));  // mostly not in code page 866
    }
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(pick(0, 255));  // raw, often broken UTF-8
    } while (terminal_acts_on(byte));
    return std::string(1, static_cast<char>(byte));
}

struct Program {
    const char* name;
    std::function<bool(const PtyTerminal&)> at_menu;
    // Sends the key that leads a step nearer to the menu from what is shown.
    std::function<void(PtyTerminal&)> key_home;
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

void key_home_ud6(PtyTerminal& terminal) {
    if (terminal.text(12, 31, 19) == texts::UD6_LATIN_LETTERS) {
        terminal.send(keys::ENTER);
    } else if (terminal.has_text(texts::PRESS_SPACE) ||
               terminal.has_text(texts::UD6_FORGOTTEN_BLANK)) {
        terminal.send(keys::SPACE);
    } else {
        terminal.send(keys::ESC);
    }
}

void key_home_velta8(PtyTerminal& terminal) {
    if (terminal.text(20, 13, 57) == texts::VELTA8_EXERCISE_EXIT) {
        terminal.send(terminal.cell(20, 16).background == 5 ? keys::ENTER : keys::UP);
    } else if (terminal.has_text(texts::PRESS_SPACE)) {
        terminal.send(keys::SPACE);
    } else {
        terminal.send(keys::ESC);
    }
}

// A course the launcher started ends with Ctrl+C; the launcher's title screen
// goes with Space.
void key_home_launcher(PtyTerminal& terminal) {
    terminal.send(terminal.children().empty() ? keys::SPACE : keys::CTRL_C);
}

const Program PROGRAMS[] = {
    // A course just started has not painted yet: the launcher's menu is still shown.
    {"launcher",
     [](const PtyTerminal& terminal) {
         return terminal.text(17, 25, 34) == texts::LAUNCHER_EXIT && terminal.children().empty();
     },
     key_home_launcher},
    {"ud6",
     [](const PtyTerminal& terminal) { return terminal.text(2, 22, 37) == texts::UD6_MENU_TITLE; },
     key_home_ud6},
    {"velta8",
     [](const PtyTerminal& terminal) {
         return terminal.text(10, 28, 29) == texts::VELTA8_EXERCISES;
     },
     key_home_velta8},
};

class TerminalFlood : public testing::TestWithParam<Program> {};

TEST_P(TerminalFlood, LeavesTheProgramAnsweringAndTheTerminalAsItWas) {
    const Program& program = GetParam();
    std::mt19937 random(7);
    int keys_sent = 0;
    // The flood's own keys may choose an exit item: the program is started again.
    for (int run = 0; keys_sent < FLOOD_KEYS; ++run) {
        Launch launch;
        launch.program = program.name;
        PtyTerminal terminal(launch);
        ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
        for (; keys_sent < FLOOD_KEYS && terminal.running(); keys_sent += KEYS_PER_BURST) {
            std::string burst;
            for (int i = 0; i < KEYS_PER_BURST; ++i) {
                burst += random_key(random);
            }
            terminal.send(burst);
            // A lone ESC now and then, as its own key.
            if (keys_sent % (5 * KEYS_PER_BURST) == 0) {
                terminal.send(keys::ESC);
            }
            ASSERT_TRUE(terminal.wait_for([&] {
                return terminal.at_key_wait() || !terminal.running();
            })) << "no key wait after "
                << keys_sent << " keys\n"
                << terminal.dump();
        }
        if (terminal.running()) {
            for (int key = 0; key < MOST_KEYS_HOME && !program.at_menu(terminal); ++key) {
                program.key_home(terminal);
                ASSERT_TRUE(terminal.wait_key_wait()) << terminal.dump();
            }
            ASSERT_TRUE(program.at_menu(terminal)) << terminal.dump();
            terminal.signal(SIGTERM);
        }
        const std::optional<int> status = terminal.wait_exit();
        ASSERT_TRUE(status.has_value()) << terminal.dump();
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 0) << "run " << run;
        }
        EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "")
            << "run " << run;
        EXPECT_TRUE(terminal.cursor_visible()) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalFlood, testing::ValuesIn(PROGRAMS),
                         [](const testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
