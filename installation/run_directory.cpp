// Makes the private run directory of links, and removes the ones commands
// that were killed left behind.
#include "installation/run_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "installation/messages.h"

namespace tutor_install {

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

}  // namespace tutor_install
