// The terminal backend in a pseudo-terminal: a small program runs on it in a
// child process, the test types as a terminal would and reads back the keys the
// program got (through a pipe) and the terminal modes it leaves behind.
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/cp866.h"

namespace console {
namespace {

int report_fd = -1;

constexpr auto READY = cp866(u8"ГОТОВ");

// Reports every key code it reads, one per line, until "q".
int report_keys() {
    set_text_colour(YELLOW);
    write_text(READY);
    for (;;) {
        const int code = read_key();
        const std::string line = std::to_string(code) + "\n";
        [[maybe_unused]] const ssize_t written = write(report_fd, line.data(), line.size());
        if (code == 'q') {
            return 5;
        }
    }
}

// Never returns: it throws.
int fail() {
    throw std::runtime_error("the program failed");
}

const std::string NEVER = "\x01 not in any output";

class OnTerminal : public ::testing::Test {
  protected:
    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        for (const int fd : {master_, keys_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    void start(int (*program)(), int rows = 25, int columns = 80) {
        int pipe_fds[2] = {-1, -1};
        ASSERT_EQ(pipe(pipe_fds), 0);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            close(pipe_fds[0]);
            report_fd = pipe_fds[1];
            setenv("TERM", "xterm", 1);
            unsetenv("LC_ALL");
            setenv("LANG", "C.UTF-8", 1);
            _exit(run_on_terminal(program));
        }
        close(pipe_fds[1]);
        keys_ = pipe_fds[0];
        ASSERT_EQ(tcgetattr(master_, &modes_before_), 0);
    }

    // Everything the program has drawn so far, up to `text`. Gives up after
    // a few seconds so that a broken backend fails instead of hanging.
    bool wait_for_output(const std::string& text) { return read_until(master_, output_, text); }

    bool wait_for_keys(const std::string& text) { return read_until(keys_, keys_seen_, text); }

    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    int wait_for_end() {
        int status = 0;
        while (!finished(status)) {
            read_until(master_, output_, NEVER, 50);
        }
        child_ = -1;
        return status;
    }

    // What the program wrote and reported before it ended.
    void read_until_end() {
        read_until(master_, output_, NEVER, 200);
        read_until(keys_, keys_seen_, NEVER, 200);
    }

    void expect_modes_as_before() {
        termios after{};
        ASSERT_EQ(tcgetattr(master_, &after), 0);
        EXPECT_EQ(after.c_iflag, modes_before_.c_iflag);
        EXPECT_EQ(after.c_oflag, modes_before_.c_oflag);
        EXPECT_EQ(after.c_cflag, modes_before_.c_cflag);
        EXPECT_EQ(after.c_lflag, modes_before_.c_lflag);
        EXPECT_EQ(std::memcmp(after.c_cc, modes_before_.c_cc, sizeof after.c_cc), 0);
    }

    std::string output_;
    std::string keys_seen_;

  private:
    bool finished(int& status) const { return waitpid(child_, &status, WNOHANG) == child_; }

    static bool read_until(int fd, std::string& seen, const std::string& text,
                           int give_up_ms = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(give_up_ms);
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd watched{fd, POLLIN, 0};
            if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char bytes[4096];
            const ssize_t got = read(fd, bytes, sizeof bytes);
            if (got <= 0) {
                return false;
            }
            seen.append(bytes, static_cast<std::size_t>(got));
        }
        return true;
    }

    pid_t child_ = -1;
    int master_ = -1;
    int keys_ = -1;
    termios modes_before_{};
};

TEST_F(OnTerminal, DeliversKeysAndPutsTheTerminalBack) {
    start(report_keys);
    ASSERT_TRUE(wait_for_output("ГОТОВ")) << output_;
    type("\x1b[A");
    type("Ж");
    type("\x1bx");  // Alt+x, in one write as a terminal sends it
    type("\x1b[1;5C\r\x7F");
    ASSERT_TRUE(wait_for_keys("8\n"));
    type("\x1b");  // Esc alone comes after a short pause
    ASSERT_TRUE(wait_for_keys("27\n"));
    type("q");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    read_until_end();
    EXPECT_EQ(keys_seen_, "0\n72\n134\n120\n0\n77\n13\n8\n27\n113\n");
    expect_modes_as_before();
}

TEST_F(OnTerminal, CtrlCEndsTheProgramAtOnceAndPutsTheTerminalBack) {
    start(report_keys);
    ASSERT_TRUE(wait_for_output("ГОТОВ"));
    type("\x03");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    expect_modes_as_before();
    read_until_end();
    EXPECT_NE(output_.rfind("\x1b[?1049l"), std::string::npos) << "the alternate screen is left";
}

TEST_F(OnTerminal, TooSmallWindowShowsANoticeAndDropsKeysUntilItGrows) {
    start(report_keys, 20, 60);
    ASSERT_TRUE(wait_for_output("Окно терминала мало: нужно 80x25")) << output_;
    type("a");
    output_.clear();
    resize(25, 80);
    ASSERT_TRUE(wait_for_output("ГОТОВ")) << "the whole screen is painted again";
    type("q");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    read_until_end();
    EXPECT_EQ(keys_seen_, "113\n");
}

TEST_F(OnTerminal, FailingProgramEndsWithStatusOneAndTheTerminalBack) {
    start(fail);
    const int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    expect_modes_as_before();
    read_until_end();
    EXPECT_NE(output_.find("the program failed"), std::string::npos) << output_;
}

bool program_ran = false;

int note_run() {
    program_ran = true;
    return 0;
}

TEST(RunOnTerminal, RefusesWhenInputIsNoTerminal) {
    const int saved_input = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    dup2(nothing, STDIN_FILENO);
    ::testing::internal::CaptureStderr();
    const int status = run_on_terminal(note_run);
    const std::string message = ::testing::internal::GetCapturedStderr();
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);
    close(nothing);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(program_ran);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

}  // namespace
}  // namespace console
