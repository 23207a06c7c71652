// The journal's options and the collection of the courses' messages. A course
// says a journal it cannot write in one line on standard error; the courses run
// full-screen, so those lines wait in memory until the terminal is the shell's.
#include "command/journal_options.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "command/progress_options.h"
#include "journal/writer.h"
#include "system/write_all.h"

namespace tutor_command {

namespace {

// What is said afterwards is bounded, whatever a program wrote.
constexpr std::size_t MAX_MESSAGE_BYTES = std::size_t{64} * 1024;

// Waits until the messages' pipe or the stop pipe has something; then tells
// whether the stop pipe has, and none where poll fails. A signal waits again.
std::optional<bool> wait_for_messages_or_stop(int messages, int stop) {
    while (true) {
        std::array<pollfd, 2> fds{{{messages, POLLIN, 0}, {stop, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) >= 0) {
            return fds[1].revents != 0;
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace

int show_progress(Context& /*context*/, Arguments rest) {
    const std::vector<std::string> arguments(rest.begin(), rest.end());
    return journal::run_progress(arguments, STDOUT_FILENO, STDERR_FILENO);
}

void keep_no_journal(Context& context) {
    context.journal = false;
}

void name_journal(Context& context) {
    const std::string path = context.journal ? journal::default_journal_path() : std::string();
    // An empty value unsets the variable, so that one set by hand is not used either.
    context.launcher_environment.emplace_back(journal::JOURNAL_VARIABLE, path);
}

CollectedMessages::CollectedMessages() {
    int pipe_fds[2] = {-1, -1};
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return;  // standard error stays where it is
    }
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return;
    }
    saved_stderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_stderr_ < 0 || dup2(pipe_fds[1], STDERR_FILENO) < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        close(stop_[0]);
        close(stop_[1]);
        if (saved_stderr_ >= 0) {
            close(saved_stderr_);
        }
        saved_stderr_ = -1;
        return;
    }
    close(pipe_fds[1]);  // standard error holds the write end now
    messages_ = pipe_fds[0];
    fcntl(messages_, F_SETFL, O_NONBLOCK);
    // The collector takes no signal: they are this process's main thread's.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    collector_ = std::thread([this] { collect(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Reads standard error's pipe until every writer has closed it, or until told to
// stop, then takes what is left in it. What goes beyond the cap is read and
// dropped, so that no writer ever waits on a full pipe.
void CollectedMessages::collect() {
    std::array<char, 4096> buffer{};
    bool stopping = false;
    while (true) {
        if (!stopping) {
            const std::optional<bool> stop = wait_for_messages_or_stop(messages_, stop_[0]);
            if (!stop) {
                return;
            }
            stopping = *stop;
        }
        const ssize_t got = read(messages_, buffer.data(), buffer.size());
        if (got > 0) {
            const std::size_t room = MAX_MESSAGE_BYTES - text_.size();
            text_.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR) || stopping) {
            return;
        }
    }
}

CollectedMessages::~CollectedMessages() {
    if (messages_ < 0) {
        return;
    }
    dup2(saved_stderr_, STDERR_FILENO);  // closes this process's write end
    close(saved_stderr_);
    // A program that lives on with standard error open must not hold this up.
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = write(stop_[1], &stop, 1);
    collector_.join();
    close(messages_);
    close(stop_[0]);
    close(stop_[1]);
    std::set<std::string> said;
    std::string out;
    std::size_t start = 0;
    while (start < text_.size()) {
        std::size_t end = text_.find('\n', start);
        if (end == std::string::npos) {
            end = text_.size();
        }
        std::string line = text_.substr(start, end - start);
        if (!line.empty() && said.insert(line).second) {
            out += line + "\n";
        }
        start = end + 1;
    }
    [[maybe_unused]] const int error = sys::write_all(STDERR_FILENO, out);
}

}  // namespace tutor_command
