// The end-to-end tests' terminal over the shared pseudo-terminal library: the
// test's environment for the program, sanitizer reports collected from files,
// and waits that read the program's output meanwhile.

#include "tests/e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "system/child.h"
#include "tests/support/process_info.h"
#include "tests/support/utf8.h"

// Starts a program in a pseudo-terminal, turns its output into a screen the tests can query, and
// writes keys back to it. Output enters through pump, which stores it, feeds the emulator and may
// act on size requests, so the screen moves on only while a wait, a drain or a paced send is
// pumping. Sends note how much each process had read before they write, and at_key_wait later
// compares against that to tell whether the keys arrived. The remaining code needs no PtyTerminal:
// it describes mode changes, copies the run directory, and runs a program with its standard error
// on a pipe.
extern char** environ;

namespace e2e {

namespace {

namespace fs = std::filesystem;

// A lone ESC becomes the Esc key once the programs have seen nothing follow it
// for a tenth of a second; a person's next key comes later still.
constexpr auto AFTER_LONE_ESCAPE = 120ms;

bool names_variable(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
}

// The test's environment with the terminal's settings: TERM, a UTF-8 locale,
// and nothing that would override the window size the pseudo-terminal reports.
std::vector<std::string> program_environment(const Launch& launch) {
    // Variables the launch mentions are dropped from the inherited set first, so that an empty
    // value, which adds nothing below, leaves the variable unset.
    std::vector<std::string> dropped = {"TERM", "LANG", "LANGUAGE", "LINES", "COLUMNS"};
    for (const auto& [name, value] : launch.environment) {
        dropped.push_back(name);
    }
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // Every LC_ variable goes, because LC_ALL or LC_CTYPE would take precedence over the LANG
        // set below.
        const bool drop = text.rfind("LC_", 0) == 0 ||
                          std::any_of(dropped.begin(), dropped.end(), [&](const std::string& name) {
                              return names_variable(text, name);
                          });
        if (!drop) {
            entries.push_back(text);
        }
    }
    if (!launch.term.empty()) {
        entries.push_back("TERM=" + launch.term);
    }
    // A launch that names LANG with an empty value still counts as setting it, so the default is
    // not added and the program runs without LANG.
    bool sets_lang = false;
    for (const auto& [name, value] : launch.environment) {
        sets_lang = sets_lang || name == "LANG";
        if (!value.empty()) {
            entries.push_back(name + "=" + value);
        }
    }
    if (!sets_lang) {
        entries.push_back("LANG=C.UTF-8");
    }
    return entries;
}

// Each sanitizer writes its reports to files named after this prefix.
std::string sanitizer_options(const char* variable, const std::string& prefix) {
    // Options already set for the test come first: "detect_leaks=0" becomes
    // "detect_leaks=0:log_path=" and the prefix.
    const char* const current = std::getenv(variable);
    std::string options = current != nullptr ? std::string(current) + ":" : std::string();
    return options + "log_path=" + prefix;
}

std::string new_report_prefix() {
    static int terminals = 0;
    return "/tmp/tutor-e2e-sanitizer-" + std::to_string(getpid()) + "-" +
           std::to_string(++terminals);
}

void remove_reports(const std::string& report_prefix) {
    const fs::path prefix(report_prefix);
    std::error_code error;
    // With the error_code overload, a directory that cannot be opened yields no entries instead of
    // an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix.filename().string(), 0) == 0) {
            fs::remove(entry.path(), error);
        }
    }
}

}  // namespace

std::string run_directory() {
    return E2E_RUN_DIR;
}

bool program_exists(const std::string& name) {
    return access((run_directory() + "/" + name).c_str(), X_OK) == 0;
}

