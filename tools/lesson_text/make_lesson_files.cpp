// Lays out the lesson text files of the initial course from their readable
// sources: DATA_DIR/lessons/text1.txt (Russian letters) and text2.txt (Latin
// letters) become DATA_DIR/text1.ud and text2.ud.
//
//     make_lesson_files DATA_DIR           write both files
//     make_lesson_files --check DATA_DIR   report a file that differs, write nothing
//
// A source that breaks the layout or the teaching order writes nothing: every
// problem is listed and the status is 1.
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "tools/lesson_text/lesson_rules.h"
#include "tools/lesson_text/lesson_source.h"

namespace {

struct LessonFile {
    int alphabet = lesson_text::LATIN;
    std::string_view source;
    std::string_view target;
};
constexpr std::array<LessonFile, 2> LESSON_FILES = {{
    {lesson_text::RUSSIAN, "lessons/text1.txt", "text1.ud"},
    {lesson_text::LATIN, "lessons/text2.txt", "text2.ud"},
}};

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns whether the file is (or, checking, already was) what its source lays out.
bool make(const std::filesystem::path& data_dir, const LessonFile& lesson, bool check_only) {
    const std::filesystem::path source_path = data_dir / lesson.source;
    const std::filesystem::path target_path = data_dir / lesson.target;
    const auto source = read_file(source_path);
    if (!source) {
        std::cerr << source_path.string() << ": cannot be read\n";
        return false;
    }
    const lesson_text::LaidOut laid_out = lesson_text::lay_out_lessons(*source, lesson.alphabet);
    if (!laid_out.problems.empty()) {
        for (const std::string& problem : laid_out.problems) {
            std::cerr << source_path.string() << ": " << problem << '\n';
        }
        return false;
    }
    if (check_only) {
        if (read_file(target_path) != laid_out.file) {
            std::cerr << target_path.string() << ": differs from what " << source_path.string()
                      << " lays out\n";
            return false;
        }
        return true;
    }
    if (!write_file(target_path, laid_out.file)) {
        std::cerr << target_path.string() << ": cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool check_only = false;
    std::optional<std::filesystem::path> data_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--check") {
            check_only = true;
        } else if (!data_dir && !arg.starts_with("-")) {
            data_dir = arg;
        } else {
            data_dir.reset();
            break;
        }
    }
    if (!data_dir) {
        std::cerr << "usage: make_lesson_files [--check] DATA_DIR\n";
        return 2;
    }
    bool good = true;
    for (const LessonFile& lesson : LESSON_FILES) {
        good = make(*data_dir, lesson, check_only) && good;
    }
    return good ? 0 : 1;
}
