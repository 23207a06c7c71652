// Starting a program on the slave side of a new pseudo-terminal, and the
// master side's reads, writes and hang-up.

#include "vtscreen/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "system/child.h"
#include "system/write_all.h"

namespace vtscreen {

namespace {

// Opens a pseudo-terminal pair, starts a child on its slave end and keeps the master end for the
// input, output and size changes that follow. The constructor either ends with the child's number
// in pid_ or closes what it opened and throws the failure built here. After that running()
// collects the child's status into wait_status_; wait_exit and the destructor both go through it,
// so a child already collected is not waited for or killed again. A descriptor of -1 means closed.
StartFailure start_failure(const PtyLaunch& launch, const std::string& step, int error) {
    std::string what = "cannot start " + launch.path;
    if (!launch.directory.empty()) {
        what += " in " + launch.directory;
    }
    what += ": " + step + std::strerror(error) + " (errno " + std::to_string(error) + ")";
    return {what, error};
}

// Waits for the child to end and reaps it.
void reap(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait before the child ends, so EINTR repeats it; another error,
    // such as no such child, ends the loop.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

PtyProcess::PtyProcess(const PtyLaunch& launch) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(launch.rows);
    size.ws_col = static_cast<unsigned short>(launch.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw start_failure(launch, "no pseudo-terminal: ", errno);
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // A terminal as a shell leaves it: cooked, echoing, UTF-8 input.
    tcgetattr(slave_, &modes_at_start_);
    // With this flag the kernel's line editing erases a whole UTF-8 character instead of its last
    // byte.
    modes_at_start_.c_iflag |= IUTF8;
    tcsetattr(slave_, TCSANOW, &modes_at_start_);
    // Read back, so that the saved modes are those the terminal took, not those asked for.
    tcgetattr(slave_, &modes_at_start_);

    sys::ChildSpec child_start;
    child_start.path = launch.path;
    child_start.arguments = launch.argv;
    if (child_start.arguments.empty()) {
        // "/usr/bin/vim" becomes "vim"; a path without a slash is used whole.
        const std::size_t slash = launch.path.rfind('/');
        child_start.arguments.push_back(slash == std::string::npos ? launch.path
                                                                   : launch.path.substr(slash + 1));
    }
    child_start.directory = launch.directory;
    child_start.environment = launch.environment;
    child_start.terminal = slave_;
    child_start.close_descriptors = true;  // nothing else of ours (sockets, other terminals)
    child_start.descriptor_limit = launch.descriptor_limit;
    child_start.default_signals = true;
    child_start.search_path = launch.search_path;
    child_start.directory_failure_status = 126;
    const sys::StartedChild child = sys::start_child(child_start);
    if (!child.ran) {
        // A process can exist although the program did not run; unreaped it would stay a zombie.
        if (child.pid > 0) {
            reap(child.pid);
        }
        // A constructor that throws gets no destructor call, so both ends are closed by hand.
        close(master_);
        close(slave_);
        throw start_failure(launch, "", child.error);
    }
    pid_ = child.pid;
    if (!launch.keep_terminal_side) {
        close(slave_);
        // Without the -1 the destructor would close this number again, perhaps another file's by
        // then.
        slave_ = -1;
    }
}

PtyProcess::~PtyProcess() {
    // Asked first because the number of a reaped child may already belong to another process.
    if (running()) {
        kill(-pid_, SIGKILL);  // its own process group: a course it started goes too
        kill(pid_, SIGKILL);
        reap(pid_);
    }
    if (master_ >= 0) {
        close(master_);
    }
    if (slave_ >= 0) {
        close(slave_);
    }
}

void PtyProcess::write_all(std::string_view bytes) const {
    if (sys::write_all(master_, bytes) != 0) {
        throw std::runtime_error("cannot write to the pseudo-terminal");
    }
}

bool PtyProcess::read_some(std::string& out, int timeout_ms) const {
    if (master_ < 0) {
        return false;
    }
    pollfd watched{master_, POLLIN, 0};
    const int ready = poll(&watched, 1, timeout_ms);
    // False covers a timeout, a failed poll and a hang-up with nothing left to read; running()
    // tells whether the program has ended.
    if (ready <= 0 || (watched.revents & POLLIN) == 0) {
        return false;
    }
    char bytes[65536];
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0) {
        return false;
    }
    out.append(bytes, static_cast<std::size_t>(got));
    return true;
}

void PtyProcess::resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel tells the terminal's foreground group of a changed size with SIGWINCH.
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProcess::close_terminal() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        close(slave_);
        slave_ = -1;
    }
}

void PtyProcess::signal_group(int signal_number) const {
    kill(-pid_, signal_number);
}

void PtyProcess::signal(int signal_number) const {
    kill(pid_, signal_number);
}

bool PtyProcess::running() {
    if (wait_status_) {
        return false;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    // waitpid gives 0 while the child runs. On an error the answer is false too, with wait_status_
    // left empty.
    if (ended == pid_) {
        wait_status_ = status;
        return false;
    }
    return ended == 0;
}

std::optional<int> PtyProcess::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Checked after running(), so a timeout of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return wait_status_;
}

}  // namespace vtscreen
