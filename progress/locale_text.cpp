// The reports in the locale's 8-bit character set, through iconv.
#include "progress/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace journal {

namespace {

constexpr const char* RUSSIAN_LETTERS =
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";

class Converter {
  public:
    explicit Converter(const std::string& to) : cd_(iconv_open(to.c_str(), "UTF-8")) {}
    ~Converter() {
        if (open()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool open() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }

    // The text converted; false where a character could not be, unless `replace`
    // says to write "?" for it and go on.
    bool convert(const std::string& text, bool replace, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        char buffer[256];
        while (in_left > 0) {
            char* to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t done = iconv(cd_, &in, &in_left, &to, &room);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG) {
                continue;
            }
            if (!replace) {
                return false;
            }
            // A character the set lacks, or a byte that is no UTF-8: "?" for it.
            out += '?';
            do {
                ++in;
                --in_left;
            } while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0U) == 0x80U);
        }
        return true;
    }

  private:
    iconv_t cd_;
};

// Whether the set `strict` converts to has every Russian letter.
bool has_russian_letters(Converter& strict) {
    std::string letters;
    return strict.open() && strict.convert(RUSSIAN_LETTERS, false, letters);
}

// The reports' own signs and, for each, look-alikes of one character, the
// nearest first, for a set that lacks it.
struct StandIn {
    const char* sign;
    const char* others[3];
};
constexpr StandIn STAND_INS[] = {
    {"✓", {"√", "+"}}, {"—", {"-"}},      {"·", {"."}},      {"▁", {"▄", "_"}}, {"▂", {"▄", "_"}},
    {"▃", {"▄", "_"}}, {"▅", {"█", "#"}}, {"▆", {"█", "#"}}, {"▇", {"█", "#"}}, {"█", {"#"}},
    {"┤", {"+"}},      {"└", {"+"}},      {"─", {"-"}},      {"│", {"|"}},
};

void replace_all(std::string& text, const char* sign, const char* other) {
    const std::size_t length = std::strlen(sign);
    for (std::size_t at = text.find(sign); at != std::string::npos;
         at = text.find(sign, at + std::strlen(other))) {
        text.replace(at, length, other);
    }
}

// The first look-alike of `stand_in` the set has; none where it has none.
const char* look_alike(const StandIn& stand_in, Converter& strict) {
    for (const char* other : stand_in.others) {
        std::string converted;
        if (other != nullptr && strict.convert(other, false, converted)) {
            return other;
        }
    }
    return nullptr;
}

// Each sign the set lacks, as its nearest look-alike that the set has.
std::string with_stand_ins(std::string text, Converter& strict) {
    for (const StandIn& stand_in : STAND_INS) {
        std::string converted;
        if (text.find(stand_in.sign) == std::string::npos ||
            strict.convert(stand_in.sign, false, converted)) {
            continue;
        }
        if (const char* other = look_alike(stand_in, strict)) {
            replace_all(text, stand_in.sign, other);
        }
    }
    return text;
}

}  // namespace

std::string in_locale_characters(const std::string& utf8) {
    if (MB_CUR_MAX != 1) {
        return utf8;
    }
    const std::string codeset = nl_langinfo(CODESET);
    Converter strict(codeset);
    if (!has_russian_letters(strict)) {
        return utf8;  // an 8-bit set without them, or plain ASCII
    }
    Converter near(codeset + "//TRANSLIT");
    std::string out;
    if (!near.open() || !near.convert(with_stand_ins(utf8, strict), true, out)) {
        return utf8;
    }
    return out;
}

}  // namespace journal
