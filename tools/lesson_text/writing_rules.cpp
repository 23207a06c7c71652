// Sentence ends, capitals and the spelling of month and weekday names, read
// from code page 866 bytes: Russian capitals are 128 to 159 and 240 (Ё), small
// letters 160 to 175, 224 to 239 and 241, and the course's er is the Latin p.
#include "tools/lesson_text/writing_rules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/cp866.h"

namespace lesson_text {

namespace {

constexpr char QUOTE = '"';
// Ё and ё lie outside the runs of the other letters, so is_capital, is_letter and small_of name
// them separately.
constexpr unsigned char CAPITAL_YO = 240;
constexpr unsigned char SMALL_YO = 241;

bool is_capital(char c) {
    // Where char is signed, bytes from 128 up are negative, so the ranges are tested on the
    // unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 128 && byte <= 159) || byte == CAPITAL_YO;
}

bool is_letter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return is_capital(c) || (byte >= 'a' && byte <= 'z') || (byte >= 160 && byte <= 175) ||
           (byte >= console::key::CYRILLIC_ER && byte <= 239) || byte == SMALL_YO;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_sentence_mark(char c) {
    return c == '.' || c == '!' || c == '?';
}

// The small form of a letter; the Russian er in its stored form, the Latin p.
char small_of(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') {
        return static_cast<char>(byte - 'A' + 'a');
    }
    // The first sixteen Russian capitals lie 32 below their small letters, the next sixteen 80
    // below: 128 becomes 160 and 145 becomes 225. 144, the er, would become 224 but is stored as
    // p.
    if (byte >= 128 && byte <= 143) {
        return static_cast<char>(byte + 32);
    }
    if (byte >= 144 && byte <= 159) {
        return byte == 144 ? 'p' : static_cast<char>(byte + 80);
    }
    return byte == CAPITAL_YO ? static_cast<char>(SMALL_YO) : c;
}

// Brings a name to the form small_of gives a word from the text, so that the two compare byte for
// byte.
std::string stored(std::string_view utf8) {
    std::string bytes = console::to_cp866(utf8);
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), [](char c) {
        return static_cast<char>(console::er_as_latin_p(static_cast<unsigned char>(c)));
    });
    return bytes;
}

// Stem and ending are joined before the conversion, one word per ending; an empty ending gives the
// stem itself, as in "март".
std::vector<std::string> with_endings(std::string_view stem,
                                      std::initializer_list<std::string_view> endings) {
    std::vector<std::string> words;
    for (const std::string_view ending : endings) {
        words.push_back(stored(std::string(stem) + std::string(ending)));
    }
    return words;
}

// Every case form of the twelve months and seven weekdays, singular and plural
// where a text may use them.
std::vector<std::string> russian_calendar_names() {
    std::vector<std::string> names;
    const auto add = [&names](const std::vector<std::string>& words) {
        names.insert(names.end(), words.begin(), words.end());
    };
    for (const std::string_view stem :
         {"январ", "феврал", "апрел", "июн", "июл", "сентябр", "октябр", "ноябр", "декабр"}) {
        add(with_endings(stem, {"ь", "я", "ю", "ем", "е"}));
    }
    for (const std::string_view stem : {"март", "август"}) {
        add(with_endings(stem, {"", "а", "у", "ом", "е"}));
    }
    // The й of "май" changes with the case, so it belongs to the endings and the stem is only
    // "ма".
    add(with_endings("ма", {"й", "я", "ю", "ем", "е"}));
    for (const std::string_view stem : {"понедельник", "вторник", "четверг"}) {
        add(with_endings(stem, {"", "а", "у", "ом", "е", "и", "ов", "ам", "ами", "ах"}));
    }
    for (const std::string_view stem : {"сред", "пятниц", "суббот"}) {
        add(with_endings(stem, {"а", "ы", "е", "у", "ой", "ам", "ами", "ах"}));
    }
    add(with_endings("воскресень", {"е", "я", "ю", "ем", "ям", "ями", "ях"}));
    return names;
}

// May and March are left out: as the verbs "may" and "march" they are small.
constexpr std::array<std::string_view, 17> ENGLISH_CALENDAR_NAMES = {
    "january",   "february", "april",    "june",     "july",   "august",
    "september", "october",  "november", "december", "monday", "tuesday",
    "wednesday", "thursday", "friday",   "saturday", "sunday",
};

