// Every program at a terminal that misbehaves: no terminal at all, an unknown
// or dumb TERM, a locale without Cyrillic, a window made too small and large
// again, signals at a key wait, the terminal closed. Nothing may crash or hang,
// and the user's terminal modes are always as they were.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

struct Program {
    const char* name;
    int (*logic)();
};

constexpr Program PROGRAMS[] = {
    {"launcher", fresh_launcher},
    {"ud6", fresh_ud6},
    {"velta8", fresh_velta8},
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

std::string program_name(const testing::TestParamInfo<Program>& info) {
    return info.param.name;
}

// The screen every program shows first, as its logic draws it.
console::Screen first_screen(const Program& program) {
    const std::vector<console::Screen> screens =
        scripted_screens(program.logic, [](console::ScriptedBackend&) {});
    return screens.empty() ? console::Screen{} : screens.front();
}

Launch launch_of(const Program& program) {
    Launch launch;
    launch.program = program.name;
    return launch;
}

int line_count(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool screen_is_blank(const PtyTerminal& terminal) {
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        if (terminal.row_text(row) != std::string(console::SCREEN_COLUMNS, ' ')) {
            return false;
        }
    }
    return true;
}

class EveryProgram : public testing::TestWithParam<Program> {};

TEST_P(EveryProgram, RefusesWithOneLineWhenInputIsNotATerminal) {
    for (const bool output_to_terminal : {true, false}) {
        const PlainRun run = run_without_terminal(GetParam().name, output_to_terminal);
        ASSERT_TRUE(WIFEXITED(run.wait_status)) << "wait status " << run.wait_status;
        EXPECT_EQ(WEXITSTATUS(run.wait_status), 1);
        EXPECT_EQ(line_count(run.error_output), 1) << run.error_output;
        EXPECT_NE(run.error_output.find("terminal"), std::string::npos) << run.error_output;
    }
}

TEST_P(EveryProgram, RefusesAnUnknownOrDumbTerminalAndLeavesItAsItWas) {
    for (const char* const term : {"no-such-terminal-type", "dumb", ""}) {
        Launch launch = launch_of(GetParam());
        launch.term = term;
        PtyTerminal terminal(launch);
        const std::optional<int> status = terminal.wait_exit();
        ASSERT_TRUE(status.has_value()) << "TERM=" << term << "\n" << terminal.dump();
        ASSERT_TRUE(WIFEXITED(*status)) << "TERM=" << term;
        EXPECT_EQ(WEXITSTATUS(*status), 1) << "TERM=" << term;
        EXPECT_TRUE(terminal.has_text("TERM")) << "TERM=" << term << "\n" << terminal.dump();
        EXPECT_EQ(line_count(terminal.output()), 1) << "TERM=" << term << "\n" << terminal.output();
        EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
    }
}

TEST_P(EveryProgram, ShowsItsScreenUnderALocaleWithoutCyrillic) {
    Launch launch = launch_of(GetParam());
    launch.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
    PtyTerminal terminal(launch);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, first_screen(GetParam()))));
}

// Eight colours: the bright ones come as bold dark ones.
TEST_P(EveryProgram, ShowsItsScreenOnAnEightColourTerminal) {
    Launch launch = launch_of(GetParam());
    launch.term = "xterm";
    PtyTerminal terminal(launch);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, first_screen(GetParam()))));
}

