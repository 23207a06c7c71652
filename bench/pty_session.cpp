// The benchmarks' pseudo-terminal: starts the program on the slave side with a
// UTF-8 locale and TERM=xterm-256color, reads the master side into libvterm.

#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bench {

namespace {

using namespace std::chrono_literals;

std::string read_small_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string content;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return content;
}

std::uint64_t status_field(const std::string& status, const std::string& name) {
    const std::size_t at = status.find(name + ":");
    if (at == std::string::npos) {
        return 0;
    }
    std::istringstream value(status.substr(at + name.size() + 1));
    std::uint64_t number = 0;
    value >> number;
    return number;
}

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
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
        if (written <= 0) {
            throw std::runtime_error("cannot write to the pseudo-terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void answer(const char* bytes, std::size_t length, void* user) {
    write_all(*static_cast<int*>(user), std::string_view(bytes, length));
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& directory) {
    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, answer, &master_);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    termios modes{};
    tcgetattr(slave_, &modes);
    modes.c_iflag |= IUTF8;
    tcsetattr(slave_, TCSANOW, &modes);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        if (text.rfind("TERM=", 0) != 0 && text.rfind("LANG=", 0) != 0 &&
            text.rfind("LC_", 0) != 0 && text.rfind("LINES=", 0) != 0 &&
            text.rfind("COLUMNS=", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.emplace_back("TERM=xterm-256color");
    environment.emplace_back("LANG=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (std::string& argument : arguments) {
        args.push_back(argument.data());
    }
    args.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        execve(args[0], args.data(), envp.data());
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
}

PtySession::~PtySession() {
    if (running()) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(master_);
    close(slave_);
    vterm_free(vterm_);
}

bool PtySession::running() {
    if (ended_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
    }
    return !ended_;
}

bool PtySession::pump(int timeout_ms) {
    pollfd watched{master_, POLLIN, 0};
    if (poll(&watched, 1, timeout_ms) <= 0 || (watched.revents & POLLIN) == 0) {
        return false;
    }
    char bytes[65536];
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0) {
        return false;
    }
    bytes_received_ += static_cast<std::uint64_t>(got);
    recent_output_.append(bytes, static_cast<std::size_t>(got));
    vterm_input_write(vterm_, bytes, static_cast<std::size_t>(got));
    return true;
}

std::string PtySession::take_output() {
    std::string output;
    output.swap(recent_output_);
    return output;
}

void PtySession::send(std::string_view bytes) {
    read_at_send_ = bytes_read_by_program();
    keys_unread_ = true;
    write_all(master_, bytes);
}

std::uint64_t PtySession::bytes_read_by_program() const {
    return status_field(read_small_file("/proc/" + std::to_string(pid_) + "/io"), "rchar");
}

// Asleep in a wait for input (poll, select or a blocking read of the terminal),
// with the keys sent read and nothing of its output left for us to take.
bool PtySession::sleeping_for_input() const {
    int unread_input = 0;
    ioctl(slave_, TIOCINQ, &unread_input);
    int unread_output = 0;
    ioctl(master_, FIONREAD, &unread_output);
    if (unread_input != 0 || unread_output != 0) {
        return false;
    }
    if (keys_unread_ && bytes_read_by_program() == read_at_send_) {
        return false;
    }
    const std::string stat = read_small_file("/proc/" + std::to_string(pid_) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'S') {
        return false;
    }
    const std::string waits_in = read_small_file("/proc/" + std::to_string(pid_) + "/wchan");
    if (waits_in.empty() || waits_in == "0") {
        return true;  // the kernel hides where it sleeps: asleep must do
    }
    for (const char* wait : {"poll", "select", "n_tty_read", "wait_woken"}) {
        if (waits_in.find(wait) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool PtySession::wait_idle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        while (pump(0)) {
        }
        if (sleeping_for_input()) {
            keys_unread_ = false;
            return true;
        }
        if (!running()) {
            return false;
        }
        pump(1);
    }
    return false;
}

void PtySession::read_for(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < until;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pump(static_cast<int>(left.count()) + 1);
    }
}

ProcessFigures PtySession::figures() const {
    ProcessFigures figures;
    std::istringstream schedstat(read_small_file("/proc/" + std::to_string(pid_) + "/schedstat"));
    schedstat >> figures.cpu_ns;
    const std::string status = read_small_file("/proc/" + std::to_string(pid_) + "/status");
    figures.voluntary_switches = status_field(status, "voluntary_ctxt_switches");
    figures.peak_memory_kb = status_field(status, "VmHWM");
    return figures;
}

std::string PtySession::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    std::string out;
    append_utf8(out, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
    return out;
}

std::string PtySession::row_text(int row) const {
    std::string out;
    for (int column = 1; column <= 80; ++column) {
        out += cell(row, column);
    }
    return out;
}

int PtySession::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

int PtySession::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

}  // namespace bench
