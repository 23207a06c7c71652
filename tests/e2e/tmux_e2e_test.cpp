// The courses in tmux: a terminal emulator other than libvterm, under its own
// description (tmux-256color: no bce, no ech, no rep, blink ended by sgr0) and
// under xterm-256color, as many set it (bce, ech and rep, which tmux applies
// only to a character of one byte). What tmux shows, as its capture-pane gives
// it back, must be the course's own screen cell for cell after every key, as at
// the pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/cp866.h"
#include "tests/e2e/course_logic.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/process_info.h"
#include "vtscreen/vt_screen.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs tmux with `arguments` and its own environment; its standard output, or
// nothing when it fails. A command that starts the server gives it none of
// ours (`quiet`): the server keeps what it was started with, and a pipe it
// holds would never end.
std::optional<std::string> run_tmux(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment,
                                    bool quiet = false) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    std::string program = "tmux";
    argv.push_back(program.data());
    std::vector<std::string> words = arguments;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(output[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(output[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// The cells a line of capture-pane's output fills: its characters (one cell
// each, on these screens), without the escape sequences of its attributes.
int cells_in(std::string_view line) {
    int cells = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte == 0x1b && at + 1 < line.size() && line[at + 1] == '[') {
            at += 2;
            while (at < line.size() && (line[at] < 0x40 || line[at] > 0x7e)) {
                ++at;
            }
        } else if ((byte & 0xc0) != 0x80) {
            ++cells;
        }
    }
    return cells;
}

bool tmux_installed() {
    return run_tmux({"-V"}, {}).has_value();
}

// A course alone in an 80x25 tmux window of a private tmux server, with
// `terminal` as the window's TERM.
class TmuxPane {
  public:
    TmuxPane(const std::string& program, const std::string& terminal) {
        char folder[] = "/tmp/tutor-tmux-XXXXXX";
        if (mkdtemp(folder) != nullptr) {
            folder_ = folder;
        }
        const std::string config = folder_ + "/tmux.conf";
        if (FILE* file = std::fopen(config.c_str(), "w")) {
            std::fprintf(file, "set -g default-terminal %s\nset -g status off\n", terminal.c_str());
            std::fclose(file);
        }
        // The test's environment, in a UTF-8 locale and with nothing that would
        // override the window's size.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            if (name != "TERM" && name != "LANG" && name != "LANGUAGE" && name != "LINES" &&
                name != "COLUMNS" && name != "TMUX" && name.rfind("LC_", 0) != 0) {
                environment_.push_back(text);
            }
        }
        environment_.emplace_back("LANG=C.UTF-8");
        // Two words: tmux runs them without a shell, so the pane's process is
        // the course itself (env executes it in its place).
        started_ = run_tmux({"-u", "-S", socket(), "-f", config, "new-session", "-d", "-x", "80",
                             "-y", "25", "-s", "tutor", "-c", run_directory(), "/usr/bin/env",
                             run_directory() + "/" + program},
                            environment_, true)
                       .has_value();
        if (started_) {
            const std::optional<std::string> pid =
                tmux({"display", "-p", "-t", "tutor", "#{pane_pid}"});
            pane_pid_ = pid ? static_cast<pid_t>(std::atol(pid->c_str())) : 0;
        }
    }
    ~TmuxPane() {
        tmux({"kill-server"});
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool started() const { return started_ && pane_pid_ > 0; }

    // `bytes` as typed at the window (send-keys -H: the bytes themselves), then
    // waits until the course has read them and waits for a key again.
    bool send(std::string_view bytes) {
        std::vector<std::string> arguments = {"send-keys", "-t", "tutor", "-H"};
        for (const char byte : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
            arguments.emplace_back(hex);
        }
        const auto read_before = test_support::bytes_read_in(pane_pid_);
        if (!tmux(arguments)) {
            return false;
        }
        return wait_until(
            [&] { return test_support::bytes_read_in(pane_pid_) != read_before && at_key_wait(); });
    }

    // The course (and whatever else runs in the window) asleep at a wait.
    bool at_key_wait() const {
        const auto read = test_support::bytes_read_in(pane_pid_);
        return !read.empty() && std::all_of(read.begin(), read.end(), [](const auto& process) {
            return test_support::asleep_at_wait(process.first);
        });
    }
    bool wait_key_wait() const {
        return wait_until([&] { return at_key_wait(); });
    }

    // The window as capture-pane gives it: the cells with their attributes,
    // and how many of each row's cells it holds.
    struct Capture {
        std::vector<ShownCell> cells;
        std::vector<int> widths;
    };

    // The window's cells as tmux holds them: its capture, with the attributes,
    // read back through an emulator that only has to place text in colours.
    std::optional<Capture> capture() const {
        const std::optional<std::string> text =
            tmux({"capture-pane", "-p", "-e", "-N", "-t", "tutor"});
        if (!text) {
            return std::nullopt;
        }
        Capture capture;
        std::string stream;
        std::size_t start = 0;
        for (int row = 0; row < console::SCREEN_ROWS; ++row) {
            const std::size_t end = std::min(text->find('\n', start), text->size());
            if (row > 0) {
                stream += "\r\n";
            }
            const std::string_view line =
                start < text->size() ? std::string_view(*text).substr(start, end - start) : "";
            stream += line;
            capture.widths.push_back(cells_in(line));
            start = std::min(end + 1, text->size());
        }
        vtscreen::VtScreen screen(console::SCREEN_ROWS, console::SCREEN_COLUMNS,
                                  [](std::string_view) {});
        screen.feed(stream);
        for (int row = 0; row < console::SCREEN_ROWS; ++row) {
            for (int column = 0; column < console::SCREEN_COLUMNS; ++column) {
                const vtscreen::PcCell cell = screen.cell(row, column);
                capture.cells.push_back(
                    {cell.code_point, cell.colour, cell.background, cell.blink, cell.bold});
            }
        }
        return capture;
    }

    // Waits until the window shows `expected`; the difference when it does not.
    // A row erased to its end (bce) holds the erased cells past its last
    // written one, and capture-pane gives back only up to that: those cells
    // can only be checked to be blanks.
    std::string shows(const console::Screen& expected) const {
        std::string difference;
        wait_until([&] {
            const std::optional<Capture> shown = capture();
            if (!shown) {
                difference = "tmux gives no capture";
                return false;
            }
            difference = cells_difference(
                [&](int row, int column) {
                    const console::Cell& want = expected.cell(row, column);
                    if (column > shown->widths[static_cast<std::size_t>(row - 1)] &&
                        want.ch == ' ') {
                        return ShownCell{U' ', want.colour & 15, want.background & 7};
                    }
                    return shown->cells[static_cast<std::size_t>(
                        (row - 1) * console::SCREEN_COLUMNS + column - 1)];
                },
                expected);
            return difference.empty();
        });
        return difference;
    }

  private:
    std::string socket() const { return folder_ + "/socket"; }

    std::optional<std::string> tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-S", socket()});
        return run_tmux(arguments, environment_);
    }

    static bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_TIMEOUT;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::string folder_;
    std::vector<std::string> environment_;
    bool started_ = false;
    pid_t pane_pid_ = 0;
};

