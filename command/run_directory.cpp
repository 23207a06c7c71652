// Makes the private run directory of links and runs a program in it: the
// command waits for the launcher, passes signals on, and tidies up after it.
#include "command/run_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "command/messages.h"

extern char** environ;

namespace tutor_command {

namespace fs = std::filesystem;

namespace {

std::runtime_error failure(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

bool private_folder_of_mine(const char* folder) {
    struct stat info {};
    return folder != nullptr && folder[0] == '/' && lstat(folder, &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

fs::path run_directory_parent() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return private_folder_of_mine(runtime) ? fs::path(runtime) : fs::path("/tmp");
}

namespace {

constexpr std::string_view RUN_PREFIX = "typing-tutor-";
constexpr std::size_t RANDOM_PART = 6;  // the XXXXXX of mkdtemp

// The process a run directory's name says made it ("typing-tutor-PID-XXXXXX"),
// or 0 when the name is none of ours.
pid_t maker_of(std::string_view name) {
    if (!name.starts_with(RUN_PREFIX)) {
        return 0;
    }
    name.remove_prefix(RUN_PREFIX.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
        name.size() != dash + 1 + RANDOM_PART) {
        return 0;
    }
    pid_t pid = 0;
    for (const char digit : name.substr(0, dash)) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        pid = pid * 10 + (digit - '0');
    }
    return pid;
}

// Removes the folder `name` in `parent` (open at `folder`) when it holds symbolic
// links alone, as a run directory does; anything else in it keeps it.
void remove_links_and_folder(int parent, const std::string& name, int folder) {
    DIR* listing = fdopendir(dup(folder));
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> links;
    bool links_alone = true;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entry_name(entry->d_name);
        if (entry_name == "." || entry_name == "..") {
            continue;
        }
        struct stat info {};
        links_alone = links_alone &&
                      fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(info.st_mode);
        links.emplace_back(entry_name);
    }
    closedir(listing);
    if (!links_alone) {
        return;
    }
    for (const std::string& link : links) {
        unlinkat(folder, link.c_str(), 0);
    }
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// The run directories in `parent` that a command left behind when it was killed:
// folders of this user, named as the command names them, whose maker has gone
// and which no one holds locked (a command holds its own locked for as long as it
// runs, seen from any process namespace). Links are removed, never what they
// lead to.
void remove_stale_run_directories(const fs::path& parent) {
    const int parent_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) {
        return;
    }
    DIR* listing = fdopendir(dup(parent_fd));
    std::vector<std::string> stale;
    while (listing != nullptr) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            break;
        }
        const pid_t maker = maker_of(entry->d_name);
        if (maker > 0 && kill(maker, 0) != 0 && errno == ESRCH) {
            stale.emplace_back(entry->d_name);
        }
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    for (const std::string& name : stale) {
        const int folder =
            openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            continue;
        }
        struct stat info {};
        if (fstat(folder, &info) == 0 && info.st_uid == geteuid() &&
            flock(folder, LOCK_EX | LOCK_NB) == 0) {
            remove_links_and_folder(parent_fd, name, folder);
        }
        close(folder);
    }
    close(parent_fd);
}

}  // namespace

RunDirectory::RunDirectory(const Installation& installation) {
    std::error_code same_error;
    if (fs::equivalent(installation.programs, installation.data, same_error)) {
        path_ = installation.programs;
        return;
    }
    const fs::path parent = run_directory_parent();
    remove_stale_run_directories(parent);
    std::string name =
        (parent / (std::string(RUN_PREFIX) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(name.data()) == nullptr) {  // mode 0700, a name no one else has
        throw failure(fill(gettext("cannot make a run directory in {}"), {parent.string()}), errno);
    }
    path_ = name;
    made_ = true;
    // Held for as long as this lives: the folder is in use.
    lock_ = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ >= 0) {
        flock(lock_, LOCK_EX | LOCK_NB);
    }
    try {
        for (const char* program : PROGRAM_NAMES) {
            link_into(installation.programs / program);
        }
        std::error_code error;
        const fs::directory_iterator files(installation.data, error);
        if (error) {
            throw failure(fill(gettext("cannot read {}"), {installation.data.string()}),
                          error.value());
        }
        for (const fs::directory_entry& entry : files) {  // a failed step throws
            std::error_code unreadable;                   // a broken link is no data file
            if (entry.path().filename().string().starts_with('.') ||
                !entry.is_regular_file(unreadable)) {
                continue;
            }
            link_into(entry.path());
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        if (lock_ >= 0) {
            close(lock_);
        }
        throw;
    }
}

RunDirectory::~RunDirectory() {
    if (made_) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);  // removes the links, never what they point to
    }
    if (lock_ >= 0) {
        close(lock_);
    }
}

void RunDirectory::link_into(const fs::path& target) const {
    const fs::path link = path_ / target.filename();
    if (symlink(fs::absolute(target).c_str(), link.c_str()) != 0) {
        throw failure(fill(gettext("cannot link {} into {}"), {target.string(), path_.string()}),
                      errno);
    }
}

