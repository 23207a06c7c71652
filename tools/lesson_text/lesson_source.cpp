// Reads a lesson source line by line and lays its sections out at their offsets:
// blanks and one line feed fill the gap before each section, so that every
// section starts a line of its own, and a line feed ends the file.
#include "tools/lesson_text/lesson_source.h"

#include <cstddef>
#include <optional>

#include "console/console.h"
#include "console/cp866.h"
#include "tools/lesson_text/lesson_rules.h"

namespace lesson_text {

namespace {

// The same character as VISIBLE_WORD_MARK, as one code point because mark_of compares decoded
// characters; the two must change together.
constexpr char32_t OPEN_BOX = U'\u2423';  // VISIBLE_WORD_MARK
constexpr std::string_view HEADER_START = "[exercise ";

struct SourceSection {
    int exercise = 0;
    std::string bytes;  // the frames with their marks
};

// Turns the source into sections: a header line opens a section, and a frame line adds its bytes
// to the last one opened. A bad line is reported and reading goes on, so one run lists problems
// from the whole source.
class SourceReader {
  public:
    SourceReader(int alphabet, std::vector<std::string>& problems)
        : alphabet_(alphabet), problems_(problems) {}

    std::vector<SourceSection> read(std::string_view source) {
        std::size_t from = 0;
        int number = 0;
        while (from < source.size()) {
            std::size_t to = source.find('\n', from);
            // A last line without a line feed runs to the end of the source; from then becomes
            // size + 1 and the loop ends.
            if (to == std::string_view::npos) {
                to = source.size();
            }
            // Blank and comment lines are counted too, so the number in a message is the one an
            // editor shows.
            read_line(++number, source.substr(from, to - from));
            from = to + 1;
        }
        if (sections_.size() != EXERCISES) {
            problems_.push_back("the source holds " + std::to_string(sections_.size()) +
                                " exercises, not " + std::to_string(EXERCISES));
        }
        // sections_ is a member, so without std::move it would be copied. It is spent afterwards,
        // so a reader serves for one read.
        return std::move(sections_);
    }

  private:
    void report(int line, const std::string& problem) {
        problems_.push_back("line " + std::to_string(line) + ": " + problem);
    }

    void read_line(int number, std::string_view line) {
        // This also drops the carriage return of a CRLF line. Blanks at the front stay and belong
        // to the frame.
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            return;
        }
        if (line.starts_with(HEADER_START)) {
            read_header(number, line);
            return;
        }
        // read_frame takes sections_.back(), which an empty vector does not have.
        if (sections_.empty()) {
            report(number, "a frame before the first \"[exercise 1]\"");
            return;
        }
        read_frame(number, line);
    }

    void read_header(int number, std::string_view line) {
        // Headers must come in order without gaps: after two sections only "[exercise 3]" will do.
        const std::string expected =
            std::string(HEADER_START) + std::to_string(sections_.size() + 1) + "]";
        if (line != expected) {
            report(number, std::string("\"")
                               .append(line)
                               .append("\" where \"")
                               .append(expected)
                               .append("\" comes"));
        }
        // A wrong header still opens a section, numbered by its place, so that the frames below it
        // are not added to the exercise before.
        sections_.push_back({static_cast<int>(sections_.size()) + 1, {}});
    }

    // The frame's characters in code page 866 and, last, its mark.
    void read_frame(int number, std::string_view line) {
        const std::u8string_view text(reinterpret_cast<const char8_t*>(line.data()), line.size());
        std::vector<char32_t> code_points;
        for (std::size_t pos = 0; pos < text.size();) {
            const auto code_point = console::decode_utf8(text, pos);
            if (!code_point) {
                report(number, "ill-formed UTF-8");
                return;
            }
            code_points.push_back(*code_point);
        }
        SourceSection& section = sections_.back();
        const bool words = section.exercise == WORD_EXERCISE;
        const auto mark = mark_of(code_points.back(), words);
        if (!mark) {
            report(number, "the line does not end with a mark: " +
                               std::string(words ? "\"␣\" | } ~" : "` | } ~"));
            return;
        }
        // read_section takes a frame's first character without a test, so a lone mark would be
        // read as text.
        if (code_points.size() < 2) {
            report(number, "a mark without a frame before it");
            return;
        }
        code_points.pop_back();
        // Collected apart and added only when the whole line has passed, so a rejected line leaves
        // nothing in the section.
        std::string frame;
        for (const char32_t code_point : code_points) {
            const auto byte = byte_of(number, code_point);
            if (!byte) {
                return;
            }
            if (ends_frame(*byte, words)) {
                report(number, "a mark inside the frame would end it early");
                return;
            }
            frame += *byte;
        }
        section.bytes += frame;
        section.bytes += *mark;
    }

