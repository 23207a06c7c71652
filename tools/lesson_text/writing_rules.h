// Rules of the written language that a program can check in the courses' texts:
// where a sentence ends, how month and weekday names are written, which words
// must not appear, and how the frames of the punctuation and digit exercises
// begin and end their sentences.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/lesson_text/lesson_rules.h"

namespace lesson_text {

// Whether the text ends a sentence: with ".", "!" or "?", or a closing quote
// right after one.
bool ends_sentence(std::string_view text);

// Month and weekday names written against the language's rule: in Russian a
// capital inside a sentence, in English a small first letter. The text is code
// page 866, in Russian with the er as the Latin p. One line per name at fault.
std::vector<std::string> calendar_name_faults(std::string_view text, int alphabet);

// Words that must not appear in any of the courses' texts, with the reason:
// strings that are not words, abbreviations, words with a vulgar reading, and
// words that without their ё read as other words. The text is code page 866,
// in Russian with the er as the Latin p; whole words are matched in any case.
// One line per word at fault.
std::vector<std::string> unwanted_word_faults(std::string_view text, int alphabet);

// The frames of a section: no month or weekday name at fault, no unwanted word,
// and from the punctuation exercise on, where capitals are known, every sentence
// before the remedial mark starts with a capital, and a frame that starts with
// one ends its sentence. Cryptograms cannot drill capitals, so a remedial frame
// holds no sentence that would need one.
void check_writing(const Section& section, int alphabet, std::vector<std::string>& problems);

}  // namespace lesson_text
