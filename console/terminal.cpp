// The terminal backend: paints the 80x25 grid centred in the terminal through
// the painter, reads the keyboard itself and decodes it, and puts the user's
// terminal back however the program ends, and while a child or a stop has it.

#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/cp866.h"
#include "console/keyboard.h"
#include "console/painter.h"
#include "console/terminal_caps.h"
#include "console/terminal_modes.h"
#include "console/terminal_style.h"
#include "console/terminal_type.h"
#include "console/too_small_notice.h"
#include "system/write_all.h"

namespace console {

namespace {

namespace modes = terminal_modes;

// ---- Locale and character set. ----

bool can_show(char32_t glyph) {
    const auto wide = static_cast<wchar_t>(glyph);
    char bytes[MB_LEN_MAX] = {};
    std::mbstate_t state{};
    return std::wcrtomb(bytes, wide, &state) != static_cast<std::size_t>(-1) && wcwidth(wide) == 1;
}

// The screen needs the Cyrillic letters, box drawing and blocks at least.
bool locale_shows_the_screen() {
    const bool multibyte = MB_CUR_MAX > 1;
    if (multibyte && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        return false;  // a multi-byte set other than UTF-8: the keyboard decoder reads neither
    }
    for (int byte = 128; byte <= 241; ++byte) {
        if (!can_show(CP866_GLYPHS[static_cast<std::size_t>(byte)])) {
            return false;
        }
    }
    return true;
}

// Takes the locale from the environment, or C.UTF-8 when that one cannot show
// the screen; returns the key decoder for its character set.
std::optional<KeyDecoder> set_up_locale() {
    std::setlocale(LC_ALL, "");
    if (!locale_shows_the_screen()) {
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr || !locale_shows_the_screen()) {
            return std::nullopt;
        }
    }
    if (MB_CUR_MAX > 1) {
        return KeyDecoder();
    }
    HighByteTable high_bytes{};
    for (int byte = 128; byte < 256; ++byte) {
        const std::wint_t wide = std::btowc(byte);
        if (wide != WEOF) {
            if (const auto code = cp866_byte(static_cast<char32_t>(wide))) {
                high_bytes[static_cast<std::size_t>(byte - 128)] = *code;
            }
        }
    }
    return KeyDecoder(high_bytes);
}

void complain(const char* message) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message);
}

// A character in the locale's character set.
std::string locale_bytes(wchar_t wide) {
    char bytes[MB_LEN_MAX] = {};
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, wide, &state);
    return length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, length);
}

std::array<std::string, 256> locale_glyph_bytes() {
    const std::array<char32_t, 256> glyphs = terminal_glyphs(can_show);
    std::array<std::string, 256> bytes;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        bytes[byte] = locale_bytes(static_cast<wchar_t>(glyphs[byte]));
    }
    return bytes;
}

// A size from LINES or COLUMNS; 0 when unset or no sensible number.
int size_from_environment(const char* name) {
    const char* const value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return 0;
    }
    char* end = nullptr;
    const long size = std::strtol(value, &end, 10);
    return *end == '\0' && size > 0 && size <= 10000 ? static_cast<int>(size) : 0;
}

// ---- Modes. ----

// Keys one at a time without echo, Ctrl+C still a signal, Enter as CR and 8-bit
// bytes as typed, no flow control; a line feed only moves down (the painter's
// cud1). Made from the modes in force, which are the user's at every call.
void take_program_modes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
        modes.c_lflag |= ISIG;
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP);
        modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    terminal_modes::take_flow_control();
}

// ---- The backend. ----

class TerminalBackend final : public Backend {
  public:
    TerminalBackend(KeyDecoder decoder, const TerminalCaps& caps, modes::SignalHandlers& signals)
        : decoder_(std::move(decoder)), signals_(signals), painter_(caps, locale_glyph_bytes()) {
        // Where the terminal reports no size: LINES and COLUMNS, else terminfo's.
        const int lines = size_from_environment("LINES");
        const int columns = size_from_environment("COLUMNS");
        rows_ = lines > 0 ? lines : caps.rows > 0 ? caps.rows : rows_;
        columns_ = columns > 0 ? columns : caps.columns > 0 ? caps.columns : columns_;
        check_size();
    }

    Key wait_key(const Screen& screen) override {
        // A key key_available found is being dropped: no paint until the
        // drop is over (see there).
        if (std::exchange(dropping_typed_ahead_, false) && !too_small_) {
            if (const auto key = decoder_.take()) {
                return *key;
            }
        }
        paint(screen);
        for (;;) {
            advance_clock();
            if (!too_small_) {
                if (const auto key = decoder_.take()) {
                    return *key;
                }
            }
            if (pump(decoder_.flush_delay_ms())) {
                paint(screen);
            }
        }
    }