// A course in tmux next to its logic: every key goes to both.
class TmuxRoad {
  public:
    TmuxRoad(int (*program)(), const std::string& name, const std::string& terminal)
        : pane(name, terminal), logic(program, run_directory()) {}

    // A key (or text, key by key), then the window compared with the logic's
    // screen at its next key wait.
    testing::AssertionResult press(std::string_view bytes) {
        logic.add(bytes);
        if (!pane.send(bytes)) {
            return testing::AssertionFailure() << "the course did not take the key";
        }
        return follows();
    }
    testing::AssertionResult follows() {
        const std::optional<console::Screen> expected = logic.screen();
        if (!expected) {
            return testing::AssertionFailure() << "the course's logic has ended at these keys";
        }
        const testing::AssertionResult same = same_screen(pane.shows(*expected));
        if (same && !pane.wait_key_wait()) {
            return testing::AssertionFailure()
                   << "the course shows the screen but waits for no key";
        }
        return same;
    }

    TmuxPane pane;
    LogicReference logic;
};

// The model line of a frame screen (row 13), read from the logic's screen.
std::string ud6_model(const LogicReference& logic) {
    const std::optional<console::Screen> screen = logic.screen();
    std::string line;
    for (int column = 1; screen && column <= console::SCREEN_COLUMNS; ++column) {
        line += static_cast<char>(screen->cell(13, column).ch);
    }
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The UTF-8 a person types for a code page 866 letter of a course's line (the
// Latin "p" of the initial course's texts stands for the Russian er).
std::string key_for(char code) {
    return code == 'p' ? "р" : console::to_utf8(std::string_view(&code, 1));
}

// Each test under each TERM the window is given.
class InTmux : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!tmux_installed()) {
            GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
        }
    }
};

