// The keyboard picture in SVG and the weakest keys.

#include "web/classroom/key_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "progress/key_map.h"
#include "web/classroom/html.h"

namespace classroom {

namespace {

// The steps of the terminal's keyboard report, in the page's colours.
constexpr std::array<const char*, journal::KEY_STEPS.size()> FILLS = {"#3c3", "#ec3", "#f77",
                                                                      "#c00"};

// One string for each row of keys, top to bottom, with a single space between keys. draw_rows
// splits at the spaces, so a second space in a row would draw an empty key. Each key is written as
// its small letter, from which capital_of finds the other one.
constexpr std::array<std::string_view, 4> RUSSIAN_ROWS = {
    "ё 1 2 3 4 5 6 7 8 9 0 - =", "й ц у к е н г ш щ з х ъ \\", "ф ы в а п р о л д ж э",
    "я ч с м и т ь б ю ."};
constexpr std::array<std::string_view, 4> LATIN_ROWS = {
    "` 1 2 3 4 5 6 7 8 9 0 - =", "q w e r t y u i o p [ ] \\", "a s d f g h j k l ; '",
    "z x c v b n m , . /"};

// The capital of a Cyrillic or Latin small letter in UTF-8; other keys as they are.
std::string capital_of(std::string_view key) {
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
        return std::string(1, static_cast<char>(key[0] - 'a' + 'A'));
    }
    // Only two-byte keys are decoded below; a key of another length comes back unchanged, which
    // covers digits and signs.
    if (key.size() != 2) {
        return std::string(key);
    }
    // Five bits of the first byte and six of the second make the code point: ш is D1 88, so 0x11
    // << 6 | 0x08 = 0x448.
    const unsigned code = ((static_cast<unsigned char>(key[0]) & 0x1FU) << 6U) |
                          (static_cast<unsigned char>(key[1]) & 0x3FU);
    unsigned upper = code;
    // а to я lie 0x20 above their capitals: 0x448 becomes 0x428, written back as D0 A8. The letter
    // ё stands outside that run and needs its own case.
    if (code >= 0x430 && code <= 0x44F) {
        upper = code - 0x20;
    } else if (code == 0x451) {
        upper = 0x401;
    }
    return {static_cast<char>(0xC0U | (upper >> 6U)), static_cast<char>(0x80U | (upper & 0x3FU))};
}

// The key and its capital together, as the key cap carries both.
std::optional<journal::KeyStat> stat_of(const journal::KeyStatistics& statistics,
                                        std::string_view key) {
    const std::string capital = capital_of(key);
    std::optional<journal::KeyStat> sum;
    for (const journal::KeyStat& stat : statistics.keys) {
        // For a digit or sign the capital equals the key; the single condition still adds such an
        // entry once.
        if (stat.key == key || stat.key == capital) {
            // Made at the first match, so that a key with no entry gives an empty optional and not
            // a sum of zeros.
            if (!sum) {
                sum.emplace();
                sum->key = std::string(key);
            }
            sum->typed += stat.typed;
            sum->errors += stat.errors;
            sum->timed += stat.timed;
            sum->time_ms += stat.time_ms;
        }
    }
    return sum;
}

// Appends four rows of keys to svg, the first at height top. Rows are 40 apart and the keys 36
// tall, so with top = 4 the last row starts at 124 and ends at 160.
void draw_rows(std::string& svg, const journal::KeyStatistics& statistics,
               const std::array<std::string_view, 4>& rows, int top) {
    constexpr int KEY = 36;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string_view row = rows[r];
        // Each row starts half a key further right, as on a real keyboard: 4, 22, 40, 58.
        int x = 4 + static_cast<int>(r) * KEY / 2;
        const int y = top + static_cast<int>(r) * (KEY + 4);
        while (!row.empty()) {
            const std::size_t space = row.find(' ');
            const std::string_view key = row.substr(0, space);
            row.remove_prefix(space == std::string_view::npos ? row.size() : space + 1);
            const std::optional<journal::KeyStat> stat = stat_of(statistics, key);
            // Grey stands for a key not typed yet; the same test below leaves out its tooltip, so
            // a step and percentages are asked for only where there are presses.
            const char* fill =
                stat && stat->typed > 0 ? FILLS[journal::key_step_of(*stat)] : "#eee";
            svg += "<g class=\"key\"><rect x=\"" + std::to_string(x) + "\" y=\"" +
                   std::to_string(y) + "\" width=\"" + std::to_string(KEY - 4) + "\" height=\"" +
                   std::to_string(KEY) + "\" rx=\"4\" fill=\"" + fill +
                   "\" stroke=\"#666\"/><text x=\"" + std::to_string(x + 10) + "\" y=\"" +
                   std::to_string(y + 24) + "\" font-size=\"18\">" + escape_html(key) + "</text>";
            if (stat && stat->typed > 0) {
                svg += "<title>" + escape_html(key) + ": " +
                       std::to_string(
                           static_cast<int>(std::lround(journal::accuracy_percent(*stat)))) +
                       "%, " +
                       std::to_string(
                           static_cast<int>(std::lround(journal::chars_per_minute(*stat)))) +
                       " зн/мин</title>";
            }
            svg += "</g>";
            x += KEY;
        }
    }
}

}  // namespace