    // The programs ask this only to drop the keys typed ahead of a screen
    // (while one waits, read it). The input is taken before the screen is
    // painted, and nothing is painted while keys are dropped: a key typed at
    // the screen once it shows is never taken for one typed ahead of it, however
    // late this process comes to read after the paint.
    bool key_available(const Screen& screen) override {
        pump(0);
        dropping_typed_ahead_ = !too_small_ && decoder_.has_key();
        if (!dropping_typed_ahead_) {
            paint(screen);
        }
        return dropping_typed_ahead_;
    }

    // The bell goes out with the next paint, in its write: a program that
    // beeps goes on to draw and wait at once, and what it draws meanwhile
    // comes with it (a wrong key: the glyph, the mark, the cursor's way back
    // and the bell in one write). Every paint comes before the program waits,
    // stops, hands the terminal over or ends.
    void bell(const Screen& /*screen*/) override { bell_pending_ = true; }

    std::int32_t clock_seconds() override {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
    }

    std::int32_t monotonic_seconds() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(now.tv_sec));
    }

    std::int64_t monotonic_milliseconds() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    }

    void suspend(const Screen& screen) override {
        // The screen up to date, and the terminal given back as at exit.
        paint(screen, painter_.exit_sequence());
        // Keys read but not yet taken were typed at this screen; after the child
        // they would act on a screen nobody typed them at.
        decoder_.reset();
        modes::set_terminal_taken(false);
        modes::send_input_modes(modes::INPUT_MODES_OFF);
        modes::restore_user_modes(true);
        // Ctrl+Z stops the child and this process with it. Our own handler
        // would take the terminal back from the child. (Started with the stop
        // ignored, the child ignores it too, and so does this.)
        sigaction(SIGTSTP, nullptr, &own_stop_);
        if (own_stop_.sa_handler != SIG_IGN) {
            struct sigaction stop {};
            stop.sa_handler = SIG_DFL;
            sigemptyset(&stop.sa_mask);
            sigaction(SIGTSTP, &stop, nullptr);
        }
    }

    // The child has drawn over the screen: everything is painted afresh next
    // time. Keys typed while it was ending were meant for it, and whatever
    // modes it left on are switched off.
    void resume() override {
        sigaction(SIGTSTP, &own_stop_, nullptr);
        take_terminal();
        take_back_input();
        check_size();
    }

    // The program's modes and its screen; from here on a signal gives the
    // terminal back.
    void take_terminal() {
        take_program_modes();
        modes::set_terminal_taken(true);
        const std::string enter = painter_.enter();
        modes::send_input_modes(enter);
    }

    // Everything a paint sends, and `after` with it, in one write.
    void paint(const Screen& screen, std::string_view after = {}) {
        std::string bytes =
            too_small_ ? painter_.paint_notice(notice_lines()) : painter_.paint(screen);
        if (bell_pending_) {
            bytes += '\a';
            bell_pending_ = false;
        }
        bytes += after;
        if (!bytes.empty()) {
            [[maybe_unused]] const int error = sys::write_all(STDOUT_FILENO, bytes);
        }
    }

  private:
    void take_back_input() {
        tcflush(STDIN_FILENO, TCIFLUSH);
        decoder_.reset();
        modes::send_input_modes(modes::INPUT_MODES_ON);
    }

    // A window too small at start is asked once to become large enough (the
    // xterm window-size request; many terminals honour it, the others ignore it).
    void ask_for_the_screen_size() {
        const std::string request = "\x1b[8;" + std::to_string(std::max(rows_, SCREEN_ROWS)) + ";" +
                                    std::to_string(std::max(columns_, SCREEN_COLUMNS)) + "t";
        modes::send_input_modes(request);
    }

    // The too-small notice in the locale's characters, cut to the window.
    std::vector<PlacedText> notice_lines() const {
        std::vector<PlacedText> lines;
        for (const NoticeLine& line : too_small_notice(rows_, columns_)) {
            PlacedText placed{line.row, line.column, {}};
            const std::size_t room = static_cast<std::size_t>(std::max(0, columns_ - line.column));
            for (std::size_t i = 0; i < line.text.size() && i < room; ++i) {
                placed.text += locale_bytes(line.text[i]);
            }
            lines.push_back(std::move(placed));
        }
        return lines;
    }

    // Takes the terminal's size after a resize (or a child's run, or a stop)
    // and has the whole screen painted again.
    void check_size() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows_ = size.ws_row;
            columns_ = size.ws_col;
        }
        too_small_ = rows_ < SCREEN_ROWS || columns_ < SCREEN_COLUMNS;
        if (too_small_) {
            decoder_.reset();  // keys typed at the notice are dropped: nobody saw them land
            if (!asked_for_size_) {
                asked_for_size_ = true;
                ask_for_the_screen_size();
            }
        }
        painter_.resize(rows_, columns_);
        modes::set_exit_sequence(painter_.exit_sequence());
    }

    void advance_clock() {
        const auto now = std::chrono::steady_clock::now();
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_tick_);
        if (passed.count() > 0) {
            decoder_.elapse(static_cast<int>(std::min<long long>(passed.count(), INT_MAX)));
            last_tick_ += passed;
        }
    }

    // Waits up to `timeout_ms` (-1: for ever) for input, a resize or a continue,
    // and takes what came. True when the screen must be painted afresh.
    bool pump(int timeout_ms) {
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
        const int ready = poll(watched, 2, timeout_ms);
        advance_clock();
        if (ready < 0) {
            if (errno == EINTR) {
                return false;
            }
            throw InputEnded("the terminal cannot be read");
        }
        // Input first: keys that came before the resize was seen were typed at the
        // old size.
        if (watched[0].revents != 0) {
            read_input();
        }
        if ((watched[1].revents & POLLIN) == 0) {
            return false;
        }
        if (signals_.take_wakes().continued) {
            // Stopped and continued: the shell has had the terminal meanwhile
            // and drawn over the screen.
            take_terminal();
            modes::send_input_modes(modes::INPUT_MODES_ON);
        }
        check_size();
        return true;
    }

    void read_input() {
        char bytes[256];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got == 0) {
            throw InputEnded("the terminal's input has ended");
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                return;
            }
            throw InputEnded("the terminal cannot be read");
        }
        if (!too_small_) {
            decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
        }
    }

    KeyDecoder decoder_;
    modes::SignalHandlers& signals_;
    Painter painter_;
    int rows_ = SCREEN_ROWS;
    int columns_ = SCREEN_COLUMNS;
    bool too_small_ = false;
    bool asked_for_size_ = false;
    bool bell_pending_ = false;
    bool dropping_typed_ahead_ = false;  // key_available found a key
    std::chrono::steady_clock::time_point last_tick_ = std::chrono::steady_clock::now();
    struct sigaction own_stop_ {};
};