// The launcher's title (the cursor hidden in its block) and its menu, the
// highlight moved down and back.
TEST_P(InTmux, LauncherTitleAndMenu) {
    TmuxRoad road(fresh_launcher, "launcher", GetParam());
    ASSERT_TRUE(road.pane.started());
    ASSERT_TRUE(road.follows());
    for (const std::string_view key : {keys::SPACE, keys::DOWN, keys::DOWN, keys::UP}) {
        ASSERT_TRUE(road.press(key));
    }
}

// Exercise 2's first frame typed to its end with wrong keys on the way, and the
// next frame: the wrong key's blinking ring, the key after it, the frame drawn anew.
TEST_P(InTmux, InitialCourseFrameWithWrongKeysAndTheNextFrame) {
    TmuxRoad road(fresh_ud6, "ud6", GetParam());
    ASSERT_TRUE(road.pane.started());
    ASSERT_TRUE(road.follows());
    for (const std::string_view key :
         {keys::ENTER, keys::SPACE, keys::DOWN, keys::ENTER, keys::SPACE}) {
        ASSERT_TRUE(road.press(key));
    }
    const std::string line = ud6_model(road.logic);
    ASSERT_FALSE(line.empty());
    // A letter the line lacks: wrong wherever it is typed.
    std::string wrong;
    for (const char code : std::string("\xa6\xed\xee\xa1")) {  // ж э ю б
        if (wrong.empty() && line.find(code) == std::string::npos) {
            wrong = key_for(code);
        }
    }
    ASSERT_FALSE(wrong.empty());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == 1 || i == 7) {
            ASSERT_TRUE(road.press(wrong)) << "wrong key at " << i;
        }
        ASSERT_TRUE(road.press(key_for(line[i]))) << "at " << i;
    }
    ASSERT_TRUE(road.press(keys::ESC));
}

// Exercise 1 of the technique course: its first line typed in part, with a
// wrong key, and left for the menu.
TEST_P(InTmux, TechniqueCourseExerciseLine) {
    TmuxRoad road(fresh_velta8, "velta8", GetParam());
    ASSERT_TRUE(road.pane.started());
    ASSERT_TRUE(road.follows());
    ASSERT_TRUE(road.press(keys::ENTER));
    ASSERT_TRUE(road.press(keys::ENTER));
    for (const std::string_view text : {"о", "а", "ж", "о", " ", "а"}) {
        ASSERT_TRUE(road.press(text));
    }
    ASSERT_TRUE(road.press(keys::ESC));
}

INSTANTIATE_TEST_SUITE_P(Terminals, InTmux, testing::Values("tmux-256color", "xterm-256color"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace e2e
