// The terminal backend: paints the 80x25 grid into the top-left corner of the
// terminal through ncursesw, reads the keyboard itself and decodes it, and puts
// the user's terminal back however the program ends. The only file with ncurses.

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

#include "console/console.h"
#include "console/cp866.h"
#include "console/keyboard.h"
#include "console/terminal_modes.h"
#include "console/terminal_style.h"
#include "console/terminal_type.h"
#include "console/too_small_notice.h"

// The function forms only: curses' macros (clear, move, erase...) would rewrite
// names of our own.
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS
#endif
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 &&
                  COLOR_BLUE == 4 && COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7,
              "the colour table counts in curses' order");

namespace console {

namespace {

namespace modes = terminal_modes;

void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// tigetstr's answer is null for a capability the terminal lacks, and -1 for a
// name that is no string capability.
bool is_capability(const char* capability) {
    return capability != nullptr && reinterpret_cast<std::intptr_t>(capability) != -1;
}

void append_capability(std::string& out, const char* capability) {
    if (is_capability(capability)) {
        out += capability;
    }
}

// Cursor to the bottom row, normal attributes and colours, cursor shown, the
// alternate screen left: as endwin leaves a terminal of `rows` rows.
void prepare_exit_sequence(int rows) {
    std::string sequence;
    const char* const move = tigetstr("cup");
    if (is_capability(move)) {
        append_capability(sequence, tiparm(move, rows > 0 ? rows - 1 : 0, 0));
    }
    for (const char* name : {"sgr0", "op", "cnorm", "rmcup"}) {
        append_capability(sequence, tigetstr(name));
    }
    modes::set_exit_sequence(sequence);
}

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

// ---- The backend. ----

// Foreground 0-15 by background 0-7.
constexpr std::size_t PAIR_COMBINATIONS = std::size_t{16} * 8;

class TerminalBackend final : public Backend {
  public:
    TerminalBackend(KeyDecoder decoder, modes::SignalHandlers& signals)
        : decoder_(std::move(decoder)), signals_(signals), glyphs_(terminal_glyphs(can_show)) {
        if (has_colors() && start_color() == OK) {
            // The bright colours need a pair for each of the 16 x 8 combinations.
            colours_ = usable_colours(COLORS >= 16 && COLOR_PAIRS >= 16 * 8 ? 16 : COLORS, false);
        }
        const int combinations = colours_ >= 16 ? 16 * 8 : 8 * 8;
        grey_on_black_is_pair_0_ = COLOR_PAIRS <= combinations;
        check_size();
        if (too_small_) {
            ask_for_the_screen_size();
        }
    }

    Key wait_key(const Screen& screen) override {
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

    bool key_available(const Screen& screen) override {
        paint(screen);
        if (pump(0)) {
            paint(screen);
        }
        return !too_small_ && decoder_.has_key();
    }

    // BEL straight to standard output, after the screen is up to date: curses'
    // beep() may flash the screen instead.
    void bell(const Screen& screen) override {
        paint(screen);
        write_all(STDOUT_FILENO, "\a", 1);
    }

    std::int32_t clock_seconds() override {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
    }

    std::int32_t monotonic_seconds() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(now.tv_sec));
    }

    void suspend(const Screen& screen) override {
        paint(screen);
        // Keys read but not yet taken were typed at this screen; after the child
        // they would act on a screen nobody typed them at.
        decoder_.reset();
        def_prog_mode();
        endwin();
        modes::set_terminal_taken(false);
        modes::send_input_modes(modes::INPUT_MODES_OFF);
        modes::restore_user_modes(true);
        // Ctrl+Z stops the child and this process with it. Curses' own handler
        // would paint this screen over the child's when both go on. (Started
        // with the stop ignored, the child ignores it too, and so does this.)
        sigaction(SIGTSTP, nullptr, &curses_stop_);
        if (curses_stop_.sa_handler != SIG_IGN) {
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
        sigaction(SIGTSTP, &curses_stop_, nullptr);
        modes::set_terminal_taken(true);
        reset_prog_mode();
        take_back_input();
        cursor_visible_ = -1;
        check_size();
    }

    void paint(const Screen& screen) {
        if (too_small_) {
            show_too_small_notice();
            return;
        }
        if (!shown_valid_) {
            werase(stdscr);
        }
        for (int row = 0; row < SCREEN_ROWS; ++row) {
            // Only the rows changed since the last paint, and of them only the
            // cells that differ from what is shown, go to curses.
            std::uint64_t& painted = painted_stamps_[static_cast<std::size_t>(row)];
            const std::uint64_t stamp = screen.row_stamp(row + 1);
            if (shown_valid_ && stamp == painted) {
                continue;
            }
            painted = stamp;
            for (int column = 0; column < SCREEN_COLUMNS; ++column) {
                const Cell& cell = screen.cell(row + 1, column + 1);
                Cell& shown =
                    shown_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                if (!shown_valid_ || cell != shown) {
                    put_cell(row, column, cell);
                    shown = cell;
                }
            }
        }
        shown_valid_ = true;
        const int row = screen.cursor_row();
        const int column = screen.cursor_column();
        wmove(stdscr, row - 1, column - 1);
        // As on the PC, the cursor vanishes in a full block.
        const bool visible = screen.cell(row, column).ch != FULL_BLOCK;
        if (!visible) {
            show_cursor(false);
        }
        wrefresh(stdscr);
        if (visible) {
            show_cursor(true);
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
        const std::string request = "\x1b[8;" + std::to_string(std::max(LINES, SCREEN_ROWS)) + ";" +
                                    std::to_string(std::max(COLS, SCREEN_COLUMNS)) + "t";
        modes::send_input_modes(request);
    }

    void put_cell(int row, int column, const Cell& cell) {
        const TerminalStyle style = terminal_style(cell, colours_);
        attr_t attributes = A_NORMAL;
        if (style.bold) {
            attributes |= A_BOLD;
        }
        if (style.blink) {
            attributes |= A_BLINK;
        }
        if (style.reverse) {
            attributes |= A_REVERSE;
        }
        const wchar_t text[2] = {static_cast<wchar_t>(glyphs_[cell.ch]), L'\0'};
        cchar_t character{};
        setcchar(&character, text, attributes, pair_for(style), nullptr);
        // In the bottom-right cell the cursor cannot move on and curses says ERR,
        // but the cell is set.
        mvwadd_wch(stdscr, row, column, &character);
    }

    // Colour pairs are made as the screen first needs them.
    short pair_for(const TerminalStyle& style) {
        if (colours_ < 8) {
            return 0;
        }
        if (grey_on_black_is_pair_0_ && style.foreground == COLOR_WHITE &&
            style.background == COLOR_BLACK) {
            return 0;  // too few pairs for every combination: pair 0 is white on black
        }
        const auto index = static_cast<std::size_t>(style.foreground * 8 + style.background);
        if (pairs_[index] == 0 && next_pair_ < COLOR_PAIRS) {
            init_pair(next_pair_, style.foreground, style.background);
            pairs_[index] = next_pair_++;
        }
        return pairs_[index];
    }

    void show_cursor(bool visible) {
        const int wanted = visible ? 1 : 0;
        if (cursor_visible_ != wanted) {
            curs_set(wanted);
            cursor_visible_ = wanted;
        }
    }

    void show_too_small_notice() {
        werase(stdscr);
        wattrset(stdscr, A_NORMAL);
        for (const NoticeLine& line : too_small_notice(LINES, COLS)) {
            mvwaddnwstr(stdscr, line.row, line.column, line.text.c_str(), COLS - line.column);
        }
        show_cursor(false);
        wrefresh(stdscr);
        shown_valid_ = false;
    }

    // Takes the terminal's size after a resize (or a child's run) and has the
    // whole screen painted again.
    void check_size() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
            (size.ws_row != LINES || size.ws_col != COLS)) {
            resize_term(size.ws_row, size.ws_col);
        }
        too_small_ = LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS;
        if (too_small_) {
            decoder_.reset();  // keys typed at the notice are dropped: nobody saw them land
        }
        shown_valid_ = false;
        clearok(curscr, TRUE);
        prepare_exit_sequence(LINES);
    }

