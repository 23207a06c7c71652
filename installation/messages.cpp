// Chooses the language of the command's messages and finds their catalogue.
#include "installation/messages.h"

#include <clocale>
#include <system_error>

#include "installation/installation.h"

namespace tutor_install {

namespace fs = std::filesystem;

namespace {

// Relative to the prefix, as the build installs the catalogues.
constexpr const char* LOCALE_DIR = TUTOR_INSTALL_LOCALE_DIR;

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

fs::path message_catalogues(const fs::path& executable) {
    const fs::path folder = executable.parent_path();
    if (folder.empty()) {
        return {};
    }
    if (is_folder(folder / "locale")) {
        return folder / "locale";
    }
    // The command lies one folder below the prefix, the server as deep as the
    // programs' folder.
    fs::path server_prefix = folder;
    const fs::path programs_dir = installed_programs_dir();
    for (auto part = programs_dir.begin(); part != programs_dir.end(); ++part) {
        server_prefix = server_prefix.parent_path();
    }
    for (const fs::path& prefix : {folder.parent_path(), server_prefix}) {
        if (is_folder(prefix / LOCALE_DIR)) {
            return prefix / LOCALE_DIR;
        }
    }
    return {};
}

void use_user_language(const fs::path& catalogues) {
    // The character set too: gettext gives the texts in the locale's own.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    if (!catalogues.empty()) {
        bindtextdomain(TEXT_DOMAIN, catalogues.c_str());
    }
    textdomain(TEXT_DOMAIN);
}

std::size_t shown_width(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

}  // namespace tutor_install
