// The pseudo-terminal and libvterm behind the end-to-end tests: starts a program
// on the slave side, reads its output from the master side into the emulator,
// and maps the emulator's cells back to the PC's colours.

#include "tests/e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

namespace fs = std::filesystem;

// PC colour of each ANSI colour 0-7: ANSI counts red, green, blue as bits 0-2,
// the PC counts blue, green, red.
constexpr std::array<int, 8> PC_OF_ANSI = {0, 4, 2, 6, 1, 5, 3, 7};

// A lone ESC becomes the Esc key once the programs have seen nothing follow it
// for a tenth of a second; a person's next key comes later still.
constexpr auto AFTER_LONE_ESCAPE = 120ms;

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        if (written <= 0) {
            throw std::runtime_error("cannot write to the pseudo-terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool names_variable(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
}

// The test's environment with the terminal's settings: TERM, a UTF-8 locale,
// and nothing that would override the window size the pseudo-terminal reports.
std::vector<std::string> program_environment(const Launch& launch) {
    std::vector<std::string> dropped = {"TERM", "LANG", "LANGUAGE", "LINES", "COLUMNS"};
    for (const auto& [name, value] : launch.environment) {
        dropped.push_back(name);
    }
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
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

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Between fork and exec: the program starts with default signal handling and
// nothing blocked, whatever the test runner did.
void reset_signals() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number != SIGKILL && signal_number != SIGSTOP) {
            ::signal(signal_number, SIG_DFL);
        }
    }
}

int pc_colour(const VTermState* state, VTermColor colour, bool foreground, bool bold) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return bold ? 15 : 7;
    }
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return 0;
    }
    int index = -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        index = colour.indexed.idx;
    } else {
        // An RGB colour: the nearest of the sixteen.
        int best = 1 << 30;
        for (int candidate = 0; candidate < 16; ++candidate) {
            VTermColor entry{};
            vterm_state_get_palette_color(state, candidate, &entry);
            const int dr = entry.rgb.red - colour.rgb.red;
            const int dg = entry.rgb.green - colour.rgb.green;
            const int db = entry.rgb.blue - colour.rgb.blue;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                index = candidate;
            }
        }
    }
    if (index < 0 || index > 15) {
        return -1;  // none of the sixteen: no PC colour shows so
    }
    const int pc = (index >= 8 ? 8 : 0) + PC_OF_ANSI[static_cast<std::size_t>(index & 7)];
    return foreground && bold && pc < 8 ? pc + 8 : pc;
}

// Each sanitizer writes its reports to files named after this prefix.
std::string sanitizer_options(const char* variable, const std::string& prefix) {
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
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix.filename().string(), 0) == 0) {
            fs::remove(entry.path(), error);
        }
    }
}

// A file of /proc may vanish between opening and reading it (the process ended):
// that reads as empty, never as an exception.
std::string read_small_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string content;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return content;
}

struct ProcessState {
    char state = '?';
    long parent = 0;
    long session = 0;
};

// From /proc/PID/stat: the state letter and the session id.
std::optional<ProcessState> process_state(const std::string& pid) {
    const std::string stat = read_small_file("/proc/" + pid + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(name_end + 2));
    ProcessState process;
    long group = 0;
    fields >> process.state >> process.parent >> group >> process.session;
    return process;
}

// The live processes of a session (the program and the courses it started).
std::vector<std::string> session_members(pid_t session) {
    std::vector<std::string> members;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::optional<ProcessState> process = process_state(pid);
        if (process && process->session == session && process->state != 'Z') {
            members.push_back(pid);
        }
    }
    return members;
}

unsigned long long bytes_read_by(const std::string& pid) {
    std::istringstream io(read_small_file("/proc/" + pid + "/io"));
    std::string name;
    unsigned long long bytes = 0;
    io >> name >> bytes;  // "rchar: N" comes first
    return name == "rchar:" ? bytes : 0;
}

std::vector<std::pair<pid_t, unsigned long long>> bytes_read_in(pid_t session) {
    std::vector<std::pair<pid_t, unsigned long long>> read;
    for (const std::string& pid : session_members(session)) {
        read.emplace_back(static_cast<pid_t>(std::stol(pid)), bytes_read_by(pid));
    }
    return read;
}

}  // namespace

struct PtyTerminal::Hooks {
    static int bell(void* user) {
        ++static_cast<PtyTerminal*>(user)->bells_;
        return 1;
    }
    static int property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) {
            static_cast<PtyTerminal*>(user)->cursor_visible_ = value->boolean != 0;
        }
        return 1;
    }
    // The emulator's answers to the program's queries go back as input.
    static void output(const char* bytes, std::size_t length, void* user) {
        write_all(static_cast<PtyTerminal*>(user)->master_, std::string_view(bytes, length));
    }
};

std::string run_directory() {
    return E2E_RUN_DIR;
}