    void advance_clock() {
        const auto now = std::chrono::steady_clock::now();
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_tick_);
        if (passed.count() > 0) {
            decoder_.elapse(static_cast<int>(std::min<long long>(passed.count(), INT_MAX)));
            last_tick_ += passed;
        }
    }

    // Waits up to `timeout_ms` (-1: for ever) for input or a resize, and takes
    // what came. True when the terminal changed size.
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
            reset_prog_mode();
            modes::send_input_modes(modes::INPUT_MODES_ON);
            cursor_visible_ = -1;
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
    std::array<char32_t, 256> glyphs_{};
    std::array<std::array<Cell, SCREEN_COLUMNS>, SCREEN_ROWS> shown_{};
    std::array<std::uint64_t, SCREEN_ROWS> painted_stamps_{};
    bool shown_valid_ = false;
    bool too_small_ = false;
    int cursor_visible_ = -1;
    int colours_ = 0;
    bool grey_on_black_is_pair_0_ = false;
    std::array<short, PAIR_COMBINATIONS> pairs_{};
    short next_pair_ = 1;
    std::chrono::steady_clock::time_point last_tick_ = std::chrono::steady_clock::now();
    struct sigaction curses_stop_ {};
};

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
    const char* const terminal_type = std::getenv("TERM");
    if (terminal_type == nullptr || *terminal_type == '\0' ||
        std::strcmp(terminal_type, "dumb") == 0) {
        complain("TERM names no full-screen terminal");
        return 1;
    }

    // The window's own size, whatever LINES and COLUMNS say: a stale or absurd
    // value there would stop curses from starting at all.
    use_tioctl(TRUE);
    if (const char* const problem = terminal_type_problem(terminal_type)) {
        complain(problem);
        return 1;
    }

    modes::save_user_modes();
    // Installed before curses starts, so that it keeps its hands off them.
    modes::SignalHandlers handlers;
    // Curses changes the modes as it starts: from here on a signal puts them
    // back, and writes the exit sequence too once it is known.
    modes::set_terminal_taken(true);
    SCREEN* const session = newterm(nullptr, stdout, stdin);
    if (session == nullptr) {
        modes::set_terminal_taken(false);
        modes::restore_user_modes(true);
        complain("the terminal cannot be set up for its window");
        return 1;
    }
    set_term(session);
    prepare_exit_sequence(LINES);
    cbreak();  // Ctrl+C still raises SIGINT
    noecho();
    nonl();
    meta(stdscr, TRUE);
    keypad(stdscr, FALSE);  // keys are decoded from the raw bytes
    typeahead(-1);          // every paint completes, even with keys waiting
    set_escdelay(ESC_TIMEOUT_MS);
    modes::take_flow_control();
    def_prog_mode();  // what curses puts back after a child and a stop
    modes::send_input_modes(modes::INPUT_MODES_ON);

    int status = 1;
    std::string failure;
    try {
        TerminalBackend terminal(std::move(*decoder), handlers);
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
    endwin();
    modes::set_terminal_taken(false);
    modes::send_input_modes(modes::INPUT_MODES_OFF);
    modes::restore_user_modes(true);
    delscreen(session);
    if (!failure.empty()) {
        complain(failure.c_str());
    }
    return status;
}

}  // namespace console