// The screen gets its callback while process_ is still null. Only pump feeds the screen, and it
// runs after the constructor has set process_ on its last line.
PtyTerminal::PtyTerminal(const Launch& launch)
    : screen_(launch.rows, launch.columns,
              [this](std::string_view answer) {
                  // The emulator's answers to the program's queries go back as input.
                  process_->write_all(answer);
              }),
      honours_size_request_(launch.honours_size_request) {
    vtscreen::PtyLaunch pty;
    pty.directory = launch.directory.empty() ? run_directory() : launch.directory;
    pty.path = pty.directory + "/" + launch.program;
    pty.argv = {launch.program};
    pty.rows = launch.rows;
    pty.columns = launch.columns;
    pty.environment = program_environment(launch);
    report_prefix_ = new_report_prefix();
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        // sanitizer_options carries the test's own value over, so the inherited entry is removed
        // to leave one entry for the variable. With two, the one that counts would depend on how
        // the program searches its environment.
        std::erase_if(pty.environment,
                      [&](const std::string& entry) { return names_variable(entry, variable); });
        std::string options = sanitizer_options(variable, report_prefix_);
        // print_suppressions=0 stops the leak checker from listing the suppressions it matched.
        // That list would land in the report file and fail the test, although nothing unsuppressed
        // was found.
        if (std::string_view(variable) == "LSAN_OPTIONS") {
            options += ":print_suppressions=0:suppressions=" E2E_LSAN_SUPPRESSIONS;
        }
        pty.environment.push_back(std::string(variable) + "=" + options);
    }
    process_ = std::make_unique<vtscreen::PtyProcess>(pty);
}

PtyTerminal::~PtyTerminal() {
    process_.reset();  // kills and reaps a program still running
    // Read once the program has ended, so its exit-time reports are included, and before the files
    // are deleted. Holding the text in a string lets the cleanup happen ahead of the expectation.
    const std::string reports = sanitizer_reports();
    remove_reports(report_prefix_);
    EXPECT_EQ(reports, "") << "the program's sanitizer reported";
}

// Joins the contents of all files whose names begin with the prefix, in whatever order the
// directory lists them. An empty result means no report text was found.
std::string PtyTerminal::sanitizer_reports() const {
    std::string reports;
    const fs::path prefix(report_prefix_);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix.filename().string(), 0) == 0) {
            std::ifstream in(entry.path());
            reports.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return reports;
}

bool PtyTerminal::pump(int timeout_ms) {
    std::string bytes;
    if (!process_->read_some(bytes, timeout_ms)) {
        return false;
    }
    // output_ has to grow before take_size_requests, which searches it. The whole chunk reaches
    // the screen at the old size, even when it contains a size request.
    output_ += bytes;
    bytes_received_ += bytes.size();
    screen_.feed(bytes);
    if (honours_size_request_) {
        take_size_requests();
    }
    return true;
}

// Resumes at size_requests_seen_, so a request split over several reads is found once it is
// complete and is acted on once.
void PtyTerminal::take_size_requests() {
    constexpr std::string_view REQUEST = "\x1b[8;";
    for (;;) {
        const std::size_t start = output_.find(REQUEST, size_requests_seen_);
        if (start == std::string::npos) {
            // The last four bytes, the length of REQUEST, stay in the next search, since they may
            // be the beginning of a request. After 100 bytes the search resumes at 96; the min
            // keeps a shorter output from wrapping below zero.
            size_requests_seen_ = output_.size() - std::min(output_.size(), REQUEST.size());
            return;
        }
        const std::size_t end = output_.find_first_not_of("0123456789;", start + REQUEST.size());
        if (end == std::string::npos) {
            size_requests_seen_ = start;  // the rest is still on its way
            return;
        }
        // end lies beyond start, so the loop always advances, whether or not the sequence proves
        // to be a valid request.
        size_requests_seen_ = end;
        int rows = 0;
        int columns = 0;
        const std::string request = output_.substr(start + REQUEST.size(), end - start);
        // For ESC [8;30;100t at offset 0, end is 10 and sscanf yields 30 rows and 100 columns. It
        // would return 2 without seeing the t, hence the separate test of the final byte. The
        // substring may run a few bytes past the t, which sscanf does not reach.
        if (output_[end] == 't' && std::sscanf(request.c_str(), "%d;%dt", &rows, &columns) == 2 &&
            rows > 0 && columns > 0) {
            resize(rows, columns);
        }
    }
}