bool program_exists(const std::string& name) {
    return access((run_directory() + "/" + name).c_str(), X_OK) == 0;
}

PtyTerminal::PtyTerminal(const Launch& launch) : rows_(launch.rows), columns_(launch.columns) {
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, Hooks::output, this);
    screen_ = vterm_obtain_screen(vterm_);
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, Hooks::property, Hooks::bell, nullptr, nullptr, nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    start(launch);
}

PtyTerminal::~PtyTerminal() {
    const bool was_running = running();
    if (was_running) {
        kill(-pid_, SIGKILL);  // its own process group: a course it started goes too
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) {
        close(master_);
    }
    if (slave_ >= 0) {
        close(slave_);
    }
    vterm_free(vterm_);
    const std::string reports = sanitizer_reports();
    remove_reports(report_prefix_);
    EXPECT_EQ(reports, "") << "the program's sanitizer reported";
}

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

void PtyTerminal::start(const Launch& launch) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(launch.rows);
    size.ws_col = static_cast<unsigned short>(launch.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // A terminal as a shell leaves it: cooked, echoing, UTF-8 input.
    tcgetattr(slave_, &modes_at_start_);
    modes_at_start_.c_iflag |= IUTF8;
    tcsetattr(slave_, TCSANOW, &modes_at_start_);
    tcgetattr(slave_, &modes_at_start_);

    const std::string directory = launch.directory.empty() ? run_directory() : launch.directory;
    std::string path = directory + "/" + launch.program;
    std::string argv0 = launch.program;
    std::vector<std::string> environment = program_environment(launch);
    report_prefix_ = new_report_prefix();
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&](const std::string& entry) {
                                             return names_variable(entry, variable);
                                         }),
                          environment.end());
        std::string options = sanitizer_options(variable, report_prefix_);
        if (std::string_view(variable) == "LSAN_OPTIONS") {
            options += ":print_suppressions=0:suppressions=" E2E_LSAN_SUPPRESSIONS;
        }
        environment.push_back(std::string(variable) + "=" + options);
    }
    std::vector<char*> envp = pointers_to(environment);
    char* const argv[] = {argv0.data(), nullptr};

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        reset_signals();
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        execve(path.c_str(), argv, envp.data());
        _exit(127);
    }
}

void PtyTerminal::feed(const char* bytes, std::size_t length) {
    output_.append(bytes, length);
    bytes_received_ += length;
    vterm_input_write(vterm_, bytes, length);
}

bool PtyTerminal::pump(int timeout_ms) {
    pollfd watched{master_, POLLIN, 0};
    const int ready = poll(&watched, 1, timeout_ms);
    if (ready <= 0 || (watched.revents & POLLIN) == 0) {
        return false;
    }
    char bytes[65536];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) {
        return false;
    }
    feed(bytes, static_cast<std::size_t>(got));
    return true;
}

void PtyTerminal::send(std::string_view bytes) {
    read_at_send_ = bytes_read_in(pid_);
    keys_unread_ = true;
    write_all(master_, bytes);
    if (bytes == keys::ESC) {
        // Keep reading meanwhile, so that the program never blocks on its output.
        const auto until = std::chrono::steady_clock::now() + AFTER_LONE_ESCAPE;
        while (std::chrono::steady_clock::now() < until) {
            pump(10);
        }
    }
}

void PtyTerminal::type(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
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
        if (!pump(static_cast<int>(std::min<long long>(left.count(), 100))) && !running()) {
            while (pump(0)) {
            }
            return done();  // the program has ended: nothing more will come
        }
    }
}

bool PtyTerminal::wait_text(int row, int column, std::string_view utf8,
                            std::chrono::milliseconds timeout) {
    const std::string expected(utf8);
    int cells = 0;
    for (const char c : expected) {
        cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return wait_for([&] { return text(row, column, cells) == expected; }, timeout);
}

void PtyTerminal::drain(std::chrono::milliseconds quiet) {
    while (pump(static_cast<int>(quiet.count()))) {
    }
}

std::string PtyTerminal::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
        if (cell.chars[0] == static_cast<std::uint32_t>(-1)) {
            continue;  // the right half of a wide character
        }
        append_utf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    return out;
}

std::string PtyTerminal::row_text(int row) const {
    return text(row, 1, columns_);
}

bool PtyTerminal::has_text(std::string_view utf8) const {
    for (int row = 1; row <= rows_; ++row) {
        if (row_text(row).find(utf8) != std::string::npos) {
            return true;
        }
    }
    return false;
}

