// The benchmarks' pseudo-terminal over the shared library: the program starts
// with the caller's environment but a UTF-8 locale and TERM=xterm-256color.

#include "bench/pty_session.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <string_view>

extern char** environ;

namespace bench {

namespace {

// Matched as prefixes. LC_ has no equals sign and so covers every locale category, while LANG=
// leaves LANGUAGE alone. LINES and COLUMNS are dropped and not set again, because curses would
// believe them over the terminal's real size.
constexpr std::array<std::string_view, 5> REPLACED = {"TERM=", "LANG=", "LC_",
                                                      "LINES=", "COLUMNS="};

// Needs at least the program's name in argv: at(0) throws if it is empty.
vtscreen::PtyLaunch launch_of(const std::vector<std::string>& argv, const std::string& directory) {
    vtscreen::PtyLaunch launch;
    launch.path = argv.at(0);
    launch.argv = argv;
    launch.directory = directory;
    launch.search_path = true;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const bool replaced =
            std::any_of(REPLACED.begin(), REPLACED.end(),
                        [&](std::string_view prefix) { return text.rfind(prefix, 0) == 0; });
        if (!replaced) {
            launch.environment.push_back(text);
        }
    }
    // Added after the filter has removed the caller's own values, so the program finds just one
    // TERM and one LANG.
    launch.environment.push_back(std::string("TERM=") + TERMINAL_TYPE);
    launch.environment.emplace_back("LANG=C.UTF-8");
    return launch;
}

}  // namespace

// When the program asks the terminal something, the screen's answer goes back to it as input. The
// callback holds this, so the session must stay at one address while it lives.
PtySession::PtySession(const std::vector<std::string>& argv, const std::string& directory)
    : process_(launch_of(argv, directory)),
      screen_(25, 80, [this](std::string_view answer) { process_.write_all(answer); }) {}

PtySession::~PtySession() = default;

bool PtySession::running() {
    return process_.running();
}

bool PtySession::pump(int timeout_ms) {
    // Only the bytes after this mark are fed to the screen, so nothing is drawn twice: with 100
    // held and 20 new, the screen gets 20.
    const std::size_t before = recent_output_.size();
    if (!process_.read_some(recent_output_, timeout_ms)) {
        return false;
    }
    const std::string_view got = std::string_view(recent_output_).substr(before);
    bytes_received_ += got.size();
    screen_.feed(got);
    return true;
}

std::string PtySession::take_output() {
    std::string output;
    output.swap(recent_output_);
    return output;
}

void PtySession::send(std::string_view bytes) {
    // The count is taken before the keys are written. Afterwards the program might already have
    // read them, and sleeping_for_input would wait for a change that had been missed.
    read_at_send_ = test_support::bytes_read_by(process_.pid());
    keys_unread_ = true;
    process_.write_all(bytes);
}

// Asleep in a wait for input with the keys sent read and nothing of its output
// left for us to take.
bool PtySession::sleeping_for_input() const {
    // The terminal side tells what the program has yet to read, the master side what we have yet
    // to take.
    int unread_input = 0;
    ioctl(process_.terminal_side(), TIOCINQ, &unread_input);
    int unread_output = 0;
    ioctl(process_.master(), FIONREAD, &unread_output);
    if (unread_input != 0 || unread_output != 0) {
        return false;
    }
    // An empty input queue alone does not prove that the keys were read, so the program's count of
    // bytes read must also have moved since send.
    if (keys_unread_ && test_support::bytes_read_by(process_.pid()) == read_at_send_) {
        return false;
    }
    return test_support::asleep_at_wait(process_.pid());
}

bool PtySession::wait_idle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        while (pump(0)) {
        }
        // What it wrote last may still be on its way through the terminal: it
        // is idle once a millisecond of its sleep has brought nothing more.
        if (sleeping_for_input() && !pump(1) && sleeping_for_input()) {
            // The keys are accounted for, so a later wait with nothing sent does not look for
            // another read.
            keys_unread_ = false;
            return true;
        }
        if (!running()) {
            return false;
        }
        // Waits up to a millisecond for output, which keeps the loop from spinning while the
        // program works.
        pump(1);
    }
    return false;
}

void PtySession::read_for(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < until;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        // The cast rounds down, so 0.4 ms left would become a timeout of 0 and a busy loop. One
        // more millisecond prevents that, at the price of a slight overrun.
        pump(static_cast<int>(left.count()) + 1);
    }
}

ProcessFigures PtySession::figures() const {
    return test_support::process_figures(process_.pid());
}

std::string PtySession::cell(int row, int column) const {
    std::string out;
    // Callers count rows and columns from 1, the screen from 0.
    vtscreen::append_utf8(out, screen_.cell(row - 1, column - 1).code_point);
    return out;
}

std::vector<std::string> PtySession::shown_cells() const {
    std::vector<std::string> cells;
    cells.reserve(std::size_t{25} * 80);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const vtscreen::PcCell cell = screen_.cell(row, column);
            std::string shown;
            vtscreen::append_utf8(shown, cell.code_point);
            // The zero byte parts the character, whose UTF-8 length varies, from the three
            // attribute bytes. Equal strings thus mean equal cells; blinking and bold together
            // give 1 + 2 = 3. Cells go row by row, so row 2, column 5, counted from 0, is at 165.
            shown += '\0';
            shown += static_cast<char>(cell.colour);
            shown += static_cast<char>(cell.background);
            shown += static_cast<char>((cell.blink ? 1 : 0) | (cell.bold ? 2 : 0));
            cells.push_back(std::move(shown));
        }
    }
    return cells;
}

std::string PtySession::row_text(int row) const {
    return screen_.text(row - 1, 0, 80);
}

int PtySession::cursor_row() const {
    return screen_.cursor_row() + 1;
}

int PtySession::cursor_column() const {
    return screen_.cursor_column() + 1;
}

}  // namespace bench