void PtyTerminal::send(std::string_view bytes) {
    // Must be taken before the write. Taken afterwards, it could already include the program's
    // read of these keys, and at_key_wait would go on waiting for a change.
    read_at_send_ = test_support::bytes_read_in(pid());
    keys_unread_ = true;
    process_->write_all(bytes);
    // Only a send of exactly one ESC pauses; an arrow key, which merely begins with ESC, does not.
    if (bytes == keys::ESC) {
        // Keep reading meanwhile, so that the program never blocks on its output.
        const auto until = std::chrono::steady_clock::now() + AFTER_LONE_ESCAPE;
        while (std::chrono::steady_clock::now() < until) {
            pump(10);
        }
    }
}

// Writes directly instead of through send, so an ESC inside a longer key gets only `gap` and not
// the lone-ESC pause. The read counts are taken anew for each byte, so a later key wait refers to
// the last one.
void PtyTerminal::send_slowly(std::string_view bytes, std::chrono::milliseconds gap) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            const auto until = std::chrono::steady_clock::now() + gap;
            while (std::chrono::steady_clock::now() < until) {
                pump(1);
            }
        }
        read_at_send_ = test_support::bytes_read_in(pid());
        keys_unread_ = true;
        process_->write_all(bytes.substr(i, 1));
    }
}

void PtyTerminal::type(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The lead byte gives the length of the character, so its bytes leave in one write: for C3
        // A9, 0xC3 selects 2. A character cut off at the end of the text is sent as far as it
        // goes, because substr stops there.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        send(utf8.substr(i, length));
        pump(0);
        i += length;
    }
}

bool PtyTerminal::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Takes in everything available before asking, so `done` judges the latest screen. It is
        // asked at least once, even with a zero timeout.
        while (pump(0)) {
        }
        if (done()) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Waits at most 100 ms at a time, because conditions such as at_key_wait can become true
        // without any output. Whether the program still runs is asked only after a read brought
        // nothing.
        if (!pump(static_cast<int>(std::min<long long>(left.count(), 100))) && !running()) {
            // The program may have written its last output between the empty read and its end.
            while (pump(0)) {
            }
            return done();  // the program has ended: nothing more will come
        }
    }
}

bool PtyTerminal::wait_text(int row, int column, std::string_view utf8,
                            std::chrono::milliseconds timeout) {
    const std::string expected(utf8);
    const int cells = test_support::glyph_count(expected);
    return wait_for([&] { return text(row, column, cells) == expected; }, timeout);
}

// Each arriving chunk starts the quiet period again, so this returns only once the output pauses.
void PtyTerminal::drain(std::chrono::milliseconds quiet) {
    while (pump(static_cast<int>(quiet.count()))) {
    }
}

std::string PtyTerminal::text(int row, int column, int length) const {
    // Tests count from 1 and the emulator from 0: row 1, column 1 is read as 0, 0.
    return screen_.text(row - 1, column - 1, length);
}

std::string PtyTerminal::row_text(int row) const {
    return text(row, 1, screen_.columns());
}

// Searches each row by itself, so text that wraps onto the next row is not found.
bool PtyTerminal::has_text(std::string_view utf8) const {
    for (int row = 1; row <= screen_.rows(); ++row) {
        if (row_text(row).find(utf8) != std::string::npos) {
            return true;
        }
    }
    return false;
}

ShownCell PtyTerminal::cell(int row, int column) const {
    const vtscreen::PcCell cell = screen_.cell(row - 1, column - 1);
    return ShownCell{cell.code_point, cell.colour, cell.background, cell.blink, cell.bold};
}

int PtyTerminal::cursor_row() const {
    return screen_.cursor_row() + 1;
}

