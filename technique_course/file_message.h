// The message for a data file the course cannot use.
#pragma once

#include <cstdint>

#include "technique_course/course_file.h"

namespace velta8 {

enum class FileUse : std::uint8_t { exercise, speed_test };

// Says on a panel which file failed and how, then waits for the space bar.
void show_file_problem(FileProblem problem, FileUse use, const char* padded_name);

}  // namespace velta8