// Expects the word already in small letters and, in Russian, with the er as p; a word in capitals
// would match nothing.
bool is_calendar_name(std::string_view small_word, int alphabet) {
    if (alphabet == RUSSIAN) {
        // Built at the first call for Russian and kept for later ones.
        static const std::vector<std::string> names = russian_calendar_names();
        return std::find(names.begin(), names.end(), small_word) != names.end();
    }
    return std::find(ENGLISH_CALENDAR_NAMES.begin(), ENGLISH_CALENDAR_NAMES.end(), small_word) !=
           ENGLISH_CALENDAR_NAMES.end();
}

struct UnwantedWord {
    int alphabet;
    std::string_view word;  // small letters, UTF-8
    std::string_view why;
};

// The one list of the words that no lesson, exercise or speed-test text may use;
// the data tests hold every shipped file against it.
constexpr std::array<UnwantedWord, 13> UNWANTED_WORDS = {{
    {RUSSIAN, "втор", "not a word"},
    {RUSSIAN, "руб", "an abbreviation"},
    {RUSSIAN, "коп", "an abbreviation"},
    {RUSSIAN, "тыс", "an abbreviation"},
    {RUSSIAN, "сра", "reads as a vulgar word"},
    {RUSSIAN, "сру", "reads as a vulgar word"},
    {RUSSIAN, "сри", "reads as a vulgar word"},
    {RUSSIAN, "мел", "without its ё it reads as \"мел\" or \"мёл\""},
    {RUSSIAN, "свекла", "wants its ё, \"свёкла\""},
    {RUSSIAN, "звезды", "without its ё it reads as \"звезды\" or \"звёзды\""},
    {RUSSIAN, "слезы", "without its ё it reads as \"слезы\" or \"слёзы\""},
    {LATIN, "etc", "an abbreviation"},
    {LATIN, "pls", "an abbreviation"},
}};

// The length of the sentence end at `at` that more text may follow: a bare
// ".", "!" or "?", or a full stop inside a closing quote; 0 for none. A "?" or
// "!" inside quotes ends quoted speech or a quoted word, and the sentence may
// go on.
std::size_t sentence_end_at(std::string_view text, std::size_t at) {
    if (!is_sentence_mark(text[at])) {
        return 0;
    }
    std::size_t length = 1;
    if (text[at] == '.' && at + 1 < text.size() && text[at + 1] == QUOTE) {
        length = 2;
    }
    // The mark counts only before a blank or the end of the text: in "3.5" the result is 0, and of
    // three dots in a row only the last can count. After a full stop and a closing quote, the
    // blank is looked for behind the quote.
    const std::size_t next = at + length;
    return next == text.size() || text[next] == ' ' ? length : 0;
}

std::string shown(std::string_view cp866_text) {
    return console::to_utf8(cp866_text);
}

}  // namespace

// Drops at most one quote, from its own copy of the view; a lone quote or an empty text ends no
// sentence. Unlike sentence_end_at it also accepts a question or exclamation mark inside the
// quote.
bool ends_sentence(std::string_view text) {
    if (!text.empty() && text.back() == QUOTE) {
        text.remove_suffix(1);
    }
    return !text.empty() && is_sentence_mark(text.back());
}

// Goes through the text once, word by word; the two flags carry what the characters between words
// say about the next word's place in the sentence.
std::vector<std::string> calendar_name_faults(std::string_view text, int alphabet) {
    std::vector<std::string> faults;
    bool sentence_start = true;
    bool after_mark = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (!is_letter(c)) {
            // A sentence starts when a blank follows the mark; a quote between them keeps
            // after_mark set, other characters clear it, so the dot in "3.5" starts nothing.
            if (is_sentence_mark(c)) {
                after_mark = true;
            } else if (c == ' ' && after_mark) {
                sentence_start = true;
                after_mark = false;
            } else if (c != QUOTE) {
                after_mark = false;
            }
            ++pos;
            continue;
        }
        const std::size_t from = pos;
        std::string small_word;
        // Hyphens and apostrophes end a word, so in "monday's" the part "monday" is checked.
        while (pos < text.size() && is_letter(text[pos])) {
            small_word += small_of(text[pos++]);
        }
        // A quote opens direct speech or a title, which start with a capital.
        const bool may_be_capital = sentence_start || (from > 0 && text[from - 1] == QUOTE);
        // Cleared before the name test, since any word uses up the sentence start, not just a
        // calendar name.
        sentence_start = false;
        after_mark = false;
        if (!is_calendar_name(small_word, alphabet)) {
            continue;
        }
        const std::string word = shown(text.substr(from, pos - from));
        // Russian faults a capital in the wrong place but accepts a small letter anywhere; English
        // faults a small letter anywhere. Just the first letter of the word is looked at.
        if (alphabet == RUSSIAN && is_capital(text[from]) && !may_be_capital) {
            faults.push_back("\"" + word +
                             "\" inside a sentence: Russian writes month and weekday names small");
        } else if (alphabet == LATIN && !is_capital(text[from])) {
            faults.push_back("\"" + word +
                             "\": English writes month and weekday names with a capital");
        }
    }
    return faults;
}