// Lays out from the top the Russian rows, the Latin ones if asked for, and the legend of colours.
// Both blocks take their figures from the one statistics argument.
std::string keyboard_svg(const journal::KeyStatistics& statistics, bool latin) {
    if (statistics.keys.empty()) {
        return {};
    }
    // A block of rows takes 170 and the legend 30: 200 in all, or 370 with the Latin rows, whose
    // top of 174 is 4 + 170. A change to the key size in draw_rows has to be carried over here.
    const int height = (latin ? 2 : 1) * 170 + 30;
    std::string svg =
        "<svg id=\"keyboard\" xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" "
        "height=\"" +
        std::to_string(height) +
        "\" role=\"img\" aria-label=\"Клавиатура: как набирается каждая клавиша\">";
    draw_rows(svg, statistics, RUSSIAN_ROWS, 4);
    if (latin) {
        draw_rows(svg, statistics, LATIN_ROWS, 174);
    }
    int x = 4;
    const int y = height - 22;
    // FILLS and KEY_STEPS are read by the same index, so the order of the colours must follow that
    // of the steps.
    for (std::size_t i = 0; i < journal::KEY_STEPS.size(); ++i) {
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"16\" height=\"16\" fill=\"" + FILLS[i] + "\"/><text x=\"" +
               std::to_string(x + 20) + "\" y=\"" + std::to_string(y + 13) +
               "\" font-size=\"13\">" + std::string(journal::KEY_STEPS[i].name) + "</text>";
        x += 120;
    }
    return svg + "</svg>";
}

// Ranks by key_score_of but prints the accuracy, so the percentages need not rise along the list.
// Capital and small letters count as separate entries here, unlike in the keyboard picture. The
// text is not escaped for HTML.
std::string weakest_keys(const journal::KeyStatistics& statistics, std::size_t count) {
    std::vector<const journal::KeyStat*> ranked;
    for (const journal::KeyStat& stat : statistics.keys) {
        // Keys pressed too few times to judge, the space, which would be invisible in the list,
        // and keys with a score of 1.0 or more are left out; the result may hold fewer than count
        // keys, or none.
        if (stat.typed >= journal::RANKED_PRESSES && stat.key != " " &&
            journal::key_score_of(stat) < 1.0) {
            ranked.push_back(&stat);
        }
    }
    // Stable, so that keys with equal scores keep their order in the statistics and the text is
    // the same at each call.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto* a, const auto* b) {
        return journal::key_score_of(*a) < journal::key_score_of(*b);
    });
    std::string text;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) {
        text +=
            (i ? ", " : "") + ranked[i]->key + " " +
            std::to_string(static_cast<int>(std::lround(journal::accuracy_percent(*ranked[i])))) +
            "%";
    }
    return text;
}

}  // namespace classroom
