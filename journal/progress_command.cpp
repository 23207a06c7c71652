// The progress subcommand: options, the journal's path, and how the output looks:
// colours on a terminal, lines as wide as the terminal (or COLUMNS, or 80).
#include "journal/progress_command.h"

#include <libintl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "journal/csv_export.h"
#include "journal/key_map.h"
#include "journal/progress_report.h"
#include "journal/reader.h"
#include "journal/writer.h"

namespace journal {

namespace {

// Runs the progress subcommand from its arguments to its exit status. A request for help wins over
// everything else; then the options are parsed, the journal's path is settled, the journal is
// read, and a report or a CSV table is written. Results go to out_fd, while errors and the count
// of skipped lines go to err_fd. The status is 0 when the journal was read, even if it is empty, 1
// when there is no path or it cannot be read, and 2 for wrong options.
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

// The options that take no value, for the error of "--csv=yes".
constexpr std::string_view FLAGS[] = {"--keys", "--csv", "--help"};

// Characters, not bytes, of UTF-8 text: what the padding to a column counts.
std::size_t shown_width(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a Cyrillic word
        // of four letters, eight bytes long, counts as 4.
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

std::string usage() {
    constexpr std::size_t COLUMN = 19;
    std::string text = std::string(gettext(USAGE_LINE)) + "\n";
    for (const UsageRow& row : USAGE_ROWS) {
        // gettext gives back its argument where the catalogue has no entry, so names such as
        // --keys can pass through it too.
        const std::string_view option = gettext(row.option);
        const std::size_t width = 2 + shown_width(option);
        text.append("  ").append(option);
        // "--keys" has width 8 and gets 11 spaces to reach column 19. A translated option 16 wide
        // has width 18 and gets 2 spaces instead, which also keeps the unsigned COLUMN - width
        // from wrapping below zero.
        text.append(width + 2 > COLUMN ? 2 : COLUMN - width, ' ').append(gettext(row.does));
        text += '\n';
    }
    return text;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            // A signal that came before anything was written means the same call again; any other
            // error ends the output there.
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // write may take only part of the text, so the loop goes on with what is left.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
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
        // The whole value has to be a positive number: "120x", "" and "-5" all fall through to 80.
        if (end != columns && *end == '\0' && value > 0) {
            // The limit is applied while the value is still a long, so a huge COLUMNS gives 400
            // and not a number that int cannot hold.
            return static_cast<int>(value < MAX_WIDTH ? value : MAX_WIDTH);
        }
    }
    return DEFAULT_WIDTH;
}

ReportStyle style_for(int fd) {
    ReportStyle style;
    const bool terminal = isatty(fd) != 0;
    const char* no_colour = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as not set, and output to a file or a pipe has no colour in either
    // case.
    style.colour = terminal && (no_colour == nullptr || no_colour[0] == '\0');
    style.width = output_width(fd);
    // The limits hold for the terminal's own size as well: 20 columns are laid out as 40, and 1000
    // as 400.
    if (style.width < MIN_WIDTH) {
        style.width = MIN_WIDTH;
    }
    if (style.width > MAX_WIDTH) {
        style.width = MAX_WIDTH;
    }
    return style;
}

std::string skipped_note(const JournalContents& contents) {
    // A torn end is one line at most: 2 garbled, 1 newer and a torn end make 4.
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
        write_all(err_fd,
                  "typing-tutor progress: " + std::string(gettext("cannot read the journal")) +
                      " " + path + ": " + contents.error + "\n");
        return 1;
    }
    if (keys.records == 0) {
        // With --csv this line goes to the messages, since out_fd is to hold nothing but the
        // table, which is written below even for an empty journal.
        write_all(csv ? err_fd : out_fd, empty_journal_line(path, contents.missing) + "\n");
    }
    if (csv) {
        write_all(out_fd, keys_csv(keys.all));
    } else if (keys.records > 0) {
        write_all(out_fd, keys_report(keys, path, style_for(out_fd).colour));
    }
    // With nothing skipped the note is empty, and write_all then makes no call at all.
    write_all(err_fd, skipped_note(contents));
    return 0;
}

}  // namespace

// Reads the arguments left to right; a repeated --journal replaces the path given before. The
// error text is set just where nullopt is returned.
std::optional<ProgressOptions> parse_progress_options(const std::vector<std::string>& args,
                                                      std::string& error) {
    ProgressOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--csv") {
            options.csv = true;
        } else if (arg == "--keys") {
            options.keys = true;
        } else if (arg == "--journal") {
            // An empty path is refused because run_progress takes an empty journal_path to mean
            // the default journal.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                error = gettext("--journal needs the path of a journal");
                return std::nullopt;
            }
            // Stepping i past the path keeps it from being read as an option; in "--journal --csv"
            // the path is "--csv".
            options.journal_path = args[++i];
        } else if (arg.starts_with("--journal=")) {
            // "--journal=" is 10 characters long, so at that size no path follows.
            if (arg.size() == 10) {
                error = gettext("--journal needs the path of a journal");
                return std::nullopt;
            }
            options.journal_path = arg.substr(10);
        } else if (const std::size_t equals = arg.find('=');
                   equals != std::string::npos &&
                   std::ranges::find(FLAGS, std::string_view(arg).substr(0, equals)) !=
                       std::end(FLAGS)) {
            // Only the names in FLAGS come here: "--csv=yes" is told that it takes no value, while
            // "--foo=1" is an unknown option.
            error = std::string(gettext("the option takes no value")) + ": " + arg;
            return std::nullopt;
        } else {
            error = std::string(gettext("unknown option")) + ": " + arg;
            return std::nullopt;
        }
    }
    return options;
}

int run_progress(const std::vector<std::string>& args, int out_fd, int err_fd) {
    // Looked for before parsing, so that "--foo --help" prints the help and returns 0 instead of
    // reporting --foo.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            write_all(out_fd, usage());
            return 0;
        }
    }
    std::string error;
    const auto options = parse_progress_options(args, error);
    if (!options) {
        write_all(err_fd, "typing-tutor progress: " + error + " (typing-tutor progress --help)\n");
        return 2;
    }
    const std::string path =
        options->journal_path.empty() ? default_journal_path() : options->journal_path;
    if (path.empty()) {
        write_all(err_fd, "typing-tutor progress: " +
                              std::string(gettext("no home folder is known: give --journal")) +
                              "\n");
        return 1;
    }
    if (options->keys) {
        return run_keys_progress(path, options->csv, out_fd, err_fd);
    }
    const JournalContents contents = read_journal(path);
    if (!contents.error.empty()) {
        write_all(err_fd,
                  "typing-tutor progress: " + std::string(gettext("cannot read the journal")) +
                      " " + path + ": " + contents.error + "\n");
        return 1;
    }
    if (options->csv) {
        write_all(out_fd, records_csv(contents.records));
        // The friendly line and the count of skipped lines go to the messages, so that
        // the CSV itself stays a table.
        if (contents.records.empty()) {
            write_all(err_fd, empty_journal_line(path, contents.missing) + "\n");
        }
        write_all(err_fd, skipped_note(contents));
        return 0;
    }
    if (contents.records.empty()) {
        // The message is wrapped to the same clamped width as the report would have, and written
        // line by line.
        const auto width = static_cast<std::size_t>(style_for(out_fd).width);
        for (const std::string& line :
             wrap_line(empty_journal_line(path, contents.missing), width, 2)) {
            write_all(out_fd, line + "\n");
        }
        write_all(err_fd, skipped_note(contents));
        return 0;
    }
    write_all(out_fd, progress_report(contents, path, style_for(out_fd)));
    return 0;
}

}  // namespace journal
