// The command's messages in the user's language (gettext): the catalogue of the
// "typing-tutor" domain, found beside the build's run directory or under the
// installation's prefix, and the language chosen by the environment as gettext
// chooses it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). The texts in the code are
// English; po/ru.po holds their Russian.
#pragma once

#include <libintl.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tutor_install {

inline constexpr const char* TEXT_DOMAIN = "typing-tutor";

// Marks a text in a table for the catalogue; it is translated where it is shown.
constexpr const char* N_(const char* text) {
    return text;
}

// The folder of message catalogues that belongs to the program `executable`:
// locale/ beside it (the build's run directory), else the locale folder of the
// prefix above it (the command in bin/, the server in lib/typing-tutor/). Empty
// when neither is there.
std::filesystem::path message_catalogues(const std::filesystem::path& executable);

// Takes the language from the environment and the catalogues from `catalogues`
// (when not empty) for everything said from now on. The rest of the locale (numbers,
// collation) stays C, so that what is written to files and CSV never changes.
void use_user_language(const std::filesystem::path& catalogues);

// Characters, not bytes, of UTF-8 text: what the padding to a column counts.
std::size_t shown_width(std::string_view text);

// `text` with each "{}" replaced, in order, by the next of `values` (inline: the
// server's library uses it without linking this one).
inline std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    std::size_t start = 0;
    for (std::size_t at = text.find("{}"); at != std::string_view::npos;
         at = text.find("{}", start)) {
        out.append(text.substr(start, at - start));
        if (value != values.end()) {
            out.append(*value++);
        }
        start = at + 2;
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace tutor_install