namespace {

// The child's environment: the inherited one with `changes` applied.
std::vector<std::string> child_environment(const EnvironmentChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        bool changed = false;
        for (const auto& [name, value] : changes) {
            changed = changed || (variable.size() > name.size() && variable.starts_with(name) &&
                                  variable[name.size()] == '=');
        }
        if (!changed) {
            result.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            result.push_back(name);
            result.back().append("=").append(value);
        }
    }
    return result;
}

// The child that SIGTERM and SIGHUP are passed on to, while it is not reaped
// (its pid is its own until then); 0 when there is none.
volatile sig_atomic_t forward_to = 0;

void forward_signal(int number) {
    const pid_t child = forward_to;
    if (child > 0) {
        kill(child, number);
    }
}

constexpr int FORWARDED[] = {SIGTERM, SIGHUP};

// While the parent waits: Ctrl+C and Ctrl+\ reach the whole foreground group,
// and the child (which shares the terminal) handles them, so the parent ignores
// them; SIGTERM and SIGHUP sent to the parent alone are passed on.
class WaitingSignals {
  public:
    WaitingSignals() {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = SIG_IGN;
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGQUIT, &action, &old_quit_);
        action.sa_handler = SIG_DFL;  // an ignored SIGCHLD would reap the child unseen
        sigaction(SIGCHLD, &action, &old_child_);
        action.sa_handler = forward_signal;
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(FORWARDED); ++i) {
            sigaction(FORWARDED[i], &action, &old_forwarded_[i]);
        }
    }
    ~WaitingSignals() {
        forward_to = 0;
        restore();
    }
    WaitingSignals(const WaitingSignals&) = delete;
    WaitingSignals& operator=(const WaitingSignals&) = delete;

    // True when this process was started with hang-ups ignored (nohup).
    bool hangup_ignored() const { return old_forwarded_[1].sa_handler == SIG_IGN; }
    // Async-signal-safe, for the child before exec as well.
    void restore() const {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
        sigaction(SIGCHLD, &old_child_, nullptr);
        for (std::size_t i = 0; i < std::size(FORWARDED); ++i) {
            sigaction(FORWARDED[i], &old_forwarded_[i], nullptr);
        }
    }

  private:
    struct sigaction old_int_ {};
    struct sigaction old_quit_ {};
    struct sigaction old_child_ {};
    struct sigaction old_forwarded_[std::size(FORWARDED)]{};
};

// Blocks SIGTERM and SIGHUP while it lives.
class BlockForwarded {
  public:
    BlockForwarded() {
        sigset_t set;
        sigemptyset(&set);
        for (const int number : FORWARDED) {
            sigaddset(&set, number);
        }
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockForwarded() { restore(); }
    void restore() const { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    BlockForwarded(const BlockForwarded&) = delete;
    BlockForwarded& operator=(const BlockForwarded&) = delete;

  private:
    sigset_t old_{};
};

// Waits until the child has ended, leaving it unreaped, then reaps it with
// the passing on stopped first: a signal arriving later finds no child to kill.
Ended wait_for_end(pid_t child, const std::string& program) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            throw failure(fill(gettext("cannot wait for {}"), {program}), errno);
        }
    }
    const BlockForwarded blocked;
    forward_to = 0;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw failure(fill(gettext("cannot wait for {}"), {program}), errno);
        }
    }
    if (WIFSIGNALED(status)) {
        return {0, WTERMSIG(status)};
    }
    return {WEXITSTATUS(status), 0};
}

}  // namespace

Ended run_and_wait(const fs::path& directory, const std::string& program,
                   const EnvironmentChanges& changes, const std::vector<std::string>& arguments) {
    std::vector<std::string> environment = child_environment(changes);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string path = program.find('/') == std::string::npos ? "./" + program : program;
    std::vector<std::string> argument_strings = {fs::path(program).filename().string()};
    argument_strings.insert(argument_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(argument_strings.size() + 1);
    for (std::string& argument : argument_strings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Translated before the fork: the child only writes it.
    const std::string cannot_start =
        std::string("typing-tutor: ") + gettext("cannot start the program") + "\n";
    const WaitingSignals signals;
    pid_t child = -1;
    {
        // The child's pid is known to the handler before a signal can come in.
        const BlockForwarded blocked;
        const pid_t parent = getpid();
        child = fork();
        if (child == 0) {
            signals.restore();
            blocked.restore();
#ifdef __linux__
            // This process's death, even by SIGKILL, hangs the program up, so that
            // a launcher never goes on painting over the shell (its course ends
            // with it).
            prctl(PR_SET_PDEATHSIG, signals.hangup_ignored() ? SIGTERM : SIGHUP);
#endif
            if (getppid() != parent) {
                _exit(127);  // this process died before the request above was made
            }
            if (chdir(directory.c_str()) == 0) {
                execve(path.c_str(), argv.data(), envp.data());
            }
            [[maybe_unused]] const ssize_t written =
                write(STDERR_FILENO, cannot_start.data(), cannot_start.size());
            _exit(127);
        }
        if (child < 0) {
            throw failure(fill(gettext("cannot start {}"), {program}), errno);
        }
        forward_to = child;
    }
    return wait_for_end(child, program);
}

}  // namespace tutor_command
