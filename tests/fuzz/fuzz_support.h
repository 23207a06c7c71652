// What the fuzzers share: a check that stops the run where it fails, and the
// data file a course reads, written from the fuzzer's input in a scratch folder.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

// A failed check is a crash the fuzzer keeps the input of.
inline void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The courses read their files from the current folder: a fresh one in /tmp,
// named from `name_template` ("/tmp/...-XXXXXX", changed in place).
inline void enter_scratch_folder(char* name_template) {
    check(mkdtemp(name_template) != nullptr);
    check(chdir(name_template) == 0);
}

inline void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    check(file != nullptr);
    if (size > 0) {
        check(std::fwrite(data, 1, size, file) == size);
    }
    check(std::fclose(file) == 0);
}

}  // namespace fuzz_support
