// Scratch folders for the tests and benchmarks: a fresh private folder under
// the temporary directory, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

class ScratchFolder {
  public:
    // <temporary directory>/<prefix>-XXXXXX, mode 0700; throws std::runtime_error
    // when it cannot be made.
    explicit ScratchFolder(std::string_view prefix = "tutor-test");
    // Removed even after a test took the permissions of the folder away.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

// A scratch folder that is the current directory while it lives; the one
// before is current again afterwards.
class InScratchFolder : public ScratchFolder {
  public:
    explicit InScratchFolder(std::string_view prefix = "tutor-test");
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace test_support