ShownCell PtyTerminal::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    const VTermState* state = vterm_obtain_state(vterm_);
    ShownCell shown;
    shown.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    shown.bold = cell.attrs.bold != 0;
    shown.blink = cell.attrs.blink != 0;
    VTermColor foreground = cell.fg;
    VTermColor background = cell.bg;
    if (cell.attrs.reverse != 0) {
        std::swap(foreground, background);
        // Swapped, each default still names its own side.
        const bool fg_default = VTERM_COLOR_IS_DEFAULT_BG(&foreground);
        const bool bg_default = VTERM_COLOR_IS_DEFAULT_FG(&background);
        shown.colour = fg_default ? 0 : pc_colour(state, foreground, true, shown.bold);
        shown.background = bg_default ? 7 : pc_colour(state, background, false, false);
        return shown;
    }
    shown.colour = pc_colour(state, foreground, true, shown.bold);
    shown.background = pc_colour(state, background, false, false);
    return shown;
}

int PtyTerminal::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

int PtyTerminal::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

std::string PtyTerminal::dump() const {
    std::ostringstream out;
    out << "screen " << rows_ << "x" << columns_ << ", cursor at (" << cursor_row() << ", "
        << cursor_column() << ")" << (cursor_visible_ ? "" : " hidden") << ":\n";
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << row_text(row) << "|\n";
    }
    return out.str();
}

void PtyTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyTerminal::at_key_wait() {
    if (input_pending() != 0) {
        return false;
    }
    const std::vector<std::pair<pid_t, unsigned long long>> read = bytes_read_in(pid_);
    if (keys_unread_) {
        // The kernel hands written bytes to the program's side a moment later:
        // until then nothing shows that keys are on their way.
        if (read == read_at_send_) {
            return false;
        }
    }
    for (const auto& [pid, bytes] : read) {
        const std::string name = std::to_string(pid);
        const std::optional<ProcessState> process = process_state(name);
        const std::string waits_in = read_small_file("/proc/" + name + "/wchan");
        // A kernel that hides where a process sleeps shows "0": asleep must do.
        const bool hidden = waits_in.empty() || waits_in == "0";
        const bool waiting = process && process->state == 'S' &&
                             (hidden || waits_in.find("poll") != std::string::npos ||
                              waits_in.rfind("do_wait", 0) == 0);
        if (!waiting) {
            return false;
        }
    }
    if (read.empty()) {
        return false;
    }
    keys_unread_ = false;
    return true;
}

std::vector<pid_t> PtyTerminal::children() const {
    std::vector<pid_t> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::optional<ProcessState> process = process_state(pid);
        if (process && process->parent == pid_ && process->state != 'Z') {
            found.push_back(static_cast<pid_t>(std::stol(pid)));
        }
    }
    return found;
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
    ioctl(slave_, TIOCINQ, &bytes);
    return bytes;
}

bool PtyTerminal::wait_input_read(std::chrono::milliseconds timeout) {
    return wait_for([&] { return input_pending() == 0; }, timeout);
}

void PtyTerminal::close_terminal() {
    close(master_);
    master_ = -1;
    close(slave_);
    slave_ = -1;
}

void PtyTerminal::signal(int signal_number) {
    kill(pid_, signal_number);
}

bool PtyTerminal::running() {
    if (wait_status_) {
        return false;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
        wait_status_ = status;
        return false;
    }
    return ended == 0;
}

std::optional<int> PtyTerminal::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        pump(10);  // the program may still be writing its last screen
    }
    while (pump(0)) {
    }
    return wait_status_;
}

termios PtyTerminal::modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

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

RunDirectoryCopy::RunDirectoryCopy() {
    char pattern[] = "/tmp/tutor-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(run_directory())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path target = fs::path(path_) / entry.path().filename();
        const bool program = access(entry.path().c_str(), X_OK) == 0;
        if (program) {
            fs::create_symlink(entry.path(), target);
        } else {
            fs::copy_file(entry.path(), target);
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

RunDirectoryCopy::~RunDirectoryCopy() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string RunDirectoryCopy::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunDirectoryCopy::write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RunDirectoryCopy::remove(const std::string& name) const {
    fs::remove(file(name));
}

PlainRun run_without_terminal(const std::string& program, bool output_to_terminal,
                              std::chrono::milliseconds timeout) {
    int error_pipe[2] = {-1, -1};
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
    std::vector<char*> envp = pointers_to(environment);
    const std::string path = run_directory() + "/" + program;
    std::string argv0 = program;
    char* const argv[] = {argv0.data(), nullptr};

    const pid_t pid = fork();
    if (pid == 0) {
        reset_signals();
        setsid();
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(output_to_terminal ? slave : nothing, STDOUT_FILENO);
        dup2(error_pipe[1], STDERR_FILENO);
        if (chdir(run_directory().c_str()) != 0) {
            _exit(126);
        }
        execve(path.c_str(), argv, envp.data());
        _exit(127);
    }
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
        if (poll(watched, master >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char bytes[4096];
        if (master >= 0 && (watched[1].revents & POLLIN) != 0) {
            [[maybe_unused]] const ssize_t ignored = ::read(master, bytes, sizeof bytes);
        }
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
    run.wait_status = killed ? -1 : status;
    close(error_pipe[0]);
    if (master >= 0) {
        close(master);
    }
    return run;
}

}  // namespace e2e
