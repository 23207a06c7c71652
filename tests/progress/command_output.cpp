/*
 * Runs the progress subcommand inside the test process and hands back its exit status with the
 * text it wrote, then measures that text. Both runners pass journal::run_progress plain
 * descriptors and collect the output through drain: the one with files reads them back after the
 * run, the one with a pseudo-terminal reads on a thread while the run goes on. The helpers for
 * lines and columns work on the collected text alone.
 */
#include "tests/progress/command_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <thread>

#include "command/progress_options.h"
#include "tests/journal/journal_fixtures.h"

namespace journal_test {

namespace {

// Everything the descriptor gives until its end (or EIO, for a terminal's other side).
std::string drain(int fd) {
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

Output run_into_files(const std::vector<std::string>& args) {
    const ScratchDirectory scratch;
    const int out = open((scratch / "out").c_str(), O_RDWR | O_CREAT, 0600);
    const int err = open((scratch / "err").c_str(), O_RDWR | O_CREAT, 0600);
    Output result;
    result.status = journal::run_progress(args, out, err);
    // The run leaves each file's offset at its end, so without going back to the start drain would
    // read nothing.
    lseek(out, 0, SEEK_SET);
    lseek(err, 0, SEEK_SET);
    result.out = drain(out);
    result.err = drain(err);
    close(out);
    close(err);
    return result;
}

void run_on_terminal(const std::vector<std::string>& args, int width, Output& shown) {
    int controller = -1;
    int terminal = -1;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = 25;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
    // The reader must already be running: a pseudo-terminal holds little unread output, and a
    // longer report would block its writer for good. It starts after the assertion, whose early
    // return would otherwise destroy a thread not yet joined.
    std::thread reader([&] { shown.out = drain(controller); });
    const int err = open("/dev/null", O_WRONLY);
    shown.status = journal::run_progress(args, terminal, err);
    close(err);
    // Closing the last terminal side is what ends drain; joining first would wait forever.
    close(terminal);
    reader.join();  // EIO once everything written is read
    close(controller);
}

void set_no_color(const char* value) {
    if (value == nullptr) {
        unsetenv("NO_COLOR");
    } else {
        setenv("NO_COLOR", value, 1);
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::size_t columns(const std::string& line) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\033') {
            // Stops on the m, and the loop's own step passes it: "\033[1mab\033[0m" counts 2.
            i = line.find('m', i);
            if (i == std::string::npos) {
                break;  // an unended colour code: nothing after it is shown text
            }
        } else if ((static_cast<unsigned char>(line[i]) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

}  // namespace journal_test
