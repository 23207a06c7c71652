// The progress subcommand: the journal's path, and how the output looks:
// colours on a terminal, lines as wide as the terminal (or COLUMNS, or 80).
#include "progress/progress_command.h"

#include <libintl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "journal/reader.h"
#include "journal/writer.h"
#include "progress/csv_export.h"
#include "progress/key_map.h"
#include "progress/locale_text.h"
#include "progress/progress_report.h"
#include "system/write_all.h"

namespace journal {

namespace {

constexpr int DEFAULT_WIDTH = 80;
constexpr int MIN_WIDTH = 40;
constexpr int MAX_WIDTH = 400;

// Marks a text for the catalogue; it is translated where it is shown.
constexpr const char* N_(const char* text) {
    return text;
}

// The lines of --help, in English, translated when printed.
struct UsageRow {
    const char* option;
    const char* does;
};
constexpr const char* USAGE_LINE =
    N_("Usage: typing-tutor progress [--keys] [--csv] [--journal PATH]");
constexpr UsageRow USAGE_ROWS[] = {
    {"--keys", N_("the keyboard: how each key is typed")},
    {"--csv", N_("every record of the journal as CSV (with --keys: by key)")},
    {N_("--journal PATH"), N_("read another journal (also --journal=PATH)")},
    {"-h, --help", N_("this help")},
};

// Characters, not bytes, of UTF-8 text: what the padding to a column counts.
std::size_t shown_width(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

std::string usage() {
    constexpr std::size_t COLUMN = 19;
    std::string text = std::string(gettext(USAGE_LINE)) + "\n";
    for (const UsageRow& row : USAGE_ROWS) {
        const std::string_view option = gettext(row.option);
        const std::size_t width = 2 + shown_width(option);
        text.append("  ").append(option);
        text.append(width + 2 > COLUMN ? 2 : COLUMN - width, ' ').append(gettext(row.does));
        text += '\n';
    }
    return text;
}

std::string cannot_read(const std::string& path, const std::string& error) {
    return "typing-tutor progress: " + std::string(gettext("cannot read the journal")) + " " +
           path + ": " + error + "\n";
}

// Output and messages go whole, however the descriptor takes them.
void write_all(int fd, std::string_view text) {
    [[maybe_unused]] const int error = sys::write_all(fd, text);
}

// The terminal's own size first; COLUMNS where the output is no terminal or the
// terminal tells none.
int output_width(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
        char* end = nullptr;
        const long value = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && value > 0) {
            return static_cast<int>(value < MAX_WIDTH ? value : MAX_WIDTH);
        }
    }
    return DEFAULT_WIDTH;
}

ReportStyle style_for(int fd) {
    ReportStyle style;
    const bool terminal = isatty(fd) != 0;
    const char* no_colour = std::getenv("NO_COLOR");
    style.colour = terminal && (no_colour == nullptr || no_colour[0] == '\0');
    style.width = output_width(fd);
    if (style.width < MIN_WIDTH) {
        style.width = MIN_WIDTH;
    }
    if (style.width > MAX_WIDTH) {
        style.width = MAX_WIDTH;
    }
    return style;
}

std::string skipped_note(const JournalContents& contents) {
    const std::size_t skipped = contents.garbled + contents.newer + (contents.torn_end ? 1 : 0);
    return skipped == 0
               ? std::string()
               : "typing-tutor progress: " + std::string(gettext("journal lines skipped")) + ": " +
                     std::to_string(skipped) + "\n";
}

// --keys: the keys report, or with --csv a row per key.
int run_keys_progress(const std::string& path, bool csv, int out_fd, int err_fd) {
    const JournalKeys keys = read_journal_keys(path, csv ? KeysUse::csv : KeysUse::report);
    const JournalContents& contents = keys.contents;
    if (!contents.error.empty()) {
        write_all(err_fd, cannot_read(path, contents.error));
        return 1;
    }
    if (keys.records == 0) {
        write_all(csv ? err_fd : out_fd,
                  in_locale_characters(empty_journal_line(path, contents.missing) + "\n"));
    }
    if (csv) {
        write_all(out_fd, keys_csv(keys.all));
    } else if (keys.records > 0) {
        write_all(out_fd, in_locale_characters(keys_report(keys, path, style_for(out_fd).colour)));
    }
    write_all(err_fd, skipped_note(contents));
    return 0;
}

}  // namespace

void write_progress_usage(int out_fd) {
    write_all(out_fd, usage());
}

void write_progress_text(int fd, const std::string& text) {
    write_all(fd, text);
}

int run_progress_with(const ProgressOptions& options, int out_fd, int err_fd) {
    const std::string path =
        options.journal_path.empty() ? default_journal_path() : options.journal_path;
    if (path.empty()) {
        write_all(err_fd, "typing-tutor progress: " +
                              std::string(gettext("no home folder is known: give --journal")) +
                              "\n");
        return 1;
    }
    if (options.keys) {
        return run_keys_progress(path, options.csv, out_fd, err_fd);
    }
    const JournalContents contents = read_journal(path);
    if (!contents.error.empty()) {
        write_all(err_fd, cannot_read(path, contents.error));
        return 1;
    }
    if (options.csv) {
        write_all(out_fd, records_csv(contents.records));
        // The friendly line and the count of skipped lines go to the messages, so that
        // the CSV itself stays a table.
        if (contents.records.empty()) {
            write_all(err_fd,
                      in_locale_characters(empty_journal_line(path, contents.missing) + "\n"));
        }
        write_all(err_fd, skipped_note(contents));
        return 0;
    }
    if (contents.records.empty()) {
        const auto width = static_cast<std::size_t>(style_for(out_fd).width);
        for (const std::string& line :
             wrap_line(empty_journal_line(path, contents.missing), width, 2)) {
            write_all(out_fd, in_locale_characters(line + "\n"));
        }
        write_all(err_fd, skipped_note(contents));
        return 0;
    }
    write_all(out_fd, in_locale_characters(progress_report(contents, path, style_for(out_fd))));
    return 0;
}

}  // namespace journal