TEST_P(EveryProgram, TooSmallWindowShowsANoticeDropsKeysAndRepaintsWhenLargeAgain) {
    PtyTerminal terminal(launch_of(GetParam()));
    const console::Screen screen = first_screen(GetParam());
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, screen)));

    terminal.resize(20, 60);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("80x25"); })) << terminal.dump();
    // Keys typed at the notice are dropped: nobody saw where they would land.
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    ASSERT_TRUE(terminal.wait_input_read());
    terminal.resize(24, 80);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.has_text("80x25"); })) << terminal.dump();

    terminal.resize(25, 80);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, screen)));
    // A larger window shows the screen in its middle, blank around it.
    terminal.resize(31, 101);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, screen, WAIT_TIMEOUT, {3, 10})));
    const std::string blank_row(101, ' ');
    for (const int row : {1, 2, 3, 29, 30, 31}) {
        EXPECT_EQ(terminal.row_text(row), blank_row) << row << "\n" << terminal.dump();
    }
    for (const int row : {4, 16, 28}) {
        EXPECT_EQ(terminal.text(row, 1, 10), std::string(10, ' ')) << row << "\n"
                                                                   << terminal.dump();
        EXPECT_EQ(terminal.text(row, 91, 11), std::string(11, ' ')) << row << "\n"
                                                                    << terminal.dump();
    }
    EXPECT_TRUE(terminal.running());
}

class ProgramAndSignal : public testing::TestWithParam<std::tuple<Program, int>> {};

TEST_P(ProgramAndSignal, EndsAtAKeyWaitWithTheTerminalRestored) {
    const auto& [program, signal_number] = GetParam();
    PtyTerminal terminal(launch_of(program));
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, first_screen(program))));
    if (signal_number == SIGINT) {
        terminal.send(keys::CTRL_C);  // through the terminal, as a person sends it
    } else {
        terminal.signal(signal_number);
    }
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after signal " << signal_number;
    EXPECT_TRUE(WIFSIGNALED(*status) || WIFEXITED(*status));
    EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
    // The screen the user had before is back, with the cursor.
    EXPECT_TRUE(screen_is_blank(terminal)) << terminal.dump();
    EXPECT_TRUE(terminal.cursor_visible());
}

std::string program_and_signal_name(const testing::TestParamInfo<std::tuple<Program, int>>& info) {
    const int signal_number = std::get<1>(info.param);
    const std::string name =
        signal_number == SIGINT ? "CtrlC" : "SIG" + std::string(sigabbrev_np(signal_number));
    return std::string(std::get<0>(info.param).name) + "_" + name;
}

// Ctrl+Z gives the terminal back as exit does (the alternate screen left) and,
// once the program goes on, takes it again and paints the screen afresh. No
// shell controls the program's process group here, so the kernel drops the stop
// and the program goes on at once.
TEST_P(EveryProgram, CtrlZGivesTheTerminalBackAndTakesItAgain) {
    PtyTerminal terminal(launch_of(GetParam()));
    const console::Screen screen = first_screen(GetParam());
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, screen)));
    const std::size_t before = terminal.output().size();
    terminal.send("\x1a");
    EXPECT_TRUE(terminal.wait_for([&] {
        const std::string after = terminal.output().substr(before);
        const std::size_t left = after.find("\x1b[?1049l");
        return left != std::string::npos && after.find("\x1b[?1049h", left) != std::string::npos;
    })) << testing::PrintToString(terminal.output().substr(before));
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, screen)));
    ASSERT_TRUE(terminal.wait_key_wait());
    EXPECT_NE(modes_difference(terminal.modes_at_start(), terminal.modes()), "")
        << "the program's own modes are back";
    EXPECT_TRUE(terminal.running());
}

TEST_P(EveryProgram, EndsWhenItsTerminalIsClosed) {
    PtyTerminal terminal(launch_of(GetParam()));
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, first_screen(GetParam()))));
    terminal.close_terminal();
    EXPECT_TRUE(terminal.wait_exit().has_value()) << "still running with no terminal";
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram, testing::ValuesIn(PROGRAMS), program_name);
INSTANTIATE_TEST_SUITE_P(Programs, ProgramAndSignal,
                         testing::Combine(testing::ValuesIn(PROGRAMS),
                                          testing::Values(SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2,
                                                          SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                                          SIGIO, SIGPWR)),
                         program_and_signal_name);

}  // namespace
}  // namespace e2e
