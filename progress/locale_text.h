// The reports' UTF-8 in the character set of the learner's locale, where that is
// an 8-bit set that has the Russian letters (KOI8-R, CP1251, ISO 8859-5): a
// terminal of such a locale shows UTF-8 as garbage. Any other locale (UTF-8, or
// plain ASCII where nobody chose one) keeps the UTF-8, as the courses' screens do.
#pragma once

#include <string>

namespace journal {

// `utf8` in the locale's 8-bit character set, a character the set lacks as its
// nearest look-alike (iconv's transliteration) or "?"; unchanged in any other locale.
std::string in_locale_characters(const std::string& utf8);

}  // namespace journal