int PtyTerminal::cursor_column() const {
    return screen_.cursor_column() + 1;
}

std::string PtyTerminal::dump() const {
    std::ostringstream out;
    out << "screen " << screen_.rows() << "x" << screen_.columns() << ", cursor at ("
        << cursor_row() << ", " << cursor_column() << ")" << (cursor_visible() ? "" : " hidden")
        << ":\n";
    for (int row = 1; row <= screen_.rows(); ++row) {
        out << (row < 10 ? " " : "") << row << "|" << row_text(row) << "|\n";
    }
    return out.str();
}

// Emulator and pseudo-terminal must change together, or the program would draw for a size the
// screen does not have.
void PtyTerminal::resize(int rows, int columns) {
    screen_.resize(rows, columns);
    process_->resize(rows, columns);
}

// Three things must hold: no input pending, the read counts changed since the last send, and every
// process asleep at a wait. keys_unread_ is cleared only on success, so later calls skip the count
// comparison until keys are sent again.
bool PtyTerminal::at_key_wait() {
    if (input_pending() != 0) {
        return false;
    }
    const std::vector<std::pair<pid_t, std::uint64_t>> read = test_support::bytes_read_in(pid());
    if (keys_unread_) {
        // The kernel hands written bytes to the program's side a moment later:
        // until then nothing shows that keys are on their way.
        if (read == read_at_send_) {
            return false;
        }
    }
    // all_of is true for an empty list, so without the first test a program with no processes left
    // would seem to wait for a key.
    if (read.empty() || !std::all_of(read.begin(), read.end(), [](const auto& process) {
            return test_support::asleep_at_wait(process.first);
        })) {
        return false;
    }
    keys_unread_ = false;
    return true;
}

std::vector<pid_t> PtyTerminal::children() const {
    return test_support::children_of(pid());
}

bool PtyTerminal::wait_key_wait(std::chrono::milliseconds timeout) {
    if (!wait_for([&] { return at_key_wait(); }, timeout)) {
        return false;
    }
    // It painted before it went to sleep: all of that is on its way already.
    while (pump(0)) {
    }
    return true;
}

int PtyTerminal::input_pending() const {
    int bytes = 0;
    ioctl(process_->terminal_side(), TIOCINQ, &bytes);
    return bytes;
}

bool PtyTerminal::wait_input_read(std::chrono::milliseconds timeout) {
    return wait_for([&] { return input_pending() == 0; }, timeout);
}

void PtyTerminal::close_terminal() {
    process_->close_terminal();
}

void PtyTerminal::signal(int signal_number) {
    process_->signal(signal_number);
}

bool PtyTerminal::running() {
    return process_->running();
}

std::optional<int> PtyTerminal::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // Reading also keeps a program from blocking on a full terminal buffer, which would stop
        // it from ever ending.
        pump(10);  // the program may still be writing its last screen
    }
    while (pump(0)) {
    }
    return process_->wait_status();
}

termios PtyTerminal::modes() const {
    termios now{};
    tcgetattr(process_->terminal_side(), &now);
    return now;
}

// An empty result means the modes are equal. Flags are shown in hexadecimal, as in "c_lflag 3b
// became 31; ", and the stream returns to decimal for the c_cc entries after them.
std::string modes_difference(const termios& before, const termios& after) {
    std::ostringstream out;
    auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
        if (a != b) {
            out << name << " " << std::hex << a << " became " << b << std::dec << "; ";
        }
    };
    flags("c_iflag", before.c_iflag, after.c_iflag);
    flags("c_oflag", before.c_oflag, after.c_oflag);
    flags("c_cflag", before.c_cflag, after.c_cflag);
    flags("c_lflag", before.c_lflag, after.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (before.c_cc[i] != after.c_cc[i]) {
            // Converted to int so that control characters print as numbers: Ctrl+C shows as 3.
            out << "c_cc[" << i << "] " << int{before.c_cc[i]} << " became " << int{after.c_cc[i]}
                << "; ";
        }
    }
    if (cfgetispeed(&before) != cfgetispeed(&after) ||
        cfgetospeed(&before) != cfgetospeed(&after)) {
        out << "speed changed; ";
    }
    return out.str();
}

