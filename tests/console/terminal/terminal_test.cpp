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
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "console/process.h"

namespace console {
namespace {

int report_fd = -1;

constexpr auto READY = cp866(u8"ГОТОВ");
constexpr auto BACK = cp866(u8"СНОВА");

void report(int code) {
    const std::string line = std::to_string(code) + "\n";
    [[maybe_unused]] const ssize_t written = write(report_fd, line.data(), line.size());
}

// Reports every key code it reads, one per line, until "q".
int report_until_q() {
    for (;;) {
        const int code = read_key();
        report(code);
        if (code == 'q') {
            return 5;
        }
    }
}

int report_keys() {
    set_text_colour(YELLOW);
    write_text(READY);
    return report_until_q();
}

constexpr auto LINE = cp866(u8"СТРОКА");

// Reports the first key; then shows a line and drops the keys typed ahead of
// it, as a course does before a typing line, and reports the keys typed at it.
int report_keys_at_a_line() {
    set_text_colour(YELLOW);
    write_text(READY);
    report(read_key());
    write_text(LINE);
    while (key_waiting()) {
        read_key();
    }
    return report_until_q();
}

// The test child in the current directory, started under this name.
const char* course_argv0 = "";

// As report_keys, and "c" runs the course, as the launcher does.
int run_course_on_c() {
    set_text_colour(YELLOW);
    write_text(READY);
    for (;;) {
        const int code = read_key();
        report(code);
        if (code == 'c') {
            run_program("course", course_argv0);
            write_text(BACK);
        }
        if (code == 'q') {
            return 5;
        }
    }
}

// The signal `crash` ends with at its first key; 0 for a stack overflow.
int crash_signal = 0;

int overflow(int depth) {
    volatile char frame[512] = {};
    frame[0] = static_cast<char>(depth);
    if (depth < 0) {
        return 0;
    }
    return overflow(depth + 1) + frame[0];
}

// Ends as a crash does, without leaving a core file.
int crash() {
    write_text(READY);
    read_key();
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (crash_signal == 0) {
        return overflow(1);
    }
    raise(crash_signal);
    return 0;
}

// Never returns: it throws.
int fail() {
    throw std::runtime_error("the program failed");
}

const std::string NEVER = "\x01 not in any output";
const std::string STOPPED = "\x01 stopped \x01";

// Runs `program` as a job-control shell would: in a process group of its own in
// the foreground, so that Ctrl+Z stops it. Each time it stops, STOPPED goes to
// the terminal and the job goes on, as "fg" has it.
int run_as_job(int (*program)()) {
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        _exit(run_on_terminal(program));
    }
    setpgid(job, job);
    int status = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
        [[maybe_unused]] const ssize_t written =
            write(STDOUT_FILENO, STOPPED.data(), STOPPED.size());
        kill(-job, SIGCONT);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class OnTerminal : public ::testing::Test {
  protected:
    void TearDown() override {
        if (child_ > 0) {
            kill(-child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        for (const int fd : {held_, master_, keys_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        if (!course_directory_.empty()) {
            std::filesystem::remove_all(course_directory_);
        }
    }

    // The test child as "course" in a directory of its own, where the program
    // started next runs.
    void install_course(const char* argv0) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "terminal_course_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        course_directory_ = pattern;
        std::filesystem::create_symlink(CONSOLE_TEST_CHILD, course_directory_ / "course");
        course_argv0 = argv0;
    }

    bool course_started() const { return std::filesystem::exists(course_directory_ / "argv0.txt"); }

    void start(int (*program)(), int rows = 25, int columns = 80) {
        int pipe_fds[2] = {-1, -1};
        ASSERT_EQ(pipe(pipe_fds), 0);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        // The modes are read before the program can change them.
        int slave = -1;
        ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(tcgetattr(slave, &modes_before_), 0);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            close(master_);
            if (login_tty(slave) != 0) {
                _exit(98);
            }
            close(pipe_fds[0]);
            report_fd = pipe_fds[1];
            if (!course_directory_.empty() && chdir(course_directory_.c_str()) != 0) {
                _exit(99);
            }
            if (block_signals_) {
                sigset_t blocked;
                sigemptyset(&blocked);
                for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) {
                    sigaddset(&blocked, signal_number);
                }
                sigprocmask(SIG_BLOCK, &blocked, nullptr);
            }
            setenv("TERM", "xterm", 1);
            unsetenv("LC_ALL");
            setenv("LANG", "C.UTF-8", 1);
            _exit(as_job_ ? run_as_job(program) : run_on_terminal(program));
        }
        close(slave);
        close(pipe_fds[1]);
        keys_ = pipe_fds[0];
    }

    void start_as_job(int (*program)()) {
        as_job_ = true;
        start(program);
    }

    // Everything the program has drawn so far, up to `text`. Gives up after
    // a few seconds so that a broken backend fails instead of hanging.
    bool wait_for_output(const std::string& text) { return read_until(master_, output_, text); }

    bool wait_for_keys(const std::string& text) { return read_until(keys_, keys_seen_, text); }

    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The program's output is held up (as by Ctrl+S where the terminal
    // honours it) until release_output: its next paint blocks in the write.
    void hold_output() {
        held_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(held_, 0);
        ASSERT_EQ(tcflow(held_, TCOOFF), 0);
    }

    void release_output() {
        ASSERT_EQ(tcflow(held_, TCOON), 0);
        close(held_);
        held_ = -1;
    }

    // The program sits in a write to its standard output (a held-up paint).
    // Its system call as the kernel shows it: the number, then the arguments.
    bool wait_painting() const {
        const std::string wanted = std::to_string(SYS_write) + " 0x1 ";
        for (int tries = 0; tries < 500; ++tries) {
            std::ifstream call("/proc/" + std::to_string(child_) + "/syscall");
            std::string line;
            if (std::getline(call, line) && line.starts_with(wanted)) {
                return true;
            }
            usleep(10'000);
        }
        return false;
    }

    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    // Whatever the program draws within `milliseconds`.
    void read_output_for(int milliseconds) { read_until(master_, output_, NEVER, milliseconds); }

    void signal(int signal_number) const { kill(child_, signal_number); }

    // The wait status, or -1 when the program still runs after `give_up_ms`.
    int wait_for_end_within(int give_up_ms) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(give_up_ms);
        int status = 0;
        while (!finished(status)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return -1;
            }
            read_until(master_, output_, NEVER, 50);
        }
        child_ = -1;
        return status;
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
    std::filesystem::path course_directory_;
    bool as_job_ = false;
    bool block_signals_ = false;  // as a caller may leave them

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
    int held_ = -1;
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

class CrashOnTerminal : public OnTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(CrashOnTerminal, PutsTheTerminalBackAndEndsAsTheCrashDoes) {
    crash_signal = GetParam();
    start(crash);
    ASSERT_TRUE(wait_for_output("ГОТОВ"));
    type("x");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), crash_signal == 0 ? SIGSEGV : crash_signal);
    expect_modes_as_before();
    read_until_end();
    EXPECT_NE(output_.rfind("\x1b[?1049l"), std::string::npos) << "the alternate screen is left";
}

std::string crash_name(const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "StackOverflow" : sigabbrev_np(info.param);
}

// 0 is a stack overflow, which needs a stack of its own for the handler.
INSTANTIATE_TEST_SUITE_P(Signals, CrashOnTerminal,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
                                           SIGSYS, SIGXCPU, SIGXFSZ, 0),
                         crash_name);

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

TEST_F(OnTerminal, ResizeAndCtrlCWorkThoughTheCallerLeftThemBlocked) {
    block_signals_ = true;
    start(report_keys, 20, 60);
    ASSERT_TRUE(wait_for_output("80x25")) << output_;
    output_.clear();
    resize(25, 80);
    ASSERT_TRUE(wait_for_output("ГОТОВ")) << "the resize is not noticed";
    type("\x03");
    const int status = wait_for_end_within(5000);
    ASSERT_NE(status, -1) << "Ctrl+C does nothing";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    expect_modes_as_before();
}

TEST_F(OnTerminal, SigtermWorksThoughTheCallerLeftItBlocked) {
    block_signals_ = true;
    start(report_keys);
    ASSERT_TRUE(wait_for_output("ГОТОВ"));
    signal(SIGTERM);
    const int status = wait_for_end_within(5000);
    ASSERT_NE(status, -1) << "SIGTERM does nothing";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expect_modes_as_before();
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

TEST_F(OnTerminal, KeysTypedBeforeACourseStartsAreNotLeftForAfterIt) {
    install_course("exit0");
    start(run_course_on_c);
    ASSERT_TRUE(wait_for_output("ГОТОВ"));
    type("cx");  // in one read: the x waits in the program when the course starts
    ASSERT_TRUE(wait_for_output("СНОВА"));
    type("q");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    read_until_end();
    EXPECT_EQ(keys_seen_, "99\n113\n");
}

// A key typed once the line shows is typed at it, and none typed ahead of it:
// even when the program comes to read only after the paint (a busy machine,
// here a paint held up until the key is in).
TEST_F(OnTerminal, KeysTypedAheadOfALineAreDroppedAndNoneTypedOnceItShows) {
    start(report_keys_at_a_line);
    ASSERT_TRUE(wait_for_output("ГОТОВ"));
    ASSERT_NO_FATAL_FAILURE(hold_output());
    type("gy");  // in one read: the y is typed ahead of the line
    ASSERT_TRUE(wait_for_keys("103\n"));
    ASSERT_TRUE(wait_painting()) << "not seen writing the line in /proc/PID/syscall";
    type("x");
    ASSERT_NO_FATAL_FAILURE(release_output());
    ASSERT_TRUE(wait_for_output("СТРОКА"));
    type("q");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    read_until_end();
    EXPECT_EQ(keys_seen_, "103\n120\n113\n") << "the y dropped, the x typed at the line";
}

TEST_F(OnTerminal, CtrlZWhileACourseRunsLeavesTheScreenToTheCourse) {
    install_course("waits_for_a_line");
    start_as_job(run_course_on_c);
    ASSERT_TRUE(wait_for_output("ГОТОВ"));
    type("c");
    for (int tries = 0; tries < 500 && !course_started(); ++tries) {
        usleep(10'000);
    }
    ASSERT_TRUE(course_started());
    type("\x1a");  // Ctrl+Z stops the course and the program waiting for it; both go on
    ASSERT_TRUE(wait_for_output(STOPPED));
    read_output_for(300);
    const std::string after_stop = output_.substr(output_.find(STOPPED));
    EXPECT_EQ(after_stop.find("ГОТОВ"), std::string::npos) << "painted over the course";
    type("\n");  // the course ends
    ASSERT_TRUE(wait_for_output("СНОВА")) << "its own screen comes back after the course";
    EXPECT_NE(output_.find("ГОТОВ"), std::string::npos);
    type("q");
    const int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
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