// What the terminal TERM names can do; none, after saying why, where it is no
// full-screen terminal.
std::optional<TerminalCaps> full_screen_caps() {
    const char* const terminal_type = std::getenv("TERM");
    if (terminal_type == nullptr || *terminal_type == '\0' ||
        std::strcmp(terminal_type, "dumb") == 0) {
        complain("TERM names no full-screen terminal");
        return std::nullopt;
    }
    if (const char* const problem = terminal_type_problem(terminal_type)) {
        complain(problem);
        return std::nullopt;
    }
    std::optional<TerminalCaps> caps = load_terminal_caps(terminal_type, STDOUT_FILENO);
    if (!caps || caps->cursor_address.empty()) {
        complain("TERM names no full-screen terminal");
        return std::nullopt;
    }
    return caps;
}

}  // namespace

int run_on_terminal(int (*program)()) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        complain("standard input and output must be a terminal");
        return 1;
    }
    std::optional<KeyDecoder> decoder = set_up_locale();
    if (!decoder) {
        complain("the locale cannot show Cyrillic letters and box drawing; try LANG=C.UTF-8");
        return 1;
    }
    std::optional<TerminalCaps> caps = full_screen_caps();
    if (!caps) {
        return 1;
    }

    modes::save_user_modes();
    modes::SignalHandlers handlers;

    int status = 1;
    std::string failure;
    try {
        TerminalBackend terminal(std::move(*decoder), *caps, handlers);
        terminal.take_terminal();
        modes::send_input_modes(modes::INPUT_MODES_ON);
        const BackendScope scope(terminal);
        status = program();
        terminal.paint(screen());
    } catch (const InputEnded&) {
        status = 1;
    } catch (const std::exception& error) {
        failure = error.what();
        status = 1;
    } catch (...) {
        failure = "an unknown error";
        status = 1;
    }
    modes::give_back_terminal();
    if (!failure.empty()) {
        complain(failure.c_str());
    }
    return status;
}

}  // namespace console
