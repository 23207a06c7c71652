// Where the three programs and their data files are: an installation under a
// prefix (programs in lib/typing-tutor/, data in share/typing-tutor/, the command
// in bin/ or games/), or the build's run directory that holds them all side by side.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tutor_install {

struct Installation {
    std::filesystem::path programs;  // launcher, ud6, velta8
    std::filesystem::path data;      // the lesson, exercise and speed-test files
};

// The program names the launcher needs beside it in its current directory.
inline constexpr const char* PROGRAM_NAMES[] = {"launcher", "ud6", "velta8", "practice"};

// The installation the command `executable` belongs to: the prefix above its
// folder (bin/, or games/ as Debian has it) when that holds the programs (its
// data folder may be missing: check_data_files says so), else the command's own
// folder when the programs are beside it (the build's run directory). Nothing
// when neither holds them.
std::optional<Installation> find_installation(const std::filesystem::path& executable);

// The names of the data files the programs read (lessons, exercises, speed tests).
std::vector<std::string> data_file_names();

// Empty when every data file is a readable file in the installation's data
// folder; else the message for the user (in the user's language) that names the
// missing folder, or the missing files and the folder they were looked for in.
std::string check_data_files(const Installation& installation);

// The message for the user when no installation holds the programs.
std::string programs_not_found();

// The running command's own file, symbolic links resolved (/proc/self/exe), so
// that a tree unpacked anywhere finds its own programs; empty if unknown.
std::filesystem::path own_executable();

// The installation of a program that lies beside the three programs (the web
// server) in `programs`: its data files beside it too (the build's run
// directory), or in the data folder of the same prefix (an installation).
// Nothing when `programs` is empty.
std::optional<Installation> installation_of_programs(const std::filesystem::path& programs);

// The layout under a prefix, as the build installs it, for messages and help.
std::filesystem::path installed_programs_dir();
std::filesystem::path installed_data_dir();

}  // namespace tutor_install