    // Exercise 5 and the others differ in one mark: there the open box ends a word and the
    // backtick is refused, elsewhere it is the reverse.
    static std::optional<char> mark_of(char32_t code_point, bool words) {
        switch (code_point) {
            case U'`':
                return words ? std::nullopt : std::optional<char>(FRAME_MARK);
            case OPEN_BOX:
                return words ? std::optional<char>(WORD_MARK) : std::nullopt;
            case U'|':
                return REMEDIAL_MARK;
            case U'}':
                return SECTION_MARK;
            case U'~':
                return END_MARK;
            default:
                return std::nullopt;
        }
    }

    // Looks at the converted byte, so a plain blank typed inside a word of exercise 5 is caught,
    // while a backtick there is text.
    static bool ends_frame(char byte, bool words) {
        return byte == (words ? WORD_MARK : FRAME_MARK) || byte == REMEDIAL_MARK ||
               byte == SECTION_MARK || byte == END_MARK;
    }

    // Russian sources write the er as the Cyrillic letter, which the course stores
    // as the Latin "p"; a Latin p there would be an er in disguise.
    std::optional<char> byte_of(int number, char32_t code_point) {
        if (alphabet_ == RUSSIAN && code_point == U'p') {
            report(number, "a Latin \"p\" in Russian text; write the Cyrillic er");
            return std::nullopt;
        }
        const auto byte = console::cp866_byte(code_point);
        if (!byte) {
            report(number, "U+" + hex(code_point) + " is not in code page 866");
            return std::nullopt;
        }
        return static_cast<char>(alphabet_ == RUSSIAN ? console::er_as_latin_p(*byte) : *byte);
    }

    // Four digits, highest first: shifts of 12, 8, 4 and 0 turn 0x20AC into "20AC".
    static std::string hex(char32_t code_point) {
        constexpr std::string_view DIGITS = "0123456789ABCDEF";
        std::string out;
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += DIGITS[(code_point >> shift) & 0xF];
        }
        return out;
    }

    int alphabet_ = LATIN;
    std::vector<std::string>& problems_;
    std::vector<SourceSection> sections_;
};

}  // namespace

LaidOut lay_out_lessons(std::string_view source, int alphabet) {
    LaidOut out;
    const std::vector<SourceSection> sections = SourceReader(alphabet, out.problems).read(source);
    for (const SourceSection& section : sections) {
        // lesson_offset is -1 for exercise 1, so the 1 is added before the cast to an unsigned
        // type.
        const auto start = static_cast<std::size_t>(lesson_offset(alphabet, section.exercise) + 1);
        if (out.file.size() > start) {
            out.problems.push_back("exercise " + std::to_string(section.exercise - 1) +
                                   " runs past the start of exercise " +
                                   std::to_string(section.exercise) + " at offset " +
                                   std::to_string(start) + " by " +
                                   std::to_string(out.file.size() - start) + " bytes");
            // Cut back to the start, so that this section still begins at its own offset and the
            // overrun does not push the later ones along.
            out.file.resize(start);
        }
        // With 90 bytes laid out and a start of 100, 9 blanks fill offsets 90 to 98 and the line
        // feed takes 99, the byte lesson_offset names.
        if (out.file.size() < start) {
            out.file.append(start - out.file.size() - 1, ' ');
            out.file += '\n';
        }
        out.file += section.bytes;
    }
    out.file += '\n';
    // The rules are checked only when every line was laid out: a dropped frame or a cut section
    // could bring up further problems that are not in the source.
    if (out.problems.empty()) {
        out.problems = check_lesson_file(out.file, alphabet);
    }
    return out;
}

}  // namespace lesson_text