// path_ is built from folder_, so folder_ must stay declared before it.
RunDirectoryCopy::RunDirectoryCopy() : folder_("tutor-e2e"), path_(folder_.path().string()) {
    for (const fs::directory_entry& entry : fs::directory_iterator(run_directory())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path target = fs::path(path_) / entry.path().filename();
        const bool program = access(entry.path().c_str(), X_OK) == 0;
        if (program) {
            // The link stores the path as given, so the run directory has to be an absolute path:
            // a relative one would be looked up from the copy's folder.
            fs::create_symlink(entry.path(), target);
        } else {
            fs::copy_file(entry.path(), target);
            // copy_file carries the permissions over, so a read-only data file would otherwise
            // refuse a test's write.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string RunDirectoryCopy::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Meant for data files: opening follows a symlink, so writing under a program's name would reach
// the real program in the run directory.
void RunDirectoryCopy::write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RunDirectoryCopy::remove(const std::string& name) const {
    // For a program this removes only the link, and a name that does not exist is no error.
    fs::remove(file(name));
}

PlainRun run_without_terminal(const std::string& program, bool output_to_terminal,
                              std::chrono::milliseconds timeout) {
    int error_pipe[2] = {-1, -1};
    // Close-on-exec drops both original ends in the program; the copy dup2 makes for standard
    // error does not inherit the flag and stays open.
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int master = -1;
    int slave = -1;
    if (output_to_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    Launch launch;
    std::vector<std::string> environment = program_environment(launch);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        // envp points into the strings of `environment`, which must stay alive and unchanged until
        // the exec.
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string path = run_directory() + "/" + program;
    std::string argv0 = program;
    char* const argv[] = {argv0.data(), nullptr};

    const pid_t pid = fork();
    if (pid == 0) {
        sys::reset_signals();
        // A new session has no controlling terminal, so the program cannot reach the test's own
        // one through /dev/tty.
        setsid();
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(output_to_terminal ? slave : nothing, STDOUT_FILENO);
        dup2(error_pipe[1], STDERR_FILENO);
        if (chdir(run_directory().c_str()) != 0) {
            _exit(126);
        }
        execve(path.c_str(), argv, envp.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process. 127 marks
        // a failed exec, 126 a failed change of directory.
        _exit(127);
    }
    // While the parent held this write end, the pipe would never report its end, and each run
    // would last until the deadline.
    close(error_pipe[1]);
    if (slave >= 0) {
        close(slave);
    }
    PlainRun run;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd watched[2] = {{error_pipe[0], POLLIN, 0}, {master, POLLIN, 0}};
        // A timeout and an interrupted poll both return to the deadline check above.
        if (poll(watched, master >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char bytes[4096];
        if (master >= 0 && (watched[1].revents & POLLIN) != 0) {
            // The terminal output is thrown away; it is read only so that the program does not
            // block on a full buffer.
            [[maybe_unused]] const ssize_t ignored = ::read(master, bytes, sizeof bytes);
        }
        // A pipe whose writers have all closed may report POLLHUP alone. The read then returns 0,
        // which ends the loop.
        if ((watched[0].revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = ::read(error_pipe[0], bytes, sizeof bytes);
            if (got <= 0) {
                break;
            }
            run.error_output.append(bytes, static_cast<std::size_t>(got));
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // -1 marks a run killed at the deadline. Otherwise this is the raw wait status, to be decoded
    // with WIFEXITED and the like: exit code 1 appears as 256 on Linux.
    run.wait_status = killed ? -1 : status;
    close(error_pipe[0]);
    if (master >= 0) {
        close(master);
    }
    return run;
}

}  // namespace e2e
