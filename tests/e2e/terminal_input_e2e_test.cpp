// What reaches the programs through the terminal besides typed keys, and the
// terminal they start in: flow-control keys, keys typed while a course ends,
// escape sequences over a slow link, pastes and mouse reports, absurd LINES and
// COLUMNS, and a window too small for the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include "console/too_small_notice.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/launcher_screens.h"
#include "tests/e2e/screen_texts.h"

namespace e2e {
namespace {

std::string utf8_of(const std::wstring& text) {
    std::string out;
    for (const wchar_t wide : text) {
        const auto c = static_cast<char32_t>(wide);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::size_t count_of(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(TerminalInput, CtrlSAndCtrlQAreKeysAndDoNotFreezeTheScreen) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())));
    EXPECT_NE(terminal.modes_at_start().c_iflag & IXON, 0U) << "the shell's flow control";
    EXPECT_EQ(terminal.modes().c_iflag & IXON, 0U) << "off while the program runs";
    terminal.send(keys::SPACE);
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu())));
    terminal.send("\x13");  // Ctrl+S
    terminal.send(keys::DOWN);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu(1), 3s)))
        << "the output is held";
    terminal.send("\x11");  // Ctrl+Q
    terminal.send(keys::DOWN);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu(2))));
    terminal.send(keys::ENTER);
    expect_clean_exit(terminal);
}

// Ctrl+C ends the course; the Enter typed right after it was meant for the
// course, and must not choose a menu item.
TEST(TerminalInput, KeysTypedWhileACourseEndsAreDropped) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(start_initial_course(terminal));
    terminal.send("\x03\r");
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu())));
    ASSERT_TRUE(terminal.wait_key_wait());
    EXPECT_TRUE(terminal.children().empty()) << "the course was started again";
    EXPECT_TRUE(same_screen(screen_difference(terminal, launcher_menu())));
}

TEST(TerminalInput, CursorKeyWhoseBytesComeSlowlyIsOneKey) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())));
    terminal.send(keys::SPACE);
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu())));
    terminal.send_slowly(keys::DOWN, 40ms);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu(1))));
    terminal.send_slowly(keys::DOWN_APPLICATION, 40ms);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu(2))));
}

TEST(TerminalInput, PastedTextAndTerminalReportsAreNoKeys) {
    PtyTerminal terminal(launcher_launch());
    const console::Screen title = launcher_title();
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, title)));
    EXPECT_NE(terminal.output().find("\x1b[?2004h"), std::string::npos) << "bracketed paste on";
    EXPECT_NE(terminal.output().find("\x1b[?1000l"), std::string::npos) << "mouse reports off";
    // A Space or Enter in any of these would leave the title screen.
    terminal.send("\x1b[200~ hello\r\x1b[201~");
    terminal.send("\x1b[M !!\x1b[M#!!");        // a click as an old mouse mode reports it
    terminal.send("\x1b[<0;1;1M\x1b[<0;1;1m");  // and as the SGR mode does
    terminal.send("\x1b]11;rgb:0000/0000/0000\x07\x1b[I");
    ASSERT_TRUE(terminal.wait_key_wait());
    EXPECT_TRUE(same_screen(screen_difference(terminal, title)));
    terminal.send(keys::SPACE);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu())));
    terminal.send(keys::DOWN);
    terminal.send(keys::DOWN);
    terminal.send(keys::ENTER);
    expect_clean_exit(terminal);
    const std::size_t last_on = terminal.output().rfind("\x1b[?2004h");
    ASSERT_NE(last_on, std::string::npos);
    EXPECT_NE(terminal.output().find("\x1b[?2004l", last_on), std::string::npos)
        << "bracketed paste off at exit";
}

// A course may leave mouse reporting on: the launcher switches it off again,
// and bracketed paste back on, when it takes the terminal back.
TEST(TerminalInput, InputModesAreSetAgainAfterACourse) {
    PtyTerminal terminal(launcher_launch());
    ASSERT_TRUE(start_initial_course(terminal));
    terminal.send(keys::CTRL_C);
    ASSERT_TRUE(same_screen(wait_for_screen(terminal, launcher_menu())));
    ASSERT_TRUE(terminal.wait_key_wait());
    const std::size_t course_off = terminal.output().rfind("\x1b[?2004l");
    ASSERT_NE(course_off, std::string::npos) << "the course switched bracketed paste off";
    EXPECT_NE(terminal.output().find("\x1b[?1000l", course_off), std::string::npos);
    EXPECT_NE(terminal.output().find("\x1b[?2004h", course_off), std::string::npos);
}

TEST(TerminalInput, AbsurdLinesAndColumnsGiveWayToTheWindowSize) {
    for (const char* const value : {"32768", "40000", "99999999999", "0", "-3", "many"}) {
        Launch launch = launcher_launch();
        launch.environment = {{"LINES", value}, {"COLUMNS", value}};
        PtyTerminal terminal(launch);
        EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())))
            << "LINES=COLUMNS=" << value << "\n"
            << terminal.output();
    }
}

TEST(TooSmallWindow, TerminalThatHonoursTheSizeRequestIsMadeLargeEnough) {
    Launch launch = launcher_launch();
    launch.rows = 24;
    launch.honours_size_request = true;
    PtyTerminal terminal(launch);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())));
    EXPECT_EQ(count_of(terminal.output(), "\x1b[8;25;80t"), 1U);
}

TEST(TooSmallWindow, WindowThatStaysSmallShowsBothSizesAndTheWayOut) {
    Launch launch = launcher_launch();
    launch.rows = 24;
    PtyTerminal terminal(launch);
    const std::vector<console::NoticeLine> notice = console::too_small_notice(24, 80);
    ASSERT_FALSE(notice.empty());
    const auto shows_notice = [&] {
        for (const console::NoticeLine& line : notice) {
            const std::string text = utf8_of(line.text);
            if (terminal.text(line.row + 1, line.column + 1, static_cast<int>(line.text.size())) !=
                text) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(terminal.wait_for(shows_notice)) << terminal.dump();
    EXPECT_TRUE(terminal.has_text("80x25"));
    EXPECT_TRUE(terminal.has_text("80x24"));
    EXPECT_TRUE(terminal.has_text("Ctrl+C"));

    // Asked once, at start; a window made small later is not resized.
    terminal.resize(20, 60);
    EXPECT_TRUE(terminal.wait_for([&] { return terminal.has_text("60x20"); })) << terminal.dump();
    terminal.resize(25, 80);
    EXPECT_TRUE(same_screen(wait_for_screen(terminal, launcher_title())));
    EXPECT_EQ(count_of(terminal.output(), "\x1b[8;25;80t"), 1U);
    terminal.send(keys::CTRL_C);
    const std::optional<int> status = terminal.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(modes_difference(terminal.modes_at_start(), terminal.modes()), "");
}

}  // namespace
}  // namespace e2e