std::vector<std::string> unwanted_word_faults(std::string_view text, int alphabet) {
    std::vector<std::string> faults;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!is_letter(text[pos])) {
            ++pos;
            continue;
        }
        const std::size_t from = pos;
        std::string small_word;
        while (pos < text.size() && is_letter(text[pos])) {
            small_word += small_of(text[pos++]);
        }
        for (const UnwantedWord& unwanted : UNWANTED_WORDS) {
            const std::string word =
                alphabet == RUSSIAN ? stored(unwanted.word) : std::string(unwanted.word);
            if (unwanted.alphabet == alphabet && small_word == word) {
                std::string fault = "\"";
                fault += shown(text.substr(from, pos - from));
                fault += "\": ";
                fault += unwanted.why;
                faults.push_back(std::move(fault));
            }
        }
    }
    return faults;
}

namespace {

// "exercise E, frame F "text"", the start of each problem with a frame.
std::string frame_place(const Section& section, std::size_t i) {
    const std::string& text = section.frames[i].text;
    std::string where = "exercise ";
    where += std::to_string(section.exercise);
    where += ", frame ";
    where += std::to_string(i + 1);
    where += " \"";
    where += shown(text);
    where += '"';
    return where;
}

// The sentence ends inside a frame, not at its end.
struct InnerEnds {
    bool small_start = false;  // a sentence after one starts with a small letter
    bool inner_end = false;    // there is one
};

InnerEnds inner_ends(const std::string& text) {
    InnerEnds found;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t end = sentence_end_at(text, at);
        if (end == 0 || at + end == text.size()) {
            continue;
        }
        found.inner_end = true;
        const auto next = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at + end),
                                       text.end(), [](char c) { return c != ' ' && c != QUOTE; });
        found.small_start =
            found.small_start || (next != text.end() && !is_capital(*next) && !is_digit(*next));
    }
    return found;
}

// The sentences of a frame from the punctuation exercise on.
void check_sentences(const std::string& text, bool remedial, const std::string& where,
                     std::vector<std::string>& problems) {
    const InnerEnds inner = inner_ends(text);
    bool small_start = inner.small_start;
    // The frame's own last sentence end, bare or a full stop inside quotes.
    const bool ends_bare =
        !text.empty() && (sentence_end_at(text, text.size() - 1) > 0 ||
                          (text.size() >= 2 && sentence_end_at(text, text.size() - 2) == 2));
    if (remedial) {
        if (ends_bare || inner.inner_end) {
            problems.push_back(where +
                               ": a sentence in a remedial frame, where cryptograms cannot "
                               "drill the capital it needs");
        }
        return;
    }
    const auto first = std::find_if(text.begin(), text.end(), [](char c) { return c != QUOTE; });
    if (ends_sentence(text) && first != text.end() && !is_capital(*first) && !is_digit(*first)) {
        small_start = true;
    }
    if (small_start) {
        problems.push_back(where + ": a sentence starts with a small letter");
    }
    // A frame that opens with a capital is a sentence, and its end is taught
    // by now or the frame must do without the capital.
    if (first != text.end() && is_capital(*first) && !ends_sentence(text)) {
        problems.push_back(where + ": starts a sentence with a capital but does not end it");
    }
}

}  // namespace

void check_writing(const Section& section, int alphabet, std::vector<std::string>& problems) {
    bool remedial = false;
    for (std::size_t i = 0; i < section.frames.size(); ++i) {
        const std::string& text = section.frames[i].text;
        const std::string where = frame_place(section, i);
        for (const std::string& fault : calendar_name_faults(text, alphabet)) {
            problems.push_back(where + ": ");
            problems.back() += fault;
        }
        for (const std::string& fault : unwanted_word_faults(text, alphabet)) {
            problems.push_back(where + ": ");
            problems.back() += fault;
        }
        remedial = remedial || section.frames[i].mark == REMEDIAL_MARK;
        if (section.exercise >= PUNCTUATION_EXERCISE) {
            check_sentences(text, remedial, where, problems);
        }
    }
}

}  // namespace lesson_text
