// What the course's tests share: a fresh course state and scripted console for
// every test, a temporary directory to hold data files, and the texts in code
// page 866.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "console/console.h"
#include "console/cp866.h"
#include "console/scripted.h"
#include "technique_course/course_state.h"

namespace velta8::testing {

inline std::string cp(std::string_view utf8) {
    return console::to_cp866(utf8);
}

// A text of the screen from (row, column), as long as `expected`, in UTF-8.
inline std::string screen_text(int row, int column, std::string_view expected_utf8) {
    return console::screen().text(row, column,
                                  static_cast<int>(console::to_cp866(expected_utf8).size()));
}

// A directory of its own for a test's data files, the current directory while
// the test runs.
class DataDirectory {
  public:
    DataDirectory() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("velta8-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~DataDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    DataDirectory(const DataDirectory&) = delete;
    DataDirectory& operator=(const DataDirectory&) = delete;

    // Writes the bytes as they are.
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// A fresh course state and a scripted console for every test.
class CourseTest : public ::testing::Test {
  protected:
    CourseState course;
    console::ScriptedBackend keys;
    console::BackendScope scope{keys};
};

// Runs the course logic until the key script runs out.
template <typename Run>
void run_until_script_ends(Run run) {
    EXPECT_THROW(run(), console::InputEnded);
}

}  // namespace velta8::testing
