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
#include <stdexcept>
#include <thread>

namespace vtscreen {

namespace {

// Runs one program on a new pseudo-terminal and owns both descriptors and the child. The
// constructor opens the pair, sets its modes, prepares the argument arrays and forks; the child
// takes the terminal as its controlling one, drops other descriptors and execs. The parent then
// talks to it through the master. running() notices the end, reaps the child and stores its
// status; wait_exit() polls it, and the destructor asks it before killing.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// Ignored signals and the blocked mask survive exec, unlike handlers, so without this the program
// would inherit them. SIGKILL and SIGSTOP are skipped because their handling cannot be changed.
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

PtyProcess::PtyProcess(const PtyLaunch& launch) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(launch.rows);
    size.ws_col = static_cast<unsigned short>(launch.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Keeps the pair out of other programs this process may exec. The child still gets its
    // terminal, for the copies dup2 makes do not carry the flag.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // A terminal as a shell leaves it: cooked, echoing, UTF-8 input.
    tcgetattr(slave_, &modes_at_start_);
    // Lets the kernel's line editing erase a whole character: one backspace removes both bytes of
    // a Cyrillic letter.
    modes_at_start_.c_iflag |= IUTF8;
    tcsetattr(slave_, TCSANOW, &modes_at_start_);
    // Read back because tcsetattr reports success even when only some of the changes took effect.
    tcgetattr(slave_, &modes_at_start_);

    std::vector<std::string> arguments = launch.argv;
    if (arguments.empty()) {
        const std::size_t slash = launch.path.rfind('/');
        arguments.push_back(slash == std::string::npos ? launch.path
                                                       : launch.path.substr(slash + 1));
    }
    std::vector<std::string> environment = launch.environment;
    // Built before the fork: in the child of a threaded process, allocating could wait forever on
    // a lock another thread held. The pointers lead into `arguments` and `environment`, which must
    // stay unchanged until exec.
    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);
    const bool search = launch.search_path && launch.path.find('/') == std::string::npos;

    pid_ = fork();
    if (pid_ < 0) {
        close(master_);
        close(slave_);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        reset_signals();
        // Must precede TIOCSCTTY, which only a session leader may use. It also makes the child's
        // pid its group's number, on which every kill(-pid_) relies.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        // Nothing else of ours (sockets, other terminals) goes to the program.
        if (close_range(3, ~0U, 0) != 0) {  // a kernel without it: one by one
            rlimit open_files{};
            getrlimit(RLIMIT_NOFILE, &open_files);
            // (RLIM_INFINITY would never end: 2^20 is the kernel's own ceiling, fs.nr_open)
            const rlim_t last = std::min<rlim_t>(open_files.rlim_cur, rlim_t{1} << 20);
            for (rlim_t fd = 3; fd < last; ++fd) {
                close(static_cast<int>(fd));
            }
        }
        if (launch.descriptor_limit) {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            // A soft limit above the hard one would be refused: asking for 4096 under a hard limit
            // of 1024 sets 1024. This comes after the closing loop, which takes its bound from the
            // old soft limit.
            limit.rlim_cur = std::min(*launch.descriptor_limit, limit.rlim_max);
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (chdir(launch.directory.c_str()) != 0) {
            // _exit, not exit: the child must not run the parent's exit handlers or flush its
            // copied output buffers. 126 stands for the directory, 127 for a program that could
            // not be started.
            _exit(126);
        }
        execve(launch.path.c_str(), argv.data(), envp.data());
        // Reached only when execve has failed. The PATH searched is that of the starting process,
        // not the one in `launch.environment`.
        if (search) {
            execvpe(launch.path.c_str(), argv.data(), envp.data());
        }
        _exit(127);
    }
    if (!launch.keep_terminal_side) {
        close(slave_);
        slave_ = -1;
    }
}

PtyProcess::~PtyProcess() {
    if (running()) {
        kill(-pid_, SIGKILL);  // its own process group: a course it started goes too
        // Reaches a child that has not got to setsid yet and so has no group of its own.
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
}

void PtyProcess::write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            pollfd watched{master_, POLLOUT, 0};
            // Waits at most 10 ms before trying again, with no limit on the tries: the call lasts
            // as long as the queue stays full.
            poll(&watched, 1, 10);
            continue;
        }
        if (written <= 0) {
            throw std::runtime_error("cannot write to the pseudo-terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool PtyProcess::read_some(std::string& out, int timeout_ms) const {
    if (master_ < 0) {
        return false;
    }
    pollfd watched{master_, POLLIN, 0};
    const int ready = poll(&watched, 1, timeout_ms);
    // A hang-up with output still queued sets POLLIN too, so the rest is read first. False alone
    // does not tell a timeout from the end.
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
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProcess::close_terminal() {
    if (master_ >= 0) {
        close(master_);
        // The -1 keeps the destructor from closing a number that may by then belong to another
        // file, and makes read_some return false.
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
    // Once reaped, the pid may be given to another process, so the stored status answers from then
    // on.
    if (wait_status_) {
        return false;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
        wait_status_ = status;
        return false;
    }
    // 0 means the child has not ended. A failed waitpid counts as not running and leaves the
    // status empty.
    return ended == 0;
}

std::optional<int> PtyProcess::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Tested after running(), so a timeout of 0 still looks once. An end is noticed up to
        // about 5 ms late.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return wait_status_;
}

}  // namespace vtscreen
