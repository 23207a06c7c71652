// The keyboard for the browser: the standard Russian layout (and the Latin
// one) as SVG, each key coloured by how well it is typed over its latest
// presses, by the same four steps as `typing-tutor progress --keys`; and the
// weakest keys for the class table.
#pragma once

#include <string>

#include "journal/key_stats.h"

namespace classroom {

// Nothing when no key was typed.
std::string keyboard_svg(const journal::KeyStatistics& statistics, bool latin);
// Up to `count` of the weakest keys typed at least ten times, "ш 82%" each,
// joined by ", ".
std::string weakest_keys(const journal::KeyStatistics& statistics, std::size_t count = 3);

}  // namespace classroom
