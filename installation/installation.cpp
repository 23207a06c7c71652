// Finds the programs and data files from the command's own place: relative to
// its executable, never from the search path or the environment.
#include "installation/installation.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>

#include "installation/messages.h"

namespace tutor_install {

namespace {

namespace fs = std::filesystem;

// Relative to the prefix; the build passes the folders it installs into.
constexpr const char* PROGRAMS_DIR = TUTOR_INSTALL_PROGRAMS_DIR;
constexpr const char* DATA_DIR = TUTOR_INSTALL_DATA_DIR;

// Follows symbolic links to their target. Through the error code a path that cannot be examined
// counts as no program instead of throwing.
bool is_program(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

bool holds_programs(const fs::path& folder) {
    for (const char* name : PROGRAM_NAMES) {
        if (!is_program(folder / name)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Installation> find_installation(const fs::path& executable) {
    // Works on the path's text alone: /opt/tutor/bin/cmd gives the folder /opt/tutor/bin and the
    // prefix /opt/tutor.
    const fs::path folder = executable.parent_path();
    const fs::path prefix = folder.parent_path();  // above bin/, or games/ in the Debian package
    Installation installed{prefix / PROGRAMS_DIR, prefix / DATA_DIR};
    if (holds_programs(installed.programs)) {
        return installed;
    }
    if (holds_programs(folder)) {
        // One folder serves as both programs and data, which RunDirectory recognises and then uses
        // without making links.
        return Installation{folder, folder};
    }
    return std::nullopt;
}

std::vector<std::string> data_file_names() {
    std::vector<std::string> names;
    const std::string_view list = TUTOR_DATA_FILES;
    std::size_t start = 0;
    while (start < list.size()) {
        // After the last comma find gives npos, the largest size, so min turns it into the list's
        // end. For "a,b" the names are cut at 0 to 1 and 2 to 3; start then becomes 4 and the loop
        // ends. An empty list gives no names.
        const std::size_t end = std::min(list.find(',', start), list.size());
        names.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string check_data_files(const Installation& installation) {
    std::error_code error;
    if (!fs::is_directory(installation.data, error)) {
        return fill(gettext("the data folder is missing: {}"), {installation.data.string()});
    }
    std::string missing;
    // Goes through the whole list instead of stopping at the first gap, so that one message names
    // every missing or unreadable file.
    for (const std::string& name : data_file_names()) {
        const fs::path file = installation.data / name;
        if (!fs::is_regular_file(file, error) || access(file.c_str(), R_OK) != 0) {
            missing += (missing.empty() ? "" : ", ") + name;
        }
    }
    if (missing.empty()) {
        return {};
    }
    return fill(gettext("data files are missing: {} (looked for in {})"),
                {missing, installation.data.string()});
}

std::string programs_not_found() {
    return fill(gettext("the programs are not found (expected in {})"),
                {"<prefix>/" + installed_programs_dir().string()});
}

fs::path own_executable() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self;
}

std::optional<Installation> installation_of_programs(const fs::path& programs) {
    if (programs.empty()) {
        return std::nullopt;
    }
    fs::path prefix = programs;
    const fs::path programs_dir = PROGRAMS_DIR;
    // Climbs one folder for each part of PROGRAMS_DIR: with lib/typing-tutor, two steps take
    // /usr/lib/typing-tutor to /usr.
    for (auto part = programs_dir.begin(); part != programs_dir.end(); ++part) {
        prefix = prefix.parent_path();
    }
    std::error_code error;
    const fs::path data = prefix / DATA_DIR;
    // A text1.ud beside the programs marks a folder that holds its own data, and it wins over the
    // prefix's data folder. When neither is found the programs' folder is still returned as the
    // data folder, so a caller has to run check_data_files to learn that files are missing.
    const bool installed =
        !fs::exists(programs / "text1.ud", error) && fs::is_directory(data, error);
    return Installation{programs, installed ? data : programs};
}

fs::path installed_programs_dir() {
    return PROGRAMS_DIR;
}

fs::path installed_data_dir() {
    return DATA_DIR;
}

}  // namespace tutor_install
