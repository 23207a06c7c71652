// The journal's options and the collection of the courses' messages. A course
// says a journal it cannot write in one line on standard error; the courses run
// full-screen, so those lines wait in a file until the terminal is the shell's.
#include "command/journal_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "command/run_directory.h"
#include "journal/progress_command.h"
#include "journal/writer.h"

namespace tutor_command {

namespace {

// What is said afterwards is bounded, whatever a program wrote.
constexpr std::size_t MAX_MESSAGE_BYTES = std::size_t{64} * 1024;

int private_file() {
    const std::string folder = run_directory_parent().string();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = folder + "/typing-tutor-messages-XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            unlink(name.c_str());
        }
    }
    return fd;
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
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
    file_ = private_file();
    if (file_ < 0) {
        return;  // standard error stays where it is
    }
    saved_stderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_stderr_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
        close(file_);
        file_ = -1;
    }
}

CollectedMessages::~CollectedMessages() {
    if (file_ < 0) {
        return;
    }
    dup2(saved_stderr_, STDERR_FILENO);
    close(saved_stderr_);
    std::string text(MAX_MESSAGE_BYTES, '\0');
    const ssize_t got = pread(file_, text.data(), text.size(), 0);
    close(file_);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::set<std::string> said;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && said.insert(line).second) {
            out += line + "\n";
        }
        start = end + 1;
    }
    write_all(STDERR_FILENO, out);
}

}  // namespace tutor_command
