/*
 * Makes a uniquely named directory on construction and deletes it on destruction; the derived
 * class also enters it, and leaves it before the deletion because its destructor runs ahead of the
 * base's.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder " + pattern);
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Deleting entries needs the owner's rights on the folder, so they come back first.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

InScratchFolder::InScratchFolder(std::string_view prefix)
    : ScratchFolder(prefix), previous_(fs::current_path()) {
    fs::current_path(path());
}

InScratchFolder::~InScratchFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

}  // namespace test_support
